#pragma once
// The booking-site search of the booking-road benchmarks (bench_booking_search
// and booking_search_load): the season hotel of bench/hotel_year.h with a web
// rate, and one guest's search on it. A search is what the site asks when a
// guest looks for a seven-night stay: the room types with their free rooms
// (GetTiposHabitacionConLibresJSON), the availability calendar
// (GetDatosCalendarioJSON) and the final price of the stay for every listed
// type (CalcularPrecioFinalDetalle).
// Ownership and lifetime: a BookingSite owns its TLS connection and REST
// session (bench::SiteCaller) and must end before the server. Threads: one
// BookingSite per thread.
#include <stdexcept>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "bench/bench_context.h"
#include "bench/hotel_year.h"
#include "platform/datetime.h"
#include "platform/formats.h"

namespace bench {

// The stay a guest searches: arrival and departure as "yyyy-mm-dd".
struct Estancia {
  std::string llegada, salida;
};

// The stay searched unless told otherwise: seven nights from 180 days
// after today, in the busy months of the season hotel (which starts next
// week and runs nine months).
inline Estancia EstanciaPorDefecto() {
  const TDateTime llegada = Date() + 180;
  return {FormatDateTime("yyyy-mm-dd", llegada), FormatDateTime("yyyy-mm-dd", llegada + 7)};
}

inline constexpr const char* kTarifaWeb = "WEB";
inline constexpr const char* kRegimenWeb = "SA";

// The web rate WEB, room only: 80, 90, 100, 110 and 120 a night for T1..T5 on
// every night from a week ago to 400 days ahead, 20 more in July and August;
// the stay VAT 10 %; the site offers room types (not single rooms).
inline constexpr const char* kTarifaWebTemporada = R"SQL(
INSERT INTO REGIMEN (REGIMEN_, REGIMEN, DESAYUNO, COMIDA, CENA) VALUES ('SA', 'Solo alojamiento', 'N', 'N', 'N');
INSERT INTO IVA (IVA_, IVA, REC) VALUES (10, 10, 0);
INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('CorvanaWS', 'AsignarHabReservasHotelWeb', 'FALSE');
INSERT INTO TARIFA_HOTEL (TARIFAHOTEL_, TARIFAHOTEL, REEMBOLSABLE, VISIBLE_WEB, FECHA_ALTA, FECHA_BAJA,
    IMPORTE_DEPOSITO, PORCENTAJE_DEPOSITO, PLAZO_CANCELACION, IMPORTE_CANCELACION, PORCENTAJE_CANCELACION)
  VALUES ('WEB', 'Tarifa web', 'S', 'S', CURRENT_DATE - 30, NULL, 0, 20, 2, 0, 50);
INSERT INTO PRECIODIA_ESTANCIA (TARIFAHOTEL_, TIPOHABITACION_, REGIMEN_, DIA, PRECIO)
  WITH RECURSIVE D (DIA) AS (
    SELECT CURRENT_DATE - 7 FROM RDB$DATABASE
    UNION ALL SELECT DIA + 1 FROM D WHERE DIA < CURRENT_DATE + 400)
  SELECT 'WEB', T.TIPOHABITACION_, 'SA', D.DIA,
    70 + 10 * CAST(SUBSTRING(T.TIPOHABITACION_ FROM 2) AS INTEGER) + IIF(EXTRACT(MONTH FROM D.DIA) IN (7, 8), 20, 0)
  FROM D CROSS JOIN TIPOHABITACION T;
)SQL";

// The script of the searched hotel: 100 rooms in five types, 2,000 stays
// with their per-night price rows, and the web rate.
inline std::string HotelBusquedaWeb() { return kHotelTemporada + kNochesPrecio + kTarifaWebTemporada; }

// One guest's caller: its TLS connection and REST session.
class BookingSite : public SiteCaller {
 public:
  // On 127.0.0.1:port (trusting the test certificate or those of `caFile`),
  // searching `estancia`.
  explicit BookingSite(int port, const std::string& caFile = {}, Estancia estancia = EstanciaPorDefecto())
      : SiteCaller(port, caFile), estancia_(std::move(estancia)) {}

  // The room types with their free rooms for the stay (the search's first
  // call). Throws when the stay has no free room at all (a search that has
  // nothing to show).
  nlohmann::json FreeTypes() {
    auto tipos = nlohmann::json::parse(Call(FreeTypesPath())).at("TIPOS_HABITACIONES");
    int libres = 0;
    for (const auto& t : tipos) libres += std::stoi(t.at("LIBRES").get<std::string>());
    if (libres <= 0) throw std::runtime_error("no free room for the stay from " + estancia_.llegada);
    return tipos;
  }

  // The paths of the search's calls: the free room types, and the final
  // price of the stay for one room type.
  std::string FreeTypesPath() const {
    return "GetTiposHabitacionConLibresJSON/" + estancia_.llegada + "/" + estancia_.salida;
  }
  std::string PricePath(const std::string& tipo) const {
    std::string path =
        "CalcularPrecioFinalDetalle/" + tipo + "/" + kRegimenWeb + "/" + estancia_.llegada + "/" + estancia_.salida;
    for (int i = 0; i < 7; ++i) path += "/N";
    return path + "/0/0/2/" + kTarifaWeb + "/" + FormatDateTime("yyyy-mm-dd", Date());
  }

  // One search; the number of types priced at more than 0.
  int Search() {
    const auto tipos = FreeTypes();
    Call("GetDatosCalendarioJSON");
    int priced = 0;
    for (const auto& t : tipos)
      if (Call(PricePath(t.at("TIPOHAB_").get<std::string>())).rfind("0,00--", 0) != 0) ++priced;
    return priced;
  }

 private:
  Estancia estancia_;
};

}  // namespace bench
