// The channel-manager base on the seeded hotel database: settings, the
// mappings it loads, its searches, the channel log rows, the local copy of
// the channel's availability and the availability update after a booking
// change, with a small in-test provider standing in for the channel.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "canal_falso.h"
#include "channel/channelmanager.h"
#include "channel/ota.h"
#include "channel_context.h"
#include "erp/articles/vendedor.h"
#include "foundation/configalmacen.h"
#include "foundation/dbsettingsstorage.h"
#include "foundation/iva.h"
#include "foundation/serie.h"
#include "foundation/svccontext.h"
#include "hotel/bloqueohabitacion.h"
#include "hotel/detallereservahotel.h"
#include "hotel/disponibilidaddia.h"
#include "hotel/estadoreserva.h"
#include "hotel/habitacion.h"
#include "hotel/procedenciareserva.h"
#include "hotel/reservahotel.h"
#include "hotel/tarifacorvana.h"
#include "hotel/tipohabitacion.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "support/seeded_db_test.h"

namespace {

const std::string kErrorActualizacion =
    "Se ha producido algún error en el proceso de actualización de la disponibilidad.\n"
    "Revise el log para más información y actualice manualmente la tabla";

using channel_test::CanalFalso;
using channel_test::Sesion;

class ChannelManagerTest : public SeededDbTest {
 protected:
  ChannelManagerTest() : storage(db.tr), config(dir.File("QEWA.ini"), nullptr, &storage) {
    contexto.config = &config;
    SetSvcContext(&contexto);
  }
  ~ChannelManagerTest() override { SetSvcContext(nullptr); }

  void Config(const std::string& seccion, const std::string& clave, const std::string& valor) {
    db.Exec("UPDATE OR INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('" + seccion + "', '" + clave +
            "', '" + valor + "') MATCHING (SECTION, OPTIONNAME)");
  }
  // Runs a statement in a transaction of its own and commits it.
  void Commit(const std::string& texto) {
    TIBTransaction t(db.db);
    t.StartTransaction();
    TIBSQL s(db.db, t);
    s.SQL.Add(texto);
    s.ExecQuery();
    s.Close();
    t.Commit();
  }
  int Levels(int nivel) const {
    int n = 0;
    for (auto& l : contexto.logChannel.Lineas()) n += l.first == nivel;
    return n;
  }

  TempDir dir;
  TDBSettingsStorage storage;
  TConfigAlmacen config;
  FakeSvcContext contexto;
  CanalFalso cm;
};

// ---- settings ----

TEST_F(ChannelManagerTest, InicializarReadsTheSessionOrElseTheHotelSettings) {
  Config("ChannelManager", "URLChannel", "https://cm.example/xrws");
  Config("ChannelManager", "IDHotelChannel", "4321");
  Config("ChannelManager", "UsrChannel", "hotel");
  Config("ChannelManager", "PassChannel", "s3cret");
  Config("Corvana", "IVAEstancia", "1");
  struct Caso {
    const char* nombre;
    bool conSesion;
    bool sinClaves;
    std::string url, usuario, pass;
    int idHotel, recepcion, iva;
    double porIva;
  } casos[] = {
      {"global settings store", false, false, "https://cm.example/xrws", "hotel", "s3cret", 4321, 1, 1, 21},
      {"session overrides the store", true, false, "https://s.example/", "movil", "pw", 77, 2, 2, 10},
      {"missing keys take their defaults", false, true, "", "", "", 0, 1, 10, 10},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Sesion sesion;
    sesion.ajustes = {
        {"URLChannel", "https://s.example/"}, {"IDHotelChannel", "77"}, {"UsrChannel", "movil"}, {"PassChannel", "pw"},
        {"TipoRecepcionChannel", "2"},        {"IVAEstancia", "2"}};
    if (c.sinClaves) db.Exec("DELETE FROM CONFIG");
    CanalFalso canal;
    canal.DatosSesion = c.conSesion ? &sesion : nullptr;
    EXPECT_EQ(canal.Inicializar(*q), 1);
    EXPECT_EQ(canal.URL, c.url);
    EXPECT_EQ(canal.IdHotel, c.idHotel);
    EXPECT_EQ(canal.Usuario, c.usuario);
    EXPECT_EQ(canal.Password, c.pass);
    EXPECT_EQ(canal.TipoRecepcion, c.recepcion);
    EXPECT_EQ(canal.IvaEstancia->GetCodigo(), c.iva);
    EXPECT_DOUBLE_EQ(canal.IvaEstancia->GetIva(), c.porIva);
  }
}

TEST_F(ChannelManagerTest, ASessionIntegerThatIsNoNumberNamesTheKey) {
  Sesion sesion;
  sesion.ajustes = {{"IDHotelChannel", "12a"}};
  cm.DatosSesion = &sesion;
  try {
    cm.Inicializar(*q);
    FAIL() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_NE(std::string(e.what()).find("IDHotelChannel"), std::string::npos) << e.what();
  }
}

TEST_F(ChannelManagerTest, InicializarMapsOnlyTypesAndRatesWithAChannelId) {
  db.Exec("UPDATE TIPOHABITACION SET ID_CHANNELMANAGER='0' WHERE TIPOHABITACION_='DOB'");
  db.Exec("UPDATE TARIFA_HOTEL SET ID_CHANNELMANAGER='' WHERE TARIFAHOTEL_='NRF'");
  cm.Inicializar(*q);
  std::vector<std::string> tipos, tarifas;
  for (auto& t : cm.TiposHabitacion) tipos.push_back(t->TIPOHABITACION_ + "=" + t->ID_CHANNELMANAGER);
  for (auto& t : cm.Tarifas) tarifas.push_back(t->TARIFAHOTEL_ + "=" + t->ID_CHANNELMANAGER);
  EXPECT_EQ(tipos, (std::vector<std::string>{"IND=102", "SUI=103"}));
  EXPECT_EQ(tarifas, (std::vector<std::string>{"STD=5001"}));
  // Inicializar may run again: everything is reloaded, nothing doubled.
  db.Exec("UPDATE TARIFA_HOTEL SET ID_CHANNELMANAGER=NULL WHERE TARIFAHOTEL_='STD'");
  cm.Inicializar(*q);
  EXPECT_EQ(cm.TiposHabitacion.size(), 2u);
  EXPECT_TRUE(cm.Tarifas.empty());
}

// ---- sales channels ----

TEST_F(ChannelManagerTest, CargarOtasTakesTheActiveRowsOfTheProviderCode) {
  struct Caso {
    const char* nombre;
    std::string proveedor;
    std::vector<std::string> otas;
  } casos[] = {
      {"empty provider code: rows for every provider", "", {"BOOK", "EXPE"}},
      {"a provider's own rows", "WuBook", {"AIRB"}},
      {"no row of that provider (case differs)", "wubook", {}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    cm.CodigoProveedor = c.proveedor;
    EXPECT_EQ(cm.CargarOtas(*q), int(c.otas.size()));
    std::vector<std::string> ids;
    for (auto& o : cm.Otas) ids.push_back(o->id_ota_);
    EXPECT_EQ(ids, c.otas);
  }
  cm.CodigoProveedor = "";
  cm.CargarOtas(*q);
  ASSERT_EQ(cm.Otas.size(), 2u);
  const TOta& book = *cm.Otas[0];
  EXPECT_EQ(book.nombre_ota, "Booking.com");
  EXPECT_TRUE(book.activa);
  EXPECT_EQ(book.id_hotel_ota, 4411);
  EXPECT_EQ(book.Owner, &cm);
  EXPECT_EQ(book.Procedencia->PROCEDENCIA_, "OTA");
  EXPECT_EQ(book.EstadoReserva->ESTADORESERVA_, "CHAN");
  EXPECT_EQ(book.EstadoReserva->VALORDEFPARA, "H");
  EXPECT_EQ(book.Vendedor->GetVendedor(), "0001");
  // A channel without state or seller keeps them empty.
  EXPECT_EQ(cm.Otas[1]->EstadoReserva->ESTADORESERVA_, "");
  EXPECT_EQ(cm.Otas[1]->Vendedor->GetVendedor(), "");
  EXPECT_TRUE(contexto.logChannel.Lineas().empty());
}

TEST_F(ChannelManagerTest, ASalesChannelRowThatDoesNotReadIsSkippedWithAnErrorLine) {
  // A hotel id the row cannot give as a number.
  Commit("ALTER TABLE CM_OTA ALTER ID_HOTEL_OTA TYPE VARCHAR(20)");
  db.Exec("INSERT INTO CM_OTA (ID_OTA_, NOMBRE_OTA, ACTIVA, ID_HOTEL_OTA) VALUES ('CAT', 'Mala', 'S', 'x12')");
  EXPECT_EQ(cm.CargarOtas(*q), 3);
  std::vector<std::string> ids;
  for (auto& o : cm.Otas) ids.push_back(o->id_ota_);
  EXPECT_EQ(ids, (std::vector<std::string>{"BOOK", "EXPE"}));
  const auto lineas = contexto.logChannel.Lineas();
  ASSERT_EQ(lineas.size(), 1u);
  EXPECT_EQ(lineas[0].first, kLogChannelError);
  EXPECT_NE(lineas[0].second.find("'CAT'"), std::string::npos) << lineas[0].second;
}

// ---- searches ----

TEST_F(ChannelManagerTest, SearchesReturnTheFirstExactMatchOrMinusOne) {
  auto tipo = [](const std::string& codigo, const std::string& id) {
    auto t = std::make_unique<TTipoHabitacion>();
    t->TIPOHABITACION_ = codigo;
    t->ID_CHANNELMANAGER = id;
    return t;
  };
  auto tarifa = [](const std::string& codigo, const std::string& id) {
    auto t = std::make_unique<TTarifaCorvana>();
    t->TARIFAHOTEL_ = codigo;
    t->ID_CHANNELMANAGER = id;
    return t;
  };
  auto ota = [](const std::string& id, const std::string& procedencia) {
    auto o = std::make_unique<TOta>();
    o->id_ota_ = id;
    o->Procedencia->PROCEDENCIA_ = procedencia;
    return o;
  };
  struct Caso {
    const char* nombre;
    std::string buscado;
    int ota, procedencia, tipoChannel, tipoCodigo, tarifa;
  } casos[] = {
      {"exact", "Ab", 0, 0, 0, 0, 0},
      {"first of two equal", "cd", 1, 1, 1, 1, 1},
      {"differs only in case", "AB", -1, -1, -1, -1, -1},
      {"blank-padded", "Ab ", -1, -1, -1, -1, -1},
      {"empty", "", -1, -1, -1, -1, -1},
  };
  CanalFalso lleno;
  for (auto [a, b] : {std::pair{"Ab", "Ab"}, {"cd", "cd"}, {"cd", "cd"}}) {
    lleno.Otas.push_back(ota(a, b));
    lleno.TiposHabitacion.push_back(tipo(a, b));
    lleno.Tarifas.push_back(tarifa(a, b));
  }
  CanalFalso vacio;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    EXPECT_EQ(lleno.BuscarOta(c.buscado), c.ota);
    EXPECT_EQ(lleno.BuscarOtaProcedencia(lleno.Otas, c.buscado), c.procedencia);
    EXPECT_EQ(lleno.BuscarTipoHabitacionChannel(c.buscado), c.tipoChannel);
    EXPECT_EQ(lleno.BuscarTipoHabitacion(c.buscado), c.tipoCodigo);
    EXPECT_EQ(lleno.BuscarTarifaChannel(c.buscado), c.tarifa);
    EXPECT_EQ(vacio.BuscarOta(c.buscado), -1);
    EXPECT_EQ(vacio.BuscarOtaProcedencia(vacio.Otas, c.buscado), -1);
    EXPECT_EQ(vacio.BuscarTipoHabitacionChannel(c.buscado), -1);
    EXPECT_EQ(vacio.BuscarTipoHabitacion(c.buscado), -1);
    EXPECT_EQ(vacio.BuscarTarifaChannel(c.buscado), -1);
  }
}

TEST_F(ChannelManagerTest, BuscarReservaChannelFindsTheBookingWithItsLines) {
  db.Exec("DELETE FROM RESERVA_HOTEL");
  auto reserva = [&](int numero, const std::string& id, const std::string& anulada) {
    db.Exec(
        "INSERT INTO RESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, ANULADA, FORZAR_CUPO, POR_CUPO, ID_RESERVA_CHANNEL, "
        "FECHAIN, FECHAOUT) VALUES (40, 1, " +
        std::to_string(numero) + ", '" + anulada + "', 'N', 'N', '" + id + "', '2027-05-01', '2027-05-03')");
    db.Exec("INSERT INTO DETALLERESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, TIPOHABITACION_, "
            "FECHAIN_DETALLE, FECHAOUT_DETALLE) VALUES (40, 1, " +
            std::to_string(numero) + ", 1, 'IND', '2027-05-01', '2027-05-03')");
  };
  reserva(2001, "WB-77", "N");
  reserva(2002, "", "N");
  struct Caso {
    const char* nombre;
    std::string id;
    int numero;  // 0: none
  } casos[] = {
      {"exact id", "WB-77", 2001},
      {"id differing in case", "wb-77", 0},
      {"unknown id", "WB-78", 0},
      {"empty id matches no booking made here", "", 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    std::unique_ptr<TReservaHotel> r = cm.BuscarReservaChannel(*q, c.id);
    if (!c.numero) {
      EXPECT_EQ(r, nullptr);
      continue;
    }
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetSerie()->GetSerie(), 1);
    EXPECT_EQ(r->GetNumero(), c.numero);
    ASSERT_EQ(r->Detalles.size(), 1u);
    EXPECT_EQ(r->Detalles[0]->TipoHabitacion->TIPOHABITACION_, "IND");
  }
}

// ---- channel log ----

TEST_F(ChannelManagerTest, GuardarLogChannelWritesOneRowPerLine) {
  struct Linea {
    std::string tipo, habitacion;
    int entrada, salida;  // days of May 2027
  };
  struct Caso {
    const char* nombre;
    std::vector<Linea> lineas;
    bool anulada;
    const char* origen;  // nullptr: no origin booking
    int resultado;
    std::vector<std::string> filas;
  } casos[] = {
      {"no lines: nothing written", {}, false, nullptr, 0, {}},
      {"live booking without origin",
       {{"IND", "201", 1, 3}},
       false,
       nullptr,
       1,
       {"WB-9|1|55|LOC9|01/05/2027|03/05/2027|IND|201|N|BOOK|OTA-9|<null>"}},
      {"cancelled booking replacing another, two lines in order",
       {{"SUI", "301", 2, 4}, {"IND", "", 2, 5}},
       true,
       "WB-8",
       1,
       {"WB-9|1|55|LOC9|02/05/2027|04/05/2027|SUI|301|S|BOOK|OTA-9|WB-8",
        "WB-9|1|55|LOC9|02/05/2027|05/05/2027|IND||S|BOOK|OTA-9|WB-8"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    db.Exec("DELETE FROM LOG_CHANNEL");
    TReservaHotel r;
    r.GetSerie()->SetSerie(1);
    r.SetNumero(55);
    r.SetLocalizador("LOC9");
    r.SetIdReservaChannel("WB-9");
    r.SetIdReservaOta("OTA-9");
    r.SetOta("BOOK");
    r.SetAnulada(c.anulada);
    if (c.origen) {
      r.ReservaOrigen = std::make_unique<TReservaHotel>();
      r.ReservaOrigen->SetIdReservaChannel(c.origen);
    }
    for (const Linea& l : c.lineas) {
      auto d = std::make_unique<TDetalleReservaHotel>();
      d->TipoHabitacion->TIPOHABITACION_ = l.tipo;
      d->Habitacion->HABITACION_ = l.habitacion;
      d->SetFechaIn(EncodeDate(2027, 5, l.entrada));
      d->SetFechaOut(EncodeDate(2027, 5, l.salida));
      r.Detalles.push_back(std::move(d));
    }
    const TDateTime antes = Now();
    EXPECT_EQ(cm.GuardarLogChannel(*sql, r), c.resultado);
    std::vector<std::string> filas;
    TIBQuery l(db.db, db.tr);
    OpenSQL(l, {"SELECT * FROM LOG_CHANNEL ORDER BY LOG_CHANNEL_"});
    for (; !l.Eof(); l.Next()) {
      std::string fila;
      for (const char* col :
           {"ID_RESERVA_CHANNEL", "SERIERESERVA_", "NUMERORESERVA_", "LOCALIZADOR_", "FECHA_IN", "FECHA_OUT",
            "TIPO_HAB", "HABITACION_", "ANULADA", "OTA_", "ID_RESERVA_OTA", "ID_RES_CHANNEL_MOD"}) {
        TField& f = l.FieldByName(col);
        fila.append(fila.empty() ? "" : "|").append(f.IsNull() ? std::string("<null>") : f.AsString());
      }
      filas.push_back(fila);
      EXPECT_GE(l.FieldByName("FECHA").AsDateTime().Val, antes.Val - 1.0 / 86400);
    }
    l.Close();
    EXPECT_EQ(filas, c.filas);
  }
}

// ---- local copy of the channel's availability ----

class AvailabilityTest : public ChannelManagerTest {
 protected:
  AvailabilityTest() {
    // Free counts then depend only on what each case stores.
    db.Exec("DELETE FROM BLOQUEO_HABITACION");
    db.Exec("DELETE FROM RESERVA_HOTEL");
    cm.Inicializar(*q);
  }
  // Today plus `n` days.
  static TDateTime Dia(int n) { return Date().Val + n; }

  // A stored live booking of one unassigned line per (type, arrival, departure).
  void Guardar(int numero, const std::vector<std::tuple<std::string, int, int>>& lineas,
               const std::string& anulada = "N") {
    db.Exec("INSERT INTO RESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, ANULADA, FORZAR_CUPO, POR_CUPO) VALUES (40, 1, " +
            std::to_string(numero) + ", '" + anulada + "', 'N', 'N')");
    int n = 0;
    for (auto& [tipo, in, out] : lineas) {
      SetSQL(*sql, {"INSERT INTO DETALLERESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, TIPOHABITACION_, "
                    "FECHAIN_DETALLE, FECHAOUT_DETALLE) VALUES (40, 1, :N, :L, :T, :I, :O)"});
      BindParams(*sql, {{"N", numero}, {"L", ++n}, {"T", tipo}, {"I", SqlDate{Dia(in)}}, {"O", SqlDate{Dia(out)}}});
      ExecSQL(*sql);
    }
  }
  // The booking object a caller holds: lines whose room type carries its channel id.
  std::unique_ptr<TReservaHotel> Reserva(const std::vector<std::tuple<std::string, int, int>>& lineas) {
    auto r = std::make_unique<TReservaHotel>();
    for (auto& [tipo, in, out] : lineas) {
      auto d = std::make_unique<TDetalleReservaHotel>();
      d->TipoHabitacion->TIPOHABITACION_ = tipo;
      const int i = cm.BuscarTipoHabitacion(tipo);
      d->TipoHabitacion->ID_CHANNELMANAGER = i < 0 ? "999" : cm.TiposHabitacion[i]->ID_CHANNELMANAGER;
      d->SetFechaIn(Dia(in));
      d->SetFechaOut(Dia(out));
      r->Detalles.push_back(std::move(d));
    }
    r->CalcularFechas();
    return r;
  }
};

TEST_F(AvailabilityTest, TheDownloadedCopyReplacesTheStoredOneInItsOwnTransaction) {
  db.Exec(
      "INSERT INTO TIPOHAB_DISPONIBILIDAD (TIPOHABITACION_, DIA, UDSVENTA_CHANNEL) VALUES ('IND', '2027-01-01', 0)");
  Commit("INSERT INTO TIPOHAB_DISPONIBILIDAD (TIPOHABITACION_, DIA, UDSVENTA_CHANNEL) VALUES ('SUI', '2027-01-02', 4)");
  cm.canal = {{{"IND", Dia(3).Val}, 2}, {{"SUI", Dia(3).Val}, 0}, {{"SUI", Dia(4).Val}, 1}};
  ASSERT_EQ(cm.DescargarDisponibilidad(*q, Dia(0), Dia(5), nullptr), 0);
  // Read from another transaction: committed there; the 0 row was the
  // caller's and stays uncommitted.
  TIBTransaction otra(db.db);
  otra.StartTransaction();
  TIBQuery l(db.db, otra);
  OpenSQL(l, {"SELECT TIPOHABITACION_, DIA, UDSVENTA_CHANNEL FROM TIPOHAB_DISPONIBILIDAD ORDER BY 1, 2"});
  std::vector<std::string> filas;
  for (; !l.Eof(); l.Next())
    filas.push_back(l.Fields(0).AsString() + " " + std::to_string(int(l.Fields(1).AsDateTime().Val - Date().Val)) +
                    " " + l.Fields(2).AsString());
  l.Close();
  otra.Commit();
  EXPECT_EQ(filas, (std::vector<std::string>{"IND 3 2", "SUI 4 1"}));
  EXPECT_TRUE(db.tr.InTransaction());
  EXPECT_EQ(Count("FROM TIPOHAB_DISPONIBILIDAD WHERE UDSVENTA_CHANNEL=0"), 1);

  // One type only: the other type's rows stay.
  TTipoHabitacion sui;
  sui.TIPOHABITACION_ = "SUI";
  sui.ID_CHANNELMANAGER = "103";
  cm.canal = {{{"SUI", Dia(1).Val}, 5}};
  ASSERT_EQ(cm.DescargarDisponibilidad(*q, Dia(0), Dia(5), &sui), 0);
  EXPECT_EQ(Count("FROM TIPOHAB_DISPONIBILIDAD WHERE TIPOHABITACION_='IND' AND UDSVENTA_CHANNEL=2"), 1);
  EXPECT_EQ(Count("FROM TIPOHAB_DISPONIBILIDAD WHERE TIPOHABITACION_='SUI' AND UDSVENTA_CHANNEL>0"), 1);

  sui.ID_CHANNELMANAGER = "nope";
  EXPECT_THROW(cm.GuardarDisponibilidad(*sql, &sui), EListError);
}

TEST_F(AvailabilityTest, ABookingChangeMovesTheChannelTowardsTheFreeCount) {
  constexpr int kSinDescarga = -1000;
  using Lineas = std::vector<std::tuple<std::string, int, int>>;
  using Filas = std::vector<std::tuple<std::string, int, int>>;  // type, day offset, units
  struct Caso {
    const char* nombre;
    Lineas guardadas;  // stored live lines besides the booking (IND has 3 rooms, SUI 1)
    Lineas nueva;      // the booking as it is now (stored unless liberar)
    Lineas anterior;   // the booking as it was (empty: none)
    bool liberar;
    const char* devolver;  // the session's EnviarDisponibilidadChannel; nullptr: no session
    Filas canal;           // the channel's units before
    int desde, hasta;      // download window (desde kSinDescarga: nothing downloaded)
    Filas enviado;
  } casos[] = {
      {"new booking lowers its nights to the free count",
       {},
       {{"IND", 10, 12}},
       {},
       false,
       nullptr,
       {{"IND", 10, 3}, {"IND", 11, 1}},
       10,
       12,
       {{"IND", 10, 2}}},
      {"moved one night later",
       {},
       {{"IND", 11, 13}},
       {{"IND", 10, 12}},
       false,
       nullptr,
       {{"IND", 10, 1}, {"IND", 11, 2}, {"IND", 12, 3}},
       10,
       13,
       {{"IND", 10, 2}, {"IND", 12, 2}}},
      {"same type and dates after a change: downloaded, nothing sent",
       {},
       {{"IND", 10, 12}},
       {{"IND", 10, 12}},
       false,
       nullptr,
       {{"IND", 10, 3}, {"IND", 11, 3}},
       10,
       12,
       {}},
      {"cancelled: freed nights rise by one, never above the free count",
       {{"IND", 10, 12}},
       {{"IND", 10, 12}},
       {},
       true,
       nullptr,
       {{"IND", 10, 1}, {"IND", 11, 2}},
       10,
       12,
       {{"IND", 10, 2}}},
      {"a channel above the free count comes down on a freed night",
       {{"SUI", 10, 11}},
       {{"SUI", 10, 11}},
       {},
       true,
       nullptr,
       {{"SUI", 10, 3}},
       10,
       11,
       {{"SUI", 10, 0}}},
      {"two lines freed on one night rise by two",
       {},
       {{"IND", 10, 11}, {"IND", 10, 11}},
       {},
       true,
       nullptr,
       {{"IND", 10, 1}},
       10,
       11,
       {{"IND", 10, 3}}},
      {"freed night without a channel row gets one unit",
       {},
       {{"IND", 10, 11}},
       {},
       true,
       nullptr,
       {},
       10,
       11,
       {{"IND", 10, 1}}},
      {"freed night without a row and no free room: nothing",
       {{"SUI", 10, 11}},
       {{"SUI", 10, 11}},
       {},
       true,
       nullptr,
       {},
       10,
       11,
       {}},
      {"taken night without a channel row is not sent", {}, {{"IND", 10, 11}}, {}, false, nullptr, {}, 10, 11, {}},
      {"flag clear: freed nights stay, taken ones still go",
       {},
       {{"IND", 11, 13}},
       {{"IND", 10, 12}},
       false,
       "0",
       {{"IND", 10, 1}, {"IND", 11, 2}, {"IND", 12, 3}},
       10,
       13,
       {{"IND", 12, 2}}},
      {"flag set in a session: freed nights go back",
       {},
       {{"IND", 11, 13}},
       {{"IND", 10, 12}},
       false,
       "1",
       {{"IND", 10, 1}, {"IND", 11, 2}, {"IND", 12, 3}},
       10,
       13,
       {{"IND", 10, 2}, {"IND", 12, 2}}},
      {"stay begun yesterday: nights from today on",
       {},
       {{"IND", -1, 2}},
       {},
       false,
       nullptr,
       {{"IND", -1, 3}, {"IND", 0, 3}, {"IND", 1, 3}},
       0,
       2,
       {{"IND", 0, 2}, {"IND", 1, 2}}},
      {"nights all before today: nothing downloaded",
       {},
       {{"IND", -5, -3}},
       {},
       false,
       nullptr,
       {{"IND", -4, 3}},
       kSinDescarga,
       0,
       {}},
      {"unmapped room type is skipped", {}, {{"XXX", 10, 12}}, {}, true, nullptr, {}, kSinDescarga, 0, {}},
      {"window cut at two years",
       {},
       {{"IND", 700, 1100}},
       {},
       false,
       nullptr,
       {{"IND", 730, 3}},
       700,
       730,
       {{"IND", 730, 2}}},
      {"booking beyond two years: first day after the last",
       {},
       {{"IND", 800, 802}},
       {},
       false,
       nullptr,
       {},
       800,
       730,
       {}},
      {"types sent in list order, days in row order",
       {},
       {{"SUI", 5, 6}, {"IND", 6, 7}, {"IND", 5, 6}},
       {},
       false,
       nullptr,
       {{"SUI", 5, 1}, {"IND", 6, 3}, {"IND", 5, 3}},
       5,
       7,
       {{"IND", 5, 2}, {"IND", 6, 2}, {"SUI", 5, 0}}},
  };
  int numero = 3000;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    db.Exec("DELETE FROM RESERVA_HOTEL");
    if (!c.guardadas.empty()) Guardar(++numero, c.guardadas);
    if (!c.liberar) Guardar(++numero, c.nueva);
    CanalFalso canal;
    Sesion sesion;
    if (c.devolver) {
      sesion.ajustes["EnviarDisponibilidadChannel"] = c.devolver;
      canal.DatosSesion = &sesion;
    }
    canal.Inicializar(*q);
    for (auto& [tipo, dia, uds] : c.canal) canal.canal[{tipo, Dia(dia).Val}] = uds;
    auto reserva = Reserva(c.nueva);
    auto anterior = c.anterior.empty() ? nullptr : Reserva(c.anterior);
    canal.ActualizarDisponibilidadReserva(*q, *reserva, anterior.get(), c.liberar);
    if (c.desde == kSinDescarga) {
      EXPECT_EQ(canal.descargas, 0);
    } else {
      EXPECT_EQ(canal.descargas, 1);
      EXPECT_EQ(canal.desde.Val, Dia(c.desde).Val);
      EXPECT_EQ(canal.hasta.Val, Dia(c.hasta).Val);
    }
    Filas enviado;
    for (auto& [tipo, dia, uds] : canal.enviado) enviado.emplace_back(tipo, int(dia - Date().Val), uds);
    EXPECT_EQ(enviado, c.enviado);
    EXPECT_TRUE(db.tr.InTransaction());
  }
}

TEST_F(AvailabilityTest, RoomTypesAndBlocksTakeAndFreeTheirNights) {
  Guardar(3001, {{"IND", 3, 4}});
  cm.canal = {{{"IND", Dia(3).Val}, 3}, {{"SUI", Dia(2).Val}, 0}, {{"IND", Dia(20).Val}, 3}};
  TTipoHabitacion ind, sui;
  ind.TIPOHABITACION_ = "IND";
  ind.ID_CHANNELMANAGER = "102";
  sui.TIPOHABITACION_ = "SUI";
  sui.ID_CHANNELMANAGER = "103";
  // Room type given: every day up to the end of next year is taken.
  const TDateTime finAnyo = EncodeDate(DecodeDate(Date()).year + 1, 12, 31);
  cm.ActualizarDisponibilidadTipo(*q, ind, nullptr);
  EXPECT_EQ(cm.desde.Val, Date().Val);
  EXPECT_EQ(cm.hasta.Val, finAnyo.Val);
  using Enviado = std::vector<std::tuple<std::string, double, int>>;
  EXPECT_EQ(cm.enviado, (Enviado{{"IND", Dia(3).Val, 2}}));

  // A second type: its every day is freed; the one free suite gives each day
  // one unit, the day the channel held at 0 included.
  cm.enviado.clear();
  cm.ActualizarDisponibilidadTipo(*q, ind, &sui);
  int suites = 0;
  for (auto& [tipo, dia, uds] : cm.enviado)
    if (tipo == "SUI") {
      ++suites;
      EXPECT_EQ(uds, 1) << dia - Date().Val;
    }
  EXPECT_EQ(suites, int(finAnyo.Val - Date().Val) + 1);

  // A block on room 201 takes the night; the block row makes it not free.
  db.Exec("INSERT INTO BLOQUEO_HABITACION (BLOQUEO_, HABITACION_, FECHA_BLOQUEO, FECHA_INI, FECHA_FIN, NDIAS) VALUES "
          "(9, '201', CURRENT_DATE, CURRENT_DATE + 20, CURRENT_DATE + 21, 1)");
  TBloqueoHabitacion bloqueo;
  bloqueo.Habitacion->TipoHabitacion->TIPOHABITACION_ = "IND";
  bloqueo.Habitacion->TipoHabitacion->ID_CHANNELMANAGER = "102";
  bloqueo.SetFechaIni(Dia(20));
  bloqueo.SetFechaFin(Dia(21));
  cm.enviado.clear();
  cm.ActualizarDisponibilidadBloqueo(*q, bloqueo, nullptr, false);
  EXPECT_EQ(cm.enviado, (Enviado{{"IND", Dia(20).Val, 2}}));
}

TEST_F(AvailabilityTest, NothingIsExchangedFromReceptionTypeTwoOn) {
  for (int tipo : {2, 3}) {
    SCOPED_TRACE(tipo);
    cm.TipoRecepcion = tipo;
    cm.canal = {{{"IND", Dia(10).Val}, 3}};
    Guardar(3000 + tipo, {{"IND", 10, 11}});
    auto r = Reserva({{"IND", 10, 11}});
    cm.ActualizarDisponibilidadReserva(*q, *r, nullptr, false);
    EXPECT_EQ(cm.descargas, 0);
    EXPECT_TRUE(cm.enviado.empty());
  }
}

TEST_F(AvailabilityTest, AFailedExchangeRaisesTheUpdateErrorAndLeavesTheCallersWork) {
  struct Caso {
    const char* nombre;
    bool falloDescarga;
    int resultadoEnvio;
    std::string mensaje;
  } casos[] = {
      {"download fails", true, 0, kErrorActualizacion + ":" + kErrorActualizacion},
      {"upload fails", false, 1, kErrorActualizacion + ":" + kErrorActualizacion},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    db.Exec("DELETE FROM RESERVA_HOTEL");
    Guardar(3001, {{"IND", 10, 11}});
    cm.canal = {{{"IND", Dia(10).Val}, 3}};
    cm.falloDescarga = c.falloDescarga;
    cm.resultadoEnvio = c.resultadoEnvio;
    auto r = Reserva({{"IND", 10, 11}});
    try {
      cm.ActualizarDisponibilidadReserva(*q, *r, nullptr, false);
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_EQ(std::string(e.what()), c.mensaje);
    }
    // The caller's booking is neither committed nor rolled back.
    EXPECT_TRUE(db.tr.InTransaction());
    EXPECT_EQ(Count("FROM RESERVA_HOTEL WHERE RESERVAHOTEL_=3001"), 1);
  }
}

TEST_F(AvailabilityTest, TheCallersUncommittedBookingStaysUncommitted) {
  Guardar(3001, {{"IND", 10, 12}});
  cm.canal = {{{"IND", Dia(10).Val}, 3}, {{"IND", Dia(11).Val}, 3}};
  auto r = Reserva({{"IND", 10, 12}});
  cm.ActualizarDisponibilidadReserva(*q, *r, nullptr, false);
  ASSERT_EQ(cm.enviado.size(), 2u);
  ASSERT_TRUE(db.tr.InTransaction());

  auto contar = [&](const std::string& select) {
    TIBTransaction otra(db.db);
    otra.StartTransaction();
    TIBQuery l(db.db, otra);
    OpenSQL(l, {select});
    const int n = l.Fields(0).AsInteger();
    l.Close();
    otra.Commit();
    return n;
  };
  // Another transaction sees the channel copy but not the booking.
  EXPECT_EQ(contar("SELECT COUNT(*) FROM RESERVA_HOTEL WHERE RESERVAHOTEL_=3001"), 0);
  EXPECT_EQ(contar("SELECT COUNT(*) FROM TIPOHAB_DISPONIBILIDAD WHERE TIPOHABITACION_='IND' AND UDSVENTA_CHANNEL=3"),
            2);
  // The caller still decides: rolled back, the booking is gone.
  db.tr.Rollback();
  EXPECT_EQ(contar("SELECT COUNT(*) FROM RESERVA_HOTEL WHERE RESERVAHOTEL_=3001"), 0);
  EXPECT_EQ(contar("SELECT COUNT(*) FROM TIPOHAB_DISPONIBILIDAD WHERE TIPOHABITACION_='IND'"), 2);
}

}  // namespace
