// The mobile app's catalogues and hotel settings over HTTPS: each list's
// shape and order, the app's default booking state, the settings answer, the
// rate of a stay, and how a call without a valid user is answered.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "api/callcontext.h"
#include "api/mobile_frame.h"
#include "foundation/stringsutils.h"
#include "mobile_test_support.h"
#include "platform/rest/session.h"

using mobile_test::kBasicMobile;
using mobile_test::MobileApi;
using mobile_test::Respuesta;
using mobile_test::Resultado;
using JSON = nlohmann::ordered_json;

namespace {

// Writes one setting, replacing the value it had. The statement has no MATCHING clause, so
// Firebird finds the row to update by the table's primary key. The three texts are pasted between
// single quotes, so none of them may hold one.
void Config(TestDb& db, const std::string& seccion, const std::string& opcion, const std::string& valor) {
  db.ExecCommitted("UPDATE OR INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('" + seccion + "', '" +
                   opcion + "', '" + valor + "')");
}

// Lists an object's keys in the order they stand in the answer. This works because ordered_json
// keeps insertion order; the default json type would sort them, and the checks for the last key
// would then mean nothing.
std::vector<std::string> Claves(const JSON& o) {
  std::vector<std::string> claves;
  for (const auto& [k, v] : o.items()) claves.push_back(k);
  return claves;
}

// Compares each catalogue as a whole. ordered_json keeps an object as a sequence of pairs, so the
// comparison fails on a different order of keys as well as on a different order of rows, a missing
// key or a number sent where text is expected.
TEST(MobileCatalogos, EachListHasItsShapeAndOrder) {
  MobileApi m(schema::Kind::Hotel, [](TestDb& db) {
    // A second customer concept, so that the list of concepts has two rows whose order can be
    // seen. The expected answer and its count of 2 below both depend on this row.
    db.ExecCommitted("INSERT INTO CONCEPTOCARTERA (CONCEPTO_, TIPO_, DESCRIPCION, PARTIDA, CONTRAPARTIDA) "
                     "VALUES (2, 'C', 'Cobro con tarjeta', 'H', '5720000001')");
  });
  struct Caso {
    const char* metodo;
    const char* valor;
    const char* log;
  };
  const Caso casos[] = {
      {"GetRegimenesJSONMobile",
       R"([{"REGIMEN_":"AD","REGIMEN":"Alojamiento y desayuno","DESAYUNO":"S","COMIDA":"N","CENA":"N"},
           {"REGIMEN_":"MP","REGIMEN":"Media pensión","DESAYUNO":"S","COMIDA":"N","CENA":"S"},
           {"REGIMEN_":"SA","REGIMEN":"Solo alojamiento","DESAYUNO":"N","COMIDA":"N","CENA":"N"}])",
       "Corvana Mobile. Devueltos 3 regímenes."},
      // Customer concepts only: the supplier's concept 1 stays out.
      {"GetConceptosCarteraJSONMobile",
       R"([{"CONCEPTO_":"1","DESCRIPCION":"Cobro en efectivo"},{"CONCEPTO_":"2","DESCRIPCION":"Cobro con tarjeta"}])",
       "Devueltos 2 conceptos de cartera."},
      // By name, every value (codes too) as text.
      {"GetUbicacionesGeograficasJSONMobile",
       R"({"PAISES":[{"PAIS_":"276","PAIS":"Alemania"},{"PAIS_":"724","PAIS":"España"},
                     {"PAIS_":"250","PAIS":"Francia"},{"PAIS_":"620","PAIS":"Portugal"},
                     {"PAIS_":"826","PAIS":"Reino Unido"}],
           "AUTONOMIAS":[{"AUTONOMIA_":"1","PAIS_":"724","AUTONOMIA":"Andalucía"},
                         {"AUTONOMIA_":"9","PAIS_":"724","AUTONOMIA":"Cataluña"},
                         {"AUTONOMIA_":"13","PAIS_":"724","AUTONOMIA":"Comunidad de Madrid"},
                         {"AUTONOMIA_":"10","PAIS_":"724","AUTONOMIA":"Comunitat Valenciana"}],
           "PROVINCIAS":[{"PROVINCIA_":"8","PAIS_":"724","AUTONOMIA_":"9","PROVINCIA":"Barcelona"},
                         {"PROVINCIA_":"28","PAIS_":"724","AUTONOMIA_":"13","PROVINCIA":"Madrid"},
                         {"PROVINCIA_":"29","PAIS_":"724","AUTONOMIA_":"1","PROVINCIA":"Málaga"},
                         {"PROVINCIA_":"41","PAIS_":"724","AUTONOMIA_":"1","PROVINCIA":"Sevilla"},
                         {"PROVINCIA_":"46","PAIS_":"724","AUTONOMIA_":"10","PROVINCIA":"Valencia"}]})",
       "Corvana Mobile. Obtenidas ubicaciones geográficas correctamente"},
      // The seeded default state carries DEF_MOBILE after its own keys.
      {"GetEstadosReservaJSONMobile",
       R"([{"ESTADORESERVA_":"ALOJ","DESCRIPCION":"Alojada","OBSERVACIONES":"","VALORDEFPARA":"I"},
           {"ESTADORESERVA_":"ANUL","DESCRIPCION":"Anulada","OBSERVACIONES":"","VALORDEFPARA":"A"},
           {"ESTADORESERVA_":"CHAN","DESCRIPCION":"Channel manager","OBSERVACIONES":"Reservas importadas de las agencias","VALORDEFPARA":"H"},
           {"ESTADORESERVA_":"CHANNEL","DESCRIPCION":"Channel","OBSERVACIONES":"","VALORDEFPARA":""},
           {"ESTADORESERVA_":"CONF","DESCRIPCION":"Confirmada","OBSERVACIONES":"","VALORDEFPARA":"P","DEF_MOBILE":"1"},
           {"ESTADORESERVA_":"ENTR","DESCRIPCION":"Entrada","OBSERVACIONES":"","VALORDEFPARA":"O"},
           {"ESTADORESERVA_":"FACT","DESCRIPCION":"Facturada","OBSERVACIONES":"","VALORDEFPARA":"F"},
           {"ESTADORESERVA_":"WEB","DESCRIPCION":"Web","OBSERVACIONES":"Reservas de la web","VALORDEFPARA":""}])",
       "Devueltos 8 estados de reserva."},
  };
  // The expected text is parsed before it is compared, so the line breaks and indentation of the
  // raw strings do not count. All the calls share one session and one log.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.metodo);
    const Respuesta r = m.Llamar(c.metodo);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.valor, JSON::parse(c.valor)) << r.valor.dump();
    EXPECT_TRUE(m.LogContiene(0, c.log));
  }
  // The probe needs nothing.
  EXPECT_EQ(m.Llamar("Conectado").valor, true);
}

// The setting is changed between calls without a new log-in, so the mark has to follow what CONFIG
// holds at the moment of the call. The value must equal a state's code character by character:
// "CONF" marks CONF, while "conf" and "CONF " mark no state at all.
TEST(MobileCatalogos, DefaultStateOnlyForAnExactSetting) {
  MobileApi m(schema::Kind::Hotel);
  // conDefecto is the code of the one state expected to carry DEF_MOBILE. An empty text means that
  // the list still comes whole, with no state marked and no error.
  struct Caso {
    const char* nombre;
    const char* valor;       // nullptr: no setting
    const char* conDefecto;  // "": none
  };
  const Caso casos[] = {
      {"seeded", "CONF", "CONF"},      {"another state", "ENTR", "ENTR"}, {"other case", "conf", ""},
      {"trailing blank", "CONF ", ""}, {"no such state", "NADA", ""},     {"no setting", nullptr, ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Removes the seeded setting or that of the previous case. Without this the "no setting" case,
    // which writes nothing, would run with the "NADA" left by the case before it.
    m.Db().ExecCommitted("DELETE FROM CONFIG WHERE SECTION='CorvanaWS' AND OPTIONNAME='EstadoResHotelMobile'");
    if (c.valor) Config(m.Db(), "CorvanaWS", "EstadoResHotelMobile", c.valor);
    const Respuesta r = m.Llamar("GetEstadosReservaJSONMobile");
    EXPECT_EQ(r.error, "");
    // Stops here if the answer is not the whole list, since the loop below would find no mark in
    // an empty one and the cases that expect none would pass for the wrong reason.
    ASSERT_EQ(r.valor.size(), 8u);  // the seeded states
    std::string conDefecto;
    for (const JSON& e : r.valor)
      if (e.contains("DEF_MOBILE")) {
        // Checked before conDefecto is filled, so it fails only when an earlier state of the same
        // list was already marked.
        EXPECT_TRUE(conDefecto.empty()) << "two default states";
        EXPECT_EQ(e.at("DEF_MOBILE"), "1");
        // The mark comes after the state's own keys, so it must be the last one.
        EXPECT_EQ(Claves(e).back(), "DEF_MOBILE");
        conDefecto = e.at("ESTADORESERVA_").get<std::string>();
      }
    EXPECT_EQ(conDefecto, c.conDefecto);
  }
}

// A setting that is missing leaves its key out of the answer, which differs from a flag that is
// present with another value: "true" in lower case gives "0", while no row gives no key. The VAT
// setting is a code and the answer holds its percentage: code 2 gives "10", code 1 gives "21", and
// code 99, which has no row, gives an empty text.
TEST(MobileCatalogos, SettingsAnswerHoldsWhatTheDatabaseHas) {
  MobileApi m(schema::Kind::Hotel);
  struct Fila {
    const char* seccion;
    const char* opcion;
    const char* valor;
  };
  // The rows in filas are the only ones of the six settings that exist during the case. The
  // expected object is compared with its keys in order, so it must list them as the answer does,
  // not as filas does.
  struct Caso {
    const char* nombre;
    std::vector<Fila> filas;
    const char* esperado;  // without TARIFAS, which every answer ends with
  };
  const Caso casos[] = {
      {"none of the six", {}, "{}"},
      {"all six",
       {{"Corvana", "RegimenDefecto", "AD"},
        {"Corvana", "IVAEstancia", "2"},
        {"Corvana", "PermitirIncumplirTarifa", "TRUE"},
        {"Ventas", "ConceptoCobro", "1"},
        {"Corvana", "ChannelManagerActivo", "TRUE"},
        {"ChannelManager", "IncrementarDisponibilidad", "P"}},
       R"({"REGIMENDEFECTO":"AD","IVAESTANCIA":"10","PERMITIR_INCUMPLIR":"1","CONCEPTOCOBRO_DEFECTO":"1",
           "CHANNELMANAGERACTIVO":"1","INCREMENTARDISPONIBILIDAD":"P"})"},
      // "TRUE" exactly; any section for the board; the VAT percentage with its decimals.
      {"flags not exactly TRUE",
       {{"Otra", "REGIMENDEFECTO", "MP"},
        {"Corvana", "IVAEstancia", "1"},
        {"Corvana", "PermitirIncumplirTarifa", "true"},
        {"Corvana", "ChannelManagerActivo", "True"}},
       R"({"REGIMENDEFECTO":"MP","IVAESTANCIA":"21","PERMITIR_INCUMPLIR":"0","CHANNELMANAGERACTIVO":"0"})"},
      {"VAT code without a VAT row", {{"Corvana", "IVAEstancia", "99"}}, R"({"IVAESTANCIA":""})"},
      // Settings that need a section are not found in another one.
      {"other sections",
       {{"Corvana", "ConceptoCobro", "1"},
        {"ChannelManager", "ChannelManagerActivo", "TRUE"},
        {"Corvana", "IncrementarDisponibilidad", "S"}},
       "{}"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Clears the six settings in whatever section and case they were written. One case stores
    // REGIMENDEFECTO in capitals under the section "Otra"; a delete by exact name and section
    // would leave it there, and the board would then appear in the cases that follow.
    m.Db().ExecCommitted("DELETE FROM CONFIG WHERE UPPER(OPTIONNAME) IN ('REGIMENDEFECTO', 'IVAESTANCIA', "
                         "'PERMITIRINCUMPLIRTARIFA', 'CONCEPTOCOBRO', 'CHANNELMANAGERACTIVO', "
                         "'INCREMENTARDISPONIBILIDAD')");
    for (const Fila& f : c.filas) Config(m.Db(), f.seccion, f.opcion, f.valor);
    Respuesta r = m.Llamar("GetConfiguracionCorvana");
    EXPECT_EQ(r.error, "");
    ASSERT_TRUE(r.valor.contains("TARIFAS")) << r.valor.dump();
    EXPECT_EQ(Claves(r.valor).back(), "TARIFAS");
    // A set, because the order in which the rates come is not part of what is checked here.
    std::set<std::string> tarifas;
    for (const JSON& t : r.valor.at("TARIFAS")) {
      // Each rate carries its code and nothing else; the rest of a rate is asked for with
      // GetDatosTarifaJSONMobile.
      EXPECT_EQ(Claves(t), std::vector<std::string>{"CODIGO"});
      tarifas.insert(t.at("CODIGO").get<std::string>());
    }
    EXPECT_EQ(tarifas, (std::set<std::string>{"NRF", "STD"}));
    // TARIFAS has been checked by now and is taken out, so that what remains can be compared with
    // the case's expected object. This is why r is not const.
    r.valor.erase("TARIFAS");
    EXPECT_EQ(r.valor, JSON::parse(c.esperado)) << r.valor.dump();
  }
  EXPECT_TRUE(m.LogContiene(0, "Corvana Mobile. Obtenida la configuración inicial correctamente."));
  // The error text the app sent comes back unchanged from a call that worked.
  const Respuesta r = m.Enviar("GetConfiguracionCorvana", R"({"_parameters":["previo"]})");
  EXPECT_EQ(r.error, "previo");
}

// A rate code of "0" asks for the rate named by the TarifaEstandar setting, so the first case
// answers with STD. An unknown code is no error: it gives a rate with empty lists. A rate that
// does not cover the whole stay is one, and gives an empty object.
TEST(MobileCatalogos, RateOfAStay) {
  // The setting is stored by the set-up function given to the constructor, not between calls as in
  // the tests above.
  MobileApi m(schema::Kind::Hotel, [](TestDb& db) { Config(db, "Corvana", "TarifaEstandar", "STD"); });
  struct Caso {
    const char* nombre;
    const char* tarifa;
    const char* salida;
    const char* codigo;  // "" = failed
    const char* descripcion;
    // Lengths of PRECIOSESTANCIA, PRECIOS_SUPLEMENTOS, CONDICIONES_TARIFA and OFERTAS.
    std::vector<size_t> listas;
    const char* error;
  };
  // The prices take in the day of departure: from 1 to 3 February there are three days, and with
  // nine pairs on each that makes the 27 of the first case. In the last case the stay runs from 1
  // February to 2 October, one day past the date on which NRF is withdrawn.
  const Caso casos[] = {
      // Three days of nine room type and board pairs, the supplements of DOB,
      // every condition of the rate and both its offers.
      {"the standard rate for 0", "0", "2027-02-03", "STD", "Tarifa estándar", {27, 12, 3, 2}, ""},
      {"a rate by code", "NRF", "2027-02-03", "NRF", "No reembolsable", {6, 0, 0, 0}, ""},
      // A code without a row answers an empty rate that carries the code.
      {"no such rate", "XX", "2027-02-03", "XX", "", {0, 0, 0, 0}, ""},
      {"withdrawn before the departure",
       "NRF",
       "2027-10-02",
       "",
       "",
       {},
       "Error obteniendo información de la tarifa NRF: ¡La tarifa no es aplicable a todo el intervalo. Su fecha de "
       "baja es 01/10/2027!"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The path holds the rate, the arrival and the departure in that order. The arrival is the
    // same in every case; only the rate and the departure change.
    const Respuesta r =
        m.Llamar(std::string("GetDatosTarifaJSONMobile/") + c.tarifa + "/2027-02-01/" + SegmentoURL(c.salida));
    EXPECT_EQ(r.error, c.error);
    // An empty codigo chooses the failure branch, so the case's descripcion and listas are not
    // looked at there.
    if (*c.codigo) {
      EXPECT_EQ(r.valor.at("CODIGO"), c.codigo);
      EXPECT_EQ(r.valor.at("DESCRIPCION"), c.descripcion);
      std::vector<size_t> listas;
      for (const char* lista : {"PRECIOSESTANCIA", "PRECIOS_SUPLEMENTOS", "CONDICIONES_TARIFA", "OFERTAS"})
        listas.push_back(r.valor.at(lista).size());
      // The sizes are gathered in the order of the names in the loop above, which must stay that
      // of the numbers in each case.
      EXPECT_EQ(listas, c.listas);
      EXPECT_TRUE(m.LogContiene(0, std::string("Devuelta información de la tarifa ") + c.codigo + " correctamente."));
    } else {
      // The text the app reads in error is also what the log holds at level 2.
      EXPECT_EQ(r.valor, JSON::object());
      EXPECT_TRUE(m.LogContiene(2, c.error));
    }
  }
}

// Every method but the probe needs a user who still logs in; each answers a
// stale session through its own failure path, with the logged text in `error`.
TEST(MobileCatalogos, CallsWithoutAValidUser) {
  MobileApi m(schema::Kind::Hotel);
  // The text for a session without a valid user. It comes alone when there was no log-in, and
  // behind the method's own words when the log-in has gone stale.
  const std::string exp = mobile::kSesionExpirada;
  struct Caso {
    const char* metodo;
    const char* vacio;
    std::string fallo;  // error and level-2 line once the password changed
  };
  // The list of boards is the exception: its failure text does not carry the reason, so a stale
  // session reads there only "Error obteniendo regímenes." The empty value keeps the type of the
  // method's normal answer, [] for a list and {} for an object.
  const Caso casos[] = {
      {"GetRegimenesJSONMobile", "[]", "Error obteniendo regímenes."},
      {"GetDatosTarifaJSONMobile/STD/2027-02-01/2027-02-03", "{}",
       "Error obteniendo información de la tarifa STD: " + exp},
      {"GetUbicacionesGeograficasJSONMobile", "{}", "Error obteniendo ubicaciones geográficas: " + exp},
      {"GetConceptosCarteraJSONMobile", "[]", "Error obteniendo conceptos de cartera: " + exp},
      {"GetEstadosReservaJSONMobile", "[]", "Error obteniendo estados de reserva: " + exp},
      {"GetConfiguracionCorvana", "{}", "Corvana Mobile. Error obteniendo configuración inicial: " + exp},
  };
  // Before any log-in (a session of its own): refused before a database is opened.
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string("no log-in: ") + c.metodo);
    // The log is shared by all the calls, so the lines already there are counted first and only
    // the newer ones are looked at below.
    const size_t lineas = m.Api().Log().Lines().size();
    // Sends the basic credentials alone, without the session that m logged in with, so the server
    // sees a caller who has not logged in.
    const Respuesta r = Resultado(m.Api().GetWith(c.metodo, {kBasicMobile}));
    EXPECT_EQ(r.valor, JSON::parse(c.vacio));
    EXPECT_EQ(r.error, exp);
    const auto todas = m.Api().Log().Lines();
    std::vector<std::string> errores;
    for (size_t i = lineas; i < todas.size(); ++i)
      if (todas[i].first == 2) errores.push_back(todas[i].second);
    // Exactly one error line, with the bare text. A second one, or one with the method's prefix,
    // would mean that the call had gone on into the method's own failure path.
    EXPECT_EQ(errores, std::vector<std::string>{exp});
  }
  // The probe answers true even without a log-in, so the refusals above come from the missing user
  // and not from the connection.
  EXPECT_EQ(Resultado(m.Api().GetWith("Conectado", {kBasicMobile})).valor, true);

  // The password changed after the log-in.
  m.Db().ExecCommitted("UPDATE USR SET PASS='nueva' WHERE LOGIN='admin'");
  // These calls use the session m opened before the password changed. The user is checked again on
  // each call, so that session stops working without having been closed.
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string("stale session: ") + c.metodo);
    const Respuesta r = m.Llamar(c.metodo);
    EXPECT_EQ(r.valor, JSON::parse(c.vacio));
    EXPECT_EQ(r.error, c.fallo);
    EXPECT_TRUE(m.LogContiene(2, c.fallo));
  }
}

// A seller whose profile grants nothing is refused: the refusal's text alone
// reaches the app, and the line logged is the method's failure text.
TEST(MobileCatalogos, RefusalTexts) {
  // The user is created by the set-up function and logs in with valid credentials, so the refusals
  // below come from the profile and not from the session.
  MobileApi m(schema::Kind::Hotel, mobile_test::VendedorSinPermisos, "sinperm", "sinperm");
  struct Caso {
    const char* metodo;
    const char* error;
    const char* log;
  };
  // As with a stale session, the line logged for the boards leaves out the reason, while the other
  // two put the refusal's text after their own. The app gets the refusal without any prefix in all
  // three, so error and log are kept apart here.
  const Caso casos[] = {
      {"GetRegimenesJSONMobile", "No tiene permiso para consultar los regímenes.", "Error obteniendo regímenes."},
      {"GetConceptosCarteraJSONMobile", "No tiene permiso para consultar los conceptos de cartera.",
       "Error obteniendo conceptos de cartera: No tiene permiso para consultar los conceptos de cartera."},
      {"GetEstadosReservaJSONMobile", "No tiene permiso para consultar los estados de las reservas.",
       "Error obteniendo estados de reserva: No tiene permiso para consultar los estados de las reservas."},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.metodo);
    const Respuesta r = m.Llamar(c.metodo);
    EXPECT_EQ(r.valor, JSON::array());
    EXPECT_EQ(r.error, c.error);
    EXPECT_TRUE(m.LogContiene(2, c.log));
  }
}

}  // namespace
