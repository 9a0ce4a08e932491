// The booking site's calendar as kept per database: what every table it reads
// changes shows in the next call, and an unchanged database gives back the
// calendar it kept. Seeded hotel (tests/hotel/rooms_fixture.h) from 1 March
// 2027: DOB has rooms 101-104, a stay of reservation 5000 holds 101-103 on 10
// March and block 90 holds 104, so DOB is full that day.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "hotel/calendarioweb.h"
#include "rooms_fixture.h"
#include "support/lectura.h"

namespace {

std::string Texto(const TCalendarioWeb& c) {
  std::string s = "max " + c.fechaMax + "; off";
  for (const std::string& d : c.deshabilitados) s += " " + d;
  for (const auto& [tipo, dias] : c.llenosPorTipo) {
    s += "; " + tipo;
    for (const std::string& d : dias) s += " " + d;
  }
  for (const TCalendarioWeb::PrecioDia& p : c.precios) s += "; " + p.tipo + " " + p.dia + " " + p.precio;
  return s;
}

class CalendarioWebTest : public RoomsDbTest {
 protected:
  CalendarioWebTest() : lectura(db.db) {
    db.ExecCommitted("INSERT INTO RESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, ANULADA) VALUES (40, 1, 5000, 'N')");
    for (int linea = 1; linea <= 3; ++linea) {
      const std::string clave = "40, 1, 5000, " + std::to_string(linea);
      db.ExecCommitted("INSERT INTO DETALLERESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, "
                       "TIPOHABITACION_, HABITACION_, FECHAIN_DETALLE, FECHAOUT_DETALLE) VALUES (" +
                       clave + ", 'DOB', '10" + std::to_string(linea) + "', '2027-03-10', '2027-03-11')");
      db.ExecCommitted("INSERT INTO DETALLERESERVA_PRECIODIAEST (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, DIA, "
                       "PRECIO) VALUES (" +
                       clave + ", '2027-03-10', 90)");
    }
    db.ExecCommitted("INSERT INTO BLOQUEO_HABITACION (BLOQUEO_, HABITACION_, FECHA_INI, FECHA_FIN) "
                     "VALUES (90, '104', '2027-03-10', '2027-03-11')");
    // Prices for three weeks, with the stay VAT at 21 %.
    db.ExecCommitted("DELETE FROM PRECIODIA_ESTANCIA WHERE DIA>'2027-03-20'");
    db.ExecCommitted("INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('Corvana', 'IVAEstancia', '1')");
  }
  // A calendar is kept for transactions that only read.
  std::shared_ptr<const TCalendarioWeb> Kept(TDateTime hoy = kHoy) {
    auto c = CalendarioWeb(lectura.q, hoy);
    lectura.Fin();
    return c;
  }
  std::string Fresh() {
    TCalendarioWeb c;
    c.Cargar(*q, kHoy);
    db.tr.Commit();
    return Texto(c);
  }
  static constexpr double kHoy = 46447;  // 2027-03-01
  Lectura lectura;
};

// Each change, committed by another transaction, shows in the next call, and
// so does its undoing.
TEST_F(CalendarioWebTest, EveryTableItReadsIsWatched) {
  const std::string inicial = Texto(*Kept());
  ASSERT_NE(inicial.find("; DOB 2027-03-10"), std::string::npos);
  const struct {
    const char* name;
    const char* sql;
    const char* deshacer;
  } cases[] = {
      {"a booked night", "DELETE FROM DETALLERESERVA_PRECIODIAEST WHERE RESERVAHOTEL_=5000 AND NUMERO_DETALLE_=3",
       "INSERT INTO DETALLERESERVA_PRECIODIAEST (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, DIA, PRECIO) "
       "VALUES (40, 1, 5000, 3, '2027-03-10', 90)"},
      {"a line", "UPDATE DETALLERESERVA_HOTEL SET TIPOHABITACION_='IND' WHERE RESERVAHOTEL_=5000 AND NUMERO_DETALLE_=2",
       "UPDATE DETALLERESERVA_HOTEL SET TIPOHABITACION_='DOB' WHERE RESERVAHOTEL_=5000 AND NUMERO_DETALLE_=2"},
      {"a reservation", "UPDATE RESERVA_HOTEL SET ANULADA='S' WHERE RESERVAHOTEL_=5000",
       "UPDATE RESERVA_HOTEL SET ANULADA='N' WHERE RESERVAHOTEL_=5000"},
      {"a block", "UPDATE BLOQUEO_HABITACION SET FECHA_INI='2027-03-11' WHERE BLOQUEO_=90",
       "UPDATE BLOQUEO_HABITACION SET FECHA_INI='2027-03-10' WHERE BLOQUEO_=90"},
      {"a room", "INSERT INTO HABITACION (HABITACION_, TIPOHABITACION_) VALUES ('105', 'DOB')",
       "DELETE FROM HABITACION WHERE HABITACION_='105'"},
      {"a room type", "UPDATE TIPOHABITACION SET TIPOVENTAENWEB='S' WHERE TIPOHABITACION_='IND'",
       "UPDATE TIPOHABITACION SET TIPOVENTAENWEB='N' WHERE TIPOHABITACION_='IND'"},
      {"a web price", "UPDATE PRECIODIA_ESTANCIA SET PRECIO=PRECIO-60 WHERE DIA='2027-03-02'",
       "UPDATE PRECIODIA_ESTANCIA SET PRECIO=PRECIO+60 WHERE DIA='2027-03-02'"},
      {"a rate", "UPDATE TARIFA_HOTEL SET VISIBLE_WEB='N' WHERE TARIFAHOTEL_='NRF'",
       "UPDATE TARIFA_HOTEL SET VISIBLE_WEB='S' WHERE TARIFAHOTEL_='NRF'"},
      {"the stay VAT setting", "UPDATE CONFIG SET OPTIONVALUE='2' WHERE OPTIONNAME='IVAEstancia'",
       "UPDATE CONFIG SET OPTIONVALUE='1' WHERE OPTIONNAME='IVAEstancia'"},
      {"a VAT rate", "UPDATE IVA SET IVA=30 WHERE IVA_=1", "UPDATE IVA SET IVA=21 WHERE IVA_=1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    db.ExecCommitted(c.sql);
    const std::string cambiado = Texto(*Kept());
    EXPECT_TRUE(cambiado != inicial) << "the change does not show";
    EXPECT_TRUE(cambiado == Fresh()) << "the kept calendar is not the one read anew";
    db.ExecCommitted(c.deshacer);
    EXPECT_TRUE(Texto(*Kept()) == inicial) << "undoing the change does not show";
  }
}

TEST_F(CalendarioWebTest, UnchangedDatabaseAndDayGiveTheKeptCalendar) {
  const auto primero = Kept();
  EXPECT_EQ(Kept().get(), primero.get());
  // A table nothing kept reads changes nothing.
  db.ExecCommitted("UPDATE PAIS SET PAIS='Francia' WHERE PAIS_=250");
  EXPECT_EQ(Kept().get(), primero.get());
  // A transaction with writes of its own reads anew (and keeps nothing).
  db.Exec("UPDATE PAIS SET PAIS='Portugal' WHERE PAIS_=620");
  const auto propio = CalendarioWeb(*q, kHoy);
  EXPECT_NE(propio.get(), primero.get());
  EXPECT_EQ(Texto(*propio), Texto(*primero));
  db.tr.Rollback();
  EXPECT_EQ(Kept().get(), primero.get());
  // Another day is read anew.
  const auto manana = Kept(kHoy + 1);
  EXPECT_NE(manana.get(), primero.get());
  EXPECT_EQ(Texto(*manana).find("2027-03-01"), std::string::npos);
}

// A writer that took its change number before another writer and commits
// after the calendar was kept still makes the next call read anew.
TEST_F(CalendarioWebTest, AWriterThatCommitsLateIsSeen) {
  TIBTransaction lento(db.db);
  lento.StartTransaction();
  TIBSQL sql(db.db, lento);
  sql.SQL.Add("UPDATE BLOQUEO_HABITACION SET FECHA_FIN='2027-03-10' WHERE BLOQUEO_=90");
  sql.ExecQuery();
  sql.Close();
  db.ExecCommitted("UPDATE PRECIODIA_ESTANCIA SET PRECIO=2 WHERE TIPOHABITACION_='DOB' AND DIA='2027-03-03'");
  const std::string antes = Texto(*Kept());
  lento.Commit();
  const std::string despues = Texto(*Kept());
  EXPECT_TRUE(despues != antes) << "the late commit does not show";
  EXPECT_TRUE(despues == Fresh());
}

}  // namespace
