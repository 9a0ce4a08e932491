// The monthly statistics of both schema generations: one statement per call
// gives, year by year, what the day-by-day and month-by-month statements
// they replace gave (kept here as the oracle), on stays across months, years
// and a leap February, lines without a room, stays of no nights and a line
// over every year; and the years a call may ask for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hotel/estadisticamensual.h"
#include "hotel/v4/estadisticamensualv4.h"
#include "platform/datetime.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "support/testdb.h"

namespace {

struct Generacion {
  const char* nombre;
  schema::Kind kind;
  bool antigua;
};
const Generacion kGeneraciones[] = {{"older", schema::Kind::HotelV4, true}, {"newer", schema::Kind::Hotel, false}};

// The day-by-day count: one statement per day of the year.
std::array<int64_t, 12> NochesPorDia(TIBQuery& q, bool antigua, int anio) {
  std::array<int64_t, 12> meses{};
  for (int mes = 1; mes <= 12; ++mes)
    for (int dia = 1; dia <= DaysInMonth(anio, mes); ++dia) {
      const SqlDate d{EncodeDate(anio, mes, dia)};
      OpenSQL(
          q,
          {antigua ? "SELECT COUNT(HABITACION_) AS N FROM DETALLERESERVA_CORVANA WHERE FECHAIN<=:D1 AND FECHAOUT>:D2"
                   : "SELECT COUNT(HABITACION_) AS N FROM DETALLERESERVA_HOTEL "
                     "WHERE FECHAIN_DETALLE<=:D1 AND FECHAOUT_DETALLE>:D2"},
          {{"D1", d}, {"D2", d}});
      meses[std::size_t(mes - 1)] += q.FieldByName("N").AsInteger();
      q.Close();
    }
  return meses;
}

// The month-by-month total: one statement per month.
std::array<double, 12> TotalPorMesUnoAUno(TIBQuery& q, bool antigua, const std::string& serie, int anio) {
  std::array<double, 12> meses{};
  for (int32_t mes = 1; mes <= 12; ++mes) {
    OpenSQL(q,
            {antigua ? "SELECT SUM(IMPORTETOTAL) AS TOTAL FROM FACTURA_CORVANA WHERE SERIE_=:SERIE_ AND "
                       "EXTRACT(YEAR FROM FECHA)=:ANIO AND EXTRACT(MONTH FROM FECHA)=:MES"
                     : "SELECT SUM(IMPORTETOTAL) AS TOTAL FROM FACTURA WHERE SERIE_=:SERIE_ AND "
                       "EXTRACT(YEAR FROM FECHA_APERTURA)=:ANIO AND EXTRACT(MONTH FROM FECHA_APERTURA)=:MES"},
            {{"SERIE_", serie}, {"ANIO", int32_t(anio)}, {"MES", mes}});
    meses[std::size_t(mes - 1)] = q.Eof() ? 0 : q.FieldByName("TOTAL").AsFloat();
    q.Close();
  }
  return meses;
}

// Stays: arrival, departure, room ("NULL" for none).
const char* const kEstancias[][3] = {
    {"2027-01-30", "2027-02-03", "'101'"},  // across a month
    {"2027-12-30", "2028-01-02", "'102'"},  // across a year
    {"2028-02-27", "2028-03-02", "'101'"},  // a leap February
    {"2027-05-10", "2027-05-10", "'103'"},  // no nights
    {"2027-06-01", "2027-06-05", "NULL"},   // no room: not counted
    {"2027-03-05", "2027-03-02", "'104'"},  // departure before arrival
    {"0001-01-01", "9999-12-31", "'201'"},  // every year
    {"2027-07-01", "2027-07-31", "''"},     // an empty room code counts
    {"2026-12-31", "2027-01-01", "'101'"},  // the last night of a year
};

// Invoices: series, opening, total.
const char* const kFacturas[][3] = {
    {"1", "2027-01-31 23:59:59", "100.10"}, {"1", "2027-02-01 00:00:00", "200.25"},
    {"1", "2027-02-15 10:00:00", "0.05"},   {"1", "2027-12-31 12:00:00", "33.33"},
    {"1", "2028-01-01 00:00:00", "7"},      {"2", "2027-02-01 00:00:00", "999"},
    {"1", "2029-06-01 00:00:00", "-12.5"},
};

void Cargar(TestDb& db, bool antigua) {
  if (!antigua)
    db.Exec("INSERT INTO RESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, FECHARESERVA, TITULAR, ANULADA) "
            "VALUES (40, 1, 5000, '2026-01-01', 'Estad\xC3\xADstica', 'S')");
  int n = 0;
  for (const auto& e : kEstancias) {
    const std::string fechas = std::string("'") + e[0] + "', '" + e[1] + "'";
    if (antigua)
      db.Exec("INSERT INTO DETALLERESERVA_CORVANA (RESERVA_, HABITACION_, FECHAIN, FECHAOUT) VALUES (5000, " +
              std::string(e[2]) + ", " + fechas + ")");
    else
      db.Exec("INSERT INTO DETALLERESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, TIPOHABITACION_, "
              "HABITACION_, FECHAIN_DETALLE, FECHAOUT_DETALLE) VALUES (40, 1, 5000, " +
              std::to_string(n) + ", 'DOB', " + e[2] + ", " + fechas + ")");
    ++n;
  }
  for (const auto& f : kFacturas) {
    ++n;
    db.Exec(std::string(antigua ? "INSERT INTO FACTURA_CORVANA (SERIE_, FACTURA_, FECHA, IMPORTETOTAL)"
                                : "INSERT INTO FACTURA (SERIE_, FACTURA_, FECHA_APERTURA, IMPORTETOTAL)") +
            " VALUES ('" + f[0] + "', " + std::to_string(n) + ", '" + (antigua ? std::string(f[1], 10) : f[1]) + "', " +
            f[2] + ")");
  }
  db.tr.Commit();
}

TEST(EstadisticaMensual, OneStatementGivesWhatTheStatementPerDayAndPerMonthGave) {
  const std::vector<int> anios = {2027, 2028, 2026, 2027, 1900, 2199};
  for (const Generacion& g : kGeneraciones) {
    SCOPED_TRACE(g.nombre);
    TestDb db(g.kind);
    Cargar(db, g.antigua);
    db.tr.StartTransaction();
    auto q = db.Query();
    const MesesPorAnio<int64_t> noches = g.antigua ? OcupacionMensualV4(*q, anios) : OcupacionMensual(*q, anios);
    EXPECT_FALSE(q->Active());
    for (const std::string serie : {"1", "2", "3"}) {
      const MesesPorAnio<double> totales =
          g.antigua ? FacturacionMensualV4(*q, serie, anios) : FacturacionMensual(*q, serie, anios);
      EXPECT_EQ(totales.size(), 5u);
      for (int anio : anios) {
        SCOPED_TRACE("series " + serie + ", year " + std::to_string(anio));
        const std::array<double, 12> esperado = TotalPorMesUnoAUno(*q, g.antigua, serie, anio);
        for (std::size_t m = 0; m < 12; ++m) EXPECT_DOUBLE_EQ(totales.at(anio)[m], esperado[m]) << "month " << m + 1;
      }
    }
    EXPECT_EQ(noches.size(), 5u);
    for (int anio : anios) {
      SCOPED_TRACE("year " + std::to_string(anio));
      EXPECT_EQ(noches.at(anio), NochesPorDia(*q, g.antigua, anio));
    }
    // Known figures besides the oracle: January 2027 holds the 30th and 31st
    // of the first stay and 31 nights of the line over every year (the
    // last stay leaves on the 1st: no night in January).
    EXPECT_EQ(noches.at(2027)[0], 2 + 31);
    EXPECT_EQ(noches.at(2028)[1], 3 + 29);  // the 27th, 28th and 29th of a leap February
    EXPECT_EQ(noches.at(2027)[6], 30 + 31);
  }
}

// Every one of the ten years a statement takes is counted as when it is
// asked alone; an eleventh distinct year is refused before any statement.
TEST(EstadisticaMensual, TenYearsAtOnceGiveWhatEachGivesAloneAndAnEleventhIsRefused) {
  std::vector<int> diez;
  for (int a = 2028; a >= 2019; --a) diez.push_back(a);
  for (const Generacion& g : kGeneraciones) {
    SCOPED_TRACE(g.nombre);
    TestDb db(g.kind);
    Cargar(db, g.antigua);
    db.tr.StartTransaction();
    auto q = db.Query();
    auto ocupacion = [&](const std::vector<int>& anios) {
      return g.antigua ? OcupacionMensualV4(*q, anios) : OcupacionMensual(*q, anios);
    };
    const MesesPorAnio<int64_t> juntos = ocupacion(diez);
    for (int anio : diez) {
      SCOPED_TRACE(anio);
      EXPECT_EQ(juntos.at(anio), ocupacion({anio}).at(anio));
    }
    std::vector<int> once = diez;
    once.push_back(2030);
    EXPECT_THROW(ocupacion(once), EConvertError);
  }
}

// Each year asked is a part of the reply: a repeated one counts again.
TEST(EstadisticaMensual, ACallAsksForAtMostTenYearsFrom1900To2199) {
  struct Caso {
    const char* nombre;
    std::vector<std::string> textos;
    std::vector<int> anios;  // empty: refused
  };
  std::vector<std::string> diez;
  for (int a = 2020; a < 2030; ++a) diez.push_back(std::to_string(a));
  std::vector<std::string> once = diez;
  once.push_back("2020");
  const Caso casos[] = {
      {"one year", {"2027"}, {2027}},
      {"the first and the last", {"1900", "2199"}, {1900, 2199}},
      {"ten distinct", diez, {2020, 2021, 2022, 2023, 2024, 2025, 2026, 2027, 2028, 2029}},
      {"one year three times", {"2027", "2027", "2027"}, {2027, 2027, 2027}},
      {"ten distinct and a repeated one", once, {}},
      {"1899", {"1899"}, {}},
      {"2200", {"2027", "2200"}, {}},
      {"year one", {"1"}, {}},
      {"not a number", {"20x5"}, {}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    if (c.anios.empty()) EXPECT_THROW(AniosEstadistica(c.textos), EConvertError);
    else EXPECT_EQ(AniosEstadistica(c.textos), c.anios);
  }
}

}  // namespace
