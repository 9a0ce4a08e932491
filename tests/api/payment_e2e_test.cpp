// The roads of a web booking through the gateway and the billing, end to end
// over HTTPS on the real server class: each booking is made by the booking
// site's own save, then paid, cancelled and invoiced by its locator or its
// number as the site and the gateway know them.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include <nlohmann/json.hpp>

#include "older_bookings_fixture.h"
#include "payment_test_support.h"

namespace {

using api_test::ApiServer;
using api_test::ResultText;
using older_bookings::Dia;
using older_bookings::F;
using older_bookings::Linea;
using payment_test::IntResult;
using payment_test::LogLines;
using payment_test::One;
using payment_test::Path;
using payment_test::Rows;
using Strings = std::vector<std::string>;

// A new guest (document 11111111H) paying by this card.
const char* const kTarjeta = "5500000000000004";
std::string Cliente() {
  return "D--11111111H--2020-01-15--Eva--Sol--Mar--M--1990-05-01--724--Calle 1--Bilbao--48--16--724--944000000--"
         "600000000--48001--eva@example.com--VISA--" +
         std::string(kTarjeta) + "--2030-12-31--";
}

// A line of a double room with breakfast from `entra` to `sale` days from
// today, for 300 unless changed.
Linea Doble(int entra, int sale) {
  Linea l;
  l.entra = entra;
  l.sale = sale;
  return l;
}

// The older save: booked today with a deposit of 40, a fee of 30 when
// cancelled fewer than 7 days before the arrival.
std::string GuardarV4(ApiServer& api, const Linea& linea) {
  return ResultText(api.Get(
      Path("GuardarReserva", {"Eva Sol--600111222--" + Dia(0) + "--40--7--30--Sin prisa", Cliente(), linea.Texto()})));
}

// The site changes the booking `codigo` / `loc` (a booking with rooms) once
// per case, with `lineas` and the deposit `enviado` in its header; the
// deposit total `select` reads is then `guardado`.
struct CambioDeposito {
  const char* enviado;
  const char* guardado;
};
void CambiarDeposito(ApiServer& api, const std::string& codigo, const std::string& loc, const std::string& lineas,
                     const std::string& select, std::initializer_list<CambioDeposito> casos) {
  for (const CambioDeposito& c : casos) {
    SCOPED_TRACE(c.enviado);
    ASSERT_EQ(ResultText(api.Get(Path(
                  "ModificarReserva",
                  {codigo, loc, "CONH", "Eva Sol--600111222--" + Dia(0) + "--" + c.enviado + "--5--20,5", lineas}))),
              loc);
    EXPECT_EQ(One(api.Db(), select), c.guardado);
  }
}

// A booking with rooms for days 3 to 5, the web giving it room 102 (the
// one it lists).
std::string GuardarConHabitacionV4(ApiServer& api) {
  api.Ini().WriteBool("Reservas", "AsignarHabitacion", true);
  api.Ini().WriteString("NumerosHabitaciones", "102  ( DBL )", "");
  return GuardarV4(api, Doble(3, 5));
}

// What the older locator "X" + yyyymmdd + 7 digits is to the gateway ("X" and
// the digits) and to the site (the number).
std::string LocalizadorPasarela(const std::string& localizador) {
  return localizador.substr(0, 1) + localizador.substr(9);
}
std::string Numero(const std::string& localizador) { return std::to_string(std::stoi(localizador.substr(9))); }

// A booking with rooms saved by the site: paid through the gateway on its
// locator, cancelled three days before the arrival with its fee, the fee
// invoiced to the booking's new customer, and the invoice listed for that
// customer with the card masked.
TEST(PaymentRoadV4Test, ASavedBookingWithRoomsIsPaidCancelledAndItsFeeInvoiced) {
  ApiServer api(schema::Kind::HotelV4);
  const std::string loc = GuardarConHabitacionV4(api);
  ASSERT_EQ(loc.size(), 16u) << loc;
  ASSERT_EQ(loc.substr(0, 9), "R" + FormatDateTime("yyyymmdd", Date())) << loc;
  const std::string reserva = Numero(loc);
  const std::string cliente = One(api.Db(), "SELECT CLIENTE_ FROM RESERVA_CORVANA WHERE RESERVA_=" + reserva);

  ASSERT_EQ(IntResult(api.Get(Path("AnadirDepositoReservaWeb", {LocalizadorPasarela(loc), "25", "Pago TPV", "true"}))),
            std::stoi(reserva));
  EXPECT_EQ(One(api.Db(), "SELECT DEPOSITO, OBSERVACIONES FROM RESERVA_CORVANA WHERE RESERVA_=" + reserva),
            "65|Observaciones de la reserva: Sin prisa\r\nPago TPV");
  EXPECT_EQ(Rows(api.Db(), "SELECT D.IMPORTE, D.RESERVA_, F.FORMAPAGO FROM DEPOSITO D JOIN FORMAPAGO F ON "
                           "F.FORMAPAGO_=D.FORMAPAGO_"),
            Strings{"25|" + reserva + "|PAGO WEB"});

  EXPECT_EQ(ResultText(api.Get(Path("AnularReserva", {"CONH", reserva, "7", "30", Dia(3), Dia(5), loc}))),
            "RESERVA ANULADA--30,00");
  ASSERT_EQ(ResultText(api.Get(Path("FacturarAnulacion", {reserva, "CONH", "30", Dia(0), "1", "2", ""}))), "1/0000100");
  EXPECT_EQ(
      One(api.Db(), "SELECT ANULADA, GASTO_ANULACION, NUMFAC_ANULACION FROM RESERVA_CORVANA WHERE RESERVA_=" + reserva),
      "S|30|100");
  EXPECT_EQ(One(api.Db(), "SELECT CLIENTE_, FECHAIN, FECHAOUT FROM FACTURA_CORVANA WHERE FACTURA_=100"),
            cliente + "|" + F(3) + "|" + F(5));

  const std::string lista = ResultText(api.Get("GetFacturasClienteJSON/" + cliente));
  const nlohmann::json facturas = nlohmann::json::parse(lista).at("FACTURAS");
  ASSERT_EQ(facturas.size(), 1u) << lista;
  const nlohmann::json& cabecera = facturas.at(0).at(0);
  EXPECT_EQ(cabecera.at("NUMERO"), 100);
  EXPECT_EQ(cabecera.at("DNI_CLIENTE"), "11111111H");
  EXPECT_EQ(cabecera.at("TARJETA"), "************0004");
  EXPECT_EQ(cabecera.at("IMPORTE_TOTAL"), 30);
  ASSERT_EQ(facturas.at(0).size(), 2u) << lista;
  EXPECT_EQ(facturas.at(0).at(1).at("CONCEPTO"), "Gastos de anulación de la reserva " + loc.substr(9));
  EXPECT_EQ(lista.find(kTarjeta), std::string::npos);
}

// A booking with rooms paid through the gateway and then changed by the
// site: the deposit total the change sends never takes the stored one below
// what the gateway's deposits add up to.
TEST(PaymentRoadV4Test, AChangeBySiteKeepsTheDepositTotalAtLeastWhatTheGatewayTook) {
  ApiServer api(schema::Kind::HotelV4);
  const std::string loc = GuardarConHabitacionV4(api);
  ASSERT_EQ(loc.size(), 16u) << loc;
  const std::string reserva = Numero(loc);
  ASSERT_EQ(IntResult(api.Get(Path("AnadirDepositoReservaWeb", {LocalizadorPasarela(loc), "25", "", "false"}))),
            std::stoi(reserva));
  Linea linea = Doble(3, 5);
  linea.campo1 = "102";
  CambiarDeposito(api, reserva, loc, linea.Texto(), "SELECT DEPOSITO FROM RESERVA_CORVANA WHERE RESERVA_=" + reserva,
                  {{"0", "25"}, {"10", "25"}, {"70", "70"}});
}

// A provisional booking saved by the site: invoiced with its deposit (a room
// line and its extra bed), cancelled with its fee, the fee invoiced; the
// gateway does not take it by its "P" locator and writes nothing.
TEST(PaymentRoadV4Test, ASavedProvisionalBookingIsInvoicedCancelledAndNotTakenByTheGateway) {
  ApiServer api(schema::Kind::HotelV4);
  // Three nights at 110 and an extra bed at 11 a night, VAT 10 % included.
  Linea linea = Doble(3, 6);
  linea.precio = "330";
  linea.marcas[0] = "S";
  linea.precios[0] = "33";
  const std::string loc = GuardarV4(api, linea);
  ASSERT_EQ(loc.size(), 16u) << loc;
  ASSERT_EQ(loc.substr(0, 1), "P") << loc;
  const std::string reserva = Numero(loc);
  const std::string cliente = One(api.Db(), "SELECT CLIENTE_ FROM RESERVA_PROVISIONAL WHERE RESERVAPROV_=" + reserva);

  ASSERT_EQ(ResultText(api.Get(Path("Facturar", {reserva, "SINH", Dia(0), "1", "2", "363", "40", ""}))), "1/0000100");
  EXPECT_EQ(One(api.Db(), "SELECT CLIENTE_, FECHAIN, FECHAOUT, IMPORTETOTAL, ANTICIPO, NTARJETA FROM FACTURA_CORVANA "
                          "WHERE FACTURA_=100"),
            cliente + "|" + F(3) + "|" + F(6) + "|363|40|" + kTarjeta);
  EXPECT_EQ(Rows(api.Db(), "SELECT LINEAF_, CONCEPTO, UNIDADES, CAST(PRECIO AS NUMERIC(18,2)), RESERVAPROV_, "
                           "NUMDETALLE_ FROM LINEAFACTURA_CORVANA WHERE FACTURA_=100 ORDER BY LINEAF_"),
            (Strings{"0|Habitación Doble en Alojamiento y desayuno desde " + F(3) + " hasta " + F(6) + "|3|100|" +
                         reserva + "|1",
                     "1|Supletorio|3|10|<null>|<null>"}));
  EXPECT_EQ(
      One(api.Db(), "SELECT SERIEFAC_, NUMFAC_, LINFAC_ FROM DETALLERESERVA_PROVISIONAL WHERE RESERVAPROV_=" + reserva),
      "1|100|0");

  EXPECT_EQ(ResultText(api.Get(Path("AnularReserva", {"SINH", reserva, "7", "30", Dia(3), Dia(6), loc}))),
            "RESERVA ANULADA--30,00");
  ASSERT_EQ(ResultText(api.Get(Path("FacturarAnulacion", {reserva, "SINH", "30", Dia(0), "1", "2", ""}))), "1/0000101");
  EXPECT_EQ(One(api.Db(), "SELECT CONCEPTO FROM LINEAFACTURA_CORVANA WHERE FACTURA_=101"),
            "Gastos de anulación de la reserva provisional " + loc.substr(9));
  EXPECT_EQ(One(api.Db(), "SELECT ANULADA, GASTO_ANULACION, NUMFAC_ANULACION FROM RESERVA_PROVISIONAL WHERE "
                          "RESERVAPROV_=" +
                              reserva),
            "S|30|101");

  const std::string pasarela = LocalizadorPasarela(loc);
  EXPECT_EQ(IntResult(api.Get(Path("AnadirDepositoReservaWeb", {pasarela, "10", "", "false"}))), 0);
  EXPECT_EQ(LogLines(api, "Error al guardar el depósito de la reserva ", 2).size(), 1u);
  EXPECT_EQ(Rows(api.Db(), "SELECT * FROM DEPOSITO"), Strings{});
  EXPECT_EQ(Rows(api.Db(), "SELECT * FROM FORMAPAGO WHERE FORMAPAGO='PAGO WEB'"), Strings{});
  EXPECT_EQ(One(api.Db(), "SELECT DEPOSITO FROM RESERVA_PROVISIONAL WHERE RESERVAPROV_=" + reserva), "40");
}

// A booking saved by the site on the newer schema, paid twice through the
// gateway (by the locator's last 7 and last 11 characters), then cancelled by
// the site by its locator: 30 days ahead of a 5-day deadline, without a fee.
// Room type TRI with room 501 on the web, and collection concept 1 for the
// gateway's deposits.
void PrepararV5(TestDb& db) {
  db.ExecCommitted(
      "INSERT INTO TIPOHABITACION (TIPOHABITACION_, TIPOHABITACION, NUM_PLAZAS, NUM_CAMAS, MAXIMO, TIPOVENTAENWEB) "
      "VALUES ('TRI', 'Triple', 3, 3, 0, 'S')");
  db.ExecCommitted("INSERT INTO HABITACION (HABITACION_, HABITACION, TIPOHABITACION_, DISPONIBLE, HABVENTAENWEB, "
                   "FECHAALTA) VALUES ('501', 'Triple 501', 'TRI', 'S', 'S', '2020-01-01 00:00:00')");
  db.ExecCommitted("UPDATE OR INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('Ventas', "
                   "'ConceptoCobro', '1') MATCHING (SECTION, OPTIONNAME)");
}

// Two nights in TRI from 30 days ahead, 220 in all.
std::string LineaV5() {
  return "[TRI--AD--" + Dia(30) + "--" + Dia(32) + "--N--N--N--N--N--N--N--0--2--0--2--220--------------]";
}

TEST(PaymentRoadV5Test, ASavedBookingIsPaidTwiceThenCancelledByItsLocator) {
  ApiServer api(schema::Kind::Hotel, PrepararV5);
  const std::string loc = ResultText(
      api.Get(Path("GuardarReserva", {"Ana Ruiz--600111222--" + Dia(0) + "--0--5--20,5--", Cliente(), LineaV5()})));
  ASSERT_EQ(loc.size(), 20u) << loc;
  const std::string clave = "FROM RESERVA_HOTEL WHERE LOCALIZADOR_='" + loc + "'";
  const std::string numero = One(api.Db(), "SELECT RESERVAHOTEL_ " + clave);
  ASSERT_EQ(One(api.Db(), "SELECT TOTAL " + clave), "220");

  ASSERT_EQ(IntResult(api.Get(Path("AnadirDepositoReservaWeb", {"R" + loc.substr(13), "100", "", "false"}))),
            std::stoi(numero));
  ASSERT_NE(IntResult(api.Get(Path("AnadirDepositoReservaWeb", {"R" + loc.substr(9), "60", "", "false"}))), 0);
  EXPECT_EQ(One(api.Db(), "SELECT TOTAL_DEPOSITO " + clave), "160");
  EXPECT_EQ(One(api.Db(), "SELECT COUNT(*) || ':' || CAST(SUM(V.IMPORTE) AS NUMERIC(18, 2)) FROM VENCIMIENTO V JOIN "
                          "VTOANTICOBRO A ON A.VENCIMIENTO_=V.VENCIMIENTO_ WHERE A.TIPO_=40 AND A.NUMEROSALIDA_=" +
                              numero),
            "2:160.00");

  EXPECT_EQ(ResultText(api.Get(Path("AnularReserva", {"CONH", "0", "0", "0", Dia(30), Dia(32), loc}))),
            "RESERVA ANULADA--0,00");
  EXPECT_EQ(One(api.Db(), "SELECT ANULADA, IMPORTEFINAL_ANULACION, TOTAL_DEPOSITO " + clave), "S|0|160");
}

// The same on the newer schema: the site's change sends a deposit total of
// its own, which never takes the stored one below the gateway's deposits.
TEST(PaymentRoadV5Test, AChangeBySiteKeepsTheDepositTotalAtLeastWhatTheGatewayTook) {
  ApiServer api(schema::Kind::Hotel, PrepararV5);
  const std::string loc = ResultText(
      api.Get(Path("GuardarReserva", {"Ana Ruiz--600111222--" + Dia(0) + "--0--5--20,5--", Cliente(), LineaV5()})));
  ASSERT_EQ(loc.size(), 20u) << loc;
  ASSERT_NE(IntResult(api.Get(Path("AnadirDepositoReservaWeb", {"R" + loc.substr(13), "50", "", "false"}))), 0);
  CambiarDeposito(api, "0", loc, LineaV5(), "SELECT TOTAL_DEPOSITO FROM RESERVA_HOTEL WHERE LOCALIZADOR_='" + loc + "'",
                  {{"0", "50"}, {"20", "50"}, {"80", "80"}});
}

}  // namespace
