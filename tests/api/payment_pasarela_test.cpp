// The payment gateway's methods by booking locator, over HTTPS on the real
// server class: the free payment-method code, deposits (both schemas),
// remarks, deletion and cancellation, and the locator forms.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <nlohmann/json.hpp>

#include "api/payment_frame.h"
#include "foundation/configalmacen.h"
#include "payment_test_support.h"

namespace {

using api_test::ApiServer;
using payment_test::IntResult;
using payment_test::LogLines;
using payment_test::One;
using payment_test::Path;
using payment_test::Rows;
using Strings = std::vector<std::string>;

// Seeded older bookings with rooms: 1 ("R202601100000001", deposit 100, no
// remarks) and 2 ("R202601120000002", deposit 50).
class GatewayV4Test : public ::testing::Test {
 protected:
  ApiServer api{schema::Kind::HotelV4};

  int Deposit(const std::string& locator, const std::string& amount, const std::string& remarks = "",
              bool add = false) {
    return IntResult(api.Get(Path("AnadirDepositoReservaWeb", {locator, amount, remarks, add ? "true" : "false"})));
  }
  std::string Deposits() { return std::to_string(Rows(api.Db(), "SELECT * FROM DEPOSITO").size()); }
};

TEST_F(GatewayV4Test, FirstFreePaymentMethodCode) {
  struct Case {
    const char* name;
    std::vector<int> codes;
    int expected;
  };
  const Case cases[] = {{"empty table", {}, 1},
                        {"no gap", {1, 2, 3}, 4},
                        {"a gap", {1, 2, 5}, 3},
                        {"a code 0 does not shift the walk", {0, 1, 2, 4}, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    api.Db().ExecCommitted("DELETE FROM FORMAPAGO");
    for (int code : c.codes)
      api.Db().ExecCommitted("INSERT INTO FORMAPAGO (FORMAPAGO_, FORMAPAGO) VALUES (" + std::to_string(code) +
                             ", 'x')");
    EXPECT_EQ(IntResult(api.Get("GetPrimerCodigoLibreFormaPago")), c.expected);
  }
}

TEST_F(GatewayV4Test, FirstDepositCreatesTheWebMethodAndTheNextUsesItsAccount) {
  ASSERT_EQ(Deposit("R0000001", "12.5"), 1);
  // The seeded codes are 1, 2, 3, 5 and 6: the web method takes 4.
  EXPECT_EQ(One(api.Db(), "SELECT FORMAPAGO_, NUMEROVTOS, DIA1, CC FROM FORMAPAGO WHERE FORMAPAGO='PAGO WEB'"),
            "4|1|1|<null>");
  EXPECT_EQ(Rows(api.Db(), "SELECT FORMAPAGO_, IMPORTE, CTACON, RESERVA_ FROM DEPOSITO"), Strings{"4|12.5||1"});
  EXPECT_EQ(One(api.Db(), "SELECT DEPOSITO FROM RESERVA_CORVANA WHERE RESERVA_=1"), "112.5");
  // The log line writes the amount with a point, whatever the regional settings.
  EXPECT_EQ(LogLines(api, "Añadido depósito"), Strings{"Añadido depósito de 12.5 € a la reserva Nº 0000001"});

  api.Db().ExecCommitted("UPDATE FORMAPAGO SET CC='5720000099' WHERE FORMAPAGO='PAGO WEB'");
  ASSERT_EQ(Deposit("R0000001", "7,25"), 1);
  EXPECT_EQ(Rows(api.Db(), "SELECT FORMAPAGO_, IMPORTE, CTACON FROM DEPOSITO ORDER BY IMPORTE"),
            (Strings{"4|7.25|5720000099", "4|12.5|"}));
  EXPECT_EQ(Rows(api.Db(), "SELECT COUNT(*) FROM FORMAPAGO WHERE FORMAPAGO='PAGO WEB'"), Strings{"1"});
  EXPECT_EQ(One(api.Db(), "SELECT DEPOSITO FROM RESERVA_CORVANA WHERE RESERVA_=1"), "119.75");
}

// An amount that is not finite or that DOUBLE PRECISION cannot hold to the
// cent is refused before anything is written; a normal deposit then goes on.
TEST_F(GatewayV4Test, DepositsBeyondWhatTheColumnHoldsToTheCentAreRefused) {
  for (const char* amount : {"1e300", "-1e300", "99999999999999999999", "90071992547410"}) {
    SCOPED_TRACE(amount);
    EXPECT_EQ(Deposit("R0000001", amount), 0);
    EXPECT_EQ(Deposits(), "0");
    EXPECT_EQ(One(api.Db(), "SELECT DEPOSITO FROM RESERVA_CORVANA WHERE RESERVA_=1"), "100");
  }
  EXPECT_EQ(
      LogLines(api, "Error al guardar el dep\xC3\xB3sito de la reserva 0000001: Importe: importe no v\xC3\xA1lido", 2)
          .size(),
      4u);
  EXPECT_EQ(Deposit("R0000001", "90071992547409.91"), 1);
  EXPECT_EQ(Deposit("R0000001", "-10"), 1);  // a payment given back
  EXPECT_EQ(Deposits(), "2");
}

// Deposits arriving together on a database without the web payment method:
// it is created once, and every deposit is stored under it.
TEST_F(GatewayV4Test, SimultaneousFirstDepositsCreateTheWebMethodOnce) {
  constexpr int kCalls = 4;
  std::vector<int> results(kCalls, -1);
  std::vector<std::thread> threads;
  for (int i = 0; i < kCalls; ++i)
    threads.emplace_back([&, i] {
      try {
        rest_test::Client client(api.Server().Port());
        results[i] = IntResult(client.Send(
            "GET", "/cloud/service/TCorvanaSvc/" + Path("AnadirDepositoReservaWeb", {"R0000001", "5", "", "false"})));
      } catch (const std::exception&) {
        results[i] = -2;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(results, std::vector<int>(kCalls, 1));
  EXPECT_EQ(Rows(api.Db(), "SELECT FORMAPAGO_ FROM FORMAPAGO WHERE FORMAPAGO='PAGO WEB'"), Strings{"4"});
  EXPECT_EQ(Rows(api.Db(), "SELECT COUNT(*), SUM(IMPORTE), MIN(FORMAPAGO_), MAX(FORMAPAGO_) FROM DEPOSITO"),
            Strings{"4|20|4|4"});
  EXPECT_EQ(One(api.Db(), "SELECT DEPOSITO FROM RESERVA_CORVANA WHERE RESERVA_=1"), "120");
}

TEST_F(GatewayV4Test, RemarksStartOnANewLineAfterNullOrText) {
  ASSERT_EQ(Deposit("R0000001", "10", "Pago con tarjeta", true), 1);
  EXPECT_EQ(One(api.Db(), "SELECT OBSERVACIONES FROM RESERVA_CORVANA WHERE RESERVA_=1"), "\r\nPago con tarjeta");
  ASSERT_EQ(IntResult(api.Get(Path("AnadirObservacionesReservaWeb", {"R0000001", "Segundo intento"}))), 1);
  EXPECT_EQ(One(api.Db(), "SELECT OBSERVACIONES FROM RESERVA_CORVANA WHERE RESERVA_=1"),
            "\r\nPago con tarjeta\r\nSegundo intento");
  EXPECT_EQ(LogLines(api, "Añadidas observaciones"),
            Strings{"Añadidas observaciones a la reserva Nº 0000001 correctamente."});
  // The other booking is untouched.
  EXPECT_EQ(One(api.Db(), "SELECT OBSERVACIONES FROM RESERVA_CORVANA WHERE RESERVA_=2"), "<null>");
}

// A locator that names no stored booking changes nothing: no deposit row, no
// web payment method, no remark, no deletion, no cancellation; 0 and the
// method's error line with the reason.
TEST_F(GatewayV4Test, UnknownOrMalformedLocatorIsAFailureThatWritesNothing) {
  const std::string before =
      One(api.Db(), "SELECT LIST(RESERVA_ || ':' || DEPOSITO || ':' || ANULADA) FROM RESERVA_CORVANA");
  struct Case {
    const char* locator;
    const char* reason;
  };
  const Case cases[] = {
      {"R0000099", "No se encuentra la reserva con localizador R0000099 en Corv@na."},
      {"P0000001", "No se encuentra la reserva con localizador P0000001 en Corv@na."},  // kind letter
      {"R000001", "Localizador no válido: R000001"},                                    // too short
      {"R00A0001", "Localizador no válido: R00A0001"},                                  // not a number
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locator);
    const std::string num = payment::NumeroDeLocalizador(c.locator);
    EXPECT_EQ(Deposit(c.locator, "10", "x", true), 0);
    EXPECT_EQ(IntResult(api.Get(Path("AnadirObservacionesReservaWeb", {c.locator, "x"}))), 0);
    EXPECT_EQ(IntResult(api.Get(Path("EliminarReservaWeb", {c.locator}))), 0);
    EXPECT_EQ(IntResult(api.Get(Path("AnularReservaWeb", {c.locator, "motivo"}))), 0);
    for (const char* prefix :
         {"Error al guardar el depósito de la reserva ", "Error al guardar las observaciones de la reserva ",
          "Error al eliminar la reserva web ", "Error al anular la reserva web "})
      EXPECT_EQ(LogLines(api, prefix + num + ": " + c.reason, 2).size(), 1u) << prefix;
  }
  EXPECT_EQ(Deposits(), "0");
  EXPECT_EQ(Rows(api.Db(), "SELECT * FROM FORMAPAGO WHERE FORMAPAGO='PAGO WEB'"), Strings{});
  EXPECT_EQ(One(api.Db(), "SELECT LIST(RESERVA_ || ':' || DEPOSITO || ':' || ANULADA) FROM RESERVA_CORVANA"), before);
  EXPECT_EQ(Rows(api.Db(), "SELECT COUNT(*) FROM DETALLERESERVA_CORVANA WHERE RESERVA_ IN (1, 2)"), Strings{"3"});
}

// Only characters 1 to 8 count on the older schema, whatever follows them.
TEST_F(GatewayV4Test, LocatorsOfEightNineAndTwelveCharacters) {
  for (const char* locator : {"R0000001", "R0000001X", "R0000001ABCD"}) {
    SCOPED_TRACE(locator);
    EXPECT_EQ(Deposit(locator, "1"), 1);
  }
  EXPECT_EQ(One(api.Db(), "SELECT DEPOSITO FROM RESERVA_CORVANA WHERE RESERVA_=1"), "103");
}

TEST_F(GatewayV4Test, DeletionTakesTheBookingWithItsLinesAndCancellationMarksIt) {
  ASSERT_EQ(IntResult(api.Get(Path("AnularReservaWeb", {"R0000001", "Pago rechazado"}))), 1);
  EXPECT_EQ(One(api.Db(), "SELECT ANULADA, MOTIVO_ANULACION FROM RESERVA_CORVANA WHERE RESERVA_=1"),
            "S|Pago rechazado");
  EXPECT_EQ(LogLines(api, "Reserva 0000001 anulada correctamente").size(), 1u);

  ASSERT_EQ(IntResult(api.Get(Path("EliminarReservaWeb", {"R0000001"}))), 1);
  EXPECT_EQ(Rows(api.Db(), "SELECT RESERVA_ FROM RESERVA_CORVANA WHERE RESERVA_ < 3"), Strings{"2"});
  EXPECT_EQ(Rows(api.Db(), "SELECT DISTINCT RESERVA_ FROM DETALLERESERVA_CORVANA WHERE RESERVA_ < 3"), Strings{"2"});
  EXPECT_EQ(LogLines(api, "Eliminada la reserva 0000001 correctamente.").size(), 1u);
}

// A cancellation of a cancelled booking answers as the first did and keeps
// the first reason and date: booking 1 cancelled twice, and booking 2, seeded
// cancelled without a reason.
TEST_F(GatewayV4Test, ACancellationOfACancelledBookingChangesNothing) {
  ASSERT_EQ(IntResult(api.Get(Path("AnularReservaWeb", {"R0000001", "Pago rechazado"}))), 1);
  const std::string kFila = "SELECT ANULADA, MOTIVO_ANULACION, FECHA_ANULACION FROM RESERVA_CORVANA WHERE RESERVA_=";
  const std::string primera = One(api.Db(), kFila + "1");
  ASSERT_EQ(primera.substr(0, 17), "S|Pago rechazado|") << primera;
  const std::string sembrada = One(api.Db(), kFila + "2");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  for (int reserva : {1, 2}) {
    SCOPED_TRACE(reserva);
    EXPECT_EQ(IntResult(api.Get(Path("AnularReservaWeb", {"R000000" + std::to_string(reserva), "Otro motivo"}))),
              reserva);
  }
  EXPECT_EQ(One(api.Db(), kFila + "1"), primera);
  EXPECT_EQ(One(api.Db(), kFila + "2"), sembrada);
  EXPECT_EQ(LogLines(api, "Error al anular la reserva web ", 2).size(), 0u);
}

// The mobile app's sessions have no connection of their own: the locator
// methods log the failure and answer 0 without touching the database.
TEST_F(GatewayV4Test, ASessionWithoutItsConnectionAnswersZero) {
  const rest_test::Reply r = api.GetWith(Path("AnadirDepositoReservaWeb", {"R0000001", "10", "", "false"}),
                                         {{"Authorization", "Basic WkVLVDp4"}});  // ZEKT:x
  EXPECT_EQ(IntResult(r), 0);
  EXPECT_EQ(LogLines(api, "Error al guardar el depósito de la reserva 0000001: ", 2).size(), 1u);
  EXPECT_EQ(Deposits(), "0");
  EXPECT_EQ(One(api.Db(), "SELECT DEPOSITO FROM RESERVA_CORVANA WHERE RESERVA_=1"), "100");
}

// ---- Business-object schema -------------------------------------------------

// Booking 1001 of series 1 gets the locator "W20270115" + "0001001" and a
// total of 500; the default collection concept is 1.
class GatewayV5Test : public ::testing::Test {
 protected:
  ApiServer api{schema::Kind::Hotel, [](TestDb& db) {
                  db.ExecCommitted("UPDATE RESERVA_HOTEL SET LOCALIZADOR_='W202701150001001', TOTAL=500 "
                                   "WHERE RESERVAHOTEL_=1001");
                  db.ExecCommitted("UPDATE RESERVA_HOTEL SET LOCALIZADOR_='W2027' WHERE RESERVAHOTEL_=1003");
                }};

  void SetConcept(const std::string& value) {
    api.Db().ExecCommitted("UPDATE OR INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES "
                           "('Ventas', 'ConceptoCobro', '" +
                           value + "') MATCHING (SECTION, OPTIONNAME)");
  }
  int Deposit(const std::string& locator, const std::string& amount) {
    return IntResult(api.Get(Path("AnadirDepositoReservaWeb", {locator, amount, "", "false"})));
  }
  // The booking's advance receivables beyond the seeded one.
  std::string Advances() {
    return One(
        api.Db(),
        "SELECT COUNT(*) || ':' || CAST(COALESCE(SUM(V.IMPORTE), 0) AS NUMERIC(18, 2)) FROM VENCIMIENTO V JOIN VTOANTICOBRO A "
        "ON A.VENCIMIENTO_=V.VENCIMIENTO_ WHERE A.NUMEROSALIDA_=1001 AND A.TIPO_=40 AND "
        "V.VENCIMIENTO_ NOT IN (" +
            seeded_ + ")");
  }
  void SetUp() override {
    seeded_ = One(api.Db(), "SELECT COALESCE(LIST(VENCIMIENTO_), '0') FROM VTOANTICOBRO WHERE NUMEROSALIDA_=1001");
    total_ = One(api.Db(), "SELECT COALESCE(TOTAL_DEPOSITO, 0) FROM RESERVA_HOTEL WHERE RESERVAHOTEL_=1001");
  }
  std::string seeded_, total_;
};

TEST_F(GatewayV5Test, TwoDepositsMakeTheirSumAndTwoAdvanceReceivables) {
  SetConcept("1");
  ASSERT_EQ(Deposit("W0001001", "120.5"), 1001);
  // Twelve characters: characters 2 to 12 against the stored locator's last
  // eleven; the answer is still characters 2 to 8.
  ASSERT_EQ(Deposit("W01150001001", "30"), 115000);
  // With the seeded deposit of 50 the booking holds three.
  EXPECT_EQ(One(api.Db(), "SELECT TOTAL_DEPOSITO FROM RESERVA_HOTEL WHERE RESERVAHOTEL_=1001"), "200.5");
  EXPECT_EQ(Advances(), "2:150.50");
  EXPECT_EQ(LogLines(api, "Añadido depósito de 120.5 € a la reserva Nº 1001").size(), 1u);
}

TEST_F(GatewayV5Test, WithoutACollectionConceptNothingIsStored) {
  SetConcept("0");
  EXPECT_EQ(Deposit("W0001001", "10"), 0);
  EXPECT_EQ(LogLines(api,
                     "Error al guardar el depósito de la reserva 0001001: No se ha configurado concepto de "
                     "cobro por defecto en configuración.",
                     2)
                .size(),
            1u);
  EXPECT_EQ(Advances(), "0:0.00");
  EXPECT_EQ(One(api.Db(), "SELECT COALESCE(TOTAL_DEPOSITO, 0) FROM RESERVA_HOTEL WHERE RESERVAHOTEL_=1001"), total_);
}

TEST_F(GatewayV5Test, DepositsAboveTheTotalAreRefusedOnTheirSum) {
  SetConcept("1");
  ASSERT_EQ(Deposit("W0001001", "300"), 1001);
  EXPECT_EQ(Deposit("W0001001", "200"), 0);  // 50 + 300 + 200 > 500, although 200 alone is not
  EXPECT_EQ(LogLines(api, "Error al guardar el depósito de la reserva 0001001: El depósito no puede superar", 2).size(),
            1u);
  EXPECT_EQ(Advances(), "1:300.00");
}

TEST_F(GatewayV5Test, DepositsBeyondWhatTheColumnHoldsToTheCentAreRefused) {
  SetConcept("1");
  for (const char* amount : {"-1e300", "-99999999999999999999"}) {
    SCOPED_TRACE(amount);
    EXPECT_EQ(Deposit("W0001001", amount), 0);
  }
  EXPECT_EQ(
      LogLines(api, "Error al guardar el dep\xC3\xB3sito de la reserva 0001001: Importe: importe no v\xC3\xA1lido", 2)
          .size(),
      2u);
  EXPECT_EQ(Advances(), "0:0.00");
  EXPECT_EQ(One(api.Db(), "SELECT COALESCE(TOTAL_DEPOSITO, 0) FROM RESERVA_HOTEL WHERE RESERVAHOTEL_=1001"), total_);
  EXPECT_EQ(Deposit("W0001001", "20"), 1001);
}

// A locator whose tail matches no booking (a stored locator shorter than the
// tail included) is a failure; the cancellation by locator changes nothing on
// this schema and says so.
TEST_F(GatewayV5Test, UnknownLocatorAndCancellationAnswerZero) {
  SetConcept("1");
  for (const char* locator : {"W0009999", "X0001001", "W2027011"}) {
    SCOPED_TRACE(locator);
    EXPECT_EQ(Deposit(locator, "10"), 0);
  }
  EXPECT_EQ(Advances(), "0:0.00");
  EXPECT_EQ(IntResult(api.Get(Path("AnularReservaWeb", {"W0001001", "motivo"}))), 0);
  EXPECT_EQ(LogLines(api, "Error al anular la reserva web 0001001: ", 2).size(), 1u);
  EXPECT_EQ(One(api.Db(), "SELECT ANULADA FROM RESERVA_HOTEL WHERE RESERVAHOTEL_=1001"), "N");
}

// Remarks and deletion work on the older tables alone: on this schema they
// answer 0 as every failure of theirs does (the gateway reads it), touch
// nothing and log their error line, which names the generation and no
// database text; a normal call answers after each.
TEST_F(GatewayV5Test, RemarksAndDeletionAnswerZeroAndLogThatTheyNeedTheOlderGeneration) {
  struct Case {
    const char* method;
    std::string path;
    std::string line;
  };
  const Case cases[] = {
      {"AnadirObservacionesReservaWeb", Path("AnadirObservacionesReservaWeb", {"W0001001", "una nota"}),
       "Error al guardar las observaciones de la reserva 0001001: "},
      {"EliminarReservaWeb", Path("EliminarReservaWeb", {"W0001001"}), "Error al eliminar la reserva web 0001001: "},
  };
  const std::string before = One(api.Db(), "SELECT COUNT(*) FROM RESERVA_HOTEL") + "|" +
                             One(api.Db(), "SELECT TITULAR, ANULADA FROM RESERVA_HOTEL WHERE RESERVAHOTEL_=1001");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    EXPECT_EQ(IntResult(api.Get(c.path)), 0);
    EXPECT_EQ(LogLines(api, c.line, 2),
              Strings{c.line + c.method +
                      " solo est\xC3\xA1 disponible en bases de datos del hotel de la generaci\xC3\xB3n anterior "
                      "(versi\xC3\xB3n 4 o inferior): esta es de la generaci\xC3\xB3n de objetos de negocio "
                      "(versi\xC3\xB3n " +
                      std::to_string(api.Context().GetVersionBD()) + ")"});
    EXPECT_EQ(api.Get("GetTiposTarjetaJSON").status, 200);
  }
  EXPECT_EQ(One(api.Db(), "SELECT COUNT(*) FROM RESERVA_HOTEL") + "|" +
                One(api.Db(), "SELECT TITULAR, ANULADA FROM RESERVA_HOTEL WHERE RESERVAHOTEL_=1001"),
            before);
  for (const auto& [level, line] : api.Log().Lines())
    EXPECT_EQ(line.find("RESERVA_CORVANA"), std::string::npos) << line;
}

}  // namespace
