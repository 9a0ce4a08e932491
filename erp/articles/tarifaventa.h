#pragma once
// A sale price list (table TARIFAVENTA, integer code and text DESCTARIFA)
// with its lines (TARIFASVENTA): each names an article (and one of its
// variants, 0 for none), a family or a subfamily, with a sale price, a
// discount as a percentage and as an amount, a VAT type, an entry date, an
// optional validity period and a text. The list is written whole: saving
// deletes its stored lines and inserts the listed ones numbered from 0.
// Lists are stored only: no sale applies them. A customer names its list by
// code (CLIENTE.TABLA_DTOS).
//
// Ownership: the list owns its lines; a line owns its article (which owns
// its own satellites), family, subfamily (with its family) and VAT type.
// Lifetime: that of the owner. Threads: one thread at a time.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/estadofila.h"
#include "foundation/maestrocodigo.h"

class TArticulo;
class TFamilia;
class TIva;
class TSubFamilia;
class TTarifaVenta;

class TLineaTarifaVenta : public TEstadoFila {
 public:
  TLineaTarifaVenta();
  ~TLineaTarifaVenta();
  TLineaTarifaVenta(const TLineaTarifaVenta&) = delete;
  TLineaTarifaVenta& operator=(const TLineaTarifaVenta&) = delete;

  // Article, family, subfamily (with its family), number, prices, dates,
  // period, text, VAT type and variant; not the list or the row state.
  TLineaTarifaVenta& Copiar(const TLineaTarifaVenta& o);
  // One TARIFASVENTA row under its list's code; empty codes and a VAT code
  // not above 0 are NULL, a line without entry date is entered now; the
  // variant is the article's selected one, else the number it was read with.
  int Insertar(TIBSQL& sql);
  // The current row of a list joined with its lines and their VAT types:
  // codes only for article, family and subfamily; the VAT type from the
  // joined IVA columns (cleared when IVA_ is NULL); the variant number,
  // resolved against the article's variants held (variant 1 stands for
  // itself when there are none), the one of the number selected.
  void CargarDeDataSet(TDataSet& ds);
  // Reads the article's variants on `consulta` (none for an article that
  // carries only its code) and resolves the variant number against them as
  // CargarDeDataSet does.
  void LeerVariantes(TIBQuery& consulta);
  void SetNumLinea(int32_t v) { NumLinea = v; }

  TArticulo& GetArticulo() const { return *articulo_; }
  TIva& GetIva() const { return *iva_; }
  TSubFamilia& GetSubFamilia() const { return *subfamilia_; }
  TFamilia& GetFamilia() const { return *familia_; }

  double Ptv = 0;
  double Dto = 0;
  double ImpDto = 0;
  TDateTime FechaAlta = 0;     // 0 = none
  TDateTime FechaInicial = 0;  // 0 = none
  TDateTime FechaFinal = 0;    // 0 = none
  bool PeriodoActivo = false;
  std::string Concepto;
  int32_t NumLinea = 0;
  // The variant number the line was read with (0 for none). A line whose
  // article has no variant of that number selected writes it back as read.
  int32_t Desglose = 0;
  TTarifaVenta* Tarifa = nullptr;  // not owned

 private:
  void ElegirVariante();

  std::unique_ptr<TArticulo> articulo_;
  std::unique_ptr<TIva> iva_;
  std::unique_ptr<TSubFamilia> subfamilia_;
  std::unique_ptr<TFamilia> familia_;
};

class TTarifaVenta : public TMaestroCodigo<TTarifaVenta, int32_t> {
 public:
  TTarifaVenta();
  ~TTarifaVenta() override;

  // Code 0, empty description, no lines, new.
  void Limpiar() override;
  // TARIFA_ and DESCTARIFA of the current row, then, when the rows carry
  // NUMLIN_, one line per row from the first up to one without a line
  // (their variants as held; Consultar reads them).
  void CargarDeDataSet(TDataSet& ds) override;
  bool Existe(TIBQuery& query) override;
  // The header, then the lines; returns the header's rows.
  int Insertar(TIBSQL& sql) override;
  // The header, then the lines rewritten; returns the UPDATE's rows.
  int Actualizar(TIBSQL& sql) override;
  // The header with its lines (the base's look-up, with the lines joined),
  // then each line's variants read on a query of the same connection and
  // transaction; the rows found (1 for a list without lines, 0 for an
  // unknown code, which leaves the list as it was).
  int Consultar(TIBQuery& query) override;
  // Eliminar (the base's): the header only; its lines stay until
  // EliminarLineas.

  int EliminarLineas(TIBSQL& sql);
  int LimpiarLineas();
  // A new line of this list, appended.
  TLineaTarifaVenta& NuevaLinea();
  TLineaTarifaVenta& GetLinea(int32_t index) const;
  int32_t GetNumLineas() const { return int32_t(lineas_.size()); }
  // Numbers the lines 0..n-1 in list order.
  void RenumerarLineas();
  // Deletes the stored lines and inserts the listed ones renumbered; returns
  // how many were listed.
  int GuardarLineas(TIBSQL& sql);
  // Code, description and a copy of every line.
  TTarifaVenta& Copiar(const TTarifaVenta& o);

  void SetDescripcion(const std::string& v) { descripcion_ = v; }

 private:
  // The header's insert (alta: marked as deleted) or update (marked read),
  // then the lines.
  int Grabar(TIBSQL& sql, bool alta);

  int32_t codigo_ = 0;
  std::string descripcion_;
  std::vector<std::unique_ptr<TLineaTarifaVenta>> lineas_;
};
