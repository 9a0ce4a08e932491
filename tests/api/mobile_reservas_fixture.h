#pragma once
// Bookings written straight into a fixture for the mobile booking tests: one
// header row of series 1 with one room line, days counted from today; a
// booking as the app sends it; and the booking text the mobile log lines
// carry.
//
// Ownership: plain values and the caller's TestDb; nothing is kept. Threads:
// the test's own (usually inside MobileApi's prepare).
#include <string>

#include <nlohmann/json.hpp>

#include "older_bookings_fixture.h"

namespace mobile_reservas {

struct ReservaSql {
  int numero = 1701;
  int desde = 30;  // arrival, days from today
  int noches = 2;
  std::string tipo = "DOB";
  std::string anulada = "N";
  std::string checkinLinea = "N";
  std::string idChannel;
  // Further header columns and their SQL values, as ", COL1, COL2" and ", v1, v2".
  std::string columnas, valores;
};

// Inserts the booking and commits it.
inline void Insertar(TestDb& db, const ReservaSql& r) {
  using older_bookings::Sql;
  const std::string n = std::to_string(r.numero);
  db.Exec("INSERT INTO RESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, FECHARESERVA, FECHAIN, FECHAOUT, TITULAR, "
          "ANULADA, FORZAR_CUPO, POR_CUPO, CHECKIN, ID_RESERVA_CHANNEL" +
          r.columnas + ") VALUES (40, 1, " + n + ", " + Sql(0) + ", " + Sql(r.desde) + ", " + Sql(r.desde + r.noches) +
          ", 'Ana Ruiz', '" + r.anulada + "', 'N', 'N', 'N', '" + r.idChannel + "'" + r.valores + ")");
  db.Exec(
      "INSERT INTO DETALLERESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, TIPOHABITACION_, "
      "REGIMEN_, FECHAIN_DETALLE, FECHAOUT_DETALLE, NDIAS_DETALLE, CHECKIN, NUMADULTOS, COMENSALES) VALUES (40, 1, " +
      n + ", 0, '" + r.tipo + "', 'AD', " + Sql(r.desde) + ", " + Sql(r.desde + r.noches) + ", " +
      std::to_string(r.noches) + ", '" + r.checkinLinea + "', 2, 2)");
  db.tr.Commit();
}

// A booking as the app sends it: one DOB room for `noches` nights from day
// `desde` (counted from today), held by `titular`.
inline nlohmann::ordered_json ReservaApp(const std::string& titular, int desde, int noches) {
  using Json = nlohmann::ordered_json;
  using older_bookings::Dia;
  Json linea = {{"TIPOHAB_", "DOB"},
                {"REGIMEN_", "AD"},
                {"FECHA_ENTRADA", Dia(desde)},
                {"FECHA_SALIDA", Dia(desde + noches)},
                {"NUMADULTOS", "2"},
                {"NUMCOMENSALES", "2"},
                {"SUPLEMENTOS", Json::array()},
                {"PRECIOS_DIA_ESTANCIA_DETALLE", Json::array()},
                {"PRECIOS_DIA_SUPL_DETALLE", Json::array()}};
  return {{"RESERVA_", "5"},    {"FECHAIN", Dia(desde)},     {"FECHAOUT", Dia(desde + noches)},
          {"TITULAR", titular}, {"TLFTITULAR", "600111222"}, {"DETALLES", Json::array({linea})}};
}

// "0001/0001001": series 1 and the number, as the log lines write them.
inline std::string Texto(int numero) {
  std::string n = std::to_string(numero);
  return "0001/" + std::string(7 - n.size(), '0') + n;
}

}  // namespace mobile_reservas
