// RoomCloud's booking import against the fake RoomCloud service over TLS on
// the seeded hotel database: what a booking becomes (prices, notes, card,
// guests), new, modified and cancelled bookings, one bad booking among good
// ones, no booking stored twice, faults of the download, and what the raw
// reply file and the channel log may hold.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "channel/importacionchannel.h"
#include "channel/roomcloud.h"
#include "channel_context.h"
#include "foundation/configalmacen.h"
#include "foundation/dbsettingsstorage.h"
#include "foundation/svccontext.h"
#include "foundation/vistapaths.h"
#include "hotel/conjuntohabitaciones.h"
#include "hotel/tipohabitacion.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/formats.h"
#include "platform/inifile.h"
#include "platform/scramble.h"
#include "support/fake_roomcloud.h"
#include "support/lectura.h"
#include "support/otra_conexion.h"
#include "support/seeded_db_test.h"

using testing_support::FakeRoomCloud;
using testing_support::RoomCloudAccount;
using testing_support::RoomCloudCard;
using testing_support::RoomCloudDayPrice;
using testing_support::RoomCloudFault;
using testing_support::RoomCloudGuest;
using testing_support::RoomCloudOffer;
using testing_support::RoomCloudReservation;
using testing_support::RoomCloudRoom;
using testing_support::RoomCloudSupplement;
using testing_support::XmlElement;

namespace {

const std::string kPassword = "pw-Import&9";
const std::string kKey = "Ak4#Zt7!rCloudKey-551";
const std::string kTarjeta = "4111222233334444";
const std::string kCvv = "7391";  // a card's security code

// Dates of the tests: a year ahead, so that rooms are free and nights count.
int Anio() { return DecodeDate(Date()).year + 1; }
std::string Dia(int mes, int dia) {
  return FormatDateTime("yyyy-mm-dd", EncodeDate(Anio(), mes, dia), InvariantFormat());
}

class RoomCloudImportTest : public SeededDbTest {
 protected:
  static void SetUpTestSuite() {
    // Raw replies go below a folder of this test program.
    static TempDir comun;
    setenv("CORVANA_COMMON_DATA", comun.path.c_str(), 1);
  }

  RoomCloudImportTest()
      : rc(Cuenta()), storage(db.tr), config(dir.File("QEWA.ini"), nullptr, &storage), ini(dir.File("CorvanaSvc.ini")) {
    contexto.config = &config;
    contexto.ini = &ini;
    SetSvcContext(&contexto);
    Config("ChannelManager", "URLChannel", rc.Url());
    Config("ChannelManager", "IDHotelChannel", "4321");
    Config("ChannelManager", "PassChannel", kPassword);
    ini.WriteString("ChannelManager", "APIKeyRoomCloud",
                    ScrambleString(kKey, kSettingsScrambleKey, kSettingsScrambleC1, kSettingsScrambleC2));
    ini.WriteString("Server", "FicheroCA", rc.CaFile());
    // The seed's block of room 202 would leave IND two rooms in March.
    db.ExecCommitted("DELETE FROM BLOQUEO_HABITACION");
    carpeta = CarpetaReservasChannel(GetVistaPaths());
    std::filesystem::remove_all(carpeta);
  }
  ~RoomCloudImportTest() override { SetSvcContext(nullptr); }

  // Whatever a test did, neither log line nor kept reply holds a secret.
  void TearDown() override {
    for (const auto& [nivel, texto] : contexto.logChannel.Lineas()) {
      EXPECT_EQ(texto.find(kPassword), std::string::npos) << texto;
      EXPECT_EQ(texto.find(kKey), std::string::npos) << texto;
      EXPECT_EQ(texto.find(kTarjeta.substr(4)), std::string::npos) << texto;
    }
    for (const std::string& f : Ficheros()) {
      EXPECT_EQ(Leer(f).find(kCvv), std::string::npos) << f;
      EXPECT_EQ(Leer(f).find(kPassword), std::string::npos) << f;
    }
  }

  static RoomCloudAccount Cuenta() {
    RoomCloudAccount a;
    a.hotelId = "4321";
    a.password = kPassword;
    a.apiKey = kKey;
    return a;
  }
  void Config(const std::string& seccion, const std::string& clave, const std::string& valor) {
    db.Exec("UPDATE OR INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('" + seccion + "', '" + clave +
            "', '" + valor + "') MATCHING (SECTION, OPTIONNAME)");
  }
  std::unique_ptr<TRoomCloud> Cliente() {
    auto c = std::make_unique<TRoomCloud>();
    c->Inicializar(*q);
    return c;
  }
  int Importar() { return Cliente()->DescargarReservas(*sql); }

  bool Logged(int nivel, const std::string& texto) const {
    for (const auto& l : contexto.logChannel.Lineas())
      if (l.first == nivel && l.second == texto) return true;
    return false;
  }
  std::vector<std::string> Ficheros() const {
    std::vector<std::string> f;
    if (std::filesystem::exists(carpeta))
      for (const auto& e : std::filesystem::directory_iterator(carpeta)) f.push_back(e.path().string());
    return f;
  }
  static std::string Leer(const std::string& ruta) {
    std::ifstream f(ruta, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  // A column of the booking with this channel id.
  std::string Cabecera(const std::string& id, const std::string& columna) {
    return Scalar("SELECT " + columna + " FROM RESERVA_HOTEL WHERE ID_RESERVA_CHANNEL='" + id + "'");
  }
  std::string Lineas(const std::string& id, const std::string& columnas) {
    return Scalar("SELECT LIST(" + columnas +
                  ", '|') FROM (SELECT D.* FROM DETALLERESERVA_HOTEL D JOIN RESERVA_HOTEL "
                  "R ON R.TIPO_=D.TIPO_ AND R.SERIE_=D.SERIE_ AND R.RESERVAHOTEL_=D.RESERVAHOTEL_ WHERE "
                  "R.ID_RESERVA_CHANNEL='" +
                  id + "' ORDER BY D.NUMERO_DETALLE_) D");
  }
  static XmlElement Reserva(const std::string& id, const std::string& estado, const std::string& entrada,
                            const std::string& salida) {
    XmlElement r = RoomCloudReservation(id, estado);
    r.Set("checkin", entrada).Set("checkout", salida).Set("portalId", "BOOK");
    return r;
  }

  FakeRoomCloud rc;
  TempDir dir;
  TDBSettingsStorage storage;
  TConfigAlmacen config;
  TIniFile ini;
  FakeSvcContext contexto;
  std::string carpeta;
};

// One booking of two rooms: IND for 3 nights at 330 with no day prices, and
// two units of IND with day prices of 220; a stay VAT of 10 %.
TEST_F(RoomCloudImportTest, ANewBookingWithItsPricesNotesCardAndGuests) {
  XmlElement r = Reserva("RC-100", "4", Dia(3, 1), Dia(3, 4));
  r.Set("email", "ana.maria.ruiz@mail.example.com").Set("notes", "Llegada tarde. Cuna.\nLANGUAGE: es");
  r.Set("address", "C. Mayor 1").Set("city", "León").Set("zipCode", "24001").Set("country", "ES");
  XmlElement a = RoomCloudRoom("102", "5001", Dia(3, 1), Dia(3, 4));
  a.Set("price", "330.00").Set("adults", "1").Set("extraAdults", "1").Set("children", "1");
  a.Add(RoomCloudSupplement("Cama extra", "12.50", "1").Set("persons", "3"));
  a.Add(RoomCloudSupplement("Parking", "8.00", "0"));
  a.Add(RoomCloudOffer("Oferta web", "15.00"));
  a.Add(RoomCloudGuest("Luis", "Pérez").Set("email", "l.perez@example.com").Set("country", "PT"));
  XmlElement b = RoomCloudRoom("102", "5001", Dia(3, 1), Dia(3, 3));
  b.Set("quantity", "2");
  b.Add(RoomCloudDayPrice(Dia(3, 1), "220.00")).Add(RoomCloudDayPrice(Dia(3, 2), "242.00"));
  b.Add(RoomCloudGuest("Eva", "Gil"));
  r.Add(a).Add(b).Add(RoomCloudCard(kTarjeta + "77", "12/2025").Set("ccCode", kCvv));
  rc.AddReservation(r);

  EXPECT_EQ(Importar(), 1);
  EXPECT_EQ(Cabecera("RC-100", "EMAIL"), "ana.maria.ruiz@mail.example.com");
  EXPECT_EQ(Cabecera("RC-100", "SERIE_||'/'||ESTADORESERVA_||'/'||PROCEDENCIA_||'/'||VENDEDOR_"), "1/CHAN/OTA/0001");
  EXPECT_EQ(Cabecera("RC-100", "TIPO_TARJETA||'/'||NUMERO_TARJETA||'/'||CADUCIDAD_TARJETA"),
            "Tarjeta/" + kTarjeta + "/1225");
  const std::string obs = Cabecera("RC-100", "OBS_RESERVAHOTEL");
  EXPECT_NE(obs.find(" - Alta de reserva en origen 2030-01-01 10:00:00\r\nLlegada tarde. Cuna.\r\n"
                     "Dirección del cliente: C. Mayor 1 - León - 24001 - ES"),
            std::string::npos)
      << obs;
  EXPECT_EQ(obs.find("LANGUAGE"), std::string::npos);
  // Three lines, each with a room; adults are adults plus extra adults.
  EXPECT_EQ(Lineas("RC-100", "D.NUMERO_DETALLE_||D.TIPOHABITACION_||D.REGIMEN_||D.NUMADULTOS||D.NUMNINOS"),
            "0INDAD21|1INDAD20|2INDAD20");
  EXPECT_EQ(Lineas("RC-100", "D.HABITACION_"), "201|202|203");
  const std::string precios =
      "SELECT LIST(CAST(P.PRECIO AS NUMERIC(9,2)), '|') FROM (SELECT P.PRECIO, P.DIA FROM DETALLERESERVA_PRECIODIAEST P JOIN RESERVA_HOTEL R ON "
      "R.SERIE_=P.SERIE_ AND R.RESERVAHOTEL_=P.RESERVAHOTEL_ WHERE R.ID_RESERVA_CHANNEL='RC-100' AND "
      "P.NUMERO_DETALLE_=";
  EXPECT_EQ(Scalar(precios + "0 ORDER BY P.DIA) P"), "100.00|100.00|100.00");
  EXPECT_EQ(Scalar(precios + "1 ORDER BY P.DIA) P"), "100.00|110.00");
  EXPECT_EQ(Scalar(precios + "2 ORDER BY P.DIA) P"), "100.00|110.00");
  // Charges of line 0: 3 persons, the whole stay, the offer negative.
  EXPECT_EQ(
      Scalar(
          "SELECT LIST(G.ARTICULO_||':'||CAST(G.PRECIO AS NUMERIC(9,2))||'x'||G.UNIDADES||G.TODAESTANCIA, '|') FROM (SELECT G.* "
          "FROM DETALLERESERVA_GASTO G JOIN RESERVA_HOTEL R ON R.SERIE_=G.SERIE_ AND "
          "R.RESERVAHOTEL_=G.RESERVAHOTEL_ WHERE R.ID_RESERVA_CHANNEL='RC-100' AND G.NUMERO_DETALLE_=0 "
          "ORDER BY G.PRECIO DESC) G"),
      "^SUPLEMENTO:12.50x3N|^SUPLEMENTO:8.00x1S|^SUPLEMENTO:-15.00x1N");
  // One guest entry per line and guest, dots of e-mails kept, the country by its ISO code.
  EXPECT_EQ(Count("FROM DETALLERESERVA_HUESPED DH JOIN RESERVA_HOTEL R ON R.SERIE_=DH.SERIE_ AND "
                  "R.RESERVAHOTEL_=DH.RESERVAHOTEL_ WHERE R.ID_RESERVA_CHANNEL='RC-100'"),
            3);
  EXPECT_EQ(Scalar("SELECT EMAIL||'/'||PAIS_ FROM HUESPED WHERE NOMBRE='Luis'"), "l.perez@example.com/620");
  EXPECT_TRUE(Logged(0, "Reserva con ID RC-100 guardada con éxito"));
  EXPECT_EQ(Count("FROM LOG_CHANNEL WHERE ID_RESERVA_CHANNEL='RC-100'"), 3);
  // The reply is kept with its dots and without the security code.
  const std::vector<std::string> ficheros = Ficheros();
  ASSERT_EQ(ficheros.size(), 1u);
  const std::string guardado = Leer(ficheros[0]);
  EXPECT_NE(guardado.find("ccCode=\"\""), std::string::npos);
  EXPECT_NE(guardado.find("price=\"330.00\""), std::string::npos);
  EXPECT_NE(guardado.find("ana.maria.ruiz@mail.example.com"), std::string::npos);
}

// Card expiry forms, notes without a LANGUAGE mark, no card number.
TEST_F(RoomCloudImportTest, CardExpiryAndNotesForms) {
  struct Caso {
    const char* id;
    const char* numero;
    const char* caducidad;
    const char* notas;
    const char* tarjeta;  // TIPO/NUMERO/CADUCIDAD
    const char* obs;
  };
  const Caso casos[] = {
      {"RC-201", "4000111122223333", "12/2025", "", "Tarjeta/4000111122223333/1225", ""},
      {"RC-202", "4000111122223333", "11/27", "", "Tarjeta/4000111122223333/1127", ""},
      {"RC-203", "", "10/2026", "Sin marca de idioma.", "<null>", ""},
  };
  for (const Caso& c : casos) {
    XmlElement r = Reserva(c.id, "4", Dia(4, 1), Dia(4, 2));
    r.Set("notes", c.notas);
    r.Add(RoomCloudRoom("102", "5001", Dia(4, 1), Dia(4, 2)));
    r.Add(RoomCloudCard(c.numero, c.caducidad));
    rc.AddReservation(r);
  }
  EXPECT_EQ(Importar(), 1);
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(Cabecera(c.id, "TIPO_TARJETA||'/'||NUMERO_TARJETA||'/'||CADUCIDAD_TARJETA"), c.tarjeta);
    EXPECT_EQ(Cabecera(c.id, "OBS_RESERVAHOTEL"), c.obs);
  }
}

// A booking arrives, is modified (lines replaced, number kept, text in front
// of the old notes) and cancelled at the origin.
TEST_F(RoomCloudImportTest, NewThenModifiedThenCancelled) {
  XmlElement nueva = Reserva("RC-300", "4", Dia(5, 1), Dia(5, 3));
  nueva.Set("notes", "Primera.\nLANGUAGE: en");
  nueva.Add(RoomCloudRoom("102", "5001", Dia(5, 1), Dia(5, 3)));
  rc.AddReservation(nueva);
  ASSERT_EQ(Importar(), 1);
  const std::string clave = Cabecera("RC-300", "SERIE_||'/'||RESERVAHOTEL_");
  const std::string notasAntes = Cabecera("RC-300", "OBS_RESERVAHOTEL");

  XmlElement cambiada = Reserva("RC-300", "8", Dia(5, 1), Dia(5, 4));
  cambiada.Set("dlm", "2030-02-02 12:00:00");
  cambiada.Add(RoomCloudRoom("102", "5002", Dia(5, 1), Dia(5, 4)).Set("quantity", "2"));
  rc.AddReservation(cambiada);
  ASSERT_EQ(Importar(), 1);
  EXPECT_EQ(Count("FROM RESERVA_HOTEL WHERE ID_RESERVA_CHANNEL='RC-300'"), 1);
  EXPECT_EQ(Cabecera("RC-300", "SERIE_||'/'||RESERVAHOTEL_"), clave);
  EXPECT_EQ(Lineas("RC-300", "D.REGIMEN_||D.FECHAOUT_DETALLE"), "SA" + Dia(5, 4) + "|SA" + Dia(5, 4));
  const std::string notas = Cabecera("RC-300", "OBS_RESERVAHOTEL");
  EXPECT_NE(notas.find(" - Reserva modificada en origen 2030-02-02 12:00:00\r\n\r\n" + notasAntes), std::string::npos)
      << notas;
  EXPECT_TRUE(Logged(0, "Reserva con ID RC-300 modificada o recuperada con éxito"));

  for (int d = 1; d <= 4; ++d) rc.SetAvailability("102", Dia(5, d), 1);  // what the excess check reads
  XmlElement anulada = Reserva("RC-300", "5", Dia(5, 1), Dia(5, 4));
  anulada.Set("cancellation_date", "2030-02-03");
  rc.AddReservation(anulada);
  ASSERT_EQ(Importar(), 1);
  EXPECT_EQ(Cabecera("RC-300", "ANULADA||'/'||MOTIVO_ANULACION"), "S/Cancelada en origen o rechazada (2030-02-03)");
  EXPECT_NE(Cabecera("RC-300", "OBS_RESERVAHOTEL").find(" - Reserva cancelada/rechazada en origen (2030-02-03)\r\n"),
            std::string::npos);
  EXPECT_TRUE(Logged(0, "Reserva con ID RC-300 anulada con éxito"));

  // A cancellation of a booking that was never stored changes nothing.
  rc.AddReservation(Reserva("RC-999", "7", Dia(5, 1), Dia(5, 4)));
  EXPECT_EQ(Importar(), 0);
  EXPECT_TRUE(Logged(2, "La reserva con ID RC-999 anulada en origen no está registrada en Corv@na"));
}

// What an import stores shows in the next free-room count made from what is
// kept of the database (as the booking site counts), which is the count the
// database gives: a new booking for two IND units, its change to one, its
// cancellation.
TEST_F(RoomCloudImportTest, ImportsShowInTheNextKeptFreeRoomCount) {
  Lectura lectura(db.db);
  TTipoHabitacion ind;
  ind.SetCodigo("IND");
  const TDateTime desde = EncodeDate(Anio(), 5, 1), hasta = EncodeDate(Anio(), 5, 3);
  // The count kept and the count read, after committing what the import wrote.
  const auto contar = [&] {
    if (db.tr.InTransaction()) db.tr.Commit();
    TConjuntoHabitaciones guardadas, leidas;
    guardadas.LeerGuardado = true;
    const int g = guardadas.ContarHabitacionesLibres(lectura.q, &ind, desde, hasta, false, false);
    lectura.Fin();
    const int l = leidas.ContarHabitacionesLibres(*q, &ind, desde, hasta, false, false);
    db.tr.Commit();
    EXPECT_EQ(g, l);
    return g;
  };
  const int libres = contar();

  XmlElement nueva = Reserva("RC-400", "4", Dia(5, 1), Dia(5, 3));
  nueva.Add(RoomCloudRoom("102", "5001", Dia(5, 1), Dia(5, 3)).Set("quantity", "2"));
  rc.AddReservation(nueva);
  ASSERT_EQ(Importar(), 1);
  EXPECT_EQ(contar(), libres - 2);

  XmlElement cambiada = Reserva("RC-400", "8", Dia(5, 1), Dia(5, 3));
  cambiada.Set("dlm", "2030-02-02 12:00:00");
  cambiada.Add(RoomCloudRoom("102", "5002", Dia(5, 1), Dia(5, 3)));
  rc.AddReservation(cambiada);
  ASSERT_EQ(Importar(), 1);
  EXPECT_EQ(contar(), libres - 1);

  for (int d = 1; d <= 3; ++d) rc.SetAvailability("102", Dia(5, d), 1);  // what the excess check reads
  XmlElement anulada = Reserva("RC-400", "5", Dia(5, 1), Dia(5, 3));
  anulada.Set("cancellation_date", "2030-02-03");
  rc.AddReservation(anulada);
  ASSERT_EQ(Importar(), 1);
  EXPECT_EQ(contar(), libres);
}

// A cancellation sent again changes nothing (no second dated line in the
// notes); once the channel id comes back as a new booking, the next
// cancellation is the live one's.
TEST_F(RoomCloudImportTest, ACancellationOfACancelledBookingChangesNothing) {
  XmlElement nueva = Reserva("RC-500", "4", Dia(7, 1), Dia(7, 2));
  nueva.Add(RoomCloudRoom("102", "5001", Dia(7, 1), Dia(7, 2)));
  XmlElement anulada = Reserva("RC-500", "5", Dia(7, 1), Dia(7, 2));
  anulada.Set("cancellation_date", "2030-02-03");
  rc.SetAvailability("102", Dia(7, 1), 1);  // what the excess check reads
  rc.AddReservation(nueva);
  ASSERT_EQ(Importar(), 1);
  rc.AddReservation(anulada);
  ASSERT_EQ(Importar(), 1);
  const std::string notas = Cabecera("RC-500", "OBS_RESERVAHOTEL");

  rc.AddReservation(anulada);
  EXPECT_EQ(Importar(), 0);
  EXPECT_EQ(Cabecera("RC-500", "OBS_RESERVAHOTEL"), notas);
  EXPECT_TRUE(Logged(0, "La reserva con ID RC-500 ya está anulada en Corv@na: no se anula otra vez"));

  rc.AddReservation(nueva);
  ASSERT_EQ(Importar(), 1);
  rc.AddReservation(anulada);
  EXPECT_EQ(Importar(), 1);
  EXPECT_EQ(Count("FROM RESERVA_HOTEL WHERE ID_RESERVA_CHANNEL='RC-500' AND ANULADA='S'"), 2);
}

// IND (channel room 102) has three rooms; the channel offers 2 a day. X is
// stored for one room on 10-12 March. The reply brings C (a date that is no
// date), A (new, 2 units, 10-12 March) and B (cancels X).
TEST_F(RoomCloudImportTest, EndToEndOneBadBookingAmongGoodOnes) {
  const std::string a = std::to_string(Anio());
  db.ExecCommitted("INSERT INTO RESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, FECHARESERVA, FECHAIN, FECHAOUT, TITULAR, "
                   "ANULADA, FORZAR_CUPO, POR_CUPO, CHECKIN, ID_RESERVA_CHANNEL) VALUES (40, 1, 2001, '" +
                   a + "-01-05 10:00:00', '" + a + "-03-10', '" + a + "-03-12', 'Reserva X', 'N', 'N', 'N', 'N', 'X')");
  db.ExecCommitted("INSERT INTO DETALLERESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, TIPOHABITACION_, "
                   "HABITACION_, REGIMEN_, FECHAIN_DETALLE, FECHAOUT_DETALLE, CHECKIN) VALUES (40, 1, 2001, 0, 'IND', "
                   "'201', 'AD', '" +
                   a + "-03-10', '" + a + "-03-12', 'N')");
  for (int d = 9; d <= 13; ++d) rc.SetAvailability("102", Dia(3, d), 2);

  XmlElement c = Reserva("C", "4", a + "-03-1x", Dia(3, 12));
  c.Add(RoomCloudRoom("102", "5001", Dia(3, 10), Dia(3, 12)));
  XmlElement na = Reserva("A", "4", Dia(3, 10), Dia(3, 12));
  na.Add(RoomCloudRoom("102", "5001", Dia(3, 10), Dia(3, 12)).Set("quantity", "2"));
  rc.AddReservation(c);
  rc.AddReservation(na);
  rc.AddReservation(Reserva("X", "5", Dia(3, 10), Dia(3, 12)));

  EXPECT_EQ(Importar(), 3);
  EXPECT_EQ(Count("FROM RESERVA_HOTEL WHERE ID_RESERVA_CHANNEL='C'"), 0);
  EXPECT_TRUE(Logged(2, "No se ha podido guardar, actualizar o recuperar la reserva con ID C"));
  EXPECT_EQ(Lineas("A", "D.TIPOHABITACION_||D.HABITACION_"), "IND202|IND203");
  EXPECT_EQ(Cabecera("X", "ANULADA"), "S");
  // 1 room free on 10 and 11 March once A is in and X out: the channel goes down to it.
  EXPECT_EQ(rc.Availability("102", Dia(3, 10)), 1);
  EXPECT_EQ(rc.Availability("102", Dia(3, 11)), 1);
  EXPECT_EQ(rc.Availability("102", Dia(3, 12)), 2);
  EXPECT_EQ(rc.Availability("102", Dia(3, 9)), 2);
  const std::string d10 = FormatDateTime("dd/mm/yyyy", EncodeDate(Anio(), 3, 10));
  const std::string d11 = FormatDateTime("dd/mm/yyyy", EncodeDate(Anio(), 3, 11));
  EXPECT_TRUE(Logged(0, "Se ha detectado y corregido un exceso de disponibilidad en el channel manager entre las "
                        "fechas " +
                            d10 + " y " + d11));
}

TEST_F(RoomCloudImportTest, ABookingResentAsNewIsNotStoredTwice) {
  XmlElement r = Reserva("RC-400", "4", Dia(6, 1), Dia(6, 2));
  r.Add(RoomCloudRoom("102", "5001", Dia(6, 1), Dia(6, 2)).Add(RoomCloudGuest("Ana", "Ruiz")));
  rc.AddReservation(r);
  rc.AddReservation(r);  // twice in one reply
  EXPECT_EQ(Importar(), 1);
  rc.AddReservation(r);  // and again in the next one
  EXPECT_EQ(Importar(), 0);
  EXPECT_EQ(Count("FROM RESERVA_HOTEL WHERE ID_RESERVA_CHANNEL='RC-400'"), 1);
  EXPECT_EQ(Count("FROM HUESPED WHERE NOMBRE='Ana' AND APELLIDO1='Ruiz'"), 1);  // the skipped ones' guests rolled back
  EXPECT_TRUE(Logged(0, "La reserva con ID RC-400 ya está registrada en Corv@na: no se guarda otra vez"));

  // Once cancelled, the same id may come again as a new booking.
  db.ExecCommitted("UPDATE RESERVA_HOTEL SET ANULADA='S' WHERE ID_RESERVA_CHANNEL='RC-400'");
  rc.AddReservation(r);
  EXPECT_EQ(Importar(), 1);
  EXPECT_EQ(Count("FROM RESERVA_HOTEL WHERE ID_RESERVA_CHANNEL='RC-400'"), 2);
}

// Another connection has written guest codes 1 and 2 (the first free ones,
// the seed has no guest) and not committed: the booking is stored, its
// guests under the next free codes.
TEST_F(RoomCloudImportTest, GuestCodesAnotherWriterHoldsArePassedOver) {
  OtraConexion otra(db.path);
  otra.tr.StartTransaction();
  for (int codigo : {1, 2})
    ExecSQL(otra.s, {"INSERT INTO HUESPED (HUESPED_, NOMBRE) VALUES (:H, 'Otra llamada')"}, {{"H", codigo}});
  XmlElement r = Reserva("RC-450", "4", Dia(6, 10), Dia(6, 12));
  r.Add(RoomCloudRoom("102", "5001", Dia(6, 10), Dia(6, 12))
            .Add(RoomCloudGuest("Ana", "Ruiz"))
            .Add(RoomCloudGuest("Jon", "Ruiz")));
  rc.AddReservation(r);
  EXPECT_EQ(Importar(), 1);
  otra.tr.Rollback();
  EXPECT_EQ(Scalar("SELECT LIST(HUESPED_ || ':' || NOMBRE, ' ') FROM (SELECT * FROM HUESPED ORDER BY HUESPED_)"),
            "3:Ana 4:Jon");
  EXPECT_EQ(Count("FROM DETALLERESERVA_HUESPED DH JOIN RESERVA_HOTEL R ON R.SERIE_=DH.SERIE_ AND "
                  "R.RESERVAHOTEL_=DH.RESERVAHOTEL_ WHERE R.ID_RESERVA_CHANNEL='RC-450' AND DH.HUESPED_ IN (3, 4)"),
            2);
}

// Two imports of the same reply at once, each on its own connection: one
// booking.
TEST_F(RoomCloudImportTest, TwoImportsOfOneReplyAtOnceStoreOneBooking) {
  XmlElement r = Reserva("RC-500", "4", Dia(7, 1), Dia(7, 3));
  r.Add(RoomCloudRoom("101", "5001", Dia(7, 1), Dia(7, 3)));
  rc.AddReservation(r);
  rc.RepeatReservations(true);
  struct Conexion {
    TIBDatabase db;
    std::unique_ptr<TIBTransaction> tr;
    std::unique_ptr<TIBSQL> sql;
    std::unique_ptr<TRoomCloud> cm;
  };
  Conexion conexiones[2];
  for (Conexion& c : conexiones) {
    c.db.DatabaseName = db.path;
    c.db.Open();
    c.tr = std::make_unique<TIBTransaction>(c.db);
    c.tr->StartTransaction();
    c.sql = std::make_unique<TIBSQL>(c.db, *c.tr);
    c.cm = Cliente();  // settings read here, before the threads
  }
  int resultados[2] = {-9, -9};
  std::thread hilos[2];
  for (int i = 0; i < 2; ++i)
    hilos[i] = std::thread([&, i] { resultados[i] = conexiones[i].cm->DescargarReservas(*conexiones[i].sql); });
  for (auto& h : hilos) h.join();
  EXPECT_EQ(resultados[0] + resultados[1], 1);  // one imported it (1), the other skipped it (0)
  EXPECT_EQ(Count("FROM RESERVA_HOTEL WHERE ID_RESERVA_CHANNEL='RC-500'"), 1);
  for (Conexion& c : conexiones) {
    c.sql.reset();
    c.tr->Rollback();
  }
}

// A room of no mapped type keeps its booking out and counts an error; an
// empty id stores a booking without looking anything up.
TEST_F(RoomCloudImportTest, ARoomOfNoMappedTypeKeepsItsBookingOut) {
  XmlElement r = Reserva("RC-600", "4", Dia(8, 1), Dia(8, 2));
  r.Add(RoomCloudRoom("102", "5001", Dia(8, 1), Dia(8, 2)));
  r.Add(RoomCloudRoom("777", "5001", Dia(8, 1), Dia(8, 2)));
  rc.AddReservation(r);
  EXPECT_EQ(Importar(), 6);
  EXPECT_EQ(Count("FROM RESERVA_HOTEL WHERE ID_RESERVA_CHANNEL='RC-600'"), 0);
  EXPECT_TRUE(Logged(2, "No se ha podido guardar la reserva RC-600. La habitación con ID (777) no tiene "
                        "correspondencia en Corvana."));
}

TEST_F(RoomCloudImportTest, DownloadFaults) {
  struct Caso {
    const char* nombre;
    RoomCloudFault fallo;
    int resultado;
    size_t ficheros;
  };
  const Caso casos[] = {
      {"not answered", RoomCloudFault::HttpError, -2, 0},
      {"an error element", RoomCloudFault::ErrorElement, -2, 1},
      {"not XML", RoomCloudFault::Malformed, -2, 1},
      {"no booking: the file goes", RoomCloudFault::EmptyResponse, 0, 0},
      {"no Response: the file stays", RoomCloudFault::NoResponse, 0, 1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    std::filesystem::remove_all(carpeta);
    rc.FailNext("reservations", c.fallo);
    EXPECT_EQ(Importar(), c.resultado);
    EXPECT_EQ(Ficheros().size(), c.ficheros);
  }
  EXPECT_TRUE(Logged(2, "Se ha producido un error en la descarga de reservas"));
}

}  // namespace
