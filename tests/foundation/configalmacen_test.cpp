// Settings store: CONFIG getters with their defaults, the boolean words,
// present-but-empty values, "QEWA.ini", the cached members and the one-time
// import of a per-connection file.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "foundation/configalmacen.h"
#include "foundation/dbsettingsstorage.h"
#include "support/apagado_bd.h"
#include "support/testdb.h"

namespace {

using Getter = std::function<std::string(TConfigAlmacen&)>;

// Gives a boolean the same spelling as the def column of kGetters, so a single string comparison
// serves boolean, integer and text getters.
std::string B(bool b) { return b ? "true" : "false"; }

// One row of the table that both the default test and the own-path test walk, so a getter added
// there is covered by the two.
struct GetterCase {
  const char* name;
  const char* path;  // "Section\Option" of CONFIG
  Getter get;
  // Also tells EachGetterReadsItsOwnPath what kind of setting it is: "true" or "false" is a
  // boolean, a leading digit an integer, anything else, empty included, a text.
  const char* def;  // default as text
};

// Every CONFIG getter with its documented default ("cached" ones with the
// initial member value).
const GetterCase kGetters[] = {
    {"IvaIncPrecios", "General\\IvaIncPrecios", [](TConfigAlmacen& c) { return B(c.GetIvaIncPrecios()); }, "true"},
    {"RecIncPrecios", "General\\RecIncPrecios", [](TConfigAlmacen& c) { return B(c.GetRecIncPrecios()); }, "false"},
    {"IvaIncPreciosCompras", "General\\IvaIncPreciosCompras",
     [](TConfigAlmacen& c) { return B(c.GetIvaIncPreciosCompras()); }, "false"},
    {"RecIncPreciosCompras", "General\\RecIncPreciosCompras",
     [](TConfigAlmacen& c) { return B(c.GetRecIncPreciosCompras()); }, "false"},
    {"SerieVentas", "Ventas\\Serie", [](TConfigAlmacen& c) { return std::to_string(c.GetSerieVentas()); }, "1"},
    {"LongCtaConA3", "A3\\LongCtaCon", [](TConfigAlmacen& c) { return std::to_string(c.GetLongCtaConA3()); }, "10"},
    {"NDecimales", "General\\NDecimales", [](TConfigAlmacen& c) { return std::to_string(c.GetNDecimales()); }, "2"},
    {"ActualizarPrecioCoste", "Compras\\ActualizarPrecioCoste",
     [](TConfigAlmacen& c) { return B(c.GetActualizarPrecioCoste()); }, "false"},
    {"AjustarDecimalesVentas", "Ventas\\AjustarDecimales",
     [](TConfigAlmacen& c) { return B(c.GetAjustarDecimalesVentas()); }, "true"},
    {"ConceptoCobro", "Ventas\\ConceptoCobro", [](TConfigAlmacen& c) { return std::to_string(c.GetConceptoCobro()); },
     "0"},
    {"RedondearTotalesVentas", "Ventas\\RedondearTotales",
     [](TConfigAlmacen& c) { return B(c.GetRedondearTotalesVentas()); }, "false"},
    {"RedondearLineasVentas", "Ventas\\RedondearLineas",
     [](TConfigAlmacen& c) { return B(c.GetRedondearLineasVentas()); }, "false"},
    {"RedondearTotalesCompras", "Compras\\RedondearTotales",
     [](TConfigAlmacen& c) { return B(c.GetRedondearTotalesCompras()); }, "false"},
    {"RedondearLineasCompras", "Compras\\RedondearLineas",
     [](TConfigAlmacen& c) { return B(c.GetRedondearLineasCompras()); }, "false"},
    {"AjustarDecimalesCompras", "Compras\\AjustarDecimales",
     [](TConfigAlmacen& c) { return B(c.GetAjustarDecimalesCompras()); }, "true"},
    {"ActivarOfertasAlmacen", "General\\ActivarOfertasAlmacen",
     [](TConfigAlmacen& c) { return B(c.GetActivarOfertasAlmacen()); }, "false"},
    {"PermitirOverbooking", "Corvana\\PermitirOverbooking",
     [](TConfigAlmacen& c) { return B(c.GetPermitirOverbooking()); }, "false"},
    {"RegimenDefecto", "Corvana\\RegimenDefecto", [](TConfigAlmacen& c) { return c.GetRegimenDefecto(); }, ""},
    {"HabitacionesMovibles", "Corvana\\HabitacionesMovibles",
     [](TConfigAlmacen& c) { return B(c.GetHabitacionesMovibles()); }, "true"},
    {"TarifaEstandar", "Corvana\\TarifaEstandar", [](TConfigAlmacen& c) { return c.GetTarifaEstandar(); }, ""},
    {"RecalcularComensales", "Corvana\\RecalcularComensales",
     [](TConfigAlmacen& c) { return B(c.GetRecalcularComensales()); }, "true"},
    {"IVAEstancia", "Corvana\\IVAEstancia", [](TConfigAlmacen& c) { return std::to_string(c.GetIVAEstancia()); }, "10"},
    {"ChannelManagerActivo", "Corvana\\ChannelManagerActivo",
     [](TConfigAlmacen& c) { return B(c.GetChannelManagerActivo()); }, "false"},
    {"ProveedorChannel", "ChannelManager\\ProveedorChannel", [](TConfigAlmacen& c) { return c.GetProveedorChannel(); },
     "WuBook"},
    {"URLChannel", "ChannelManager\\URLChannel", [](TConfigAlmacen& c) { return c.GetURLChannel(); }, ""},
    {"IDHotelChannel", "ChannelManager\\IDHotelChannel",
     [](TConfigAlmacen& c) { return std::to_string(c.GetIDHotelChannel()); }, "0"},
    {"UsrChannel", "ChannelManager\\UsrChannel", [](TConfigAlmacen& c) { return c.GetUsrChannel(); }, ""},
    {"PassChannel", "ChannelManager\\PassChannel", [](TConfigAlmacen& c) { return c.GetPassChannel(); }, ""},
    {"PassTarjetasChannel", "ChannelManager\\PassTarjetasChannel",
     [](TConfigAlmacen& c) { return c.GetPassTarjetasChannel(); }, ""},
    {"RegimenNBChannel", "ChannelManager\\RegimenNBChannel", [](TConfigAlmacen& c) { return c.GetRegimenNBChannel(); },
     ""},
    {"RegimenBBChannel", "ChannelManager\\RegimenBBChannel", [](TConfigAlmacen& c) { return c.GetRegimenBBChannel(); },
     ""},
    {"RegimenHBChannel", "ChannelManager\\RegimenHBChannel", [](TConfigAlmacen& c) { return c.GetRegimenHBChannel(); },
     ""},
    {"RegimenFBChannel", "ChannelManager\\RegimenFBChannel", [](TConfigAlmacen& c) { return c.GetRegimenFBChannel(); },
     ""},
    {"RegimenAIChannel", "ChannelManager\\RegimenAIChannel", [](TConfigAlmacen& c) { return c.GetRegimenAIChannel(); },
     ""},
    {"TipoRecepcionChannel", "ChannelManager\\TipoRecepcionChannel",
     [](TConfigAlmacen& c) { return std::to_string(c.GetTipoRecepcionChannel()); }, "1"},
    {"IncrementarDisponibilidad", "ChannelManager\\IncrementarDisponibilidad",
     [](TConfigAlmacen& c) { return c.GetIncrementarDisponibilidad(); }, "P"},
    {"PermitirIncumplirTarifa", "Corvana\\PermitirIncumplirTarifa",
     [](TConfigAlmacen& c) { return B(c.GetPermitirIncumplirTarifa()); }, "true"},
    {"EstadoResHotelWeb", "CorvanaWS\\EstadoResHotelWeb", [](TConfigAlmacen& c) { return c.GetEstadoResHotelWeb(); },
     "WEB"},
    {"ClienteReservasHotelWeb", "CorvanaWS\\ClienteReservasHotelWeb",
     [](TConfigAlmacen& c) { return std::to_string(c.GetClienteReservasHotelWeb()); }, "0"},
    {"AsignarHabReservasHotelWeb", "CorvanaWS\\AsignarHabReservasHotelWeb",
     [](TConfigAlmacen& c) { return B(c.GetAsignarHabReservasHotelWeb()); }, "true"},
};

// Gives each test its own database with an empty CONFIG, a directory of its own for the ini files
// and a storage built on t.tr. The path in ini names a file that does not exist until a test
// writes it.
class FoundationConfigAlmacen : public ::testing::Test {
 protected:
  // CONFIG is emptied so that a getter finds a row only when the test itself wrote one; otherwise
  // the default checks would depend on what the test database comes with.
  FoundationConfigAlmacen() : storage(t.tr), ini(dir.File("QEWA.ini")) { t.Exec("DELETE FROM CONFIG"); }
  // Writes one setting under the same "Section\Option" path the getters use. An existing row is
  // replaced, so a test can set a path again and again without deleting it first.
  void Set(const std::string& path, const char* value) {
    std::string section, option;
    TDBSettingsStorage::SplitPath(path, section, option);
    auto s = t.Sql();
    s->SQL.Add("UPDATE OR INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES (:S, :O, :V) "
               "MATCHING (SECTION, OPTIONNAME)");
    s->ParamByName("S").SetString(section);
    s->ParamByName("O").SetString(option);
    // With nullptr the parameter gets no value and the row is stored with a NULL OPTIONVALUE. That
    // is not the same as having no row: ProveedorChannel then answers "" and not its default
    // "WuBook".
    if (value) s->ParamByName("V").SetString(value);
    s->ExecQuery();
  }
  // Binary mode keeps the \r\n of the texts as written on any platform. The stream is a temporary,
  // closed at the end of the statement, so the file is complete before anyone reads it, and
  // earlier contents are replaced.
  void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  // Members are initialised in the order declared here, and storage needs t.tr while ini needs
  // dir, so t and dir have to stay ahead of them.
  TestDb t;
  TempDir dir;
  TDBSettingsStorage storage;
  std::string ini;
};

TEST_F(FoundationConfigAlmacen, EmptyConfigGivesEveryDefault) {
  TConfigAlmacen cfg(ini, nullptr, &storage);
  for (const auto& g : kGetters) EXPECT_EQ(g.get(cfg), g.def) << g.name;
  // "QEWA.ini" does not exist.
  EXPECT_EQ(cfg.GetIPServidor(), "127.0.0.1");
  EXPECT_EQ(cfg.GetRutaBD(), "");
  EXPECT_FALSE(cfg.GetEPadInkActivo());

  // Without a bound database the getters give their defaults too.
  TConfigAlmacen unbound(ini);
  // This object was given just the ini path, so there is no CONFIG to look in; the getters must
  // answer the default and not fail.
  for (const auto& g : kGetters) EXPECT_EQ(g.get(unbound), g.def) << g.name;
}

TEST_F(FoundationConfigAlmacen, EachGetterReadsItsOwnPath) {
  TConfigAlmacen cfg(ini, nullptr, &storage);
  // The rows written stay from one turn to the next, so later getters run with the earlier
  // settings already changed.
  for (const auto& g : kGetters) {
    SCOPED_TRACE(g.name);
    const std::string def = g.def;
    // Picks a value that differs from the default, so a getter that misses its row fails.
    // IvaIncPrecios (true) gets "N", IVAEstancia (10) gets "7" and ProveedorChannel ("WuBook")
    // gets "otro".
    const char* value = def == "true" ? "N" : def == "false" ? "Y" : (def.empty() || !isdigit(def[0])) ? "otro" : "7";
    Set(g.path, value);
    // A boolean comes back as the text from B, not as the word stored: "N" is expected as "false".
    // Integers and texts come back as written.
    std::string expected = def == "true" ? "false" : def == "false" ? "true" : value;
    EXPECT_EQ(g.get(cfg), expected);
  }
}

TEST_F(FoundationConfigAlmacen, BooleanWordsIntegersAndEmptyValues) {
  TConfigAlmacen cfg(ini, nullptr, &storage);
  // The same stored value is read as two booleans, an integer and a text. The booleans have
  // opposite defaults, so a word that is not understood shows up as false in one and true in the
  // other, as "quiza" does, while a word that is understood gives the same answer in both.
  struct Case {
    const char* value;        // nullptr: NULL
    const char* overbooking;  // boolean, default false
    const char* movibles;     // boolean, default true
    const char* decimales;    // integer, default 2
    const char* proveedor;    // text, default "WuBook"
  } cases[] = {
      {"TRUE", "true", "true", "2", "TRUE"},
      {"YES", "true", "true", "2", "YES"},
      {"Y", "true", "true", "2", "Y"},
      {"y", "true", "true", "2", "y"},
      {"FALSE", "false", "false", "2", "FALSE"},
      {"NO", "false", "false", "2", "NO"},
      {"N", "false", "false", "2", "N"},
      {"1", "true", "true", "1", "1"},
      {"0", "false", "false", "0", "0"},
      {"4", "true", "true", "4", "4"},
      {"", "false", "true", "2", ""},  // present but empty
      {nullptr, "false", "true", "2", ""},
      {"quiza", "false", "true", "2", "quiza"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "NULL");
    // The four rows are overwritten on each turn, so no value of the previous case is left to be
    // read.
    Set("Corvana\\PermitirOverbooking", c.value);
    Set("Corvana\\HabitacionesMovibles", c.value);
    Set("General\\NDecimales", c.value);
    Set("ChannelManager\\ProveedorChannel", c.value);
    // Numbers count as booleans too: "0" is false, and "4" is true just as "1" is.
    EXPECT_EQ(B(cfg.GetPermitirOverbooking()), c.overbooking);
    EXPECT_EQ(B(cfg.GetHabitacionesMovibles()), c.movibles);
    // Text that is not a number gives the default: "TRUE" reads as 2, while "0" is a valid value
    // and reads as 0.
    EXPECT_EQ(std::to_string(cfg.GetNDecimales()), c.decimales);
    // A text setting falls back to its default when its row is missing, not when the row is empty
    // or NULL, so the last column is "" in those two cases.
    EXPECT_EQ(cfg.GetProveedorChannel(), c.proveedor);
  }
}

// Follows the cached members through three stages: before a load, after CargarConfiguracion and
// with the rows gone. The getters look at CONFIG each time, while the members keep what was
// loaded.
TEST_F(FoundationConfigAlmacen, CachedSettingsKeepTheLastLoadedValue) {
  WriteFile(ini, "[ePadInk]\r\nEnabled=1\r\n");
  TConfigAlmacen cfg(ini, nullptr, &storage);
  EXPECT_TRUE(cfg.IvaIncPrecios);
  // A row for the setting with the nearly equal name; the check that follows shows it does not
  // serve as a fallback for the purchases one.
  Set("General\\RecIncPrecios", "TRUE");
  // No row of its own: the purchase surcharge flag keeps its cached false.
  EXPECT_FALSE(cfg.GetRecIncPreciosCompras());

  // Each value written here is the opposite of, or different from, the setting's default, so a
  // member that was not loaded would be noticed: NDecimales goes from 2 to 3, IvaIncPrecios from
  // true to false.
  Set("General\\NDecimales", "3");
  Set("General\\IvaIncPrecios", "N");
  Set("General\\RecIncPreciosCompras", "Y");
  Set("Ventas\\RedondearLineas", "Y");
  Set("Compras\\AjustarDecimales", "N");
  Set("General\\ActivarOfertasAlmacen", "YES");
  EXPECT_TRUE(cfg.CargarConfiguracion());
  EXPECT_EQ(cfg.NDecimales, 3);
  EXPECT_FALSE(cfg.IvaIncPrecios);
  EXPECT_TRUE(cfg.RecIncPrecios);
  EXPECT_TRUE(cfg.RecIncPreciosCompras);
  // Has no row and stays false although RecIncPreciosCompras was set. The sales and purchases
  // members checked below also differ within each pair, so swapping the two in the load would fail
  // here.
  EXPECT_FALSE(cfg.IvaIncPreciosCompras);
  EXPECT_TRUE(cfg.RedondearLineasVentas);
  EXPECT_FALSE(cfg.RedondearLineasCompras);
  EXPECT_TRUE(cfg.AjustarDecimalesVentas);
  EXPECT_FALSE(cfg.AjustarDecimalesCompras);
  EXPECT_TRUE(cfg.ActivarOfertasAlmacen);
  EXPECT_TRUE(cfg.ePadInk);

  // Rows removed: cached getters answer with the loaded value, the others
  // with their fixed default; a getter never changes the member.
  t.Exec("DELETE FROM CONFIG");
  // The row is gone and the answer is the loaded false, not the true that an object with nothing
  // loaded gives.
  EXPECT_FALSE(cfg.GetIvaIncPrecios());
  EXPECT_TRUE(cfg.GetRecIncPreciosCompras());
  EXPECT_TRUE(cfg.GetActivarOfertasAlmacen());
  // Not a cached getter: the member still holds 3, but without a row the answer is the fixed 2.
  // GetAjustarDecimalesCompras likewise gives true while its member is false.
  EXPECT_EQ(cfg.GetNDecimales(), 2);
  EXPECT_TRUE(cfg.GetAjustarDecimalesCompras());
  Set("General\\IvaIncPrecios", "Y");
  // The new row wins over the cached value in the getter, and the member checked next still has
  // the false of the load.
  EXPECT_TRUE(cfg.GetIvaIncPrecios());
  EXPECT_FALSE(cfg.IvaIncPrecios);
}

TEST_F(FoundationConfigAlmacen, QewaIniValues) {
  struct Case {
    const char* file;
    const char* ip;
    const char* ruta;
    bool epad;
  } cases[] = {
      {"", "127.0.0.1", "", false},
      {"[Sistema]\r\nIPServidor=\r\nRutaBD=\r\n", "", "", false},
      {"[sistema]\r\nipservidor=192.168.1.10\r\nRutaBD=/srv/bd\r\n[ePadInk]\r\nEnabled=1\r\n", "192.168.1.10",
       "/srv/bd", true},
      {"[ePadInk]\r\nEnabled=0\r\n", "127.0.0.1", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    WriteFile(ini, c.file);
    // A new object for each file and no storage, so these values can come only from the ini file.
    TConfigAlmacen cfg(ini);
    EXPECT_EQ(cfg.GetIPServidor(), c.ip);
    EXPECT_EQ(cfg.GetRutaBD(), c.ruta);
    EXPECT_EQ(cfg.GetEPadInkActivo(), c.epad);
    // The member is right as soon as the object is built; no call to CargarConfiguracion comes
    // before this check.
    EXPECT_EQ(cfg.ePadInk, c.epad);
  }
}

TEST_F(FoundationConfigAlmacen, ArticleSearchModes) {
  TConfigAlmacen cfg(ini);
  ASSERT_EQ(cfg.ModosBusquedaArticulo.Count(), 4);
  TStringList par;
  // Each entry is a list in itself, in comma text: what the user reads and then a short code. The
  // entry at index 2 has to split into exactly two parts, although the first one contains spaces.
  par.SetCommaText(cfg.ModosBusquedaArticulo[2]);
  ASSERT_EQ(par.Count(), 2);
  // The literal is cut after \xB3 because a hexadecimal escape takes all the hex digits that
  // follow, and the d of "digo" is one of them.
  EXPECT_EQ(par[0], "por C\xC3\xB3"
                    "digo de Barras");
  EXPECT_EQ(par[1], "BAR");
}

TEST_F(FoundationConfigAlmacen, ImportCopiesThePerConnectionFileAndCommits) {
  const std::string comun = dir.File("3QEWA.ini");
  // "Observaciones=" is there to check that a key with an empty value is imported as a row and not
  // skipped.
  WriteFile(comun, "[General]\r\nNDecimales=3\r\nIvaIncPrecios=FALSE\r\n[Ventas]\r\nSerie=2\r\nObservaciones=\r\n"
                   "[Corvana]\r\nTarifaEstandar=ESTANDAR\r\n");
  TConfigAlmacen cfg(ini, nullptr, &storage);
  // Tells the object which file to import, so it has to come before ImportarIniABaseDatos.
  cfg.SetIniComun(comun);
  cfg.ImportarIniABaseDatos();
  // The import commits by itself: the caller is left with no open transaction to finish.
  EXPECT_FALSE(t.tr.InTransaction());

  // A fresh connection sees the committed rows.
  TIBDatabase db2;
  // A second attachment cannot see uncommitted rows, so reading through it proves the commit,
  // which t.tr could not do for its own writes.
  db2.DatabaseName = t.path;
  db2.Open();
  TIBTransaction tr2(db2);
  TIBQuery q(db2, tr2);
  // Ordered by both columns so that the rows can be compared as one fixed list.
  q.SQL.Add("SELECT SECTION, OPTIONNAME, OPTIONVALUE FROM CONFIG ORDER BY SECTION, OPTIONNAME");
  q.Open();
  std::vector<std::string> rows;
  for (; !q.Eof(); q.Next())
    rows.push_back(q.Fields(0).AsString() + "\\" + q.Fields(1).AsString() + "=" + q.Fields(2).AsString());
  q.Close();
  tr2.Commit();
  // The five keys of the file give five rows, and the values are copied as text: "FALSE" is stored
  // as that word and not turned into "N" or "0".
  EXPECT_EQ(rows, (std::vector<std::string>{"Corvana\\TarifaEstandar=ESTANDAR", "General\\IvaIncPrecios=FALSE",
                                            "General\\NDecimales=3", "Ventas\\Observaciones=", "Ventas\\Serie=2"}));

  // The same object that did the import answers with the new rows, without being built again or
  // calling CargarConfiguracion.
  EXPECT_EQ(cfg.GetNDecimales(), 3);
  EXPECT_EQ(cfg.GetSerieVentas(), 2);
  EXPECT_FALSE(cfg.GetIvaIncPrecios());
  EXPECT_EQ(cfg.GetTarifaEstandar(), "ESTANDAR");

  // Nothing to import into: an error, not a silent success.
  TConfigAlmacen unbound(ini);
  // The file is set and exists, so the storage is the one thing lacking when the import throws.
  unbound.SetIniComun(comun);
  EXPECT_THROW(unbound.ImportarIniABaseDatos(), Exception);
}

}  // namespace

// A store that outlives many calls (the service's) leaves the caller's
// transaction alone between reads, and each read sees what other
// connections committed since.
TEST(FoundationDBSettingsStorage, AReadOutsideABatchEndsItsTransactionAndSeesLaterCommits) {
  TestDb t;
  t.ExecCommitted("UPDATE OR INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) "
                  "VALUES ('Corvana', 'TarifaEstandar', 'A') MATCHING (SECTION, OPTIONNAME)");
  // A transaction apart from t.tr, on the same attachment, so what InTransaction says of it
  // depends on the storage alone.
  TIBTransaction propia(t.db);
  TDBSettingsStorage storage(propia);
  EXPECT_EQ(storage.ReadString("Corvana\\TarifaEstandar", ""), "A");
  EXPECT_FALSE(propia.InTransaction());
  t.ExecCommitted("UPDATE CONFIG SET OPTIONVALUE='B' WHERE SECTION='Corvana' AND OPTIONNAME='TarifaEstandar'");
  // Has to be the value committed after the first read; a storage that kept a snapshot or the
  // earlier answer would still say "A".
  EXPECT_EQ(storage.ReadString("Corvana\\TarifaEstandar", ""), "B");

  // Inside a batch of writes the transaction stays the caller's to commit.
  storage.StartTransaction();
  storage.WriteString("Corvana\\TarifaEstandar", "C");
  // "C" is not committed yet, so this answer shows that a read within the batch sees the batch's
  // own writes.
  EXPECT_EQ(storage.ReadString("Corvana\\TarifaEstandar", ""), "C");
  EXPECT_TRUE(propia.InTransaction());
  storage.Commit();
}

// The store's reads share one read-only, read-committed transaction that it
// keeps, and that transaction holds back no other work: the oldest active
// transaction of the database moves past it.
TEST(FoundationDBSettingsStorage, KeptReadTransactionHoldsBackNothing) {
  TestDb t;
  TIBTransaction propia(t.db);
  TDBSettingsStorage storage(propia);
  // This first read makes the storage start its reading transaction; the query that follows would
  // have nothing to find without it.
  EXPECT_EQ(storage.ReadString("Corvana\\TarifaEstandar", "-"), "-");
  // Takes the id of the newest read-only transaction of this attachment from Firebird's monitoring
  // tables, which is the one the storage keeps.
  const std::string lector = t.Valor("SELECT MAX(MON$TRANSACTION_ID) FROM MON$TRANSACTIONS "
                                     "WHERE MON$READ_ONLY = 1 AND MON$ATTACHMENT_ID = CURRENT_CONNECTION");
  // MAX over no rows is NULL; stopping here keeps std::stoll below from being given an empty text.
  ASSERT_NE(lector, "");
  // Two rounds, so that the second read is also made after the storage has already seen one
  // change.
  for (const char* valor : {"A", "B"}) {
    SCOPED_TRACE(valor);
    t.ExecCommitted(std::string("UPDATE OR INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES "
                                "('Corvana', 'TarifaEstandar', '") +
                    valor + "') MATCHING (SECTION, OPTIONNAME)");
    EXPECT_EQ(storage.ReadString("Corvana\\TarifaEstandar", "-"), valor);
    // The ids are compared as numbers because as text "9" would come after "10". An oldest active
    // id above the reader's means that the reader no longer counts as the oldest.
    EXPECT_GT(std::stoll(t.Valor("SELECT MON$OLDEST_ACTIVE FROM MON$DATABASE")), std::stoll(lector));
  }
  // The storage read through its own transaction all along, so the one the caller handed over was
  // left unstarted.
  EXPECT_FALSE(propia.InTransaction());
}

// The service's store lives as long as the service, on one attachment of its
// own. When the database server stops and starts again, the next read opens
// the attachment again and reads; while the database is down a read raises
// the lost connection (and never a stale value).
TEST(FoundationDBSettingsStorage, AReadAfterTheServerRestartedOpensTheAttachmentAgain) {
  TestDb t;
  t.ExecCommitted("UPDATE OR INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) "
                  "VALUES ('Corvana', 'TarifaEstandar', 'A') MATCHING (SECTION, OPTIONNAME)");
  // The test gives just the file name and does not open this attachment itself; opening it, now
  // and after the restart, is left to the storage.
  TIBDatabase suya;
  suya.DatabaseName = t.path;
  TIBTransaction propia(suya);
  TDBSettingsStorage storage(propia);
  storage.Activate();
  ASSERT_EQ(storage.ReadString("Corvana\\TarifaEstandar", ""), "A");
  // Closes the test's own attachment before the shutdown, so that the one under test is suya.
  t.db.Close();

  ApagarBaseDatos(t.fichero);
  // Stays false if the read returns a value instead of throwing, so an answer of "A" kept from
  // before the shutdown fails the test as well.
  bool perdida = false;
  try {
    storage.ReadString("Corvana\\TarifaEstandar", "");
  } catch (const EIBError& e) {
    perdida = e.IsConnectionLost();
  }
  EXPECT_TRUE(perdida);

  EncenderBaseDatos(t.fichero);
  std::string leido;
  // At most 50 tries with 50 ms between them, about 2.5 seconds, well over the second the back-off
  // can last. An empty leido means not read yet, which works because the value expected is not
  // empty.
  for (int vez = 0; vez < 50 && leido.empty(); ++vez) {
    try {
      leido = storage.ReadString("Corvana\\TarifaEstandar", "");
    } catch (const EIBError& e) {
      // Within the back-off after the failed attach (at most a second).
      ASSERT_TRUE(e.IsConnectionLost()) << e.what();
      // Waits before trying again; without the pause the 50 tries could be used up while the
      // back-off is still running.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  EXPECT_EQ(leido, "A");
  // The same TIBDatabase object is connected again, so the owner of the storage has nothing to
  // rebuild after a restart.
  EXPECT_TRUE(suya.Connected());
}
