#pragma once
// The price applied to one night (or one supplement day) of a reservation
// line: the rate it came from, the offer that lowered it and by how much.
// Each record owns its own copy of the rate and of the offer, so every priced
// night keeps the rate it was priced from. The reservation line creates,
// writes and deletes these records; here they read a stored row.
#include <cstdint>
#include <memory>

#include "platform/datetime.h"

class TDataSet;
class TTarifaCorvana;
class TOfertaHotel;
class TSuplemento;
class TDetalleReservaHotel;

class TPrecioDiaEstanciaDetalle {
 public:
  TPrecioDiaEstanciaDetalle();
  ~TPrecioDiaEstanciaDetalle();
  TPrecioDiaEstanciaDetalle(const TPrecioDiaEstanciaDetalle&) = delete;
  TPrecioDiaEstanciaDetalle& operator=(const TPrecioDiaEstanciaDetalle&) = delete;

  TDateTime DIA = 0;
  double PRECIO = 0;
  double TOTAL_OFERTA = 0;  // the offer's amount on this night
  bool Alta = false;     // created by the line's pricing
  bool Modificado = false; // price read again from the rate by the line's pricing
  TDetalleReservaHotel* Detalle = nullptr;  // the owning line; not owned

  // The applied rate (empty code: none) and offer (cleared: none), owned.
  TTarifaCorvana& TarifaAplicada() const { return *tarifa_; }
  TOfertaHotel& OfertaAplicada() const { return *oferta_; }

  // DIA today, rate and offer cleared, PRICE and TOTAL_OFERTA 0; flags and
  // line kept.
  void Limpiar();
  // Reads DIA, TARIFA_APLICADA_, OFERTA_APLICADA_ (with the offer's name in
  // OFERTAHOTEL), PRECIO and TOTAL_OFERTA, all required. A reading error is
  // reported as an error message and gives false.
  bool CargarDeDataSet(TDataSet& ds);
  void SetDia(TDateTime v) { DIA = v; }
  void SetPrecio(double v) { PRECIO = v; }

 private:
  std::unique_ptr<TTarifaCorvana> tarifa_;
  std::unique_ptr<TOfertaHotel> oferta_;
};

class TPrecioDiaSuplementoDetalle {
 public:
  TPrecioDiaSuplementoDetalle();
  ~TPrecioDiaSuplementoDetalle();
  TPrecioDiaSuplementoDetalle(const TPrecioDiaSuplementoDetalle&) = delete;
  TPrecioDiaSuplementoDetalle& operator=(const TPrecioDiaSuplementoDetalle&) = delete;

  TDateTime DIA = 0;
  double PRECIO = 0;        // price of one unit
  int32_t CANTIDAD_DIA = 0; // units on that day
  double TOTAL_OFERTA = 0;
  bool Alta = false;
  bool Modificado = false;
  TDetalleReservaHotel* Detalle = nullptr;  // the owning line; not owned

  TSuplemento& Suplemento() const { return *suplemento_; }
  TTarifaCorvana& TarifaAplicada() const { return *tarifa_; }
  TOfertaHotel& OfertaAplicada() const { return *oferta_; }

  // DIA today, supplement, rate and offer cleared, PRECIO 0, CANTIDAD_DIA 1,
  // TOTAL_OFERTA 0; flags and line kept.
  void Limpiar();
  // As the stay record, with SUPLEMENTO_ after DIA and CANTIDAD_DIA after PRECIO.
  bool CargarDeDataSet(TDataSet& ds);
  void SetDia(TDateTime v) { DIA = v; }
  void SetPrecio(double v) { PRECIO = v; }
  void SetCantidadDia(int32_t v) { CANTIDAD_DIA = v; }

 private:
  std::unique_ptr<TSuplemento> suplemento_;
  std::unique_ptr<TTarifaCorvana> tarifa_;
  std::unique_ptr<TOfertaHotel> oferta_;
};
