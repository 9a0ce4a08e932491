#pragma once
// The price applied to one night (or one supplement day) of a reservation
// line: the rate it came from, the offer that lowered it and by how much.
// Each record owns its own copy of the rate and of the offer, so every priced
// night keeps the rate it was priced from. The reservation line creates,
// writes and deletes these records; here they read a stored row.
//
// The row state (TEstadoFila) is the line's pricing's: a record it creates is
// new and to be written (MarcarPorInsertar), one whose price it reads again
// from the rate is modified (MarcarModificado), and one that takes an X for Y
// offer is settled (MarcarSinCambios). A modified record (GetModificado) is
// open: the pricing may read its price again and give it an offer. Reading a
// row, clearing and the line's save leave the state as it is.
#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/estadofila.h"
#include "platform/datetime.h"

class TDataSet;
class TTarifaCorvana;
class TOfertaHotel;
class TSuplemento;
class TDetalleReservaHotel;

// What a priced night and a priced supplement day share: the day, the price,
// the offer's amount, the applied rate and offer, the pricing's row state and
// the owning line. The subclasses add their own columns.
class TPrecioDiaDetalle : public TEstadoFila {
 public:
  TPrecioDiaDetalle(const TPrecioDiaDetalle&) = delete;
  TPrecioDiaDetalle& operator=(const TPrecioDiaDetalle&) = delete;

  TDateTime DIA = 0;
  double PRECIO = 0;
  double TOTAL_OFERTA = 0;                  // the offer's amount on this day
  TDetalleReservaHotel* Detalle = nullptr;  // the owning line; not owned

  // The applied rate (empty code: none) and offer (cleared: none), owned.
  TTarifaCorvana& TarifaAplicada() const { return *tarifa_; }
  TOfertaHotel& OfertaAplicada() const { return *oferta_; }

  void SetDia(TDateTime v) { DIA = v; }
  void SetPrecio(double v) { PRECIO = v; }

 protected:
  TPrecioDiaDetalle();
  ~TPrecioDiaDetalle();

  // DIA today, rate and offer cleared, PRICE and TOTAL_OFERTA 0.
  void LimpiarPrecio();
  // Reads DIA, then the subclass's columns of `trasDia`, TARIFA_APLICADA_,
  // OFERTA_APLICADA_ (with the offer's name in OFERTAHOTEL), PRECIO, the
  // columns of `trasPrecio` and TOTAL_OFERTA, all required. A reading error
  // is reported as an error message and gives false.
  bool LeerPrecio(TDataSet& ds, const std::function<void()>& trasDia, const std::function<void()>& trasPrecio);

 private:
  std::unique_ptr<TTarifaCorvana> tarifa_;
  std::unique_ptr<TOfertaHotel> oferta_;
};

class TPrecioDiaEstanciaDetalle : public TPrecioDiaDetalle {
 public:
  TPrecioDiaEstanciaDetalle();
  ~TPrecioDiaEstanciaDetalle();

  // DIA today, rate and offer cleared, PRICE and TOTAL_OFERTA 0; row state
  // and line kept.
  void Limpiar() { LimpiarPrecio(); }
  // Reads DIA, TARIFA_APLICADA_, OFERTA_APLICADA_ (with the offer's name in
  // OFERTAHOTEL), PRECIO and TOTAL_OFERTA, all required. A reading error is
  // reported as an error message and gives false.
  bool CargarDeDataSet(TDataSet& ds) { return LeerPrecio(ds, {}, {}); }
};

class TPrecioDiaSuplementoDetalle : public TPrecioDiaDetalle {
 public:
  TPrecioDiaSuplementoDetalle();
  ~TPrecioDiaSuplementoDetalle();

  // PRECIO is the price of one unit.
  int32_t CANTIDAD_DIA = 0;  // units on that day

  TSuplemento& Suplemento() const { return *suplemento_; }

  // DIA today, supplement, rate and offer cleared, PRECIO 0, CANTIDAD_DIA 1,
  // TOTAL_OFERTA 0; row state and line kept.
  void Limpiar();
  // As the stay record, with SUPLEMENTO_ after DIA and CANTIDAD_DIA after PRECIO.
  bool CargarDeDataSet(TDataSet& ds);
  void SetCantidadDia(int32_t v) { CANTIDAD_DIA = v; }

 private:
  std::unique_ptr<TSuplemento> suplemento_;
};
