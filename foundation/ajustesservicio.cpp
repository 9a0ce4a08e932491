#include "foundation/ajustesservicio.h"

#include <array>

#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/inifile.h"
#include "platform/scramble.h"

namespace {

using F = FormaAjuste;

constexpr const char* kMotivoAnulacion = "Error en el pago de Corv@na Web.";

// Defaults as each reader has always used them. Where only one program
// reads a key, both columns hold its default.
constexpr std::array kAjustes{
    // Server
    TAjusteServicio{"Server", "HttpPort", F::Entero, "8090", "8090"},
    // The local address the REST server listens on; "" = every interface.
    TAjusteServicio{"Server", "Direccion", F::Texto, "", ""},
    TAjusteServicio{"Server", "BDPort", F::Entero, "3050", "3050"},
    TAjusteServicio{"Server", "URL DS", F::Texto, "", ""},
    TAjusteServicio{"Server", "StartTime", F::FechaHora, nullptr, nullptr},
    TAjusteServicio{"Server", "FicheroCA", F::Texto, "", ""},  // CA bundle of outgoing TLS; "" = system store
    TAjusteServicio{"Server", "PassphraseCertificado", F::Secreto, "vuskeb", "vuskeb"},
    TAjusteServicio{"Server", "MaxSesiones", F::Entero, "10000", "10000"},
    // Logged-in sessions of one staff user; 0: no bound.
    TAjusteServicio{"Server", "MaxSesionesUsuario", F::Entero, "10", "10"},
    // Open connections in all and from one client address.
    TAjusteServicio{"Server", "MaxConexiones", F::Entero, "2000", "2000"},
    TAjusteServicio{"Server", "MaxConexionesPorIP", F::Entero, "200", "200"},
    // A request's body at most, in KiB.
    TAjusteServicio{"Server", "MaxKBPeticion", F::Entero, "8192", "8192"},
    // Reverse proxies whose word on the client is taken: addresses and blocks;
    // empty, those on this machine (the service's start).
    TAjusteServicio{"Server", "ProxiesDeConfianza", F::Direcciones, "", ""},
    // DB Access
    TAjusteServicio{"DB Access", "BD", F::Texto, "", ""},
    TAjusteServicio{"DB Access", "PasswordBD", F::Secreto, "qubitplow", "qubitplow"},
    // Prepared statements kept per pooled attachment; 0 keeps none.
    TAjusteServicio{"DB Access", "SentenciasPorConexion", F::Entero, "64", "64"},
    // Seconds a call waits for the database's answer before it is asked
    // whether it answers at all; 0: no limit; less: the default.
    TAjusteServicio{"DB Access", "LimiteEsperaBD", F::Entero, "30", "30"},
    // No-Ip
    TAjusteServicio{"No-Ip", "HabilitarNoIp", F::Booleano, "0", "0"},
    TAjusteServicio{"No-Ip", "Host", F::Texto, "", ""},
    TAjusteServicio{"No-Ip", "Usuario", F::Texto, "", ""},
    TAjusteServicio{"No-Ip", "Password", F::Secreto, "", ""},
    TAjusteServicio{"No-Ip", "URLActualizacion", F::Texto, "https://dynupdate.no-ip.com/nic/update",
                    "https://dynupdate.no-ip.com/nic/update"},
    TAjusteServicio{"No-Ip", "URLIPPublica", F::Texto, "https://checkip.dyndns.org/", "https://checkip.dyndns.org/"},
    TAjusteServicio{"No-Ip", "PermitirHTTP", F::Booleano, "0", "0"},
    // Reservas
    TAjusteServicio{"Reservas", "AnularReservasNoPagadas", F::Booleano, "0", "0"},
    TAjusteServicio{"Reservas", "IntervaloAnularReservas", F::Entero, "15", "15"},
    TAjusteServicio{"Reservas", "FechaAnularReservas", F::Fecha, nullptr, nullptr},
    TAjusteServicio{"Reservas", "MotivoAnulacion", F::Texto, kMotivoAnulacion, kMotivoAnulacion},
    TAjusteServicio{"Reservas", "AnularReservasSinIntentoPago", F::Booleano, "0", "0"},
    TAjusteServicio{"Reservas", "AumentarDispChannel", F::Booleano, "0", "0"},
    TAjusteServicio{"Reservas", "AvisoEmailAnulaciones", F::Booleano, "0", "0"},
    TAjusteServicio{"Reservas", "AsignarHabitacion", F::Booleano, "0", "0"},
    TAjusteServicio{"Reservas", "EstadoReserva", F::Texto, "No Confirmada", "No Confirmada"},
    TAjusteServicio{"Reservas", "ClienteGenerico", F::Entero, "0", "0"},
    TAjusteServicio{"Reservas", "NombreClienteGenerico", F::Texto, "", ""},
    // Lines one booking save or change may carry; the site sends a handful.
    TAjusteServicio{"Reservas", "MaxLineasReserva", F::Entero, "50", "50"},
    // Supplements and extra charges one booking line may carry, each.
    TAjusteServicio{"Reservas", "MaxElementosLinea", F::Entero, "50", "50"},
    // Who may call the booking site's account methods and the payment gateway's.
    TAjusteServicio{"Web", "IPsPermitidas", F::Direcciones, "", ""},
    TAjusteServicio{"Web", "Usuario", F::Texto, "", ""},
    TAjusteServicio{"Web", "Password", F::Secreto, "", ""},
    TAjusteServicio{"Pasarela", "IPsPermitidas", F::Direcciones, "", ""},
    TAjusteServicio{"Pasarela", "Usuario", F::Texto, "", ""},
    TAjusteServicio{"Pasarela", "Password", F::Secreto, "", ""},
    // Who may call the staff app's methods answered before a log-in; "" anyone.
    TAjusteServicio{"Mobile", "IPsPermitidas", F::Direcciones, "", ""},
    // ChannelManager: the channel managers' accounts, and the whole-request
    // limit of their requests in seconds (0 or less: this default).
    TAjusteServicio{"ChannelManager", "APIKeyRoomCloud", F::Secreto, "", ""},
    TAjusteServicio{"ChannelManager", "TokenWuBook", F::Secreto, "", ""},
    TAjusteServicio{"ChannelManager", "APIKeyWuBook", F::Secreto, "", ""},
    TAjusteServicio{"ChannelManager", "URLWuBook", F::Texto, "https://wired.wubook.net/xrws/",
                    "https://wired.wubook.net/xrws/"},
    TAjusteServicio{"ChannelManager", "TimeoutChannel", F::Entero, "120", "120"},
    // Email
    TAjusteServicio{"Email", "DestinatarioEmail", F::Texto, "", ""},
    TAjusteServicio{"Email", "RemitenteEmail", F::Texto, "", ""},
    TAjusteServicio{"Email", "DirRemitenteEmail", F::Texto, "", ""},
    TAjusteServicio{"Email", "HostSMTPEmail", F::Texto, "", ""},
    TAjusteServicio{"Email", "PuertoSMTPEmail", F::Entero, "465", "465"},
    TAjusteServicio{"Email", "UsuarioSMTPEmail", F::Texto, "", ""},
    TAjusteServicio{"Email", "PassSMTPEmail", F::Secreto, "", ""},
    TAjusteServicio{"Email", "TLSEmail", F::Booleano, "0", "0"},
    // The protocol list the dialog offers; every connection speaks TLS 1.2 or later whatever it says.
    TAjusteServicio{"Email", "SSLEmail", F::Entero, "0", "2"},
    TAjusteServicio{"Email", "AutentificacionEmail", F::Booleano, "0", "0"},
    TAjusteServicio{"Email", "CheckSvc", F::Booleano, "0", "0"},
    // A server without TLS is used only when this says so.
    TAjusteServicio{"Email", "PermitirSinTLS", F::Booleano, "0", "0"},
    // Base address of the mail-provider autoconfiguration lookup; no default.
    TAjusteServicio{"Email", "URLAutoconfiguracion", F::Texto, "", ""},
    // Escritorio: only the configuration program. Whole-request limit, in
    // seconds, of each of its network calls (public IP, dynamic-DNS test,
    // test mail, provider lookup, service-down notice).
    TAjusteServicio{"Escritorio", "LimiteRed", F::Entero, "8", "8"},
};

bool Igual(std::string_view a, std::string_view b) { return SameText(a, b); }

const char* Defecto(const TAjusteServicio& a, LectorAjuste lector) {
  return lector == LectorAjuste::Dialogo ? a.defectoDialogo : a.defectoServicio;
}

const TAjusteServicio& DeForma(std::string_view seccion, std::string_view clave, FormaAjuste forma) {
  const TAjusteServicio& a = AjusteServicio(seccion, clave);
  // A list of addresses is stored as text, and is read and written as text too.
  if (a.forma != forma && !(forma == F::Texto && a.forma == F::Direcciones))
    throw Exception("CorvanaSvc.ini: [" + std::string(seccion) + "] " + std::string(clave) +
                    " is not read in that form");
  return a;
}

}  // namespace

std::span<const TAjusteServicio> AjustesServicio() { return kAjustes; }

const TAjusteServicio& AjusteServicio(std::string_view seccion, std::string_view clave) {
  for (const TAjusteServicio& a : kAjustes)
    if (Igual(a.seccion, seccion) && Igual(a.clave, clave)) return a;
  throw Exception("CorvanaSvc.ini has no key [" + std::string(seccion) + "] " + std::string(clave));
}

std::string LeerAjusteTexto(const TIniFile& ini, std::string_view seccion, std::string_view clave,
                            LectorAjuste lector) {
  const TAjusteServicio& a = DeForma(seccion, clave, F::Texto);
  return ini.ReadString(a.seccion, a.clave, Defecto(a, lector));
}

AddressList LeerListaDirecciones(const TIniFile& ini, std::string_view seccion, std::string_view clave) {
  const TAjusteServicio& a = DeForma(seccion, clave, F::Direcciones);
  return AddressList(ini.ReadString(a.seccion, a.clave, a.defectoServicio));
}

std::vector<std::string> AvisosListasDirecciones(const TIniFile& ini) {
  std::vector<std::string> avisos;
  for (const TAjusteServicio& a : kAjustes) {
    if (a.forma != F::Direcciones) continue;
    const AddressList lista = LeerListaDirecciones(ini, a.seccion, a.clave);
    for (const std::string& entrada : lista.Unread())
      avisos.push_back(std::string("[") + a.seccion + "] " + a.clave + ": \"" + entrada +
                       "\" no es una direcci\xC3\xB3n ni un bloque; no coincide con ninguna direcci\xC3\xB3n");
  }
  return avisos;
}

int LeerAjusteEntero(const TIniFile& ini, std::string_view seccion, std::string_view clave, LectorAjuste lector) {
  const TAjusteServicio& a = DeForma(seccion, clave, F::Entero);
  return ini.ReadInteger(a.seccion, a.clave, StrToInt(Defecto(a, lector)));
}

int LeerAjustePositivo(const TIniFile* ini, std::string_view seccion, std::string_view clave) {
  const TAjusteServicio& a = DeForma(seccion, clave, F::Entero);
  const int defecto = StrToInt(a.defectoServicio);
  const int valor = ini ? ini->ReadInteger(a.seccion, a.clave, defecto) : defecto;
  return valor > 0 ? valor : defecto;
}

bool LeerAjusteBool(const TIniFile& ini, std::string_view seccion, std::string_view clave, LectorAjuste lector) {
  const TAjusteServicio& a = DeForma(seccion, clave, F::Booleano);
  return ini.ReadBool(a.seccion, a.clave, std::string_view(Defecto(a, lector)) == "1");
}

TDateTime LeerAjusteFecha(const TIniFile& ini, std::string_view seccion, std::string_view clave) {
  const TAjusteServicio& a = AjusteServicio(seccion, clave);
  if (a.forma == F::Fecha) return ini.ReadDate(a.seccion, a.clave, Date());
  DeForma(seccion, clave, F::FechaHora);
  return ini.ReadDateTime(a.seccion, a.clave, Now());
}

std::string LeerAjusteSecreto(const TIniFile& ini, std::string_view seccion, std::string_view clave,
                              LectorAjuste lector) {
  const TAjusteServicio& a = DeForma(seccion, clave, F::Secreto);
  const std::string valor = ini.ReadString(a.seccion, a.clave, "");
  if (valor.empty()) return Defecto(a, lector);
  return UnscrambleString(valor, kSettingsScrambleKey, kSettingsScrambleC1, kSettingsScrambleC2);
}

void EscribirAjusteTexto(TIniFile& ini, std::string_view seccion, std::string_view clave, const std::string& valor) {
  const TAjusteServicio& a = DeForma(seccion, clave, F::Texto);
  ini.WriteString(a.seccion, a.clave, valor);
}

void EscribirAjusteEntero(TIniFile& ini, std::string_view seccion, std::string_view clave, int valor) {
  const TAjusteServicio& a = DeForma(seccion, clave, F::Entero);
  ini.WriteInteger(a.seccion, a.clave, valor);
}

void EscribirAjusteBool(TIniFile& ini, std::string_view seccion, std::string_view clave, bool valor) {
  const TAjusteServicio& a = DeForma(seccion, clave, F::Booleano);
  ini.WriteBool(a.seccion, a.clave, valor);
}

void EscribirAjusteFecha(TIniFile& ini, std::string_view seccion, std::string_view clave, TDateTime valor) {
  const TAjusteServicio& a = AjusteServicio(seccion, clave);
  if (a.forma == F::Fecha) return ini.WriteDate(a.seccion, a.clave, valor);
  DeForma(seccion, clave, F::FechaHora);
  ini.WriteDateTime(a.seccion, a.clave, valor);
}

void EscribirAjusteSecreto(TIniFile& ini, std::string_view seccion, std::string_view clave, const std::string& plano) {
  const TAjusteServicio& a = DeForma(seccion, clave, F::Secreto);
  ini.WriteString(a.seccion, a.clave,
                  ScrambleString(plano, kSettingsScrambleKey, kSettingsScrambleC1, kSettingsScrambleC2));
}

std::string ClaveTipoHabitacion(const std::string& tipo, const std::string& descripcion, const std::string& cama) {
  return tipo + "  ( " + descripcion + (cama.empty() ? "" : " - " + cama) + " )";
}

std::string ClaveHabitacion(const std::string& habitacion, const std::string& tipo) {
  return habitacion + "  ( " + tipo + " )";
}
