#pragma once
// Older generation: the price of one room line before it is booked, night by
// night from the rate tables (TARIFA_CORVANA and the TARIFA_AV_ tables), and
// the terms of a rate and the stay VAT it is priced with.
//
// Ownership: a TPrecioDetalleV4 refers to the caller's query and request,
// which must outlive it, and holds the rate being priced while it prices.
// Statements run on the caller's query (its database and transaction) and
// leave it closed. Database errors reach the caller. Threads: the caller's.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hotel/condicionestarifaweb.h"
#include "platform/datetime.h"

class TIBQuery;

// What a room line asks to be priced: room type, board, the stay [fIn, fOut),
// guests and the booking date (for the advance terms).
struct TPeticionPrecio {
  std::string TipoHab;
  std::string Regimen;
  TDateTime fIn;
  TDateTime fOut;
  int Cant_Nino = 0;
  int NumNinos = 0;
  int NumAdultos = 0;
  TDateTime FechaReserva;
};

// The whole older-generation rate of that code; a code without a row gives
// its restrictions and lists alone (an inactive rate).
TCondicionesTarifaWeb CargarTarifaV4(TIBQuery& q, int32_t codigo);

// The VAT percentage of the company's VAT code (DATOSEMPRESA); 0 when no VAT
// row matches.
double PorcentajeIvaEstanciaV4(TIBQuery& q);

class TPrecioDetalleV4 {
 public:
  // The eight amounts of a price, in this order: stay, extra bed, single use,
  // cot, pet, third guest, fourth guest, child.
  static constexpr std::size_t kImportes = 8;

  TPrecioDetalleV4(TIBQuery& q, const TPeticionPrecio& p) : q_(q), p_(p) {}

  // The amounts for the whole stay at the rate `codigo`: a night the rate does
  // not apply to takes its alternative (one level), or nothing. Each night's
  // amounts enter rounded to cents. Without VAT, or with it (conIva), the
  // company's stay VAT added or taken off as the rate's prices include it.
  std::vector<double> Calcular(int32_t codigo, bool conIva);

 private:
  bool EsAplicableNoche(TDateTime noche) const;
  std::vector<double> PrecioNoche(int32_t codigo, TDateTime noche);
  double AplicarDescuentosNoche(int32_t codigo, double precio, TDateTime noche);
  std::optional<std::vector<double>> Noche(int32_t codigo, TDateTime noche);

  TIBQuery& q_;
  const TPeticionPrecio& p_;
  TCondicionesTarifaWeb tarifa_;  // the rate being priced
};
