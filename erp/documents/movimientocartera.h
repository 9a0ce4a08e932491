#pragma once
// Portfolio movements (table MOVIMIENTOCARTERA, key VENCIMIENTO_ + NUMERO):
// one debit or credit on a due date. NUMERO 1 opens the due date with its
// amount; later ones collect an advance, settle an invoice due date with an
// advance or record a payment. TMvtoCarteraCobro (customer side, TIPO_ 'C')
// and TMvtoCarteraPago (supplier side, 'P') each own a portfolio concept of
// their side; a plain TMovimientoCartera has neither side nor concept.
//
// Ownership: a movement lives in its due date's list; it points to its due
// date and, optionally, to the cash movement it was made by (TOrigenCaja),
// owning neither; it owns its concept and creates its seller object on first
// use.
// Threads: one thread at a time, like the caller's query or statement.
#include <cstdint>
#include <memory>
#include <string>

#include "erp/documents/objetocartera.h"
#include "platform/datetime.h"

class TConceptoCartera;
class TVencimiento;
class TVendedor;

// The cash movement a portfolio movement was made by, as the portfolio
// movement stores it (serie_mov_, MOVIMIENTOCAJA_). The point of sale's cash
// movement answers it; the portfolio needs nothing else of the till.
class TOrigenCaja {
 public:
  // The series of the till whose shift holds the cash movement; raises when
  // the movement reaches no shift.
  virtual int32_t SerieOrigenCaja() const = 0;
  // The cash movement's number.
  virtual int32_t NumeroOrigenCaja() const = 0;

 protected:
  ~TOrigenCaja() = default;
};

class TMovimientoCartera : public TObjetoCartera {
 public:
  // A plain movement: no side, no concept.
  TMovimientoCartera();
  ~TMovimientoCartera() override;

  // Empties the values (not the due date, cash movement or seller); the
  // movement does not count as new afterwards.
  void Limpiar() override;
  // Reads the row; PARTIDA and DESCRIPCION go to the concept when present.
  void CargarDeDataSet(TDataSet& ds) override;
  // Writes the row. SUBTIPO by the due date's kind: 'T' point of sale, 'A'
  // advance, else 'F' when the movement's own is 'F', else NULL. The seller
  // falls back to the due date's.
  int Insertar(TIBSQL& sql) override;
  // Loads the row of this side, due date and NUMERO; returns the rows.
  int Consultar(TIBQuery& query) override;
  // Refuses (a notice, 0) the opening movement of a collected or paid
  // invoice due date, a movement without concept of a remitted due date and
  // a posted movement; else deletes the row.
  int Eliminar(TIBSQL& sql) override;
  // Rewrites the row (not its cash movement); the seller only when the
  // movement names one, else the stored one stays.
  int Actualizar(TIBSQL& sql) override;

  // 'C', 'P', or character 0 for a plain movement.
  char GetTipo() const { return tipo_; }
  // Next free NUMERO within the due date (both sides count).
  int32_t SiguienteNumeroLibre(TIBQuery& query);
  // The amount goes to DEBE for a concept with PARTIDA 'D', to HABER for
  // 'H'; the other side is left as it is.
  void SetImporte(double importe);
  // Adds `importe` to the USADO of the due date's collection movement
  // (NUMERO 2, SUBTIPO 'A'); returns the rows updated.
  int ActualizarUsadoAnticipo(TIBSQL& sql, double importe);

  // The concept of the movement's side; nullptr for a plain movement.
  TConceptoCartera* GetConceptoCartera() const { return concepto_.get(); }
  // The concept's code; 0 for a plain movement.
  int32_t GetCodigoConcepto() const;
  // The seller (created on first use); only its code is stored.
  TVendedor& GetVendedor();
  std::string GetCodigoVendedor() const;

  TDateTime Fecha = 0;                    // FECHA
  std::string Concepto;                   // CONCEPTO
  uint16_t Numero = 0;                    // NUMERO
  double Debe = 0;                        // DEBE
  double Haber = 0;                       // HABER
  std::string Contrapartida;              // CONTRAPARTIDA
  bool Contabilizado = false;             // CONTABILIZADO
  char Subtipo = '\0';                    // SUBTIPO; only 'F' is taken from here when writing
  double Usado = 0;                       // USADO
  int32_t VtoRef = 0;                     // VTO_REF
  int32_t NumRef = 0;                     // NUM_REF
  int32_t Remesa = 0;                     // REMESA_
  TVencimiento* Vencimiento = nullptr;    // the due date; not owned
  TOrigenCaja* MovimientoCaja = nullptr;  // the cash movement; not owned

 protected:
  TMovimientoCartera(char tipo, std::unique_ptr<TConceptoCartera> concepto, const char* nombre, const char* tag);

 private:
  // VENDEDOR_ to store: the movement's own seller, else (on insert) the due date's.
  std::string VendedorAGuardar(bool conDelVencimiento) const;
  // The insert (alta) or the update of the row, run; the rows written.
  int Grabar(TIBSQL& sql, bool alta);

  const char tipo_;
  std::unique_ptr<TConceptoCartera> concepto_;
  std::unique_ptr<TVendedor> vendedor_;
};

// Customer side: TIPO_ 'C', customer concept (amounts on HABER by default).
class TMvtoCarteraCobro final : public TMovimientoCartera {
 public:
  TMvtoCarteraCobro();
};

// Supplier side: TIPO_ 'P', supplier concept (amounts on DEBE by default).
class TMvtoCarteraPago final : public TMovimientoCartera {
 public:
  TMvtoCarteraPago();
};
