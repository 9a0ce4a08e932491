// The WuBook booking import against the fake WuBook service over TLS, on the
// seeded hotel database: what a new, changed or cancelled booking becomes,
// card data, the two stages, reception type 0, which bookings are marked
// taken, a bad booking among good ones, the download's failures, and that no
// secret reaches the channel log. The import commits on transactions of its
// own, so what it wrote is read back on a fresh transaction.
#include "channel/wubook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "channel/importacionchannel.h"
#include "foundation/vistapaths.h"
#include "platform/datetime.h"
#include "platform/db/ibx.h"
#include "platform/formats.h"
#include "support/fake_wubook.h"
#include "wubook_fixture.h"

using testing_support::WuBookAccount;
using testing_support::WuBookBookedRoom;
using testing_support::WuBookBooking;
using testing_support::WuBookCard;
using testing_support::WuBookFault;
using testing_support::WuBookRoomDay;
using testing_support::XmlRpcValue;

namespace {

const WuBookAccount& kCuenta = channel_test::kCuentaWuBook;

// Rooms and rates of the seeded database as WuBook knows them.
constexpr long long kDoble = 101;       // DOB, 3 rooms in service
constexpr long long kIndividual = 102;  // IND, 3 rooms
constexpr long long kEstandar = 5001;   // rate STD, channel board AD

int AnoQueViene() { return DecodeDate(Date()).year + 1; }
// A day of next year, away from the seeded bookings of March unless asked.
TDateTime Dia(int mes, int dia) { return EncodeDate(AnoQueViene(), mes, dia); }
std::string WuBookDia(TDateTime d) { return FormatDateTime("dd/mm/yyyy", d); }
std::string SqlDia(TDateTime d) { return FormatDateTime("yyyy-mm-dd", d); }

// Nights [desde, hasta) of one booked room, each priced `precio`.
XmlRpcValue Habitacion(long long room, TDateTime desde, TDateTime hasta, const std::string& precio = "110.00",
                       long long tarifa = kEstandar) {
  std::vector<XmlRpcValue> noches;
  for (TDateTime d = desde; d.Val < hasta.Val; d = d.Val + 1)
    noches.push_back(WuBookRoomDay(WuBookDia(d), precio, tarifa));
  return WuBookBookedRoom(room, std::move(noches));
}

// A booking of the rooms given; "rooms" lists one entry per room.
XmlRpcValue Reserva(long long codigo, std::vector<XmlRpcValue> habitaciones, int status = 1) {
  XmlRpcValue b = WuBookBooking(codigo, status);
  XmlRpcValue lista = XmlRpcValue::Array();
  std::string rooms;
  for (auto& h : habitaciones) {
    rooms += (rooms.empty() ? "" : ",") + h.Member("room_id")->text;
    lista.Add(std::move(h));
  }
  b.Set("booked_rooms", std::move(lista)).Set("rooms", XmlRpcValue::String(rooms));
  return b;
}

XmlRpcValue Cancelacion(long long codigo, const std::string& motivo) {
  XmlRpcValue b = WuBookBooking(codigo, 5);
  b.Set("status_reason", XmlRpcValue::String(motivo));
  return b;
}

class WuBookImportTest : public channel_test::WuBookFixture {
 protected:
  static void SetUpTestSuite() {
    // Raw replies go below a folder of this test program.
    static TempDir comun;
    setenv("CORVANA_COMMON_DATA", comun.path.c_str(), 1);
  }

  WuBookImportTest() : carpeta(CarpetaReservasChannel(GetVistaPaths())) {
    Config("IVAEstancia", "2", "Corvana");  // 10 %
    cm.Inicializar(*q);
    std::filesystem::remove_all(carpeta);
  }

  // Whatever a test did, no secret reached the channel log or a kept reply.
  void TearDown() override {
    std::vector<std::string> textos = {Log()};
    for (const std::string& f : Respuestas()) {
      std::ifstream in(carpeta + "/" + f, std::ios::binary);
      textos.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    for (const std::string& t : textos)
      for (const std::string& secreto :
           {kCuenta.token, kCuenta.cardPassword, std::string("clave-del-hotel"), cm.APIKey})
        EXPECT_EQ(t.find(secreto), std::string::npos) << t;
  }

  // The raw replies kept, by name.
  std::vector<std::string> Respuestas() const {
    std::vector<std::string> nombres;
    if (std::filesystem::exists(carpeta))
      for (const auto& e : std::filesystem::directory_iterator(carpeta))
        nombres.push_back(e.path().filename().string());
    std::sort(nombres.begin(), nombres.end());
    return nombres;
  }

  // A committed booking of series 1 with one line per (type, room) given.
  void Guardada(int numero, const std::string& idChannel, TDateTime desde, TDateTime hasta,
                const std::vector<std::pair<std::string, std::string>>& lineas, bool anulada = false,
                const std::string& notas = "") {
    db.ExecCommitted("INSERT INTO RESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, FECHARESERVA, FECHAIN, FECHAOUT, "
                     "TITULAR, ANULADA, FORZAR_CUPO, POR_CUPO, CHECKIN, ID_RESERVA_CHANNEL, OBS_RESERVAHOTEL) "
                     "VALUES (40, 1, " +
                     std::to_string(numero) + ", '2026-01-01', '" + SqlDia(desde) + "', '" + SqlDia(hasta) +
                     "', 'Guardada', '" + (anulada ? "S" : "N") + "', 'N', 'N', 'N', '" + idChannel + "', '" + notas +
                     "')");
    for (size_t i = 0; i < lineas.size(); ++i)
      db.ExecCommitted("INSERT INTO DETALLERESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, "
                       "TIPOHABITACION_, HABITACION_, REGIMEN_, FECHAIN_DETALLE, FECHAOUT_DETALLE, CHECKIN) VALUES "
                       "(40, 1, " +
                       std::to_string(numero) + ", " + std::to_string(i) + ", '" + lineas[i].first + "', '" +
                       lineas[i].second + "', 'AD', '" + SqlDia(desde) + "', '" + SqlDia(hasta) + "', 'N')");
  }

  // The first column of the first row, read on a transaction of its own
  // ("" without a row, "<null>" for NULL).
  std::string Leer(const std::string& select) {
    TIBTransaction tr(db.db);
    tr.Params = {"read_committed", "rec_version", "nowait"};
    tr.StartTransaction();
    TIBQuery s(db.db, tr);
    s.SQL.Add(select);
    s.Open();
    std::string v = s.Eof() ? std::string() : (s.Fields(0).IsNull() ? "<null>" : s.Fields(0).AsString());
    s.Close();
    tr.Commit();
    return v;
  }
  int Contar(const std::string& fromWhere) { return std::stoi(Leer("SELECT COUNT(*) " + fromWhere)); }
  std::string DeReserva(const std::string& columna, const std::string& idChannel) {
    return Leer("SELECT " + columna + " FROM RESERVA_HOTEL WHERE ID_RESERVA_CHANNEL='" + idChannel + "'");
  }

  const std::string carpeta;  // where the raw replies go

  // Codes named by mark_bookings calls, in order.
  std::vector<std::string> Marcadas() const {
    std::vector<std::string> codigos;
    for (const auto& r : wb.Requests())
      if (r.method == "mark_bookings" && r.params.size() > 2)
        for (const auto& c : r.params[2].items) codigos.push_back(c.text);
    return codigos;
  }
  // Index of the first line that starts with `inicio`, -1 when none.
  int Linea(const std::string& inicio) const {
    const auto lineas = contexto.logChannel.Lineas();
    for (size_t i = 0; i < lineas.size(); ++i)
      if (lineas[i].second.rfind(inicio, 0) == 0) return int(i);
    return -1;
  }
};

// ---- new bookings ----

TEST_F(WuBookImportTest, ANewBookingIsStoredWithItsLinesNightPricesAndNotesAndMarkedTaken) {
  XmlRpcValue b = Reserva(
      7001, {Habitacion(kDoble, Dia(10, 10), Dia(10, 12)), Habitacion(kIndividual, Dia(10, 11), Dia(10, 12), "55.00")});
  b.Set("customer_phone", XmlRpcValue::String("+34 600.11 22"))
      .Set("customer_mail", XmlRpcValue::String("ana.ruiz@correo.example"))
      .Set("customer_address", XmlRpcValue::String("Calle Mayor 1"))
      .Set("customer_city", XmlRpcValue::String("León"))
      .Set("customer_zip", XmlRpcValue::String("24001"))
      .Set("customer_country", XmlRpcValue::String("PT"))
      .Set("customer_notes", XmlRpcValue::String("Cuna, por favor"))
      .Set("arrival_hour", XmlRpcValue::String("18:00"))
      .Set("men", XmlRpcValue::Int(0))
      .Set("children", XmlRpcValue::Int(2))
      .Set("id_channel", XmlRpcValue::Int(2))
      .Set("channel_reservation_code", XmlRpcValue::String("BK-55"))
      .Set("booked_rate", XmlRpcValue::Int(kEstandar))
      .Set("date_received_time", XmlRpcValue::String("03/02/2026 17:45:10"));
  wb.AddBooking(b);

  EXPECT_EQ(cm.DescargarReservas(*sql), 1) << Log();

  EXPECT_EQ(DeReserva("TITULAR", "7001"), "Ana Ruiz");
  EXPECT_EQ(DeReserva("TELEFONO", "7001"), "+346001122");
  EXPECT_EQ(DeReserva("EMAIL", "7001"), "ana.ruiz@correo.example");
  EXPECT_EQ(DeReserva("OTA_", "7001"), "2");
  EXPECT_EQ(DeReserva("ID_RESERVA_OTA", "7001"), "BK-55");
  EXPECT_EQ(DeReserva("TARIFAHOTEL_", "7001"), "STD");
  EXPECT_EQ(DeReserva("CAST(FECHARESERVA AS DATE)", "7001"), "03/02/2026");
  EXPECT_EQ(DeReserva("OBS_RESERVAHOTEL", "7001"),
            "Teléfonos: +34 600.11 22\r\nMail: ana.ruiz@correo.example\r\nHora de llegada aproximada: 18:00\r\n"
            "Huéspedes: 0 adultos  ||  2 niños\r\nDirección: Calle Mayor 1 - León - 24001 - Portugal\r\n"
            "Notas del cliente: Cuna, por favor");
  const std::string clave = " FROM DETALLERESERVA_HOTEL D JOIN RESERVA_HOTEL R ON R.TIPO_=D.TIPO_ AND "
                            "R.SERIE_=D.SERIE_ AND R.RESERVAHOTEL_=D.RESERVAHOTEL_ WHERE R.ID_RESERVA_CHANNEL='7001'";
  EXPECT_EQ(Contar(clave), 2);
  EXPECT_EQ(Leer("SELECT D.TIPOHABITACION_ || ' ' || D.REGIMEN_ || ' ' || D.FECHAIN_DETALLE || ' ' || "
                 "D.FECHAOUT_DETALLE || ' ' || D.NDIAS_DETALLE" +
                 clave + " AND D.NUMERO_DETALLE_=0"),
            "DOB AD " + SqlDia(Dia(10, 10)) + " " + SqlDia(Dia(10, 12)) + " 2");
  // VAT included in the channel's prices: 110 with 10 % is 100 a night.
  const std::string precios = " FROM DETALLERESERVA_PRECIODIAEST P JOIN RESERVA_HOTEL R ON R.TIPO_=P.TIPO_ AND "
                              "R.SERIE_=P.SERIE_ AND R.RESERVAHOTEL_=P.RESERVAHOTEL_ WHERE R.ID_RESERVA_CHANNEL='7001'";
  EXPECT_EQ(Contar(precios), 3);
  EXPECT_EQ(Leer("SELECT CAST(SUM(P.PRECIO) AS NUMERIC(9,2))" + precios + " AND P.NUMERO_DETALLE_=0"), "200");
  EXPECT_EQ(Leer("SELECT CAST(SUM(P.PRECIO) AS NUMERIC(9,2))" + precios + " AND P.NUMERO_DETALLE_=1"), "50");
  EXPECT_EQ(Marcadas(), std::vector<std::string>{"7001"});
  EXPECT_EQ(wb.UnmarkedBookings(), 0u);
}

TEST_F(WuBookImportTest, ABookingThatReplacesAnotherTakesOverItsDepositsAndNotes) {
  // The seeded booking 0001/0001001 holds a deposit of 50 (due date 1).
  db.ExecCommitted("UPDATE RESERVA_HOTEL SET ID_RESERVA_CHANNEL='6001', OBS_RESERVAHOTEL='Cliente habitual', "
                   "TOTAL_DEPOSITO=50 WHERE SERIE_=1 AND RESERVAHOTEL_=1001");
  XmlRpcValue b = Reserva(6002, {Habitacion(kDoble, Dia(10, 3), Dia(10, 6))});
  XmlRpcValue anteriores = XmlRpcValue::Array();
  anteriores.Add(XmlRpcValue::Int(6001));
  b.Set("modified_reservations", std::move(anteriores));
  wb.AddBooking(b);

  EXPECT_EQ(cm.DescargarReservas(*sql), 1) << Log();
  EXPECT_EQ(DeReserva("OBS_RESERVAHOTEL", "6002"),
            "Teléfonos: 600000000\r\nMail: ana.ruiz@example.test\r\nHuéspedes: 2 adultos\n"
            "Observaciones de la reserva original:\nCliente habitual");
  EXPECT_EQ(DeReserva("NDIAS", "6002"), "3");
  const std::string depositos = "FROM VTOANTICOBRO C JOIN VENCIMIENTO V ON V.VENCIMIENTO_=C.VENCIMIENTO_ JOIN "
                                "RESERVA_HOTEL R ON R.TIPO_=C.TIPO_ AND R.SERIE_=C.SERIE_ AND "
                                "R.RESERVAHOTEL_=C.NUMEROSALIDA_ WHERE R.ID_RESERVA_CHANNEL=";
  // Moved, not copied: the same due date is now the replacement's, the
  // original holds none, and the 50 paid counts once.
  EXPECT_EQ(Leer("SELECT CAST(SUM(V.IMPORTE) AS INTEGER) || ' ' || LIST(V.VENCIMIENTO_) " + depositos + "'6002'"),
            "50 1");
  EXPECT_EQ(Contar(depositos + "'6001'"), 0);
  EXPECT_EQ(Contar("FROM VTOANTICOBRO"), 2);  // the seed's two advances, none added
  EXPECT_EQ(DeReserva("CAST(TOTAL_DEPOSITO AS INTEGER)", "6002"), "50");
  EXPECT_EQ(DeReserva("CAST(TOTAL_DEPOSITO AS INTEGER)", "6001"), "0");
}

TEST_F(WuBookImportTest, CardDataAreStoredWithoutTheSecurityCodeAndNothingSecretIsLogged) {
  XmlRpcValue b = Reserva(7002, {Habitacion(kDoble, Dia(10, 10), Dia(10, 11))});
  b.Set("cc_info", XmlRpcValue::Int(1));
  wb.AddBooking(b);
  wb.SetCard(7002, WuBookCard(1, "41111111111111119999", "737", "ANA RUIZ", "12/2029"));

  EXPECT_EQ(cm.DescargarReservas(*sql), 1) << Log();
  EXPECT_EQ(DeReserva("TIPO_TARJETA", "7002"), "VISA");
  EXPECT_EQ(DeReserva("NUMERO_TARJETA", "7002"), "4111111111111111");
  EXPECT_EQ(DeReserva("CADUCIDAD_TARJETA", "7002"), "1229");
  // No column of the booking holds the security code or the card's holder.
  TIBTransaction tr(db.db);
  tr.StartTransaction();
  TIBQuery fila(db.db, tr);
  fila.SQL.Add("SELECT * FROM RESERVA_HOTEL WHERE ID_RESERVA_CHANNEL='7002'");
  fila.Open();
  ASSERT_FALSE(fila.Eof());
  for (int i = 0; i < fila.FieldCount(); ++i) {
    if (fila.Fields(i).IsNull()) continue;
    const std::string v = fila.Fields(i).AsString();
    EXPECT_NE(v, "737") << fila.Fields(i).FieldName();
    EXPECT_EQ(v.find("ANA RUIZ"), std::string::npos) << fila.Fields(i).FieldName();
  }
  fila.Close();
  tr.Commit();
  // The raw reply is fetch_new_bookings' as received: the card data come by
  // another call and never reach it; it is readable by the service alone.
  const std::vector<std::string> respuestas = Respuestas();
  ASSERT_EQ(respuestas.size(), 1u);
  const std::string ruta = carpeta + "/" + respuestas[0];
  EXPECT_TRUE(Logged(3, "Se han recibido 1 reservas (" + ruta + ")")) << Log();
  EXPECT_EQ(std::filesystem::status(ruta).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::ifstream f(ruta, std::ios::binary);
  const std::string crudo((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_NE(crudo.find("<name>reservation_code</name><value><int>7002</int>"), std::string::npos) << crudo;
  const std::string log = Log();
  for (const std::string& secreto : {kCuenta.token, kCuenta.cardPassword, std::string("4111111111111111"),
                                     std::string("737"), std::string("ANA RUIZ")}) {
    SCOPED_TRACE(secreto);
    EXPECT_EQ(log.find(secreto), std::string::npos) << log;
    EXPECT_EQ(crudo.find(secreto), std::string::npos);
  }
}

// A night's price counts only when it comes before the night's day; a
// booking with no room at all has as many lines as rooms listed: none.
TEST_F(WuBookImportTest, APriceAfterItsDayIsZeroAndABookingWithoutRoomsHasNoLines) {
  XmlRpcValue noche = XmlRpcValue::Struct();
  noche.Set("day", XmlRpcValue::String(WuBookDia(Dia(10, 20))))
      .Set("price", XmlRpcValue::Double("110.00"))
      .Set("rate_id", XmlRpcValue::Int(kEstandar));
  wb.AddBooking(Reserva(7040, {WuBookBookedRoom(kDoble, {noche})}));
  wb.AddBooking(WuBookBooking(7041, 1));

  EXPECT_EQ(cm.DescargarReservas(*sql), 1) << Log();
  EXPECT_EQ(Leer("SELECT CAST(P.PRECIO AS INTEGER) || ' ' || P.DIA FROM DETALLERESERVA_PRECIODIAEST P "
                 "JOIN RESERVA_HOTEL R ON "
                 "R.TIPO_=P.TIPO_ AND R.SERIE_=P.SERIE_ AND R.RESERVAHOTEL_=P.RESERVAHOTEL_ "
                 "WHERE R.ID_RESERVA_CHANNEL='7040'"),
            "0 " + SqlDia(Dia(10, 20)));
  EXPECT_EQ(Contar("FROM RESERVA_HOTEL WHERE ID_RESERVA_CHANNEL='7041'"), 1);
  EXPECT_EQ(Contar("FROM DETALLERESERVA_HOTEL D JOIN RESERVA_HOTEL R ON R.TIPO_=D.TIPO_ AND R.SERIE_=D.SERIE_ AND "
                   "R.RESERVAHOTEL_=D.RESERVAHOTEL_ WHERE R.ID_RESERVA_CHANNEL='7041'"),
            0);
}

// ---- cancellations and bookings already stored ----

TEST_F(WuBookImportTest, ACancellationCancelsTheStoredBookingAndAnUnknownOneIsOnlyMarked) {
  Guardada(9002, "6003", Dia(10, 3), Dia(10, 5), {{"DOB", "101"}}, false, "Nota");
  XmlRpcValue cancelada = Cancelacion(6003, "Cliente enfermo");
  cancelada.Set("status", XmlRpcValue::Int(6));
  wb.AddBooking(cancelada);
  wb.AddBooking(Cancelacion(6004, "Nunca llegó"));

  EXPECT_EQ(cm.DescargarReservas(*sql), 1) << Log();
  EXPECT_EQ(DeReserva("ANULADA", "6003"), "S");
  EXPECT_EQ(DeReserva("MOTIVO_ANULACION", "6003"), "Cancelada en origen: Cliente enfermo");
  EXPECT_EQ(DeReserva("OBS_RESERVAHOTEL", "6003"), "Nota\nCancelada en origen: Cliente enfermo");
  EXPECT_TRUE(Logged(2, "No se ha podido importar la cancelación de la reserva 6004 porque no se ha encontrado en "
                        "Corv@na"))
      << Log();
  // The unknown one is looked for again after the new bookings.
  EXPECT_EQ(Marcadas(), (std::vector<std::string>{"6003", "6004"}));
}

// A cancellation in the same reply as its new booking, before or after it:
// the booking is stored, then cancelled, and both are marked taken; when
// the new booking fails, neither is marked, so both come again. A
// cancellation of a booking already cancelled changes nothing.
TEST_F(WuBookImportTest, ACancellationEndsWithItsBookingCancelledAndIsAppliedOnce) {
  Guardada(9006, "6020", Dia(10, 3), Dia(10, 5), {{"DOB", "101"}}, true, "Nota\nCancelada en origen: Antes");
  db.ExecCommitted("UPDATE RESERVA_HOTEL SET MOTIVO_ANULACION='Cancelada en origen: Antes' WHERE RESERVAHOTEL_=9006");
  wb.AddBooking(Reserva(6021, {Habitacion(kDoble, Dia(10, 3), Dia(10, 5))}));
  wb.AddBooking(Cancelacion(6021, "Se equivocó"));
  wb.AddBooking(Cancelacion(6022, "Al revés"));
  wb.AddBooking(Reserva(6022, {Habitacion(kIndividual, Dia(10, 3), Dia(10, 4))}));
  wb.AddBooking(Cancelacion(6020, "Otra vez"));
  wb.AddBooking(Reserva(6023, {Habitacion(999, Dia(10, 3), Dia(10, 4))}));  // a room of no mapped type
  wb.AddBooking(Cancelacion(6023, "Tampoco"));

  EXPECT_EQ(cm.DescargarReservas(*sql), 3) << Log();  // imported, with the one error

  for (const char* codigo : {"6021", "6022"}) {
    SCOPED_TRACE(codigo);
    EXPECT_EQ(Contar(std::string("FROM RESERVA_HOTEL WHERE ID_RESERVA_CHANNEL='") + codigo + "'"), 1);
    EXPECT_EQ(DeReserva("ANULADA", codigo), "S");
  }
  EXPECT_EQ(DeReserva("MOTIVO_ANULACION", "6021"), "Cancelada en origen: Se equivocó");
  EXPECT_EQ(DeReserva("OBS_RESERVAHOTEL", "6020"), "Nota\nCancelada en origen: Antes");
  EXPECT_EQ(DeReserva("MOTIVO_ANULACION", "6020"), "Cancelada en origen: Antes");
  for (const char* codigo : {"6021", "6022"})
    EXPECT_FALSE(Logged(2, std::string("No se ha podido importar la cancelación de la reserva ") + codigo +
                               " porque no se ha encontrado en Corv@na"))
        << Log();
  EXPECT_EQ(Contar("FROM RESERVA_HOTEL WHERE ID_RESERVA_CHANNEL='6023'"), 0);
  EXPECT_EQ(wb.UnmarkedBookings(), 2u);  // 6023 and its cancellation
}

// The first stage only sorts; the second cancels, then inserts, then
// recovers, whatever the order of the reply. A booking already stored and
// live is marked at once; a stored cancelled one sent again is not restored.
TEST_F(WuBookImportTest, TheSecondStageCancelsThenInsertsThenRecovers) {
  Guardada(9003, "6010", Dia(10, 3), Dia(10, 5), {{"DOB", "101"}});        // to cancel
  Guardada(9004, "6011", Dia(10, 3), Dia(10, 5), {{"DOB", "102"}});        // stored, live
  Guardada(9005, "6012", Dia(10, 3), Dia(10, 5), {{"DOB", "103"}}, true);  // stored, cancelled
  wb.AddBooking(Reserva(6013, {Habitacion(kIndividual, Dia(10, 3), Dia(10, 4))}));
  wb.AddBooking(Reserva(6011, {Habitacion(kDoble, Dia(10, 3), Dia(10, 5))}));
  wb.AddBooking(Reserva(6012, {Habitacion(kDoble, Dia(10, 3), Dia(10, 5))}));
  wb.AddBooking(Cancelacion(6010, ""));
  wb.AddBooking(Reserva(6013, {Habitacion(kIndividual, Dia(10, 3), Dia(10, 4))}));  // the same again

  EXPECT_EQ(cm.DescargarReservas(*sql), 3) << Log();  // imported 2, 1 error (the recovery)
  EXPECT_EQ(Contar("FROM RESERVA_HOTEL WHERE ID_RESERVA_CHANNEL='6013'"), 1);
  EXPECT_EQ(DeReserva("ANULADA", "6010"), "S");
  EXPECT_EQ(DeReserva("ANULADA", "6012"), "S");
  EXPECT_TRUE(Logged(0, "La reserva con ID_CHANNEL: 6011 ya se encuentra registrada en Corvana con el número "
                        "0001/0009004"))
      << Log();
  const int anulando = Linea("Anulando reserva 0001/0009003 con ID_CHANNEL: 6010");
  const int guardada = Linea("Reserva guardada con éxito. Número de reserva en Corvana: ");
  const int recuperando = Linea("Recuperando reserva 0001/0009005 con ID_CHANNEL: 6012");
  EXPECT_TRUE(anulando >= 0 && anulando < guardada && guardada < recuperando) << Log();
  EXPECT_TRUE(Logged(2, "Ha habido algún problema recuperando la reserva.")) << Log();
  EXPECT_EQ(Marcadas(), (std::vector<std::string>{"6011", "6010", "6013"}));
  EXPECT_EQ(wb.UnmarkedBookings(), 1u);  // 6012 comes again next time
}

TEST_F(WuBookImportTest, ReceptionTypeZeroCountsEveryStoredBookingWithoutRoom) {
  Config("TipoRecepcionChannel", "0");
  cm.Inicializar(*q);
  wb.AddBooking(Reserva(7003, {Habitacion(kDoble, Dia(10, 10), Dia(10, 11))}));
  wb.AddBooking(Reserva(7004, {Habitacion(kDoble, Dia(10, 10), Dia(10, 11))}));

  EXPECT_EQ(cm.DescargarReservas(*sql), 2) << Log();
  EXPECT_EQ(Contar("FROM RESERVA_HOTEL R JOIN DETALLERESERVA_HOTEL D ON D.TIPO_=R.TIPO_ AND D.SERIE_=R.SERIE_ AND "
                   "D.RESERVAHOTEL_=R.RESERVAHOTEL_ WHERE R.ID_RESERVA_CHANNEL IN ('7003', '7004') AND "
                   "D.HABITACION_ IS NOT NULL"),
            0);
  int avisos = 0;
  for (auto& l : contexto.logChannel.Lineas())
    avisos += l.second == "No se ha podido asignar habitación. Revise la lista de reservas y asigne manualmente";
  EXPECT_EQ(avisos, 2) << Log();
}

// ---- bookings that fail alone ----

TEST_F(WuBookImportTest, ABookingThatFailsIsCountedLeftUnmarkedAndTheImportGoesOn) {
  struct Caso {
    const char* nombre;
    XmlRpcValue reserva;
    std::string linea;  // the level-2 line of the failure
  };
  XmlRpcValue sinMapeo =
      Reserva(7010, {Habitacion(kDoble, Dia(10, 10), Dia(10, 11)), Habitacion(999, Dia(10, 10), Dia(10, 11))});
  XmlRpcValue malaFecha = Reserva(7011, {Habitacion(kDoble, Dia(10, 10), Dia(10, 11))});
  malaFecha.Set("date_received_time", XmlRpcValue::String("31/02/2026 10:00"));
  XmlRpcValue malPrecio =
      Reserva(7012, {WuBookBookedRoom(kDoble, {WuBookRoomDay(WuBookDia(Dia(10, 10)), "1.2.3", kEstandar)})});
  XmlRpcValue malEstado = Reserva(7013, {Habitacion(kDoble, Dia(10, 10), Dia(10, 11))});
  malEstado.Set("status", XmlRpcValue::String("uno"));
  // No board from the reply, the room type or the rate: the insert refuses it.
  XmlRpcValue sinRegimen = Reserva(7014, {Habitacion(kDoble, Dia(10, 10), Dia(10, 11), "110.00", 77)});
  Caso casos[] = {
      {"unmapped room", sinMapeo,
       "No se ha descargado la reserva 7010. Alguna de las habitaciones no se encuentra en Corvana"},
      {"bad received date", malaFecha, "No se ha podido leer la reserva 7011 recibida de WuBook"},
      {"bad price", malPrecio, "No se ha podido leer la reserva 7012 recibida de WuBook"},
      {"status not a number", malEstado, "No se ha podido leer la reserva 7013 recibida de WuBook"},
      {"no board", sinRegimen, "Ha habido algún problema guardando la reserva."},
  };
  Config("RegimenNBChannel", "");
  cm.Inicializar(*q);
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    contexto.logChannel.Vaciar();
    wb.AddBooking(c.reserva);
    wb.AddBooking(Reserva(7099, {Habitacion(kDoble, Dia(11, 1), Dia(11, 2))}));
    const std::string codigo = c.reserva.Member("reservation_code")->text;

    EXPECT_EQ(cm.DescargarReservas(*sql), 3) << Log();  // the good one stored, one error
    EXPECT_TRUE(Logged(2, c.linea)) << Log();
    EXPECT_EQ(Contar("FROM RESERVA_HOTEL WHERE ID_RESERVA_CHANNEL='" + codigo + "'"), 0);
    EXPECT_EQ(wb.UnmarkedBookings(), 1u);  // the failed one stays for the next download
    db.ExecCommitted("DELETE FROM RESERVA_HOTEL WHERE ID_RESERVA_CHANNEL='7099'");
    cm.MarcarReservaDescargada(codigo);  // off the queue before the next case
  }
}

// ---- the download ----

TEST_F(WuBookImportTest, TheDownloadsFailuresAndAnEmptyReply) {
  struct Caso {
    const char* nombre;
    WuBookFault fallo;
    int resultado;
    std::string linea;  // a level-2 line it writes; empty: none
    size_t respuestas;  // raw replies kept so far
  } casos[] = {
      {"no answer", WuBookFault::HttpError, -2, "Se ha producido un error en la descarga de reservas", 0},
      {"not XML", WuBookFault::Malformed, -2, "", 1},
      {"XML-RPC fault", WuBookFault::XmlRpcFault, -2, "ERROR. Petición XML \"fetch_new_bookings\" mal construida", 2},
      {"WuBook error", WuBookFault::ErrorCode, -2, "Servicio no disponible", 3},
      {"empty reply", WuBookFault::EmptyResponse, -1, "", 4},
  };
  wb.AddBooking(Reserva(7020, {Habitacion(kDoble, Dia(10, 10), Dia(10, 11))}));
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    contexto.logChannel.Vaciar();
    wb.FailNext("fetch_new_bookings", c.fallo);
    EXPECT_EQ(cm.DescargarReservas(*sql), c.resultado) << Log();
    if (!c.linea.empty()) {
      EXPECT_TRUE(Logged(2, c.linea)) << Log();
    }
    EXPECT_EQ(Contar("FROM RESERVA_HOTEL WHERE ID_RESERVA_CHANNEL='7020'"), 0);
    EXPECT_TRUE(Marcadas().empty());
    EXPECT_EQ(Respuestas().size(), c.respuestas);
  }
  cm.MarcarReservaDescargada("7020");
  EXPECT_EQ(cm.DescargarReservas(*sql), 0) << Log();  // nothing pending: its reply is not kept
  EXPECT_EQ(Respuestas().size(), 4u);
}

TEST_F(WuBookImportTest, TheRequestIsWrittenAsWuBookExpectsIt) {
  cm.DescargarReservas(*sql);
  ASSERT_FALSE(wb.Requests().empty());
  EXPECT_EQ(wb.Requests().front().http.body,
            "<methodCall><methodName>fetch_new_bookings</methodName><params>"
            "<param><value><string>" +
                kCuenta.token +
                "</string></value></param>"
                "<param><value><string>" +
                kCuenta.lcode +
                "</string></value></param>"
                "<param><value><int>0</int></value></param><param><value><int>0</int></value></param>"
                "</params></methodCall>");
}

// Two imports at once, each on its own connection and manager: they take
// turns, so the booking is stored once and marked once.
TEST_F(WuBookImportTest, TwoImportsAtOnceStoreABookingOnce) {
  wb.AddBooking(Reserva(7050, {Habitacion(kDoble, Dia(10, 10), Dia(10, 12))}));
  std::vector<std::unique_ptr<TIBDatabase>> conexiones;
  std::vector<std::unique_ptr<TIBTransaction>> transacciones;
  std::vector<std::unique_ptr<TIBSQL>> sentencias;
  std::vector<std::unique_ptr<TWuBook>> managers;
  for (int i = 0; i < 2; ++i) {
    conexiones.push_back(std::make_unique<TIBDatabase>());
    conexiones.back()->DatabaseName = db.path;
    conexiones.back()->Open();
    transacciones.push_back(std::make_unique<TIBTransaction>(*conexiones.back()));
    sentencias.push_back(std::make_unique<TIBSQL>(*conexiones.back(), *transacciones.back()));
    managers.push_back(std::make_unique<TWuBook>());
    managers.back()->Inicializar(*q);  // settings read before the threads
  }
  int resultados[2] = {-9, -9};
  std::vector<std::thread> hilos;
  for (int i = 0; i < 2; ++i)
    hilos.emplace_back([&, i] { resultados[i] = managers[size_t(i)]->DescargarReservas(*sentencias[size_t(i)]); });
  for (auto& h : hilos) h.join();

  EXPECT_EQ(resultados[0] + resultados[1], 1) << Log();  // one imported it, the other found nothing
  EXPECT_EQ(Contar("FROM RESERVA_HOTEL WHERE ID_RESERVA_CHANNEL='7050'"), 1);
  EXPECT_EQ(Marcadas(), std::vector<std::string>{"7050"});
}

// ---- end to end ----

// Three rooms of a type and the channel offering 2 a day; a stored channel
// booking X of one room for 10-12 March. The reply brings C (a night whose
// day is no date), then A (new, two rooms, 10-12 March), then B (X
// cancelled). A is stored with its two lines, X is cancelled, C is counted
// with its line and left for the next download, and the check after the
// cancellation lowers the channel to the 1 room left free on 10 and 11 March.
TEST_F(WuBookImportTest, EndToEndABadBookingANewOneAndACancellation) {
  db.ExecCommitted("DELETE FROM BLOQUEO_HABITACION WHERE HABITACION_ IN ('201', '202', '203')");
  for (int d = 9; d <= 13; ++d) wb.SetAvailability(kIndividual, WuBookDia(Dia(3, d)), 2);
  Guardada(9100, "8000", Dia(3, 10), Dia(3, 12), {{"IND", "201"}});
  const std::string sinFecha = "32/03/" + std::to_string(AnoQueViene());
  XmlRpcValue c = Reserva(8002, {WuBookBookedRoom(kIndividual, {WuBookRoomDay(sinFecha, "110.00", kEstandar)})});
  wb.AddBooking(c);
  wb.AddBooking(Reserva(
      8001, {Habitacion(kIndividual, Dia(3, 10), Dia(3, 12)), Habitacion(kIndividual, Dia(3, 10), Dia(3, 12))}));
  wb.AddBooking(Cancelacion(8000, "Cambio de planes"));

  EXPECT_EQ(cm.DescargarReservas(*sql), 3) << Log();

  const std::string lineasA = " FROM DETALLERESERVA_HOTEL D JOIN RESERVA_HOTEL R ON R.TIPO_=D.TIPO_ AND "
                              "R.SERIE_=D.SERIE_ AND R.RESERVAHOTEL_=D.RESERVAHOTEL_ WHERE R.ID_RESERVA_CHANNEL='8001'";
  EXPECT_EQ(Contar(lineasA), 2);
  EXPECT_EQ(Contar(lineasA + " AND D.HABITACION_ IS NOT NULL"), 2);
  EXPECT_EQ(DeReserva("ANULADA", "8000"), "S");
  EXPECT_EQ(Contar("FROM RESERVA_HOTEL WHERE ID_RESERVA_CHANNEL='8002'"), 0);
  EXPECT_TRUE(Logged(2, "No se ha podido leer la reserva 8002 recibida de WuBook")) << Log();
  EXPECT_EQ(wb.Availability(kIndividual, WuBookDia(Dia(3, 10))), 1);
  EXPECT_EQ(wb.Availability(kIndividual, WuBookDia(Dia(3, 11))), 1);
  EXPECT_EQ(wb.Availability(kIndividual, WuBookDia(Dia(3, 12))), 2);
  EXPECT_EQ(Marcadas(), (std::vector<std::string>{"8000", "8001"}));
  EXPECT_EQ(wb.UnmarkedBookings(), 1u);  // C comes again
}

}  // namespace
