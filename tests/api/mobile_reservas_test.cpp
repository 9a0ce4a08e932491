// The mobile app's bookings over HTTPS on the real server class: create,
// read, change, cancel and delete one booking, the change applied onto the
// stored booking (a round trip through the app keeps what its JSON cannot
// carry), the refusals of a cancellation, and a session whose password
// changed after the log-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "mobile_reservas_fixture.h"
#include "mobile_test_support.h"
#include "older_bookings_fixture.h"

namespace {

using mobile_reservas::Insertar;
using mobile_reservas::ReservaApp;
using mobile_reservas::ReservaSql;
using mobile_reservas::Texto;
using mobile_test::MobileApi;
using mobile_test::Respuesta;
using older_bookings::Dia;
using older_bookings::Strings;
using Json = nlohmann::ordered_json;

const std::string kExpirada = "Corvana Mobile. Usuario no válido. Sesión expirada";

// Two nights at `precio` from day 40, with deposits of 30 and 20,25 paid
// today under collection concept 1, and the DEPOSITO key unless nullptr.
Json ReservaConDepositos(const char* titular, const char* precio, const char* deposito) {
  Json r = ReservaApp(titular, 40, 2);
  Json& dias = r["DETALLES"][0]["PRECIOS_DIA_ESTANCIA_DETALLE"];
  for (int d : {40, 41}) dias.push_back({{"DIA", Dia(d)}, {"PRECIO", precio}});
  r["DEPOSITOS"] = {{{"FECHA", Dia(0)}, {"CONCEPTO_", "1"}, {"IMPORTE", "30"}},
                    {{"FECHA", Dia(0)}, {"CONCEPTO_", "1"}, {"IMPORTE", "20,25"}}};
  if (deposito) r["DEPOSITO"] = deposito;
  return r;
}

// "serie|numero" of the bookings held by `titular`.
Strings Claves(TestDb& db, const std::string& titular) {
  return FilasConfirmadas(db, "SELECT SERIE_, RESERVAHOTEL_ FROM RESERVA_HOTEL WHERE TITULAR='" + titular + "'");
}

TEST(MobileReservas, CreateReadChangeCancelAndDeleteOneBooking) {
  MobileApi m(schema::Kind::Hotel);

  // Created: numbered in the session's sales series, not as the JSON asks.
  Respuesta r = m.Enviar("GuardarReservaMobile", ReservaApp("Eva Mora", 40, 2).dump());
  ASSERT_EQ(r.valor, true) << r.error;
  EXPECT_EQ(r.error, "");
  const Strings claves = Claves(m.Db(), "Eva Mora");
  ASSERT_EQ(claves.size(), 1u);
  const std::string serie = claves[0].substr(0, claves[0].find('|'));
  const int numero = std::stoi(claves[0].substr(claves[0].find('|') + 1));
  EXPECT_EQ(serie, "1");
  EXPECT_NE(numero, 5);
  const std::string texto = Texto(numero);
  EXPECT_TRUE(m.LogContiene(0, "Corvana Mobile. Añadida la reserva " + texto + " correctamente."));
  const std::string ruta = "/1/" + std::to_string(numero);

  // Read back.
  r = m.Llamar("GetDetallesReservaMobile" + ruta);
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.valor.value("TITULAR", ""), "Eva Mora");
  EXPECT_EQ(r.valor.value("TELEFONO", ""), "600111222");
  ASSERT_EQ(r.valor.at("DETALLES").size(), 1u);
  EXPECT_EQ(r.valor.at("DETALLES").at(0).value("TIPOHAB_", ""), "DOB");
  EXPECT_TRUE(m.LogContiene(0, "Corvana Mobile. Información de la reserva " + texto + " devuelta correctamente."));

  // Changed: two nights more, another holder.
  Json cambio = ReservaApp("Eva Mora Gil", 40, 4);
  cambio["SERIE_"] = "1";
  cambio["RESERVA_"] = std::to_string(numero);
  r = m.Enviar("ActualizarReservaMobile", cambio.dump());
  ASSERT_EQ(r.valor, true) << r.error;
  EXPECT_EQ(
      FilasConfirmadas(m.Db(), "SELECT R.TITULAR, D.FECHAOUT_DETALLE FROM RESERVA_HOTEL R JOIN DETALLERESERVA_HOTEL D "
                               "ON D.TIPO_=R.TIPO_ AND D.SERIE_=R.SERIE_ AND D.RESERVAHOTEL_=R.RESERVAHOTEL_ "
                               "WHERE R.RESERVAHOTEL_=" +
                                   std::to_string(numero)),
      (Strings{"Eva Mora Gil|" + older_bookings::F(44)}));
  EXPECT_TRUE(m.LogContiene(0, "Corvana Mobile. Modificada la reserva " + texto + " correctamente."));

  // Cancelled, then deleted.
  r = m.Llamar("AnularReservaMobile" + ruta);
  EXPECT_EQ(r.valor, true) << r.error;
  EXPECT_EQ(FilasConfirmadas(m.Db(), "SELECT ANULADA FROM RESERVA_HOTEL WHERE RESERVAHOTEL_=" + std::to_string(numero)),
            (Strings{"S"}));
  EXPECT_TRUE(m.LogContiene(0, "Corvana Mobile. Anulada la reserva " + texto + " correctamente."));
  r = m.Llamar("EliminarReservaMobile" + ruta);
  EXPECT_EQ(r.valor, true) << r.error;
  EXPECT_TRUE(Claves(m.Db(), "Eva Mora Gil").empty());
  EXPECT_TRUE(m.LogContiene(0, "Corvana Mobile. Eliminada la reserva " + texto + " correctamente."));
}

// A booking whose header holds what the app's JSON has no key for, sent back
// with the values GetDetallesReservaMobile gave (as the app copies them into
// its input keys), keeps all of it.
TEST(MobileReservas, AChangeSentBackFromTheDetailsKeepsWhatItsJsonCannotCarry) {
  MobileApi m(schema::Kind::Hotel, [](TestDb& db) {
    ReservaSql r;
    r.numero = 1201;
    r.checkinLinea = 'S';
    r.columnas = ", LOCALIZADOR_, TIPO_TARJETA, NUMERO_TARJETA, CADUCIDAD_TARJETA, FACTURADA, DTO_ESTANCIA, OTA_, "
                 "MEDIOPAGO, TITULARPAGO, NUMEROBONO, TIPO_ORIGEN_, SERIE_ORIGEN_, RESERVAHOTEL_ORIGEN_, TELEFONO";
    r.valores =
        ", 'LOC-4471', 'VI', '4111111111111111', '12/29', 2, 12.5, 'BKG', 'Tarjeta', 'Ana Ruiz', 'B-77', 40, 1, "
        "1001, '600999888'";
    Insertar(db, r);
  });
  const Respuesta d = m.Llamar("GetDetallesReservaMobile/1/1201");
  ASSERT_EQ(d.error, "");
  const Json& v = d.valor;
  ASSERT_EQ(v.at("DETALLES").size(), 1u);
  const Json& lv = v.at("DETALLES").at(0);
  EXPECT_EQ(v.at("FACTURADA"), "2");
  EXPECT_EQ(v.at("DTO_ESTANCIA"), "12.5");
  EXPECT_EQ(lv.at("CHECKIN"), "1");

  // The app's input keys, the values as the details gave them (dates the app
  // turns into its own "yyyy-MM-dd").
  Json linea = {{"NUMERODETALLE", "0"},
                {"TIPOHAB_", lv.at("TIPOHAB_")},
                {"REGIMEN_", lv.at("REGIMEN_")},
                {"FECHA_ENTRADA", Dia(30)},
                {"FECHA_SALIDA", Dia(32)},
                {"NUMADULTOS", lv.at("NUMADULTOS")},
                {"NUMCOMENSALES", lv.at("NUMCOMENSALES")},
                {"DTO_ESTANCIA", lv.at("DTO_ESTANCIA")},
                {"CHECKIN", lv.at("CHECKIN")},
                {"SUPLEMENTOS", Json::array()},
                {"PRECIOS_DIA_ESTANCIA_DETALLE", Json::array()},
                {"PRECIOS_DIA_SUPL_DETALLE", Json::array()}};
  Json enviada = {{"SERIE_", v.at("SERIE_")},
                  {"RESERVA_", v.at("RESERVA_")},
                  {"FECHAIN", Dia(30)},
                  {"FECHAOUT", Dia(32)},
                  {"FACTURADA", v.at("FACTURADA")},
                  {"CHECKIN", v.at("CHECKIN")},
                  {"DTO_ESTANCIA", v.at("DTO_ESTANCIA")},
                  {"TITULAR", v.at("TITULAR")},
                  {"TLFTITULAR", v.at("TELEFONO")},
                  {"OBSERVACIONES", "Llega tarde"},
                  {"DETALLES", Json::array({linea})}};
  const Respuesta r = m.Enviar("ActualizarReservaMobile", enviada.dump());
  ASSERT_EQ(r.valor, true) << r.error;

  EXPECT_EQ(FilasConfirmadas(
                m.Db(), "SELECT LOCALIZADOR_, TIPO_TARJETA, NUMERO_TARJETA, CADUCIDAD_TARJETA, FACTURADA, "
                        "DTO_ESTANCIA, OTA_, MEDIOPAGO, TITULARPAGO, NUMEROBONO, SERIE_ORIGEN_, "
                        "RESERVAHOTEL_ORIGEN_, TELEFONO, OBS_RESERVAHOTEL FROM RESERVA_HOTEL WHERE RESERVAHOTEL_=1201"),
            (Strings{"LOC-4471|VI|4111111111111111|12/29|2|12.5|BKG|Tarjeta|Ana Ruiz|B-77|1|1001|600999888|"
                     "Llega tarde"}));
  EXPECT_EQ(FilasConfirmadas(m.Db(), "SELECT CHECKIN FROM DETALLERESERVA_HOTEL WHERE RESERVAHOTEL_=1201"),
            (Strings{"S"}));
}

// The two writes that took only the session's database re-check the user as
// the others do: a password changed after the log-in fails them through their
// own failure text, with nothing stored.
TEST(MobileReservas, AStaleSessionFailsTheWritesThatTookNoUserBefore) {
  MobileApi m(schema::Kind::Hotel, [](TestDb& db) { Insertar(db, ReservaSql{}); });
  m.Db().ExecCommitted("UPDATE USR SET PASS='otra' WHERE LOGIN='admin'");
  Json cambio = ReservaApp("Ana Ruiz", 30, 5);
  cambio["SERIE_"] = "1";
  cambio["RESERVA_"] = "1701";
  struct Caso {
    const char* metodo;
    Json datos;
    std::string error;
  } casos[] = {
      {"GuardarReservaMobile", ReservaApp("Eva Mora", 40, 2), "Error guardando reserva: " + kExpirada},
      {"ActualizarReservaMobile", cambio, "Error actualizando reserva: " + kExpirada},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.metodo);
    const Respuesta r = m.Enviar(c.metodo, c.datos.dump());
    EXPECT_EQ(r.valor, false);
    EXPECT_EQ(r.error, c.error);
    EXPECT_TRUE(m.LogContiene(2, c.error));
  }
  EXPECT_TRUE(Claves(m.Db(), "Eva Mora").empty());
  EXPECT_EQ(FilasConfirmadas(m.Db(), "SELECT FECHAOUT_DETALLE FROM DETALLERESERVA_HOTEL WHERE RESERVAHOTEL_=1701"),
            (Strings{older_bookings::F(32)}));
}

// A change names a stored booking; one that is not stored is refused instead
// of being reported as saved.
TEST(MobileReservas, AChangeOfABookingThatIsNotStoredFails) {
  MobileApi m(schema::Kind::Hotel);
  Json cambio = ReservaApp("Nadie", 30, 2);
  cambio["SERIE_"] = "1";
  cambio["RESERVA_"] = "9999";
  const Respuesta r = m.Enviar("ActualizarReservaMobile", cambio.dump());
  EXPECT_EQ(r.valor, false);
  const std::string error = "Error actualizando reserva: La reserva 0001/0009999 no existe.";
  EXPECT_EQ(r.error, error);
  EXPECT_TRUE(m.LogContiene(2, error));
  EXPECT_TRUE(Claves(m.Db(), "Nadie").empty());
}

TEST(MobileReservas, CancellationRefusalsAndARepeatedCancellation) {
  MobileApi m(schema::Kind::Hotel, [](TestDb& db) {
    ReservaSql r;
    r.numero = 1101;
    Insertar(db, r);  // a plain booking
    r.numero = 1102;
    r.idChannel = "RC-9";
    Insertar(db, r);  // came from the channel manager
    r.numero = 1103;
    r.idChannel = "";
    r.checkinLinea = 'S';
    Insertar(db, r);  // a line checked in
    r.numero = 1104;
    r.anulada = "S";
    r.columnas = ", FECHA_ANULACION";
    r.valores = ", '2020-01-01'";
    Insertar(db, r);  // cancelled already, a line checked in
    r = ReservaSql{};
    r.numero = 1105;
    r.desde = 1;
    r.columnas = ", IMPORTEPOSIBLE_ANULACION, PLAZO_ANULACION";
    r.valores = ", 50, 7";
    Insertar(db, r);  // a late cancellation charges a fee
  });
  struct Caso {
    int numero;
    std::string error;  // "" cancelled
  } casos[] = {
      {1101, ""},
      {1102, "No se pueden cancelar/recuperar reservas procedentes del channel manager!"},
      {1103, "No se pueden cancelar reservas con detalles en estado check-in!"},
      {1104, ""},
      {1105, "No es posible anular reservas desde Corv@na Mobile que generen gastos de anulación."},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.numero);
    const std::string n = std::to_string(c.numero);
    const Respuesta r = m.Llamar("AnularReservaMobile/1/" + n);
    EXPECT_EQ(r.valor, c.error.empty());
    EXPECT_EQ(r.error, c.error);
    const Strings fila =
        FilasConfirmadas(m.Db(), "SELECT ANULADA, FECHA_ANULACION FROM RESERVA_HOTEL WHERE RESERVAHOTEL_=" + n);
    if (c.error.empty()) {
      EXPECT_EQ(fila, (Strings{"S|" + older_bookings::F(0)}));
      EXPECT_TRUE(m.LogContiene(0, "Corvana Mobile. Anulada la reserva " + Texto(c.numero) + " correctamente."));
    } else {
      EXPECT_EQ(fila.at(0).substr(0, 2), "N|");
      EXPECT_TRUE(m.LogContiene(2, "Corvana Mobile. Error anulando la reserva " + Texto(c.numero) + ": " + c.error));
    }
  }
}

// Deleting tests neither the channel id nor the check-in flags.
TEST(MobileReservas, DeletionTakesCheckedInAndChannelBookings) {
  MobileApi m(schema::Kind::Hotel, [](TestDb& db) {
    ReservaSql r;
    r.numero = 1301;
    r.checkinLinea = 'S';
    r.idChannel = "RC-1";
    Insertar(db, r);
  });
  const Respuesta r = m.Llamar("EliminarReservaMobile/1/1301");
  EXPECT_EQ(r.valor, true);
  EXPECT_EQ(r.error, "");
  EXPECT_TRUE(m.LogContiene(0, "Corvana Mobile. Eliminada la reserva " + Texto(1301) + " correctamente."));
  EXPECT_TRUE(FilasConfirmadas(m.Db(), "SELECT 1 FROM RESERVA_HOTEL WHERE RESERVAHOTEL_=1301").empty());
  EXPECT_TRUE(FilasConfirmadas(m.Db(), "SELECT 1 FROM DETALLERESERVA_HOTEL WHERE RESERVAHOTEL_=1301").empty());
}

// Reading, deleting or cancelling a booking that is not stored fails, naming
// it, as the line logged does; no success is logged and the answer is the
// method's failure value.
TEST(MobileReservas, ABookingThatIsNotStoredIsNotReadDeletedNorCancelled) {
  MobileApi m(schema::Kind::Hotel);
  struct Caso {
    const char* metodo;
    int numero;
    Json valor;
    std::string log;    // the failure's line, before the error
    std::string exito;  // the success line's beginning
  } casos[] = {
      {"EliminarReservaMobile", 9999, false, "Corvana Mobile. Error eliminando la reserva " + Texto(9999) + ": ",
       "Corvana Mobile. Eliminada la reserva " + Texto(9999)},
      {"AnularReservaMobile", 9999, false, "Corvana Mobile. Error anulando la reserva " + Texto(9999) + ": ",
       "Corvana Mobile. Anulada la reserva " + Texto(9999)},
      {"GetDetallesReservaMobile", 9999, Json::object(), "Corvana Mobile. Error obteniendo detalle reserva:\n",
       "Corvana Mobile. Información de la reserva " + Texto(9999)},
      {"GetDetallesReservaMobile", 999999, Json::object(), "Corvana Mobile. Error obteniendo detalle reserva:\n",
       "Corvana Mobile. Información de la reserva " + Texto(999999)},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.metodo) + " " + std::to_string(c.numero));
    const std::string error = "La reserva " + Texto(c.numero) + " no existe.";
    const Respuesta r = m.Llamar(std::string(c.metodo) + "/1/" + std::to_string(c.numero));
    EXPECT_EQ(r.valor, c.valor);
    EXPECT_EQ(r.error, error);
    EXPECT_TRUE(m.LogContiene(2, c.log + error));
    EXPECT_FALSE(m.LogContiene(0, c.exito + " correctamente."));
    EXPECT_FALSE(m.LogContiene(0, c.exito + " devuelta correctamente."));
  }
}

// The deposit total of a booking the app saves is the sum of the deposits it
// holds: without the DEPOSITO key it is that sum, with the key the key must
// agree with it, and the deposit-above-total guard runs on it.
TEST(MobileReservas, TheDepositTotalIsTheSumOfTheDepositsTheBookingHolds) {
  MobileApi m(schema::Kind::Hotel);
  const auto reserva = ReservaConDepositos;
  struct Caso {
    const char* titular;
    const char* precio;    // a night
    const char* deposito;  // the DEPOSITO key, nullptr for none
    const char* error;     // after "Error guardando reserva: "; nullptr when saved
  } casos[] = {
      {"Sin clave", "100", nullptr, nullptr},
      {"Clave igual", "100", "50,25", nullptr},
      {"Clave distinta", "100", "60", "no coincide con la suma de sus depósitos"},
      {"Sin importe", "0", nullptr, "El depósito no puede superar el total del documento"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.titular);
    const std::string anticipos = m.Db().Valor("SELECT COUNT(*) FROM VTOANTICOBRO");
    const Respuesta r = m.Enviar("GuardarReservaMobile", reserva(c.titular, c.precio, c.deposito).dump());
    if (c.error) {
      EXPECT_EQ(r.valor, false);
      EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
      EXPECT_TRUE(Claves(m.Db(), c.titular).empty());
      EXPECT_EQ(m.Db().Valor("SELECT COUNT(*) FROM VTOANTICOBRO"), anticipos);
      continue;
    }
    ASSERT_EQ(r.valor, true) << r.error;
    const Strings claves = Claves(m.Db(), c.titular);
    ASSERT_EQ(claves.size(), 1u);
    const std::string numero = claves[0].substr(claves[0].find('|') + 1);
    EXPECT_EQ(m.Db().Valor("SELECT TOTAL_DEPOSITO FROM RESERVA_HOTEL WHERE SERIE_=1 AND RESERVAHOTEL_=" + numero),
              "50.25");
    // The app reads back the total and, on its line, the deposits.
    const Respuesta d = m.Llamar("GetDetallesReservaMobile/1/" + numero);
    EXPECT_EQ(d.valor.at("TOTAL_DEPOSITO"), "50.25");
    EXPECT_EQ(d.valor.at("DEPOSITOS").size(), 2u);
    EXPECT_EQ(d.valor.at("DETALLES").at(0).at("DEPOSITOS").size(), 2u);
  }

  // A change that drops a deposit makes the total what is left.
  const std::string numero = Claves(m.Db(), "Sin clave").at(0).substr(2);
  Json cambio = reserva("Sin clave", "100", nullptr);
  cambio["SERIE_"] = "1";
  cambio["RESERVA_"] = numero;
  cambio["DEPOSITOS"].erase(1);
  const Respuesta r = m.Enviar("ActualizarReservaMobile", cambio.dump());
  ASSERT_EQ(r.valor, true) << r.error;
  EXPECT_EQ(m.Db().Valor("SELECT TOTAL_DEPOSITO FROM RESERVA_HOTEL WHERE SERIE_=1 AND RESERVAHOTEL_=" + numero), "30");
}

// Deposits the app read with GetDetallesReservaMobile and sends back with a
// change, in its input keys, are the deposits the booking holds: their
// receivables stay as they were (used by an invoice, refunded in part or
// neither), and one the app adds beside them is stored as one more.
TEST(MobileReservas, DepositsSentBackAsReadLeaveTheirReceivablesAsTheyWere) {
  MobileApi m(schema::Kind::Hotel);
  struct Caso {
    const char* titular;
    const char* marca;  // what happened to the first deposit, "%s" its code; nullptr for nothing
  } casos[] = {
      {"Usado", "INSERT INTO REFERENCIASVTO (VENCIMIENTO_, SERIE_, NUMERODOC_, TIPODOC_, TIPO_REF, SERIE_REF, "
                "NUMDOC_REF, FACTURA_REF, IMPORTE_REF, ES) VALUES (%s, 1, 1, 40, 0, 1, 0, 5, 30, 'S')"},
      {"Reembolsado", "INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, FECHA, TIPO_, CONCEPTO_, CONCEPTO, DEBE, "
                      "HABER, CONTABILIZADO, SUBTIPO, USADO) VALUES (%s, 3, CURRENT_DATE, 'C', 1, 'Devolución', 10, "
                      "0, 'N', 'A', 0)"},
      {"Libre", nullptr},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.titular);
    Respuesta r = m.Enviar("GuardarReservaMobile", ReservaConDepositos(c.titular, "100", nullptr).dump());
    ASSERT_EQ(r.valor, true) << r.error;
    const std::string numero = Claves(m.Db(), c.titular).at(0).substr(2);
    const std::string deLaReserva = "FROM VTOANTICOBRO C WHERE C.TIPO_=40 AND C.SERIE_=1 AND C.NUMEROSALIDA_=" + numero;
    // Each receivable with its collection concept, its movements and its uses.
    const std::string cobros =
        "SELECT V.VENCIMIENTO_, V.FECHA, V.IMPORTE, V.CONCEPTO, M.CONCEPTO_, "
        "(SELECT COUNT(*) FROM MOVIMIENTOCARTERA X WHERE X.VENCIMIENTO_=V.VENCIMIENTO_), "
        "(SELECT COUNT(*) FROM REFERENCIASVTO RV WHERE RV.VENCIMIENTO_=V.VENCIMIENTO_) FROM VENCIMIENTO V "
        "LEFT JOIN MOVIMIENTOCARTERA M ON M.VENCIMIENTO_=V.VENCIMIENTO_ AND M.NUMERO=2 WHERE V.VENCIMIENTO_ IN "
        "(SELECT C.VENCIMIENTO_ " +
        deLaReserva + ") ORDER BY V.VENCIMIENTO_";
    if (c.marca) {
      std::string marca = c.marca;
      marca.replace(marca.find("%s"), 2, m.Db().Valor("SELECT MIN(C.VENCIMIENTO_) " + deLaReserva));
      m.Db().ExecCommitted(marca);
    }
    const Strings antes = FilasConfirmadas(m.Db(), cobros);
    ASSERT_EQ(antes.size(), 2u);
    const std::string conceptos = m.Db().Valor("SELECT COUNT(*) FROM CONCEPTOCARTERA");

    const Respuesta d = m.Llamar("GetDetallesReservaMobile/1/" + numero);
    ASSERT_EQ(d.valor.at("DEPOSITOS").size(), 2u);
    Json cambio = ReservaConDepositos(c.titular, "100", nullptr);
    cambio["SERIE_"] = "1";
    cambio["RESERVA_"] = numero;
    cambio["DEPOSITOS"] = Json::array();
    for (const Json& e : d.valor.at("DEPOSITOS")) {
      // The app writes the day FECHADEPOSITO gives as "yyyy-MM-dd".
      ASSERT_EQ(e.at("FECHADEPOSITO").get<std::string>().substr(0, 10), older_bookings::F(0));
      cambio["DEPOSITOS"].push_back(
          {{"FECHA", Dia(0)}, {"CONCEPTO_", e.at("CONCEPTO_")}, {"IMPORTE", e.at("IMPORTE")}});
    }
    r = m.Enviar("ActualizarReservaMobile", cambio.dump());
    ASSERT_EQ(r.valor, true) << r.error;
    EXPECT_EQ(FilasConfirmadas(m.Db(), cobros), antes);
    EXPECT_EQ(m.Db().Valor("SELECT COUNT(*) FROM CONCEPTOCARTERA"), conceptos);
    EXPECT_EQ(m.Db().Valor("SELECT TOTAL_DEPOSITO FROM RESERVA_HOTEL WHERE SERIE_=1 AND RESERVAHOTEL_=" + numero),
              "50.25");

    // One more deposit sent beside them is one more receivable.
    cambio["DEPOSITOS"].push_back({{"FECHA", Dia(0)}, {"CONCEPTO_", "1"}, {"IMPORTE", "10"}});
    r = m.Enviar("ActualizarReservaMobile", cambio.dump());
    ASSERT_EQ(r.valor, true) << r.error;
    const Strings despues = FilasConfirmadas(m.Db(), cobros);
    EXPECT_EQ(despues.size(), 3u);
    for (const std::string& cobro : antes) EXPECT_NE(std::find(despues.begin(), despues.end(), cobro), despues.end());
    EXPECT_EQ(m.Db().Valor("SELECT TOTAL_DEPOSITO FROM RESERVA_HOTEL WHERE SERIE_=1 AND RESERVAHOTEL_=" + numero),
              "60.25");
  }
}

// A JSON the transform cannot read fails the save with its message, nothing stored.
TEST(MobileReservas, ABookingJsonThatDoesNotConvertIsNotStored) {
  MobileApi m(schema::Kind::Hotel);
  Json datos = ReservaApp("Eva Mora", 40, 2);
  datos["DTO_ESTANCIA"] = "doce";
  const Respuesta r = m.Enviar("GuardarReservaMobile", datos.dump());
  EXPECT_EQ(r.valor, false);
  EXPECT_EQ(r.error, "Error guardando reserva: 'doce' is not a valid floating point value");
  EXPECT_TRUE(Claves(m.Db(), "Eva Mora").empty());
}

}  // namespace
