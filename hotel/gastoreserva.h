#pragma once
// One extra charge of a reservation line (table DETALLERESERVA_GASTO): an
// article sold on a date, with units, price, discount, VAT and surcharge, a
// billing mode and the invoice lines that billed it. The stored row is keyed
// by the line's key (type, series, reservation number, line number), the
// article code and the date.
//
// Ownership: the charge owns its article (with the article's VAT) and the
// invoice lines of LineasFacturadas with their documents; Detalle points back
// to the line that owns the charge and is never freed through. Lifetime: as
// long as the line's charge list holds it. Threads: one thread at a time.
// Database errors of the writers and lookups pass to the caller; the row
// reader reports them and answers 0.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/datetime.h"

class TArticulo;
class TDataSet;
class TDetalleReservaHotel;
class TIBCustomSQL;
class TIBQuery;
class TIBSQL;
class TLineaAlmacen;
struct TClaveDetalleReserva;

class TGastoReserva {
 public:
  TGastoReserva();
  virtual ~TGastoReserva();
  TGastoReserva(const TGastoReserva&) = delete;
  TGastoReserva& operator=(const TGastoReserva&) = delete;

  // Date today (no time of day), 1 unit, factor 1, prices and amounts 0, the
  // article cleared, the invoice lines freed. Mode, customer billed, flags
  // and VAT percentages stay.
  void Limpiar();
  // Recomputes percentages and amounts (nothing rounded). An invoiced charge
  // keeps its VAT percentages; otherwise they come from the article's VAT and
  // the reservation's customer and series (exempt customer, surcharge).
  virtual void CalcularImportes();

  // Reads the current row; 1, or 0 after an error report (the fields read
  // before the error keep their new values).
  int CargarDeDataSet(TDataSet& ds);
  // Inserts the row; for mode 'A' the reservation customer's code is stored
  // in cli_fac (and in the object), otherwise cli_fac is NULL (0 in the
  // object). Returns the rows inserted.
  int Insertar(TIBSQL& sql);
  // Whether the charge's row (line key, date, article) is stored.
  bool Existe(TIBQuery& query);
  // Rewrites only the whole-stay flag of the stored row; rows updated.
  int ActualizarTodaEstancia(TIBSQL& sql);
  // Loads nothing: stored charges carry no invoice lines.
  void CargarReferencias(TIBQuery& query);
  // One REFERENCIAS_RH row per invoice line of LineasFacturadas; returns the
  // rows inserted.
  int GuardarReferencias(TIBSQL& sql);
  // Frees the invoice lines and zeroes SERIEFAC_, NUMEROFAC_ and FECHAFAC.
  void LimpiarLineasFacturadas();

  void SetUnidades(int16_t v) { unidades = v; }
  void SetImporte(double v) { importe = v; }
  void SetTodaEstancia(bool v) { todaestancia = v; }
  void SetPorIva(double v) { por_iva = v; }
  void SetPorRec(double v) { por_rec = v; }
  void SetBase(double v) { base = v; }
  void SetImpDto(double v) { impdto = v; }
  void SetImpIva(double v) { impiva = v; }
  void SetImpRec(double v) { imprec = v; }

  TDateTime fecha = 0;
  int16_t unidades = 1;
  double importe = 0;
  bool todaestancia = false;
  // 'S' billable, 'N' not billable, 'A' billed to the reservation's customer.
  char facturable = 'S';
  int32_t cli_fac = 0;
  bool facturado = false;
  double dto = 0;
  double factor = 1.0;
  double por_iva = 0;
  double por_rec = 0;
  double precio = 0;
  double base = 0;
  double impdto = 0;
  double impiva = 0;
  double imprec = 0;
  TDateTime FECHAFAC = 0;
  // Came from the point of sale: never takes the line's charge discount.
  bool TPV = false;
  bool presupuestado = false;
  // The line; not owned.
  TDetalleReservaHotel* Detalle = nullptr;
  // Always present: code, name, stock flag, sales account, sale VAT.
  const std::unique_ptr<TArticulo> Articulo;
  std::vector<std::unique_ptr<TLineaAlmacen>> LineasFacturadas;
  int32_t SERIEFAC_ = 0;
  int32_t NUMEROFAC_ = 0;

 private:
  // Binds the charge's key: its line's key (`clave`), FECHA and ARTICULO_.
  void EnlazarClave(TIBCustomSQL& s, const TClaveDetalleReserva& clave) const;
};
