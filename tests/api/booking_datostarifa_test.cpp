// The terms of one rate for the booking site, as 18 lines and as escaped JSON,
// over HTTPS on the real server class, on a database of each generation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "api_test_server.h"

namespace {

using api_test::ApiServer;
using api_test::Lines;
using api_test::ResultText;
using Strings = std::vector<std::string>;

// One rate code, placed unchanged at the end of the request path, with the answers expected from
// the line method and from the JSON method.
struct RateDataCase {
  const char* tarifa;
  Strings lines;
  std::string json;
};

// Each rate's lines, then its JSON, in one session.
void ExpectRateData(ApiServer& api, const std::vector<RateDataCase>& cases) {
  // The order of the cases matters: a code without a rate has to follow rates with values, or
  // terms carried over from an earlier call would go unnoticed.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tarifa);
    // In the line form amounts have two decimals after a comma, dates are yyyy-mm-dd, and a
    // missing date is 1899-12-30, the day a date value of 0 stands for. The rate's name is not
    // among the lines.
    EXPECT_EQ(Lines(api.Get(std::string("GetDatosTarifa/") + c.tarifa)), c.lines);
    // The JSON is compared as exact text, so member order, escapes and quoting all count. Amounts
    // drop trailing zeros (12,5 where the line says 12,50), dates are dd/mm/yyyy, and the numbers
    // are quoted except PLAZO_CANCELACION. A missing end of validity is empty, while a missing
    // start is written as 30/12/1899.
    EXPECT_EQ(ResultText(api.Get(std::string("GetDatosTarifaJSON/") + c.tarifa)), c.json);
  }
}

// Rate 30 holds every term; rate 31 has all seven weekdays "N", no room
// types and no boards, and a validity end.
void OlderRates(TestDb& db) {
  // Room types and boards are inserted in reverse alphabetical order (SUI before DBL, SA before
  // AD), while the expected lists read DBL--SUI and AD--SA. An answer that merely followed the
  // order of insertion would fail.
  for (const char* sql : {
           "INSERT INTO TARIFA_CORVANA (TARIFA_, TARIFA, IVA_INC, ESTADO, ALTERNATIVA_, FECHA_INI, FECHA_FIN, "
           "DTO_ANTELACION, DIAS_ANTELACION_DTO, REEMBOLSABLE, DEPOSITO_RES, PLAZO_ANULACION_RES, "
           "IMPORTE_ANULACION_RES) VALUES (30, 'Oto\xC3\xB1o/Invierno', 'N', 'A', 0, '2028-01-01', NULL, 12.5, 15, "
           "'S', 50, 7, 25.5)",
           "INSERT INTO TARIFA_AV_RESTRICCIONES (TARIFA_, LUNES, MARTES, MIERCOLES, JUEVES, VIERNES, SABADO, "
           "DOMINGO, DIAS_ANTELACION, MIN_NOCHES, MAX_NOCHES, MIN_NINOS, MAX_NINOS, MIN_ADULTOS, MAX_ADULTOS) "
           "VALUES (30, 'S', 'S', 'S', 'S', 'S', 'N', 'N', 3, 2, 10, 0, 2, 1, 4)",
           "INSERT INTO TARIFA_AV_TIPOS_HAB (TARIFA_, TIPOHAB_) VALUES (30, 'SUI')",
           "INSERT INTO TARIFA_AV_TIPOS_HAB (TARIFA_, TIPOHAB_) VALUES (30, 'DBL')",
           "INSERT INTO TARIFA_AV_REGIMENES (TARIFA_, REGIMEN_) VALUES (30, 'SA')",
           "INSERT INTO TARIFA_AV_REGIMENES (TARIFA_, REGIMEN_) VALUES (30, 'AD')",
           "INSERT INTO TARIFA_CORVANA (TARIFA_, TARIFA, IVA_INC, ESTADO, FECHA_FIN, REEMBOLSABLE) "
           "VALUES (31, 'Cerrada', 'N', 'A', '2028-06-30', 'N')",
           "INSERT INTO TARIFA_AV_RESTRICCIONES (TARIFA_, LUNES, MARTES, MIERCOLES, JUEVES, VIERNES, SABADO, "
           "DOMINGO) VALUES (31, 'N', 'N', 'N', 'N', 'N', 'N', 'N')",
       })
    db.Exec(sql);
  // The server reads through its own connections, so the rates must be committed before the first
  // request.
  db.tr.Commit();
}

// Rate 30 gives nearly all its terms different values, so two swapped lines would show. Its
// weekday list joins two letters per day marked "S": Monday to Friday give LUMAMIJUVI, and
// Saturday and Sunday, marked "N", are left out. The last three lines are the cancellation
// deadline 7, the cancellation amount 25,50 and the deposit 50,00.
TEST(OlderRateData, EighteenLinesAndTheEscapedJsonOfTheRatesTerms) {
  ApiServer api(schema::Kind::HotelV4, OlderRates);
  ExpectRateData(
      api, {
               {"30",
                {"15", "12,50", "3", "2", "10", "0", "2", "1", "4", "2028-01-01", "1899-12-30", "LUMAMIJUVI",
                 "DBL--SUI", "AD--SA", "S", "7", "25,50", "50,00"},
                R"({"DATOS_TARIFA":[{"TARIFA_":"30","NOMBRE_TARIFA":"Oto\u00F1o/Invierno","DIAS_ANTELACION_DTO":"15",)"
                R"("DTO_ANTELACION":"12,5","DIAS_ANTELACION_RESERVA":"3","MINIMO_NOCHES":"2","MAXIMO_NOCHES":"10",)"
                R"("MINIMO_NINOS":"0","MAXIMO_NINOS":"2","MINIMO_ADULTOS":"1","MAXIMO_ADULTOS":"4",)"
                R"("INICIO_VIGENCIA":"01/01/2028","FIN_VIGENCIA":"","DIAS_SEMANA":"LUMAMIJUVI",)"
                R"("TIPOS_HABITACIONES":"DBL--SUI","REGIMENES":"AD--SA","REEMBOLSABLE":"S","PLAZO_CANCELACION":7,)"
                R"("IMPORTE_CANCELACION":"25,5","DEPOSITO":"50"}]})"},
               // Every weekday "N" is an empty list; no validity start.
               {"31",
                {"0", "0,00", "0", "0", "0", "0", "0", "0", "0", "1899-12-30", "2028-06-30", "", "", "", "N", "0",
                 "0,00", "0,00"},
                R"({"DATOS_TARIFA":[{"TARIFA_":"31","NOMBRE_TARIFA":"Cerrada","DIAS_ANTELACION_DTO":"0",)"
                R"("DTO_ANTELACION":"0","DIAS_ANTELACION_RESERVA":"0","MINIMO_NOCHES":"0","MAXIMO_NOCHES":"0",)"
                R"("MINIMO_NINOS":"0","MAXIMO_NINOS":"0","MINIMO_ADULTOS":"0","MAXIMO_ADULTOS":"0",)"
                R"("INICIO_VIGENCIA":"30/12/1899","FIN_VIGENCIA":"30/06/2028","DIAS_SEMANA":"",)"
                R"("TIPOS_HABITACIONES":"","REGIMENES":"","REEMBOLSABLE":"N","PLAZO_CANCELACION":0,)"
                R"("IMPORTE_CANCELACION":"0","DEPOSITO":"0"}]})"},
               // A code without a rate, right after the others: nothing of them is left.
               {"999",
                {"0", "0,00", "0", "0", "0", "0", "0", "0", "0", "1899-12-30", "1899-12-30", "", "", "", "N", "0",
                 "0,00", "0,00"},
                R"({"DATOS_TARIFA":[{"TARIFA_":"999","NOMBRE_TARIFA":"","DIAS_ANTELACION_DTO":"0",)"
                R"("DTO_ANTELACION":"0","DIAS_ANTELACION_RESERVA":"0","MINIMO_NOCHES":"0","MAXIMO_NOCHES":"0",)"
                R"("MINIMO_NINOS":"0","MAXIMO_NINOS":"0","MINIMO_ADULTOS":"0","MAXIMO_ADULTOS":"0",)"
                R"("INICIO_VIGENCIA":"30/12/1899","FIN_VIGENCIA":"","DIAS_SEMANA":"",)"
                R"("TIPOS_HABITACIONES":"","REGIMENES":"","REEMBOLSABLE":"N","PLAZO_CANCELACION":0,)"
                R"("IMPORTE_CANCELACION":"0","DEPOSITO":"0"}]})"},
           });

  // Rate codes are numbers in this schema. A number without a rate, such as 999, is answered with
  // empty terms, but text that is no number ends in status 500 for both methods.
  for (const char* method : {"GetDatosTarifa/abc", "GetDatosTarifaJSON/abc"}) {
    SCOPED_TRACE(method);
    rest_test::Reply r = api.Get(method);
    EXPECT_EQ(r.status, 500) << r.body;
  }
}

// A rate withdrawn on 31 December 2024 and one never withdrawn; the terms the
// rate objects do not have stay 0 and empty.
void NewerRates(TestDb& db) {
  // Rate codes are text in this schema. FECHA_ALTA becomes the start of validity and FECHA_BAJA
  // its end. NUEVA leaves out the withdrawal date, deposit, deadline and cancellation amount, so
  // the answers show how columns without a value are read. The first name is split after its \xB1
  // because a hex escape takes in all hex digits that follow, and the next letter, "a", is one.
  for (const char* sql : {
           "INSERT INTO TARIFA_HOTEL (TARIFAHOTEL_, TARIFAHOTEL, REEMBOLSABLE, VISIBLE_WEB, FECHA_ALTA, FECHA_BAJA, "
           "IMPORTE_DEPOSITO, PLAZO_CANCELACION, IMPORTE_CANCELACION) VALUES ('VIEJA', 'Campa\xC3\xB1"
           "a 1/2', "
           "'S', 'S', '2024-01-01', '2024-12-31', 30, 7, 12.5)",
           "INSERT INTO TARIFA_HOTEL (TARIFAHOTEL_, TARIFAHOTEL, REEMBOLSABLE, VISIBLE_WEB, FECHA_ALTA) "
           "VALUES ('NUEVA', 'Nueva', 'N', 'S', '2026-03-15')",
       })
    db.Exec(sql);
  // As with the older rates, the server sees these rows only once they are committed.
  db.tr.Commit();
}

TEST(NewerRateData, TheRateObjectGivesNameValidityRefundCancellationAndDepositOnly) {
  ApiServer api(schema::Kind::Hotel, NewerRates);
  ExpectRateData(
      api, {
               {"VIEJA",
                {"0", "0,00", "0", "0", "0", "0", "0", "0", "0", "2024-01-01", "2024-12-31", "", "", "", "S", "7",
                 "12,50", "30,00"},
                R"({"DATOS_TARIFA":[{"TARIFA_":"VIEJA","NOMBRE_TARIFA":"Campa\u00F1a 1/2","DIAS_ANTELACION_DTO":"0",)"
                R"("DTO_ANTELACION":"0","DIAS_ANTELACION_RESERVA":"0","MINIMO_NOCHES":"0","MAXIMO_NOCHES":"0",)"
                R"("MINIMO_NINOS":"0","MAXIMO_NINOS":"0","MINIMO_ADULTOS":"0","MAXIMO_ADULTOS":"0",)"
                R"("INICIO_VIGENCIA":"01/01/2024","FIN_VIGENCIA":"31/12/2024","DIAS_SEMANA":"",)"
                R"("TIPOS_HABITACIONES":"","REGIMENES":"","REEMBOLSABLE":"S","PLAZO_CANCELACION":7,)"
                R"("IMPORTE_CANCELACION":"12,5","DEPOSITO":"30"}]})"},
               {"NUEVA",
                {"0", "0,00", "0", "0", "0", "0", "0", "0", "0", "2026-03-15", "1899-12-30", "", "", "", "N", "0",
                 "0,00", "0,00"},
                R"({"DATOS_TARIFA":[{"TARIFA_":"NUEVA","NOMBRE_TARIFA":"Nueva","DIAS_ANTELACION_DTO":"0",)"
                R"("DTO_ANTELACION":"0","DIAS_ANTELACION_RESERVA":"0","MINIMO_NOCHES":"0","MAXIMO_NOCHES":"0",)"
                R"("MINIMO_NINOS":"0","MAXIMO_NINOS":"0","MINIMO_ADULTOS":"0","MAXIMO_ADULTOS":"0",)"
                R"("INICIO_VIGENCIA":"15/03/2026","FIN_VIGENCIA":"","DIAS_SEMANA":"",)"
                R"("TIPOS_HABITACIONES":"","REGIMENES":"","REEMBOLSABLE":"N","PLAZO_CANCELACION":0,)"
                R"("IMPORTE_CANCELACION":"0","DEPOSITO":"0"}]})"},
               // No such rate: the values of an empty one.
               {"NADA",
                {"0", "0,00", "0", "0", "0", "0", "0", "0", "0", "1899-12-30", "1899-12-30", "", "", "", "N", "0",
                 "0,00", "0,00"},
                R"({"DATOS_TARIFA":[{"TARIFA_":"NADA","NOMBRE_TARIFA":"","DIAS_ANTELACION_DTO":"0",)"
                R"("DTO_ANTELACION":"0","DIAS_ANTELACION_RESERVA":"0","MINIMO_NOCHES":"0","MAXIMO_NOCHES":"0",)"
                R"("MINIMO_NINOS":"0","MAXIMO_NINOS":"0","MINIMO_ADULTOS":"0","MAXIMO_ADULTOS":"0",)"
                R"("INICIO_VIGENCIA":"30/12/1899","FIN_VIGENCIA":"","DIAS_SEMANA":"",)"
                R"("TIPOS_HABITACIONES":"","REGIMENES":"","REEMBOLSABLE":"N","PLAZO_CANCELACION":0,)"
                R"("IMPORTE_CANCELACION":"0","DEPOSITO":"0"}]})"},
           });
}

}  // namespace
