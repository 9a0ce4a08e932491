#pragma once
// A cash movement (table MOVIMIENTOCAJA, keyed by SERIE_ and MOVIMIENTO_):
// money put into or taken out of a till's drawer during a shift outside a
// sale, with its concept, amounts, count of coins and notes, optional
// customer, card-payment references, payment-method split (MOVIMIENTOCAJA_FP)
// and the portfolio movements that settle due dates through it. Movements
// are numbered per series.
//
// A movement reaches its till, warehouse, series, shift number and opening
// date through the set that holds it (`Conjunto` -> shift -> till); the
// operations that need them raise while the movement is in no set of a shift.
//
// Ownership: the movement owns its concept, customer (none until a row with
// one is read), count, portfolio movements with the due dates it created for
// them, and split; it never frees its set. The query and statement are the
// caller's, on the caller's transaction; nothing here commits or catches a
// database error. Threads: one thread at a time.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "erp/documents/movimientocartera.h"
#include "foundation/columnas.h"
#include "foundation/objetogestion.h"
#include "platform/datetime.h"

class TCliente;
class TConceptoMovimientoCaja;
class TConjuntoImportesFP;
class TConjuntoMovimientosCaja;
class TRecuentoSaldoFinal;
class TTurno;
class TVencimientoTPV;
struct TDocumentoTPV;

class TMovimientoCaja : public TObjetoGestion, public TOrigenCaja {
 public:
  TMovimientoCaja();
  ~TMovimientoCaja() override;

  void Localizar() override;
  // Number -1, now, concept and count cleared, texts and amount empty, the
  // portfolio movements freed and the split emptied; cash, card, customer,
  // set and the state flags stay.
  void Limpiar() override;
  // The first number from 1 that the movements of its series skip.
  Variant SiguienteCodigoLibre(TIBQuery& query) override;
  // Reads the movement and its concept from a row of MOVIMIENTOCAJA joined
  // with its concept (and the customer); the state flags stay.
  void CargarDeDataSet(TDataSet& ds) override;
  // Takes the series' next free number, moves the series counter past it,
  // writes the row, the portfolio movements and the split. Returns the rows
  // of the movement's insert.
  int Insertar(TIBSQL& sql) override;
  // Loads the movement of its series and number (1 or 0), then its
  // portfolio movements and split whether found or not.
  int Consultar(TIBQuery& query) override;
  // Rewrites the row (same number) and, when a row was updated, its split;
  // not the portfolio movements.
  int Actualizar(TIBSQL& sql) override;
  // Whether its series holds its number.
  bool Existe(TIBQuery& query) override;
  // Refused (a notice, 0, nothing deleted) while stored portfolio movements
  // settle due dates through it: their collections or payments would go
  // with it. Else its split and its row, by series and number; the rows
  // deleted (0 when it is not stored).
  int Eliminar(TIBSQL& sql) override;

  int32_t LiberarMovimientosCartera();
  int CargarMovimientosCartera(TIBQuery& query, int32_t serie);
  int InsertarMovimientosCartera(TIBSQL& sql);
  int CargarFormasPago(TIBQuery& query);
  int InsertarFormasPago(TIBSQL& sql);
  void EliminarFormasPago(TIBSQL& sql);
  void SetTotalFormasPago(double total);

  // The movement number (MOVIMIENTO_).
  int32_t GetCodigo() const { return Numero; }
  void SetCodigo(int32_t v) { Numero = v; }
  // The shift behind its set; raises when there is none.
  TTurno& GetTurno() const;
  // What a portfolio movement made by this one stores of it.
  int32_t SerieOrigenCaja() const override { return Serie(); }
  int32_t NumeroOrigenCaja() const override { return GetCodigo(); }
  TConceptoMovimientoCaja& GetConcepto() const { return *concepto_; }
  TRecuentoSaldoFinal& GetRecuento() const { return *recuento_; }
  TConjuntoImportesFP& GetImportesFP() const { return *importes_; }
  // The customer; nullptr when the movement has none.
  TCliente* GetCliente() const { return cliente_.get(); }
  void SetCliente(std::unique_ptr<TCliente> cliente);
  const std::vector<std::unique_ptr<TMovimientoCartera>>& GetMovimientosCartera() const { return cartera_; }
  // Appends a portfolio movement that settles a due date through this one.
  void AgregarMovimientoCartera(std::unique_ptr<TMovimientoCartera> m);

  int32_t Numero = -1;                           // MOVIMIENTO_
  TDateTime FechaHora = 0;                       // FECHAHORA
  std::string Descripcion;                       // DESCRIPCION
  std::string Referencia;                        // REFERENCIA
  double Importe = 0;                            // IMPORTE
  int32_t TipoMovimiento = 0;                    // the concept's kind, taken on load
  double Contado = 0;                            // CONTADO
  double Tarjeta = 0;                            // TARJETA
  std::string CtaContable;                       // CTACONTABLE
  uint8_t Contabilizado = 0;                     // CONTABILIZADO ("S")
  std::string TpvCecabank;                       // TPVPC_CECABANK
  std::string TpvRedsys;                         // TPVPC_REDSYS
  TConjuntoMovimientosCaja* Conjunto = nullptr;  // the set that holds it; not owned

 protected:
  // Navigation takes the number from the row.
  void TomarClave(TDataSet& ds) override;

 private:
  static const TColumnas<TMovimientoCaja>& Columnas();
  // The insert (alta) or update text with the count's columns.
  static std::string Texto(bool alta);
  // Sets the statement and binds every value of the row.
  void Preparar(TIBSQL& sql, bool alta) const;
  int32_t Serie() const;
  // Its payment split's rows (MOVIMIENTOCAJA_FP by series and number).
  TDocumentoTPV FilasFP() const;

  std::unique_ptr<TConceptoMovimientoCaja> concepto_;
  std::vector<std::unique_ptr<TMovimientoCartera>> cartera_;
  std::vector<std::unique_ptr<TVencimientoTPV>> vencimientos_;
  std::unique_ptr<TCliente> cliente_;
  std::unique_ptr<TRecuentoSaldoFinal> recuento_;
  std::unique_ptr<TConjuntoImportesFP> importes_;
};
