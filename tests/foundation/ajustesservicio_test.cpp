// The keys of "CorvanaSvc.ini" read through their one table: each reader's
// default, what is written reads back, and scrambled passwords.
#include "foundation/ajustesservicio.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/addresslist.h"
#include "platform/errors.h"
#include "platform/inifile.h"
#include "support/testdb.h"

namespace {

struct Defecto {
  const char* seccion;
  const char* clave;
  std::string dialogo, servicio;  // as read: integers and booleans in decimal
};

std::string Leido(const TIniFile& ini, const TAjusteServicio& a, LectorAjuste lector) {
  switch (a.forma) {
    case FormaAjuste::Entero: return std::to_string(LeerAjusteEntero(ini, a.seccion, a.clave, lector));
    case FormaAjuste::Booleano: return LeerAjusteBool(ini, a.seccion, a.clave, lector) ? "1" : "0";
    case FormaAjuste::Secreto: return LeerAjusteSecreto(ini, a.seccion, a.clave, lector);
    default: return LeerAjusteTexto(ini, a.seccion, a.clave, lector);
  }
}

}  // namespace

// A missing file reads as every key absent: each reader gets its own default.
TEST(AjustesServicio, AMissingFileGivesEachReadersDefault) {
  TempDir dir;
  const TIniFile ini(dir.path + "/CorvanaSvc.ini");
  const Defecto casos[] = {
      {"Server", "HttpPort", "8090", "8090"},
      {"Server", "BDPort", "3050", "3050"},
      {"DB Access", "BD", "", ""},
      {"No-Ip", "HabilitarNoIp", "0", "0"},
      {"Reservas", "AnularReservasNoPagadas", "0", "0"},
      {"Reservas", "IntervaloAnularReservas", "15", "15"},
      {"Reservas", "MotivoAnulacion", "Error en el pago de Corv@na Web.", "Error en el pago de Corv@na Web."},
      {"Reservas", "EstadoReserva", "No Confirmada", "No Confirmada"},
      {"Email", "PuertoSMTPEmail", "465", "465"},
      {"Email", "SSLEmail", "0", "2"},
      {"Email", "CheckSvc", "0", "0"},
      {"Email", "URLAutoconfiguracion", "", ""},
      {"ChannelManager", "TimeoutChannel", "120", "120"},
  };
  for (const Defecto& c : casos) {
    SCOPED_TRACE(std::string(c.seccion) + "/" + c.clave);
    const TAjusteServicio& a = AjusteServicio(c.seccion, c.clave);
    EXPECT_EQ(Leido(ini, a, LectorAjuste::Dialogo), c.dialogo);
    EXPECT_EQ(Leido(ini, a, LectorAjuste::Servicio), c.servicio);
  }
  EXPECT_EQ(LeerAjusteFecha(ini, "Reservas", "FechaAnularReservas").Val, Date().Val);
}

// Every key of the table writes and reads back in its form; the file holds
// the forms the service has always read ("1"/"0", decimal, scrambled).
TEST(AjustesServicio, EveryKeyReadsBackWhatWasWritten) {
  TempDir dir;
  TIniFile ini(dir.path + "/CorvanaSvc.ini");
  const TDateTime fecha = EncodeDate(2024, 3, 15);
  for (const TAjusteServicio& a : AjustesServicio()) {
    SCOPED_TRACE(std::string(a.seccion) + "/" + a.clave);
    switch (a.forma) {
      case FormaAjuste::Texto:
      case FormaAjuste::Direcciones:
        EscribirAjusteTexto(ini, a.seccion, a.clave, std::string("valor ñ ") + a.clave);
        EXPECT_EQ(LeerAjusteTexto(ini, a.seccion, a.clave), std::string("valor ñ ") + a.clave);
        break;
      case FormaAjuste::Entero:
        EscribirAjusteEntero(ini, a.seccion, a.clave, 4321);
        EXPECT_EQ(ini.ReadString(a.seccion, a.clave, ""), "4321");
        EXPECT_EQ(LeerAjusteEntero(ini, a.seccion, a.clave, LectorAjuste::Dialogo), 4321);
        break;
      case FormaAjuste::Booleano:
        EscribirAjusteBool(ini, a.seccion, a.clave, true);
        EXPECT_EQ(ini.ReadString(a.seccion, a.clave, ""), "1");
        EXPECT_TRUE(LeerAjusteBool(ini, a.seccion, a.clave));
        EscribirAjusteBool(ini, a.seccion, a.clave, false);
        EXPECT_FALSE(LeerAjusteBool(ini, a.seccion, a.clave));
        break;
      case FormaAjuste::Secreto:
        EscribirAjusteSecreto(ini, a.seccion, a.clave, "clave ñ");
        EXPECT_EQ(ini.ReadString(a.seccion, a.clave, "").find("clave"), std::string::npos) << "stored scrambled";
        EXPECT_EQ(LeerAjusteSecreto(ini, a.seccion, a.clave), "clave ñ");
        break;
      case FormaAjuste::Fecha:
      case FormaAjuste::FechaHora:
        EscribirAjusteFecha(ini, a.seccion, a.clave, fecha);
        EXPECT_EQ(LeerAjusteFecha(ini, a.seccion, a.clave).Val, fecha.Val);
        break;
    }
  }
}

// A number that is not one falls back on the default; a scrambled value that
// is not one raises; a key outside the table, or read in another form, is refused.
TEST(AjustesServicio, BadValuesAndUnknownKeys) {
  TempDir dir;
  std::ofstream(dir.path + "/CorvanaSvc.ini") << "[Server]\r\nHttpPort=abc\r\n[Email]\r\nPassSMTPEmail=zz\r\n";
  const TIniFile ini(dir.path + "/CorvanaSvc.ini");
  EXPECT_EQ(LeerAjusteEntero(ini, "server", "httpport"), 8090);
  EXPECT_THROW(LeerAjusteSecreto(ini, "Email", "PassSMTPEmail"), EConvertError);
  EXPECT_THROW(LeerAjusteTexto(ini, "Server", "NoExiste"), Exception);
  EXPECT_THROW(LeerAjusteTexto(ini, "Server", "HttpPort"), Exception);
}

// A limit only a value above 0 sets: anything else, and no file, is the
// table's default.
TEST(AjustesServicio, APositiveLimitFallsBackOnTheTablesDefault) {
  TempDir dir;
  TIniFile ini(dir.path + "/CorvanaSvc.ini");
  const struct {
    const char* escrito;  // nullptr: the key absent
    int leido;
  } casos[] = {{nullptr, 120}, {"45", 45}, {"1", 1}, {"0", 120}, {"-3", 120}, {"", 120}, {"abc", 120}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.escrito ? c.escrito : "(absent)");
    if (c.escrito) ini.WriteString("ChannelManager", "TimeoutChannel", c.escrito);
    else ini.DeleteKey("ChannelManager", "TimeoutChannel");
    EXPECT_EQ(LeerAjustePositivo(&ini, "ChannelManager", "TimeoutChannel"), c.leido);
  }
  EXPECT_EQ(LeerAjustePositivo(nullptr, "ChannelManager", "TimeoutChannel"), 120);
  EXPECT_THROW(LeerAjustePositivo(nullptr, "Email", "HostSMTPEmail"), Exception);
}

// Every list of addresses of the file is read by one function, which
// answers what a caller is matched against, and at the start one warning a
// list entry that is no address or block names the section, the key and the
// entry; ";" separates entries as "," does.
TEST(AjustesServicio, AddressListsAreReadOneWayAndTheirUnreadEntriesNamed) {
  TempDir dir;
  TIniFile ini(dir.path + "/CorvanaSvc.ini");
  ini.WriteString("Mobile", "IPsPermitidas", "127.0.0.1/33, garbage");
  ini.WriteString("Web", "IPsPermitidas", "192.0.2.10;192.0.2.11");
  ini.WriteString("Pasarela", "IPsPermitidas", "192.0.2.20 192.0.2.21");
  ini.WriteString("Server", "ProxiesDeConfianza", "nginx.local, 10.0.0.5");
  struct Caso {
    const char* seccion;
    const char* clave;
    const char* direccion;
    bool contiene;
    bool escrita;
  };
  const Caso casos[] = {
      {"Mobile", "IPsPermitidas", "127.0.0.1", false, true},  // nothing read: nobody
      {"Web", "IPsPermitidas", "192.0.2.11", true, true},
      {"Pasarela", "IPsPermitidas", "192.0.2.20", false, true},
      {"Server", "ProxiesDeConfianza", "10.0.0.5", true, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.seccion) + "/" + c.clave);
    const AddressList lista = LeerListaDirecciones(ini, c.seccion, c.clave);
    EXPECT_EQ(lista.Contains(c.direccion), c.contiene);
    EXPECT_EQ(lista.Written(), c.escrita);
  }
  EXPECT_THROW(LeerListaDirecciones(ini, "Web", "Usuario"), Exception);  // no list
  const char* const kNinguna = "\" no es una direcci\xC3\xB3n ni un bloque; no coincide con ninguna direcci\xC3\xB3n";
  EXPECT_EQ(AvisosListasDirecciones(ini),
            (std::vector<std::string>{"[Server] ProxiesDeConfianza: \"nginx.local" + std::string(kNinguna),
                                      "[Pasarela] IPsPermitidas: \"192.0.2.20 192.0.2.21" + std::string(kNinguna),
                                      "[Mobile] IPsPermitidas: \"127.0.0.1/33" + std::string(kNinguna),
                                      "[Mobile] IPsPermitidas: \"garbage" + std::string(kNinguna)}));
}
