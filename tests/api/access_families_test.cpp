// Who reaches each method, over HTTPS on the real server class: every
// registered method has its family in the table below (a method added
// without one fails here), and a stranger reaches exactly the open ones while
// [Web] and [Pasarela] set nothing; a request a proxy passed on from this
// machine is no local caller for that default.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/acceso.h"
#include "api/corvanasvc.h"
#include "api_test_server.h"
#include "foundation/stringsutils.h"
#include "mobile_test_support.h"
#include "platform/scramble.h"
#include "platform/servicelog.h"

namespace {

using api_test::ApiServer;
using Headers = std::vector<std::pair<std::string, std::string>>;

enum class Familia {
  Abierta,   // anyone: catalogue, prices, free counts, the booking save, the staff app's log-in
  Web,       // [Web]: accounts, booking changes, guests' names, the hotel's figures, fetching from outside
  Pasarela,  // [Pasarela]: payments and billing
  Personal,  // the staff app's methods: a session a staff member logged in to
};

const std::map<std::string, Familia> kFamilias = {
    // catalogue, prices, free counts and the booking save
    {"GetTiposDocumentosIdentidad", Familia::Abierta},
    {"GetTiposDocumentosIdentidadJSON", Familia::Abierta},
    {"GetTiposTarjeta", Familia::Abierta},
    {"GetTiposTarjetaJSON", Familia::Abierta},
    {"GetPaises", Familia::Abierta},
    {"GetPaisesJSON", Familia::Abierta},
    {"GetProvincias", Familia::Abierta},
    {"GetProvinciasJSON", Familia::Abierta},
    {"GetAutonomias", Familia::Abierta},
    {"GetAutonomiasJSON", Familia::Abierta},
    {"GetRegimenes", Familia::Abierta},
    {"GetRegimenesJSON", Familia::Abierta},
    {"GetTarifasWeb", Familia::Abierta},
    {"GetTarifasWebJSON", Familia::Abierta},
    {"GetTiposHabitacion", Familia::Abierta},
    {"GetTiposHabitacionJSON", Familia::Abierta},
    {"GetTiposHabitacionConLibresJSON", Familia::Abierta},
    {"GetTiposHabitacionJSON_V5", Familia::Abierta},
    {"GetHabitacionesLibresTipo", Familia::Abierta},
    {"GetHabitacionesLibres", Familia::Abierta},
    {"GetHabitaciones", Familia::Abierta},
    {"GetHabitacionesJSON", Familia::Abierta},
    {"GetDatosCalendarioJSON", Familia::Abierta},
    {"GetDatosTarifa", Familia::Abierta},
    {"GetDatosTarifaJSON", Familia::Abierta},
    {"CalcularPrecioBaseDetalle", Familia::Abierta},
    {"CalcularPrecioFinalDetalle", Familia::Abierta},
    {"CalcularPrecioBaseDetalleJSON", Familia::Abierta},
    {"CalcularPrecioFinalDetalleJSON", Familia::Abierta},
    {"CalcularPrecioFinalDetalleJSON_V5", Familia::Abierta},
    {"GuardarReserva", Familia::Abierta},
    {"GuardarReservaJSON", Familia::Abierta},
    // the booking site's own
    {"HacerLogin", Familia::Web},
    {"ExisteCliente", Familia::Web},
    {"ExisteClienteDNI", Familia::Web},
    {"CambioPass", Familia::Web},
    {"RecuperarPass", Familia::Web},
    {"AltaCliente", Familia::Web},
    {"ModificaCliente", Familia::Web},
    {"GetDatosCliente", Familia::Web},
    {"GetReservasCliente", Familia::Web},
    {"GetReservasClienteJSON", Familia::Web},
    {"ModificarReserva", Familia::Web},
    {"GetHabitacionesNoLibres", Familia::Web},
    {"GetOcupacionMensual", Familia::Web},
    {"GetOcupacionMensualJSON", Familia::Web},
    {"GetFacturacionMensual", Familia::Web},
    {"GetFacturacionMensualJSON", Familia::Web},
    {"DescargarReservasChannelManagerWeb", Familia::Web},
    // the payment gateway and billing
    {"GetPrimerCodigoLibreFormaPago", Familia::Pasarela},
    {"AnadirDepositoReservaWeb", Familia::Pasarela},
    {"AnadirObservacionesReservaWeb", Familia::Pasarela},
    {"EliminarReservaWeb", Familia::Pasarela},
    {"AnularReservaWeb", Familia::Pasarela},
    {"AnularReserva", Familia::Pasarela},
    {"Facturar", Familia::Pasarela},
    {"FacturarAnulacion", Familia::Pasarela},
    {"GetFormasPago", Familia::Pasarela},
    {"GetFormasPagoJSON", Familia::Pasarela},
    {"GetFacturasCliente", Familia::Pasarela},
    {"GetFacturasClienteJSON", Familia::Pasarela},
    // the staff app before its log-in
    {"GetListaBD", Familia::Abierta},
    {"LoginBDString", Familia::Abierta},
    {"getVersionServicioJSON", Familia::Abierta},
    {"getEmpleados", Familia::Abierta},
    {"getVersionBD", Familia::Abierta},
    {"Conectado", Familia::Abierta},
    // the staff app
    {"GetRegimenesJSONMobile", Familia::Personal},
    {"GetDatosTarifaJSONMobile", Familia::Personal},
    {"GetUbicacionesGeograficasJSONMobile", Familia::Personal},
    {"GetConceptosCarteraJSONMobile", Familia::Personal},
    {"GetEstadosReservaJSONMobile", Familia::Personal},
    {"GetConfiguracionCorvana", Familia::Personal},
    {"ComprobarDisponibilidadChannelManager", Familia::Personal},
    {"DescargarReservasChannelManager", Familia::Personal},
    {"getClientesJSON", Familia::Personal},
    {"AltaClienteMobile", Familia::Personal},
    {"GetListadoGobernanta", Familia::Personal},
    {"GetListadoCocina", Familia::Personal},
    {"GetHabitacionesGobernantaJSON", Familia::Personal},
    {"GetHabitacionesOcupadasJSON", Familia::Personal},
    {"GetBloqueosHabitacionJSON", Familia::Personal},
    {"CambiarDisponibilidad", Familia::Personal},
    {"GetHabitacionesDetalleLibres", Familia::Personal},
    {"GetHabitacionesDetalleLibresEdicion", Familia::Personal},
    {"GetNotasFecha", Familia::Personal},
    {"GuardarNota", Familia::Personal},
    {"EliminarNota", Familia::Personal},
    {"GetBloqueosIntervalo", Familia::Personal},
    {"GuardarBloqueo", Familia::Personal},
    {"EliminarBloqueo", Familia::Personal},
    {"AplicarOfertasDetalleReserva", Familia::Personal},
    {"GuardarReservaMobile", Familia::Personal},
    {"ActualizarReservaMobile", Familia::Personal},
    {"EliminarReservaMobile", Familia::Personal},
    {"AnularReservaMobile", Familia::Personal},
    {"GetDetallesReservaMobile", Familia::Personal},
};

std::string ErrorBody(const char* text) { return nlohmann::json{{"error", text}}.dump(); }

const char* const kFuera = "203.0.113.10";
const char* const kExpirada = "Corvana Mobile. Usuario no v\xC3\xA1lido. Sesi\xC3\xB3n expirada";

TEST(AccessFamilies, EveryRegisteredMethodHasItsFamily) {
  FakeSvcContext ctx;
  const api::ClaseServidor cls = ClaseCorvanaSvc(ctx);
  std::vector<std::string> registrados, sinFamilia;
  for (const auto& [nombre, fn] : cls.Def().methods) {
    registrados.push_back(nombre);
    if (!kFamilias.count(nombre)) sinFamilia.push_back(nombre);
  }
  EXPECT_EQ(sinFamilia, std::vector<std::string>()) << "methods without a family in this table";
  for (const auto& [nombre, familia] : kFamilias)
    EXPECT_NE(std::find(registrados.begin(), registrados.end(), nombre), registrados.end()) << nombre;
}

// While [Web] and [Pasarela] set nothing, a caller from elsewhere (no
// parameters, no session of the staff app) is refused by the family's error
// reply, the staff app's methods answer that the session expired, and the
// open ones answer something else; after each refusal a normal call answers.
TEST(AccessFamilies, AStrangerReachesTheOpenMethodsAlone) {
  ApiServer api(schema::Kind::Hotel);
  api.SetClientAddress(kFuera);
  for (const auto& [metodo, familia] : kFamilias) {
    SCOPED_TRACE(metodo);
    // A change without a header answers its locator before anything else.
    const std::string parametros = metodo == "ModificarReserva"
                                       ? "/1/R0000001/CONH/" + SegmentoURL("Intruso--600000000--2030-01-01--0--0--0")
                                       : "";
    const rest_test::Reply r = api.Get(metodo + parametros);
    switch (familia) {
      case Familia::Web:
        EXPECT_EQ(r.status, 500);
        EXPECT_EQ(r.body, ErrorBody(api::TextoSinAjuste(api::Acceso::Web)));
        break;
      case Familia::Pasarela:
        EXPECT_EQ(r.status, 500);
        EXPECT_EQ(r.body, ErrorBody(api::TextoSinAjuste(api::Acceso::Pasarela)));
        break;
      case Familia::Personal: EXPECT_EQ(mobile_test::Resultado(r).error, kExpirada); break;
      case Familia::Abierta:
        EXPECT_EQ(r.body.find("Acceso denegado"), std::string::npos) << r.body;
        EXPECT_EQ(r.body.find(kExpirada), std::string::npos) << r.body;
        break;
    }
    EXPECT_EQ(api.Get("GetTiposTarjetaJSON").status, 200);
  }
}

// A refused caller's line names the method by the name it is registered
// under (the frame's, `__func__`), for every method of a family whose
// section limits who calls: a JSON twin that ran its sibling's frame named
// the sibling.
TEST(AccessFamilies, ARefusalNamesTheRegisteredMethod) {
  ApiServer api(schema::Kind::Hotel);
  api.SetClientAddress(kFuera);
  for (const char* seccion : {"Web", "Pasarela"}) api.Ini().WriteString(seccion, "IPsPermitidas", "10.0.0.0/8");
  const std::string prefijo = "Acceso denegado a ";
  const std::string sufijo = std::string(" desde ") + kFuera;
  for (const auto& [metodo, familia] : kFamilias) {
    if (familia != Familia::Web && familia != Familia::Pasarela) continue;
    SCOPED_TRACE(metodo);
    const size_t antes = api.Log().Lines().size();
    const std::string parametros = metodo == "ModificarReserva"
                                       ? "/1/R0000001/CONH/" + SegmentoURL("Intruso--600000000--2030-01-01--0--0--0")
                                       : "";
    api.Get(metodo + parametros);
    std::vector<std::string> nombrados;
    const auto lineas = api.Log().Lines();
    for (size_t i = antes; i < lineas.size(); ++i) {
      const std::string& l = lineas[i].second;
      if (l.starts_with(prefijo) && l.ends_with(sufijo))
        nombrados.push_back(l.substr(prefijo.size(), l.size() - prefijo.size() - sufijo.size()));
    }
    EXPECT_EQ(nombrados, std::vector<std::string>{metodo});
  }
}

// The proxy a README recommends for several instances: every caller arrives
// from this machine, so a request carrying a proxy's header is no local
// caller while [Web] sets nothing; an address list or a user that lets it in
// still does.
TEST(AccessFamilies, ARequestAProxyPassedOnIsNoLocalCaller) {
  ApiServer api(schema::Kind::Hotel);
  const std::string refusal = ErrorBody(api::TextoSinAjuste(api::Acceso::Web));
  const Headers credenciales = {{"Authorization", "Basic cmVzZXJ2YXM6czNjcjN0"}};  // reservas:s3cr3t
  struct Case {
    const char* name;
    const char* ips;
    const char* usuario;
    Headers headers;
    bool allowed;
  };
  const Case cases[] = {
      {"no proxy", "", "", {}, true},
      {"Forwarded", "", "", {{"Forwarded", "for=198.51.100.9;proto=https"}}, false},
      {"X-Forwarded-For", "", "", {{"X-Forwarded-For", "198.51.100.9"}}, false},
      {"X-Real-IP", "", "", {{"X-Real-IP", "198.51.100.9"}}, false},
      {"header in lower case", "", "", {{"x-forwarded-for", "198.51.100.9"}}, false},
      {"an empty header", "", "", {{"X-Forwarded-For", ""}}, false},
      {"this machine listed", "127.0.0.1", "", {{"X-Forwarded-For", "198.51.100.9"}}, true},
      {"the user", "", "reservas", {{"X-Real-IP", "198.51.100.9"}, credenciales[0]}, true},
      {"the user, no credentials", "", "reservas", {{"X-Real-IP", "198.51.100.9"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    api.Ini().WriteString("Web", "IPsPermitidas", c.ips);
    api.Ini().WriteString("Web", "Usuario", c.usuario);
    api.Ini().WriteString("Web", "Password",
                          ScrambleString("s3cr3t", kSettingsScrambleKey, kSettingsScrambleC1, kSettingsScrambleC2));
    for (const char* path : {"GetHabitacionesNoLibres/2020-01-01/2030-12-31", "ExisteCliente/marta%40example.com"}) {
      SCOPED_TRACE(path);
      const rest_test::Reply r = api.Get(path, c.headers);
      if (c.allowed) {
        EXPECT_EQ(r.status, 200) << r.body;
      } else {
        EXPECT_EQ(r.status, 500);
        if (!*c.usuario) {
          EXPECT_EQ(r.body, refusal);
        }
      }
      // The catalogue answers the proxy's callers all the same.
      EXPECT_EQ(api.Get("GetTiposTarjetaJSON", c.headers).status, 200);
    }
  }
}

// The credentials of [Web] and [Pasarela] behind the proxy of several
// instances, not named in [Server] ProxiesDeConfianza, where the site, the
// gateway and any stranger all arrive from 127.0.0.1: whatever a stranger's
// wrong pairs did before, from that address or from many, the right pair is
// answered on every call, and the stranger's pairs are refused all the same.
// The proxy's address, which every caller shares, is never refused by the
// bound (no line locks it); past fifty from everywhere other addresses are
// slowed (its line once), and a call without credentials counts nothing.
TEST(AccessFamilies, AStrangersWrongPairsNeverTurnTheSectionsRightPairAway) {
  ApiServer api(schema::Kind::Hotel);
  const Headers proxy = {{"X-Forwarded-For", "198.51.100.9"}};
  const Headers buenas = {proxy[0], {"Authorization", "Basic cmVzZXJ2YXM6czNjcjN0"}};  // reservas:s3cr3t
  const Headers malas = {proxy[0], {"Authorization", "Basic cmVzZXJ2YXM6czNjcjNU"}};   // reservas:s3cr3T
  const char* const kProxy = "127.0.0.1";
  auto now = std::chrono::system_clock::now();
  api_test::RelojLimites([&now] { return now; });
  struct Ataque {
    const char* nombre;
    int direcciones;         // 1: the proxy's own; more: one wrong pair from each of so many
    int malas;               // wrong pairs from each
    bool sinCredenciales;    // the pairs carry no credentials at all
    int sitioEntreMedias;    // the site's calls after the first four wrong pairs
    int cadaDiezSegundos;    // then one more wrong pair every 10 s, the site calling between them
    int bloqueos, frenados;  // the lines: address locked, section slowed
  };
  const Ataque ataques[] = {
      {"five wrong pairs from the proxy's address", 1, 5, false, 0, 0, 0, 0},
      {"the site's successes between the stranger's pairs", 1, 5, false, 3, 0, 0, 0},
      {"ten wrong pairs from ten addresses", 10, 1, false, 0, 0, 0, 0},
      {"then one every 10 s for 9 minutes", 10, 1, false, 0, 54, 0, 1},
      {"sixty wrong pairs from sixty addresses", 60, 1, false, 0, 0, 0, 1},
      {"twenty calls without credentials", 1, 20, true, 0, 0, 0, 0},
  };
  struct Seccion {
    const char* nombre;
    const char* clave;  // as the lines name it
    const char* path;
  };
  for (const Seccion& seccion : {Seccion{"Web", "[web]", "ExisteCliente/marta%40example.com"},
                                 Seccion{"Pasarela", "[pasarela]", "GetFormasPagoJSON"}}) {
    SCOPED_TRACE(seccion.nombre);
    api_test::PedirPar(api.Ini(), seccion.nombre, "reservas", "s3cr3t");
    for (const Ataque& a : ataques) {
      SCOPED_TRACE(a.nombre);
      api_test::VaciarLimites();
      now = std::chrono::system_clock::now();
      const size_t lineasAntes = api.Log().Lines().size();
      auto desde = [&](int i) {
        api.SetClientAddress(a.direcciones == 1 ? kProxy : "198.51.100." + std::to_string(i + 1));
      };
      auto servida = [&](const Headers& h) {
        return api.Get(seccion.path, h).body.find("Acceso denegado") == std::string::npos;
      };
      int sitioServido = 0, sitioLlamadas = 0;
      auto sitio = [&] {
        api.SetClientAddress(kProxy);
        ++sitioLlamadas;
        sitioServido += servida(buenas);
      };
      for (int i = 0; i < a.direcciones; ++i)
        for (int n = 0; n < a.malas; ++n) {
          if (n == 4)
            for (int k = 0; k < a.sitioEntreMedias; ++k) sitio();
          desde(i);
          EXPECT_FALSE(servida(a.sinCredenciales ? proxy : malas)) << i << "/" << n;
        }
      for (int i = 0; i < a.cadaDiezSegundos; ++i) {
        now += std::chrono::seconds(10);
        api.SetClientAddress("203.0.113." + std::to_string(i + 1));
        EXPECT_FALSE(servida(malas)) << i;
        sitio();
      }
      for (int k = 0; k < 10; ++k) sitio();
      EXPECT_EQ(sitioServido, sitioLlamadas);
      // The stranger's next wrong pair is refused.
      desde(0);
      EXPECT_FALSE(servida(malas));
      int bloqueos = 0, frenados = 0;
      const auto lineas = api.Log().Lines();
      for (size_t i = lineasAntes; i < lineas.size(); ++i) {
        const std::string& linea = lineas[i].second;
        bloqueos += linea == std::string("Acceso rechazado durante 15 minutos: 5 credenciales fallidas de ") +
                                 seccion.clave + " desde la direcci\xC3\xB3n 127.0.0.1";
        frenados += linea == std::string("Acceso frenado: 50 credenciales fallidas de ") + seccion.clave +
                                 " desde direcciones no conocidas en 15 minutos; uno por segundo";
      }
      EXPECT_EQ(bloqueos, a.bloqueos);
      EXPECT_EQ(frenados, a.frenados);
      EXPECT_EQ(api.Get("GetTiposTarjetaJSON").status, 200);
    }
    api.Ini().WriteString(seccion.nombre, "Usuario", "");
  }
  api_test::VaciarLimites();
  api_test::RelojLimites({});
}

// The start says what a proxy needs: a user, whenever nothing is set and
// whenever this machine is let in by address alone.
TEST(AccessFamilies, TheStartSaysThatBehindAProxyASectionNeedsAUser) {
  TempDir dir;
  struct Case {
    const char* ips;
    const char* usuario;
    bool warned;
  };
  const Case cases[] = {
      {"", "", true},
      {"127.0.0.1", "", true},
      {"10.0.0.0/8, ::1", "", true},
      {"127.0.0.1", "web", false},
      {"198.51.100.20", "", false},
      {"", "web", false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ips) + " / " + c.usuario);
    FakeSvcContext ctx;
    ctx.AbrirIni(dir.File(std::string("a").append(std::to_string(n++)) + ".ini"));
    for (const char* seccion : {"Web", "Pasarela"}) {
      ctx.ini->WriteString(seccion, "IPsPermitidas", c.ips);
      ctx.ini->WriteString(seccion, "Usuario", c.usuario);
    }
    api::AvisarSiAccesoAbierto(ctx);
    for (const char* seccion : {"[Web]", "[Pasarela]"}) {
      int proxy = 0;
      for (const auto& [level, text] : ctx.log.Lineas())
        if (text.find(seccion) != std::string::npos && text.find("proxy") != std::string::npos &&
            text.find("Usuario y Password") != std::string::npos && level == kLogWarning)
          ++proxy;
      EXPECT_EQ(proxy, c.warned ? 1 : 0) << seccion;
    }
  }
}

// The start's warnings say where the administrator sets the keys (the
// configuration program's "Acceso" tab), and fit whole in one record of the
// log, which cuts a longer text: the warning of a section that sets nothing,
// and that of a list admitting this machine without a user.
TEST(AccessFamilies, TheStartWarningsNameTheSettingsTabAndFitOneLogRecord) {
  TempDir dir;
  const char* const listas[] = {"", "127.0.0.1", "::1, 198.51.100.20"};
  int n = 0;
  for (const char* ips : listas) {
    SCOPED_TRACE(std::string("IPsPermitidas=") + ips);
    FakeSvcContext ctx;
    ctx.AbrirIni(dir.File(std::string("t").append(std::to_string(n++)).append(".ini")));
    for (const char* seccion : {"Web", "Pasarela"}) ctx.ini->WriteString(seccion, "IPsPermitidas", ips);
    api::AvisarSiAccesoAbierto(ctx);
    int avisos = 0;
    for (const auto& [level, text] : ctx.log.Lineas()) {
      SCOPED_TRACE(text);
      ++avisos;
      EXPECT_NE(text.find("CorvanaSvcConfig, Configuraci\xC3\xB3n, pesta\xC3\xB1"
                          "a \"Acceso\""),
                std::string::npos);
      EXPECT_EQ(ParseLogRecord(BuildLogRecord(Now(), uint8_t(level), text)).text, text) << "cut in the log";
    }
    EXPECT_EQ(avisos, 2) << "[Web] and [Pasarela]";
  }
}

}  // namespace
