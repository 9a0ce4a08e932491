#pragma once
// The seeded small hotel (schema/hotel/seed/310_rooms.sql) for the room,
// room-type, block, note and free-room tests, with a query and a statement
// on one transaction that is rolled back at the end of each test.
//
// Seed in brief: types DOB (rooms 101-104, 104 withdrawn from 2027-06-01,
// web type), IND (201-203) and SUI (301, MAXIMO 2, web type); reservation
// 1001 holds 101 and one DOB unit without a room on 5-8 March 2027, 1002 is
// cancelled (102), 1003 holds 201 on 8-10 March; block 1 holds 202 on 10-12
// March.
#include <string>

#include "support/seeded_db_test.h"

class RoomsDbTest : public SeededDbTest {
 protected:
  // A day of March 2027, the month of the seeded bookings.
  static TDateTime M(int d) { return EncodeDate(2027, 3, d); }

  // A stored reservation of type 40, series 1, with ANULADA/POR_CUPO/
  // FORZAR_CUPO 'N' unless given, and one line per call of AddLine.
  void AddReserva(int numero, const std::string& anulada = "N", const std::string& porCupo = "N", int serieOrigen = 0,
                  int numeroOrigen = 0) {
    db.Exec("INSERT INTO RESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, ANULADA, FORZAR_CUPO, POR_CUPO, SERIE_ORIGEN_, "
            "RESERVAHOTEL_ORIGEN_) VALUES (40, 1, " +
            std::to_string(numero) + ", " + Lit(anulada) + ", 'N', " + Lit(porCupo) + ", " +
            (serieOrigen ? std::to_string(serieOrigen) : "NULL") + ", " +
            (numeroOrigen ? std::to_string(numeroOrigen) : "NULL") + ")");
  }
  // room "" stores NULL; dates are days of March 2027.
  void AddLine(int numero, int linea, const std::string& tipo, const std::string& habitacion, int in, int out,
               const std::string& checkin = "N") {
    db.Exec(
        "INSERT INTO DETALLERESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, TIPOHABITACION_, HABITACION_, "
        "FECHAIN_DETALLE, FECHAOUT_DETALLE, CHECKIN) VALUES (40, 1, " +
        std::to_string(numero) + ", " + std::to_string(linea) + ", '" + tipo + "', " +
        (habitacion.empty() ? "NULL" : "'" + habitacion + "'") + ", '2027-03-" + Two(in) + "', '2027-03-" + Two(out) +
        "', '" + checkin + "')");
  }
  void AddBlock(int id, const std::string& habitacion, int ini, int fin) {
    db.Exec(
        "INSERT INTO BLOQUEO_HABITACION (BLOQUEO_, HABITACION_, FECHA_BLOQUEO, FECHA_INI, FECHA_FIN, NDIAS, OBS_BLOQUEO) "
        "VALUES (" +
        std::to_string(id) + ", " + (habitacion.empty() ? "NULL" : "'" + habitacion + "'") +
        ", '2027-01-01', '2027-03-" + Two(ini) + "', '2027-03-" + Two(fin) + "', 0, 'test')");
  }

 private:
  static std::string Lit(const std::string& v) { return v == "<null>" ? "NULL" : "'" + v + "'"; }
  static std::string Two(int d) { return std::string(d < 10 ? "0" : "").append(std::to_string(d)); }
};
