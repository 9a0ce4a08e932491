// The booking site's availability calendar and its monthly occupancy and
// invoicing figures, called over HTTPS on the real server class.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "api_test_server.h"
#include "platform/datetime.h"
#include "platform/formats.h"

namespace {

using api_test::ApiServer;
using api_test::ResultText;

// Today plus n days as "yyyy-mm-dd".
std::string Dia(int n) { return FormatDateTime("yyyy-mm-dd", Date() + n); }

void ExecAll(TestDb& db, const std::vector<std::string>& sqls) {
  for (const std::string& sql : sqls) db.Exec(sql);
  if (db.tr.InTransaction()) db.tr.Commit();
}

// ---- availability calendar ---------------------------------------------------------

// A small hotel around today (T). Room types: DOB sold on the web (rooms D1
// and D2 also flagged as web rooms, D3 not), SUI not sold on the web (S1 a
// web room, S2 not), APT not on the web at all (A1). So the hotel is full at
// 4 room-nights (its web rooms: D1, D2 and S1 by their own flag, D3 by its
// type's), DOB at 3, SUI at 2.
//   T-1: D1, D2, D3 occupied (a full day before today).
//   T:   D1, D2 occupied, D3 and S1 blocked: the hotel and DOB are full.
//   T+1: nothing occupied, D1, D2, D3 and S1 blocked: blocks alone fill nothing.
//   T+2: a cancelled reservation on D1, D2, D3, and S2 (not on the web) occupied.
//   T+3: S1 occupied and S2 blocked (T+3 only): SUI is full, the hotel not.
//   T+4: S1 occupied, S2's block has ended.
// Web prices (rates WEB and PROMO; BAR is not on the web): DOB on T at 80
// and 70 (and 50 at BAR), DOB on T+2 at 100, SUI on T+2 at 150.5; not
// counted: a price of 0, a price before today, a price of APT.
// The stay VAT is code 10 (10 %).
std::vector<std::string> CalendarHotel() {
  std::vector<std::string> sql = {
      "DELETE FROM RESERVA_HOTEL",
      "DELETE FROM BLOQUEO_HABITACION",
      "DELETE FROM HABITACION",
      "DELETE FROM TIPOHABITACION",
      "DELETE FROM TARIFA_HOTEL",
      "DELETE FROM CONFIG WHERE SECTION='Corvana' AND OPTIONNAME='IVAEstancia'",
      "INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('Corvana', 'IVAEstancia', '10')",
      "INSERT INTO TIPOHABITACION (TIPOHABITACION_, TIPOHABITACION, TIPOVENTAENWEB) VALUES ('DOB', 'Doble', 'S')",
      "INSERT INTO TIPOHABITACION (TIPOHABITACION_, TIPOHABITACION, TIPOVENTAENWEB) VALUES ('SUI', 'Suite', 'N')",
      "INSERT INTO TIPOHABITACION (TIPOHABITACION_, TIPOHABITACION, TIPOVENTAENWEB) "
      "VALUES ('APT', 'Apartamento', NULL)",
  };
  for (const char* room : {"D1 DOB S", "D2 DOB S", "D3 DOB N", "S1 SUI S", "S2 SUI N", "A1 APT N"}) {
    const std::string r(room);
    sql.push_back("INSERT INTO HABITACION (HABITACION_, TIPOHABITACION_, HABVENTAENWEB) VALUES ('" + r.substr(0, 2) +
                  "', '" + r.substr(3, 3) + "', '" + r.substr(7) + "')");
  }
  sql.push_back("INSERT INTO RESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, ANULADA) VALUES (40, 1, 1, 'N')");
  sql.push_back("INSERT INTO RESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, ANULADA) VALUES (40, 1, 2, 'S')");
  int numero = 0;
  // A line of reservation `res` from T+desde for `noches` nights, one stay price per night.
  auto linea = [&](int res, const char* tipo, const char* hab, int desde, int noches) {
    ++numero;
    const std::string clave = "40, 1, " + std::to_string(res) + ", " + std::to_string(numero);
    sql.push_back("INSERT INTO DETALLERESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, TIPOHABITACION_, "
                  "HABITACION_, FECHAIN_DETALLE, FECHAOUT_DETALLE) VALUES (" +
                  clave + ", '" + tipo + "', " + (hab ? "'" + std::string(hab) + "'" : "NULL") + ", '" + Dia(desde) +
                  "', '" + Dia(desde + noches) + "')");
    for (int n = 0; n < noches; ++n)
      sql.push_back("INSERT INTO DETALLERESERVA_PRECIODIAEST (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, DIA, "
                    "PRECIO) VALUES (" +
                    clave + ", '" + Dia(desde + n) + "', 90)");
  };
  linea(1, "DOB", "D1", -1, 2);
  linea(1, "DOB", "D2", -1, 2);
  linea(1, "DOB", "D3", -1, 1);
  linea(2, "DOB", "D1", 2, 1);
  linea(2, "DOB", "D2", 2, 1);
  linea(2, "DOB", "D3", 2, 1);
  linea(1, "SUI", "S2", 2, 1);
  linea(1, "SUI", "S1", 3, 2);
  int bloqueo = 0;
  auto bloquea = [&](const char* hab, int desde, int hasta) {
    sql.push_back("INSERT INTO BLOQUEO_HABITACION (BLOQUEO_, HABITACION_, FECHA_INI, FECHA_FIN) VALUES (" +
                  std::to_string(++bloqueo) + ", '" + hab + "', '" + Dia(desde) + "', '" + Dia(hasta) + "')");
  };
  bloquea("D3", 0, 2);
  bloquea("S1", 0, 1);
  bloquea("D1", 1, 2);
  bloquea("D2", 1, 2);
  bloquea("S1", 1, 2);
  bloquea("S2", 3, 4);
  for (const char* rate : {"WEB S", "PROMO S", "BAR N"})
    sql.push_back("INSERT INTO TARIFA_HOTEL (TARIFAHOTEL_, TARIFAHOTEL, VISIBLE_WEB) VALUES ('" +
                  std::string(rate).substr(0, std::string(rate).size() - 2) + "', 'Tarifa', '" +
                  std::string(rate).substr(std::string(rate).size() - 1) + "')");
  auto precio = [&](const char* tarifa, const char* tipo, int dia, const char* importe) {
    sql.push_back("INSERT INTO PRECIODIA_ESTANCIA (TARIFAHOTEL_, TIPOHABITACION_, REGIMEN_, DIA, PRECIO) VALUES ('" +
                  std::string(tarifa) + "', '" + tipo + "', 'AD', '" + Dia(dia) + "', " + importe + ")");
  };
  precio("WEB", "DOB", 0, "80");
  precio("PROMO", "DOB", 0, "70");
  precio("BAR", "DOB", 0, "50");
  precio("WEB", "DOB", 2, "100");
  precio("WEB", "SUI", 2, "150.5");
  precio("WEB", "DOB", 3, "0");
  precio("WEB", "DOB", -1, "60");
  precio("WEB", "APT", 5, "60");
  return sql;
}

class BookingCalendar : public ::testing::Test {
 protected:
  void Start(const std::vector<std::string>& extra = {}) {
    api_ = std::make_unique<ApiServer>(schema::Kind::Hotel, [&](TestDb& db) {
      ExecAll(db, CalendarHotel());
      ExecAll(db, extra);
    });
  }
  std::string Calendar() { return ResultText(api_->Get("GetDatosCalendarioJSON")); }
  std::unique_ptr<ApiServer> api_;
};

TEST_F(BookingCalendar, FullDaysLastDayLowestPricesWithVatAndUnpricedDays) {
  Start();
  EXPECT_EQ(Calendar(), "{\"FECHAS_DESHABILITADAS_TIPO_HAB\":{\"DOB\":[\"" + Dia(0) + "\"],\"SUI\":[\"" + Dia(3) +
                            "\"]},"
                            "\"FECHA_MAX\":\"" +
                            Dia(3) +
                            "\","
                            "\"PRECIOS_DIA\":[{\"TIPO_HAB\":\"DOB\",\"DIA\":\"" +
                            Dia(0) +
                            "\",\"PRECIO\":\"77\"},"
                            "{\"TIPO_HAB\":\"DOB\",\"DIA\":\"" +
                            Dia(2) +
                            "\",\"PRECIO\":\"110\"},"
                            "{\"TIPO_HAB\":\"SUI\",\"DIA\":\"" +
                            Dia(2) +
                            "\",\"PRECIO\":\"165.55\"}],"
                            "\"FECHAS_DESHABILITADAS\":[\"" +
                            Dia(0) + "\",\"" + Dia(1) + "\"]}");
}

// The hotel is full on a day when its booked and blocked room-nights reach
// its web rooms, by their own flag or their type's.
TEST_F(BookingCalendar, TheHotelIsFullWhenItsWebRoomsAreTaken) {
  struct Case {
    const char* name;
    std::vector<std::string> sql;
    nlohmann::json deshabilitadas;
  } cases[] = {
      {"every web room taken", {}, {Dia(0), Dia(1)}},
      {"one web room free",
       {"DELETE FROM BLOQUEO_HABITACION WHERE HABITACION_='S1' AND FECHA_INI='" + Dia(0) + "'"},
       {Dia(1)}},
      // Sold by type only: DOB's three rooms are the web rooms.
      {"no room flagged, the type's rooms taken", {"UPDATE HABITACION SET HABVENTAENWEB='N'"}, {Dia(0), Dia(1)}},
      {"no room flagged, one of the type's rooms free",
       {"UPDATE HABITACION SET HABVENTAENWEB='N'", "DELETE FROM BLOQUEO_HABITACION WHERE HABITACION_='D3'"},
       {Dia(1)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.sql);
    EXPECT_EQ(nlohmann::json::parse(Calendar()).at("FECHAS_DESHABILITADAS"), c.deshabilitadas);
  }
}

TEST_F(BookingCalendar, StayVatSettingDecidesTheVatAdded) {
  struct Case {
    const char* name;
    std::vector<std::string> sql;
    std::string dob, sui;
  } cases[] = {
      {"no stay VAT setting",
       {"DELETE FROM CONFIG WHERE SECTION='Corvana' AND OPTIONNAME='IVAEstancia'"},
       "70",
       "150.5"},
      {"a VAT code without its row",
       {"UPDATE CONFIG SET OPTIONVALUE='77' WHERE OPTIONNAME='IVAEstancia'"},
       "70",
       "150.5"},
      {"21 %", {"UPDATE CONFIG SET OPTIONVALUE='1' WHERE OPTIONNAME='IVAEstancia'"}, "84.7", "182.11"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.sql);
    const nlohmann::json precios = nlohmann::json::parse(Calendar()).at("PRECIOS_DIA");
    ASSERT_EQ(precios.size(), 3u) << precios.dump();
    EXPECT_EQ(precios[0].at("PRECIO"), c.dob);
    EXPECT_EQ(precios[2].at("PRECIO"), c.sui);
  }
}

TEST_F(BookingCalendar, ADayBothFullAndUnpricedIsListedTwice) {
  Start({"DELETE FROM PRECIODIA_ESTANCIA WHERE DIA='" + Dia(0) + "'"});
  const nlohmann::json r = nlohmann::json::parse(Calendar());
  EXPECT_EQ(r.at("FECHAS_DESHABILITADAS"), nlohmann::json({Dia(0), Dia(0), Dia(1)}));
  EXPECT_EQ(r.at("FECHA_MAX"), Dia(3));
}

TEST_F(BookingCalendar, WithoutFuturePricesNoLastDayAndOnlyFullDays) {
  Start({"DELETE FROM PRECIODIA_ESTANCIA WHERE DIA>='" + Dia(0) + "' AND PRECIO>0"});
  EXPECT_EQ(Calendar(), "{\"FECHAS_DESHABILITADAS_TIPO_HAB\":{\"DOB\":[\"" + Dia(0) + "\"],\"SUI\":[\"" + Dia(3) +
                            "\"]},"
                            "\"PRECIOS_DIA\":[],\"FECHAS_DESHABILITADAS\":[\"" +
                            Dia(0) + "\"]}");
}

TEST_F(BookingCalendar, CancellingTheReservationsEmptiesTheFullDays) {
  Start({"UPDATE RESERVA_HOTEL SET ANULADA='S'"});
  const nlohmann::json r = nlohmann::json::parse(Calendar());
  EXPECT_EQ(r.at("FECHAS_DESHABILITADAS_TIPO_HAB"), nlohmann::json::object());
  EXPECT_EQ(r.at("FECHAS_DESHABILITADAS"), nlohmann::json({Dia(1)}));
}

// The text answered is kept with the calendar: asked again it is the same,
// a committed change answers the new one, and two databases in one process
// each answer their own.
TEST_F(BookingCalendar, TheKeptTextFollowsItsDatabaseAndItsChanges) {
  Start();
  ApiServer otra(schema::Kind::Hotel, [&](TestDb& db) {
    ExecAll(db, CalendarHotel());
    ExecAll(db, {"UPDATE RESERVA_HOTEL SET ANULADA='S'"});
  });
  const std::string primera = Calendar();
  const std::string deOtra = ResultText(otra.Get("GetDatosCalendarioJSON"));
  ASSERT_NE(primera, deOtra);
  EXPECT_EQ(Calendar(), primera);
  EXPECT_EQ(ResultText(otra.Get("GetDatosCalendarioJSON")), deOtra);
  // The reply as sent, byte for byte, on the first call and on those that
  // answer the kept text: the text as a plain result is written.
  for (ApiServer* servidor : {api_.get(), &otra}) {
    const rest_test::Reply r = servidor->Get("GetDatosCalendarioJSON");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, nlohmann::ordered_json({{"result", {servidor == &otra ? deOtra : primera}}}).dump());
    EXPECT_EQ(servidor->Get("GetDatosCalendarioJSON").body, r.body);
  }

  api_->Db().ExecCommitted("UPDATE PRECIODIA_ESTANCIA SET PRECIO=90 WHERE TARIFAHOTEL_='WEB' AND "
                           "TIPOHABITACION_='DOB' AND DIA='" +
                           Dia(2) + "'");
  const nlohmann::json nueva = nlohmann::json::parse(Calendar());
  EXPECT_EQ(nueva.at("PRECIOS_DIA").at(1).at("PRECIO"), "99");
  EXPECT_EQ(ResultText(otra.Get("GetDatosCalendarioJSON")), deOtra);
}

TEST(BookingCalendarOlder, TheOlderTablesLackWhatTheCalendarReadsAndTheCallFails) {
  ApiServer api(schema::Kind::HotelV4);
  rest_test::Reply r = api.Get("GetDatosCalendarioJSON");
  EXPECT_EQ(r.status, 500) << r.body;
  EXPECT_EQ(api.Get("GetTiposTarjeta").status, 200);
}

// ---- monthly occupancy and invoicing -------------------------------------------------

struct Generation {
  const char* name;
  schema::Kind kind;
};
void PrintTo(const Generation& g, std::ostream* os) { *os << g.name; }

// Reservation lines in 2024 and 2025, on either generation's tables:
//   with a room, 2025-01-30 to 2025-02-02 (2 nights in January, 1 in February);
//   the same stay without a room;
//   with a room, the whole of February 2024 (a leap year: 29 nights);
//   with a room in a cancelled reservation, 2025-04-01 to 2025-04-03.
// Invoices of series 1: 100.5 and 20.25 in January 2024, 3.333 on the last
// day of February 2024 (closed in March), 0.1 on 2024-12-31; series 2: 999
// in January 2024.
void SetStatistics(TestDb& db, bool older) {
  struct Linea {
    int res;
    const char* hab;
    const char* in;
    const char* out;
  } lineas[] = {{1, "'101'", "2025-01-30", "2025-02-02"},
                {1, "NULL", "2025-01-30", "2025-02-02"},
                {1, "'102'", "2024-02-01", "2024-03-01"},
                {2, "'103'", "2025-04-01", "2025-04-03"}};
  struct Factura {
    const char* serie;
    int numero;
    const char* fecha;
    const char* importe;
  } facturas[] = {{"1", 1, "2024-01-15", "100.5"},
                  {"1", 2, "2024-01-20", "20.25"},
                  {"1", 3, "2024-02-29", "3.333"},
                  {"1", 4, "2024-12-31", "0.1"},
                  {"2", 1, "2024-01-10", "999"}};
  std::vector<std::string> sql;
  if (older) {
    sql = {"DELETE FROM DETALLERESERVA_CORVANA", "DELETE FROM RESERVA_CORVANA", "DELETE FROM FACTURA_CORVANA",
           "INSERT INTO RESERVA_CORVANA (RESERVA_, ANULADA) VALUES (1, 'N')",
           "INSERT INTO RESERVA_CORVANA (RESERVA_, ANULADA) VALUES (2, 'S')"};
    for (const Linea& l : lineas)
      sql.push_back("INSERT INTO DETALLERESERVA_CORVANA (RESERVA_, HABITACION_, FECHAIN, FECHAOUT) VALUES (" +
                    std::to_string(l.res) + ", " + l.hab + ", '" + l.in + "', '" + l.out + "')");
    for (const Factura& f : facturas)
      sql.push_back("INSERT INTO FACTURA_CORVANA (SERIE_, FACTURA_, FECHA, IMPORTETOTAL) VALUES ('" +
                    std::string(f.serie) + "', " + std::to_string(f.numero) + ", '" + f.fecha + "', " + f.importe +
                    ")");
  } else {
    sql = {"DELETE FROM RESERVA_HOTEL", "DELETE FROM FACTURA",
           "INSERT INTO RESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, ANULADA) VALUES (40, 1, 1, 'N')",
           "INSERT INTO RESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, ANULADA) VALUES (40, 1, 2, 'S')"};
    int numero = 0;
    for (const Linea& l : lineas)
      sql.push_back("INSERT INTO DETALLERESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, "
                    "TIPOHABITACION_, HABITACION_, FECHAIN_DETALLE, FECHAOUT_DETALLE) VALUES (40, 1, " +
                    std::to_string(l.res) + ", " + std::to_string(++numero) + ", 'DOB', " + l.hab + ", '" + l.in +
                    "', '" + l.out + "')");
    for (const Factura& f : facturas)
      sql.push_back("INSERT INTO FACTURA (SERIE_, FACTURA_, FECHA_APERTURA, FECHACIERRE, IMPORTETOTAL) VALUES (" +
                    std::string(f.serie) + ", " + std::to_string(f.numero) + ", '" + f.fecha + " 21:30:00', '" +
                    f.fecha + " 23:59:00', " + f.importe + ")");
  }
  ExecAll(db, sql);
}

class BookingStatistics : public ::testing::TestWithParam<Generation> {
 protected:
  void SetUp() override {
    const bool older = GetParam().kind == schema::Kind::HotelV4;
    api_ = std::make_unique<ApiServer>(GetParam().kind, [older](TestDb& db) { SetStatistics(db, older); });
  }
  std::string Get(const std::string& path) { return ResultText(api_->Get(path)); }
  std::unique_ptr<ApiServer> api_;
};

std::string MonthsJson(const std::vector<std::string>& values) {
  static const char* const kMonths[] = {"ENERO", "FEBRERO", "MARZO",      "ABRIL",   "MAYO",      "JUNIO",
                                        "JULIO", "AGOSTO",  "SEPTIEMBRE", "OCTUBRE", "NOVIEMBRE", "DICIEMBRE"};
  std::string out = "{";
  for (size_t m = 0; m < 12; ++m) out += (m ? ",\"" : "\"") + std::string(kMonths[m]) + "\":" + values[m];
  return out + "}";
}

TEST_P(BookingStatistics, OccupiedRoomNightsPerMonthOfEachYear) {
  struct Case {
    const char* anios;
    std::string text;
    std::string json;
  } cases[] = {
      {"2024--2025--", "[2024--0,29,0,0,0,0,0,0,0,0,0,0][2025--2,1,0,2,0,0,0,0,0,0,0,0]",
       "{\"OCUPACION_MENSUAL\":[" + MonthsJson({"0", "29", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}) + "," +
           MonthsJson({"2", "1", "0", "2", "0", "0", "0", "0", "0", "0", "0", "0"}) + "]}"},
      {"2025", "[2025--2,1,0,2,0,0,0,0,0,0,0,0]",
       "{\"OCUPACION_MENSUAL\":[" + MonthsJson({"2", "1", "0", "2", "0", "0", "0", "0", "0", "0", "0", "0"}) + "]}"},
      {"2023--2024", "[2023--0,0,0,0,0,0,0,0,0,0,0,0][2024--0,29,0,0,0,0,0,0,0,0,0,0]",
       "{\"OCUPACION_MENSUAL\":[" + MonthsJson({"0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}) + "," +
           MonthsJson({"0", "29", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}) + "]}"},
      {"", "", "{\"OCUPACION_MENSUAL\":[]}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.anios);
    EXPECT_EQ(Get(std::string("GetOcupacionMensual/") + c.anios), c.text);
    EXPECT_EQ(Get(std::string("GetOcupacionMensualJSON/") + c.anios), c.json);
  }
}

TEST_P(BookingStatistics, InvoicedTotalPerMonthOfTheSeries) {
  struct Case {
    const char* path;
    std::string text;
    std::string json;
  } cases[] = {
      {"1/2024", "[2024--120,75,3,33,0,00,0,00,0,00,0,00,0,00,0,00,0,00,0,00,0,00,0,10]",
       "{\"FACTURACION_MENSUAL\":[" +
           MonthsJson({"120.75", "3.333", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0.1"}) + "]}"},
      {"2/2024--2025--",
       "[2024--999,00,0,00,0,00,0,00,0,00,0,00,0,00,0,00,0,00,0,00,0,00,0,00]"
       "[2025--0,00,0,00,0,00,0,00,0,00,0,00,0,00,0,00,0,00,0,00,0,00,0,00]",
       "{\"FACTURACION_MENSUAL\":[" + MonthsJson({"999", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}) + "," +
           MonthsJson({"0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}) + "]}"},
      {"1/", "", "{\"FACTURACION_MENSUAL\":[]}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Get(std::string("GetFacturacionMensual/") + c.path), c.text);
    EXPECT_EQ(Get(std::string("GetFacturacionMensualJSON/") + c.path), c.json);
  }
}

TEST_P(BookingStatistics, AYearThatIsNotANumberIsAnErrorReply) {
  for (const char* path :
       {"GetOcupacionMensual/2024--20x5", "GetOcupacionMensualJSON/2024--20x5", "GetOcupacionMensual/--2024",
        "GetFacturacionMensual/1/2024--20x5", "GetFacturacionMensualJSON/1/20x5"}) {
    SCOPED_TRACE(path);
    rest_test::Reply r = api_->Get(path);
    EXPECT_EQ(r.status, 500) << r.body;
    EXPECT_TRUE(nlohmann::json::parse(r.body).at("error").is_string()) << r.body;
  }
  EXPECT_EQ(Get("GetOcupacionMensual/2024"), "[2024--0,29,0,0,0,0,0,0,0,0,0,0]");
}

INSTANTIATE_TEST_SUITE_P(Generations, BookingStatistics,
                         ::testing::Values(Generation{"Older", schema::Kind::HotelV4},
                                           Generation{"BusinessObjects", schema::Kind::Hotel}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
