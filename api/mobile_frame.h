#pragma once
// What the mobile staff app's methods share: finding a company database by
// the description the app sends, the staff's log-in reads, and each method's
// guards, texts and right in the one request frame (api/frame.h,
// Conexion::Empresa), which runs them on a company database (user and
// database from the REST session, a session data module of the call's own,
// the user checked again, the method's right tested, its handler texts and
// log lines).
//
// Nothing here keeps state. The frame owns the call's session data module from
// its creation to the end of the call; the work it runs gets it by reference
// and must not keep it. Every function may run on any thread; the session is
// the calling client's own.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class IModuloDatosSesion;
class TIBQuery;
struct TEmpleadoPermisos;
struct TFormatSettings;
class TConjuntoConexiones;
class TUsuario;
namespace api {
class CallContext;
}

namespace mobile {

inline constexpr const char* kBaseNoEncontrada = "Base de datos no encontrada en Corvana";
inline constexpr const char* kSesionExpirada = "Corvana Mobile. Usuario no válido. Sesión expirada";
// What the app is told of a company database without the staff's tables
// (one of the older generation keeps no users).
inline constexpr const char* kSinUsuarios = "Esta base de datos no tiene las tablas de usuarios de Corvana Mobile.";

// The right bits a permission test asks of a module's mask.
inline constexpr int32_t kPermisoConsultar = 8;
inline constexpr int32_t kPermisoAlta = 4;
inline constexpr int32_t kPermisoModificar = 2;
inline constexpr int32_t kPermisoEliminar = 1;

// Session keys the log-in writes and the frame reads.
inline constexpr const char* kClaveDescripcion = "descripcion";
inline constexpr const char* kClaveLogin = "login";
inline constexpr const char* kClavePass = "pass";
inline constexpr const char* kClaveId = "id";

// The text without any "^" (the app may insert it anywhere).
std::string SinCircunflejos(std::string_view texto);
// The letters a to z upper-cased; every other byte (accented letters too) as it is.
std::string MayusculasAZ(std::string_view texto);
// Position (from 0) of the first company database whose description equals
// `descripcion` with "^" removed, both upper-cased in a to z only; -1 when
// none does or there is no list.
int BuscarBaseDatos(const TConjuntoConexiones* conexiones, std::string_view descripcion);

// The staff's log-in check (TUsuario::ValidarLogin, no PIN, no tag) and list
// (EmpleadosConPermisos) on a company database. One without the users'
// tables fails with api::EFalloConCausa: kSinUsuarios for the app, the
// engine's message for the log.
int ValidarUsuario(TUsuario& usuario, TIBQuery& query);
std::vector<TEmpleadoPermisos> Empleados(TIBQuery& query);

// The two shapes of the frame.
enum class Guardas {
  Tres,  // outer, middle and inner handler, "id" -1 refused
  Una,   // one handler around opening, check, permission and work
};

// One method's frame: its shape, whether it loads the hotel settings from the
// session and its handler texts, kept exactly as the app's users have always
// seen them (typos included). Who may call it is its row of the rights table
// (DerechoDe). The framed methods' rows are to be kept together in one
// constants table as they are added.
struct TextosMarco {
  Guardas guardas = Guardas::Tres;
  bool cargarConfiguracion = false;
  // Three guards: the inner handler logs prefijoTrabajo + message (the prefix
  // ends in ":" and a line feed); the middle and outer handlers put their text
  // + message in `error`. One guard: textoMedio + message, in `error` and logged
  // (a refused permission: see rechazoEnTexto).
  // A "%s" in these three texts stands for the call's detail (EjecutarMarco),
  // such as the booking a method works on.
  const char* prefijoTrabajo = "";
  const char* textoMedio = "";
  const char* textoExterior = "";
  // Methods that write roll their transaction back in the inner handler.
  bool escribe = false;
  // One guard: false leaves the message out, so that textoMedio alone is
  // logged and put in `error` (a method whose log line names no cause).
  bool conMensaje = true;
  // Three guards: the inner handler puts prefijoTrabajo + message in `error`
  // as well, not the message alone.
  bool prefijoEnError = false;
  // Three guards, before the log-in: the database is the one the call's
  // detail describes, and there is no user check nor permission test.
  bool porDescripcion = false;
  // One guard: a refused permission puts textoMedio + the refusal in `error`,
  // as other failures do; otherwise `error` holds the refusal text alone
  // (the line logged is textoMedio + the refusal in both cases).
  bool rechazoEnTexto = false;
};

// The frame texts of a framed method, by its published name, from the one
// table of every method's texts (api/mobile_textos.cpp). Throws Exception for
// a name the table does not hold.
const TextosMarco& TextosDe(std::string_view metodo);

// Who may call one of the staff app's methods: anyone, before the log-in
// (the calls that lead to it); any user the log-in accepted (modulo -1); or
// a user whose mask of `modulo` (TUsuario::Modulo..., filled from the rights
// of the user's profile) holds every bit of `derecho`, refused otherwise with
// `rechazo` before the method reads or writes anything.
struct DerechoMetodo {
  bool sinLogin = false;
  int modulo = -1;
  int32_t derecho = 0;
  const char* rechazo = "";  // "No tiene permiso para ..."
};

// The right a staff method asks for, by its published name, from the one
// table of every registered staff method's right (api/mobile_derechos.cpp),
// which the frame reads for every method it runs after the log-in. Throws
// Exception for a name the table does not hold, so that a method added
// without its row fails at its first call.
const DerechoMetodo& DerechoDe(std::string_view metodo);

using Trabajo = std::function<void(IModuloDatosSesion& modulo)>;

// Commits the module's transaction when one is active: the writers' work is
// durable before they answer true, and a failing commit is their failure.
void Confirmar(IModuloDatosSesion& modulo);

// The regional format with '.' as the decimal separator, for the answers
// that the app reads with a point (dates stay in the regional format).
const TFormatSettings& FormatoPunto();

// Runs `trabajo` in the one request frame (Conexion::Empresa) with the
// guards and texts of `metodo` (TextosDe) and its right (DerechoDe). `error`
// is set to "" first, then to the text of whatever refused or failed; every
// refusal and failure writes one level-2 line. Exceptions of the platform's
// class are handled there; any other leaves for the REST server to answer.
// Returns true when the work ran to its end. `detalle` replaces the "%s" of
// the handler texts.
bool EjecutarMarco(api::CallContext& llamada, const char* metodo, std::string& error, const Trabajo& trabajo,
                   std::string_view detalle = {});
// The same with the texts given: a method that shares another's texts, and
// the reads before the log-in (textos.porDescripcion), which check no user
// and ask for no right.
bool EjecutarMarco(api::CallContext& llamada, const char* metodo, const TextosMarco& textos, std::string& error,
                   const Trabajo& trabajo, std::string_view detalle = {});

}  // namespace mobile
