#include "api/acceso.h"
#include "foundation/ajustesservicio.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>
#include <utility>

#include "api/callcontext.h"
#include "api/fallosdireccion.h"
#include "api/limitecredenciales.h"
#include "foundation/svccontext.h"
#include "platform/addresslist.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/inifile.h"
#include "platform/rest/session.h"
#include "platform/scramble.h"
#include "platform/servicelog.h"

namespace api {

bool IgualesTiempoConstante(std::string_view a, std::string_view b) {
  const size_t n = std::max(a.size(), b.size());
  unsigned diferencia = a.size() == b.size() ? 0u : 1u;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    diferencia |= unsigned(x ^ y);
  }
  return diferencia == 0;
}

bool DireccionLocal(std::string_view direccion) {
  static const AddressList kLocal("127.0.0.0/8, ::1");
  return kLocal.Contains(direccion);
}

namespace {

// Where the administrator sets the access keys.
constexpr const char* kPestanaAcceso = "CorvanaSvcConfig, Configuraci\xC3\xB3n, pesta\xC3\xB1"
                                       "a \"Acceso\"";

// What CorvanaSvc.ini limits for each family. While a section sets neither
// addresses nor a user, its methods answer only callers on this machine.
struct Familia {
  Acceso acceso;
  const char* seccion;
  bool lineaPorLlamada;   // an information line for every call
  const char* denegado;   // the error reply of a refusal by what the section sets
  const char* sinAjuste;  // the error reply to a caller from elsewhere while it sets nothing
  const char* aviso;      // the start's warning while it sets nothing
};

// A refusal by what [Web] sets, and a refusal while it sets nothing.
constexpr const char* kDenegadoWeb =
    "Acceso denegado: la direcci\xC3\xB3n o las credenciales de la llamada no son las que admite [Web] en "
    "CorvanaSvc.ini";
constexpr const char* kSinAjusteWeb =
    "Acceso denegado: configure [Web] IPsPermitidas o Usuario y Password en CorvanaSvc.ini";

constexpr Familia kFamilias[] = {
    {Acceso::Pasarela, kIniSectionPasarela, true, "Acceso denegado",
     "Acceso denegado: configure [Pasarela] IPsPermitidas o Usuario y Password en CorvanaSvc.ini",
     "Pasarela de pago y facturaci\xC3\xB3n (GetPrimerCodigoLibreFormaPago, AnadirDepositoReservaWeb, "
     "AnadirObservacionesReservaWeb, EliminarReservaWeb, AnularReservaWeb, AnularReserva, Facturar, "
     "FacturarAnulacion, GetFormasPago, GetFormasPagoJSON, GetFacturasCliente, GetFacturasClienteJSON) solo para "
     "clientes de esta m\xC3\xA1quina: configure [Pasarela] IPsPermitidas o Usuario y Password (detr\xC3\xA1s de "
     "un proxy, Usuario y Password) en CorvanaSvcConfig, Configuraci\xC3\xB3n, pesta\xC3\xB1"
     "a \"Acceso\""},
    // Every refusal of [Web] is an error reply naming the section.
    {Acceso::Web, kIniSectionWeb, false, kDenegadoWeb, kSinAjusteWeb,
     "M\xC3\xA9todos de la web (HacerLogin, ExisteCliente, ExisteClienteDNI, CambioPass, RecuperarPass, "
     "AltaCliente, ModificaCliente, GetDatosCliente, GetReservasCliente*, ModificarReserva, GetHabitacionesNoLibres, "
     "GetOcupacionMensual*, GetFacturacionMensual*, DescargarReservasChannelManagerWeb) solo para clientes de esta "
     "m\xC3\xA1quina: configure [Web] IPsPermitidas o Usuario y Password (detr\xC3\xA1s de un proxy, Usuario y "
     "Password) en CorvanaSvcConfig, Configuraci\xC3\xB3n, pesta\xC3\xB1"
     "a \"Acceso\""},
};

const Familia* FamiliaDe(Acceso acceso) {
  for (const Familia& f : kFamilias)
    if (f.acceso == acceso) return &f;
  return nullptr;
}

// Whether the call came from a proxy on this machine whose word the
// transport does not take (one [Server] ProxiesDeConfianza leaves out while
// it names others): every caller it passes on arrives from its address, the
// site and a guesser alike.
bool DeProxyLocalNoNombrado(CallContext& llamada) {
  return llamada.ReenviadaSinConfianza() && DireccionLocal(llamada.DireccionCliente());
}

// Whether the call carries the section's user and password.
bool CredencialesValidas(CallContext& llamada, const char* seccion, const std::string& usuario, const TIniFile& ini) {
  TSvcContext& contexto = llamada.Svc();
  std::string password;
  try {
    password = LeerAjusteSecreto(ini, seccion, kIniPassword);
  } catch (const std::exception&) {
    contexto.EscribirLog(
        kLogError, std::string("[").append(seccion) + "] Password no se puede descifrar: se rechazan las llamadas");
    return false;
  }
  const rest::BasicCredentials c = llamada.Credenciales();
  // A call without credentials guesses nothing. A pair is compared only when
  // the section's bound lets it be (api/limitecredenciales.h); the address of a proxy
  // on this machine that the service does not trust is checked as one that
  // was served the right pair, since the bound cannot tell its callers apart.
  bool validas = false;
  if (c.present) {
    const std::string& direccion = llamada.DireccionCliente();
    Aviso aviso;
    const LimiteCredenciales::Veredicto r = LimiteCredencialesProceso().Comprobar(
        std::string("[") + seccion + "]", direccion,
        DeProxyLocalNoNombrado(llamada) ? LimiteCredenciales::Origen::ProxyCompartido
                                        : LimiteCredenciales::Origen::Llamante,
        [&] {
          // Both compared whatever the first gives, so the time says nothing of which failed.
          const bool usuarioIgual = IgualesTiempoConstante(c.user, usuario);
          const bool passwordIgual = IgualesTiempoConstante(c.password, password);
          return usuarioIgual && passwordIgual;
        },
        aviso);
    if (r == LimiteCredenciales::Veredicto::Incorrectas) {
      // A wrong pair is a failure of its caller's too; that warning, when it
      // comes, is the step's one line.
      Aviso deLlamante;
      FallosDireccionProceso().Fallo(direccion, deLlamante);
      if (!deLlamante.texto.empty()) aviso = deLlamante;
    }
    RegistrarRechazo(llamada, aviso);
    // One line per pair compared and found wrong (the log counts them once a minute per address).
    if (r == LimiteCredenciales::Veredicto::Incorrectas) {
      const std::string motivo = std::string("Credenciales incorrectas de [") + seccion + "]";
      RegistrarRechazo(llamada, {kLogError, motivo + " desde " + direccion, motivo});
    }
    validas = r == LimiteCredenciales::Veredicto::Correctas;
  }
  std::fill(password.begin(), password.end(), '\0');
  return validas;
}

// Whether the section's addresses let the call in: its client's, or that of
// the trusted proxy that passed the client on (the booking site that passes
// each guest's address). A list that names this machine's proxy lets in
// whoever it passes on: the start warns of such a list without a user.
bool DireccionAdmitida(const CallContext& llamada, const AddressList& ips) {
  if (ips.Contains(llamada.DireccionCliente())) return true;
  const std::string& proxy = llamada.ProxyDelCliente();
  return !proxy.empty() && ips.Contains(proxy);
}

// The line of a day while the booking site's guests' calls come from its
// own address: written at most once a day per process.
class AvisoDiario {
 public:
  bool Toca() {
    std::lock_guard<std::mutex> lock(mu_);
    const RelojLimite::Instante ahora = reloj_.Ahora();
    if (escrito_ && ahora - *escrito_ < std::chrono::hours(24)) return false;
    escrito_ = ahora;
    return true;
  }
  void Fijar(RelojLimite::Fuente reloj) {
    std::lock_guard<std::mutex> lock(mu_);
    reloj_.Fijar(std::move(reloj));
    escrito_.reset();
  }

 private:
  std::mutex mu_;
  RelojLimite reloj_;
  std::optional<RelojLimite::Instante> escrito_;
};

AvisoDiario& AvisoSitioSinClientes() {
  static AvisoDiario aviso;
  return aviso;
}

// The [Web] methods whose bounds count per guest (log-in, password change
// and recovery).
bool CuentaPorCliente(std::string_view metodo) {
  return metodo == "HacerLogin" || metodo == "CambioPass" || metodo == "RecuperarPass";
}

// A [Web] call of the site itself (its address is the section's): every
// guest's log-in and recovery it passes on counts under that one address.
void AvisarSiSitioSinClientes(CallContext& llamada) {
  if (!AvisoSitioSinClientes().Toca()) return;
  const std::string& sitio = llamada.DireccionCliente();
  llamada.Svc().EscribirLog(
      kLogWarning,
      "[Web] La web llama desde " + sitio +
          " sin la direcci\xC3\xB3n de cada cliente: todos sus clientes comparten los l\xC3\xADmites de "
          "intentos de acceso y de recuperaciones de esa direcci\xC3\xB3n, y un extra\xC3\xB1o puede hacer "
          "esperar a un cliente; haga que la web env\xC3\xAD"
          "e la direcci\xC3\xB3n de cada cliente en X-Forwarded-For y nombre " +
          sitio + " en [Server] ProxiesDeConfianza (docs/OPERATIONS.md, la web de reservas)");
}

// The information line of a call: the method and its caller, then what the
// call names after a colon; a call that names nothing (or only blanks) ends
// at the address. A caller repeats a call at will: the line is written as
// one it can cause (TSvcContext::EscribirRechazo), its kind the line less the
// caller, so that the service log writes a repeated call once a minute per
// caller, then a count.
void LineaDeLlamada(CallContext& llamada, std::string_view metodo, std::string_view referencia) {
  std::string tipo(metodo);
  if (referencia.find_first_not_of(" \t") != std::string_view::npos) tipo.append(": ").append(referencia);
  const std::string& direccion = llamada.DireccionCliente();
  std::string linea(metodo);
  linea.append(" desde ").append(direccion).append(tipo, metodo.size());
  llamada.Svc().EscribirRechazo(kLogInfo, tipo, direccion, linea);
}

// The line of a call refused for its caller's address or credentials.
void AccesoDenegado(CallContext& llamada, std::string_view metodo) {
  const std::string motivo = "Acceso denegado a " + std::string(metodo);
  RegistrarRechazo(llamada, {kLogError, motivo + " desde " + llamada.DireccionCliente(), motivo});
}

}  // namespace

void SetRelojAvisoSitio(RelojLimite::Fuente reloj) { AvisoSitioSinClientes().Fijar(std::move(reloj)); }

const char* TextoAccesoDenegado(Acceso acceso) {
  const Familia* f = FamiliaDe(acceso);
  return f ? f->denegado : "Acceso denegado";
}

bool RechazoEsRespuesta(Acceso acceso) { return acceso == Acceso::Web; }

const char* TextoSinAjuste(Acceso acceso) {
  const Familia* f = FamiliaDe(acceso);
  return f ? f->sinAjuste : "Acceso denegado";
}

Veredicto ComprobarAcceso(CallContext& llamada, Acceso acceso, std::string_view metodo, std::string_view referencia,
                          bool registrar) {
  const Familia* familia = FamiliaDe(acceso);
  if (!familia) return Veredicto::Permitido;
  TSvcContext& contexto = llamada.Svc();
  const std::string& direccion = llamada.DireccionCliente();
  if (familia->lineaPorLlamada && registrar) LineaDeLlamada(llamada, metodo, referencia);
  const TIniFile* ini = contexto.GetIniServicio();
  const AddressList ips = ini ? LeerListaDirecciones(*ini, familia->seccion, kIniIpsPermitidas) : AddressList();
  const std::string usuario = ini ? LeerAjusteTexto(*ini, familia->seccion, kIniUsuario) : std::string();
  Veredicto veredicto = Veredicto::Permitido;
  if (!ips.Written() && usuario.empty()) {
    // Behind a proxy every caller arrives from this machine: a request the
    // proxy passed on is not a local caller.
    if (!DireccionLocal(direccion) || llamada.Reenviada()) veredicto = Veredicto::SinAjuste;
  } else if (ips.Written() && !DireccionAdmitida(llamada, ips)) {
    veredicto = Veredicto::Denegado;
  } else if (!usuario.empty() && !CredencialesValidas(llamada, familia->seccion, usuario, *ini)) {
    veredicto = Veredicto::Denegado;
  }
  if (veredicto == Veredicto::Permitido && acceso == Acceso::Web && ips.Contains(direccion) && CuentaPorCliente(metodo))
    AvisarSiSitioSinClientes(llamada);
  if (veredicto != Veredicto::Permitido && registrar) AccesoDenegado(llamada, metodo);
  return veredicto;
}

bool DireccionPersonalPermitida(CallContext& llamada, std::string_view metodo) {
  TSvcContext& contexto = llamada.Svc();
  const TIniFile* ini = contexto.GetIniServicio();
  const AddressList ips = ini ? LeerListaDirecciones(*ini, kIniSectionMobile, kIniIpsPermitidas) : AddressList();
  const std::string& direccion = llamada.DireccionCliente();
  if (!ips.Written() || ips.Contains(direccion)) return true;
  AccesoDenegado(llamada, metodo);
  return false;
}

void AvisarSiPersonalAbierto(TSvcContext& contexto) {
  const TIniFile* ini = contexto.GetIniServicio();
  if (ini && LeerListaDirecciones(*ini, kIniSectionMobile, kIniIpsPermitidas).Written()) return;
  contexto.EscribirLog(
      kLogWarning,
      "GetListaBD y getEmpleados responden a cualquier cliente mientras [Mobile] IPsPermitidas est\xC3\xA9 "
      "vac\xC3\xADo: getEmpleados da los usuarios del personal y sus derechos; indique en [Mobile] "
      "IPsPermitidas las redes desde las que llaman los dispositivos del hotel");
}

void AvisarSiAccesoAbierto(TSvcContext& contexto) {
  const TIniFile* ini = contexto.GetIniServicio();
  if (!ini) return;
  for (const Familia& f : kFamilias) {
    const AddressList ips = LeerListaDirecciones(*ini, f.seccion, kIniIpsPermitidas);
    if (!LeerAjusteTexto(*ini, f.seccion, kIniUsuario).empty()) continue;
    if (!ips.Written()) contexto.EscribirLog(kLogWarning, f.aviso);
    else if (ips.Contains("127.0.0.1") || ips.Contains("::1"))
      contexto.EscribirLog(kLogWarning,
                           std::string("[") + f.seccion +
                               "] IPsPermitidas admite esta m\xC3\xA1quina sin Usuario: detr\xC3\xA1s de un "
                               "proxy todos los clientes llegan desde ella; configure Usuario y Password en " +
                               kPestanaAcceso);
  }
}

}  // namespace api
