#pragma once
// The one request frame every REST method runs its work in, with its options
// per method: who may call (Acceso), which hotel connection the work gets
// (Conexion), what a failure becomes (Fallo), the texts of its log lines and
// reply, and how often a key or lock conflict repeats the whole work.
//
//   int AnularReservaWeb(api::CallContext& llamada, const std::string& loc, ...) {
//     static constexpr api::Marco kMarco = api::MarcoValor(__func__, "Error al anular la reserva ",
//                                                          api::Acceso::Pasarela, api::Conexion::Sesion);
//     return api::Enmarcar(llamada, kMarco, 0, [&](api::Trabajo& t) { ...; return numero; }, loc);
//   }
//
// A frame names its method by the name the method is registered under, which
// is its function's name (API_METODO, api/callcontext.h): `__func__` inside
// the method, never the name written again. A helper that several methods
// share takes the name from the method that calls it (`const char* metodo`).
//
// Which frame to write (the builders below; one of a kind of its own is an
// api::Marco with designated initializers, `.metodo = __func__`):
//   - a method that reads and answers what it read, where a failure is an
//     error reply: MarcoLectura (the call's own connection);
//   - a method whose failure is a documented value (0, "", an error text):
//     MarcoValor, with the connection the work needs;
//   - a method of the older generation's tables alone: SoloGeneracionAnterior
//     of its frame.
// And which entry point runs it:
//   - work that answers a value: Enmarcar, with the method's failure value,
//     or Leer under Fallo::Respuesta (a failure raises, no value is due);
//   - work that answers nothing, or hands its answer back through what it
//     captures, or a failure's text (Fallo::Texto, Fallo::Mensaje):
//     EjecutarMarco, which tells whether the work ran to its end;
//   - a step of the work whose failure must not fail the call:
//     PasoAccesorio, inside the work.
//
// The mobile staff app's methods run in it on their session's company
// database (Conexion::Empresa, whose guard shapes and texts are the rows of
// api/mobile_textos.cpp) and hand their failure back as a text (Fallo::Texto,
// Fallo::Mensaje), through mobile::EjecutarMarco (api/mobile_frame.h), which
// builds their frame from the name the method hands it (`__func__`): see
// api/frame_empresa.h.
//
// A lost connection to the database (its server stopped or restarted:
// EIBError::IsConnectionLost) runs the work once more on new connections
// when the work has committed nothing yet (Conexion::Empresa excepted), but
// when the database did not answer within the wait limit (IsNoAnswer); a
// failure for a lost connection writes no log line of the frame's or the
// transport's (the log reports the outage once, platform/db/reachability.h).
//
// The frame owns nothing past the call: the connection it opened goes with
// it (rolled back unless the work committed). The work runs on the call's
// thread; what it gets lives until it returns.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "api/acceso.h"
#include "platform/errors.h"

class IModuloDatosSesion;
class TConexionCorvanaBD;
class TConexionLlamada;
class TIBDatabase;
class TIBTransaction;
class TSvcContext;
namespace mobile {
struct TextosMarco;
}

namespace api {

class CallContext;

// The hotel connection the work gets, its transaction started.
enum class Conexion : unsigned char {
  Ninguna,  // the work opens what it needs itself
  Llamada,  // an attachment of the call's own (CallContext::AbrirConexion)
  Sesion,   // the session's "connCorvanaBD" (CallContext::ConexionSesion)
  // The company database of the mobile app: the one its REST session logged
  // in to (or, with TextosMarco::porDescripcion, the one the call's detail
  // names), on a session data module of the call's own (Trabajo::Modulo),
  // with the session's user checked again and the permission of Marco::empresa
  // tested. Failures become texts as Marco::empresa's guards say; only the
  // platform's Exception is handled, any other error leaves for the REST server.
  Empresa,
};

// What a failure of the work becomes. One level-2 line is logged for every
// failure the frame answers: for Valor, Respuesta and ValorBaseDatos
// textoError + the call's detail + ": " + the message (without mensajeEnLog,
// textoError + the call's detail alone); for Texto and Mensaje textoError (its
// "%s", if any, replaced by the call's detail) followed by the message, the
// texts carrying their own separators.
enum class Fallo : unsigned char {
  Valor,  // the method's documented failure value
  // An error reply holding textoError + the call's detail, never the
  // database's message; for a text refused at the door (api/puerta.h) the
  // refusal itself, which names the field.
  Respuesta,
  // The failure value for a database error (EDatabaseError and its kinds);
  // any other error (a business rule's refusal, a value that does not
  // convert) goes on to the transport as it is: the error reply with its own
  // message, rolled back, with no line of the frame's.
  ValorBaseDatos,
  Texto,    // false, and the line logged is the caller's failure text too
  Mensaje,  // false, and the caller's failure text is the message alone
};

struct Marco {
  // The name the method is registered under: `__func__` in the method (the
  // access check's lines and the generation's refusal name it; the mobile
  // app's texts and rights are found by it).
  const char* metodo = "";
  Acceso acceso = Acceso::Libre;
  Conexion conexion = Conexion::Ninguna;
  Fallo fallo = Fallo::Respuesta;
  const char* textoError = "";
  // Tries of the whole work, its transaction rolled back between them, when
  // the database reports a key or lock conflict (200 ms apart).
  int intentos = 1;
  // Whether the log line carries the error's message: off where the message
  // may quote what must never be logged (a password the call writes).
  bool mensajeEnLog = true;
  // Conexion::Empresa: the method's guard shape, permission and texts (its row
  // of api/mobile_textos.cpp); textoError is then unused.
  const mobile::TextosMarco* empresa = nullptr;
  // A caller the access check refuses skips the work without a line or an
  // error reply (the failure value): a step of an open method that only the
  // family's callers get.
  bool omitirSiRechazado = false;
  // The work reads the older generation's tables only: on a hotel database of
  // the business-object generation (major version 5 and above) the call fails
  // as `fallo` says (its line's message, or the error reply, naming the
  // generation) before any connection is opened.
  bool soloGeneracionAnterior = false;
};

// A reading method's frame: the call's own connection, and an error reply
// textoError + the call's detail on failure; open unless `acceso` limits it.
constexpr Marco MarcoLectura(const char* metodo, const char* textoError, Acceso acceso = Acceso::Libre) {
  return Marco{.metodo = metodo,
               .acceso = acceso,
               .conexion = Conexion::Llamada,
               .fallo = Fallo::Respuesta,
               .textoError = textoError};
}

// The frame of a method that answers its documented failure value, with the
// connection the work needs and the tries a key or lock conflict gets.
constexpr Marco MarcoValor(const char* metodo, const char* textoError, Acceso acceso = Acceso::Libre,
                           Conexion conexion = Conexion::Llamada, int intentos = 1) {
  return Marco{.metodo = metodo,
               .acceso = acceso,
               .conexion = conexion,
               .fallo = Fallo::Valor,
               .textoError = textoError,
               .intentos = intentos};
}

// `marco` for work that reads the older generation's tables only (Marco::soloGeneracionAnterior).
constexpr Marco SoloGeneracionAnterior(Marco marco) {
  marco.soloGeneracionAnterior = true;
  return marco;
}

// A failure whose caller is told its own text (what()) while the frame's line
// carries its cause: a database's message, which no caller is shown.
class EFalloConCausa : public Exception {
 public:
  EFalloConCausa(const std::string& texto, std::string causa) : Exception(texto), causa_(std::move(causa)) {}
  const std::string& Causa() const { return causa_; }

 private:
  std::string causa_;
};

// What the work of a framed call gets: the call and the connection the frame
// opened (none for Conexion::Ninguna: BD() and Transaccion() then raise).
class Trabajo {
 public:
  Trabajo(CallContext& llamada, TConexionLlamada* propia, TConexionCorvanaBD* sesion,
          IModuloDatosSesion* modulo = nullptr)
      : llamada_(llamada), propia_(propia), sesion_(sesion), modulo_(modulo) {}

  CallContext& Llamada() const { return llamada_; }
  TSvcContext& Svc() const;
  TIBDatabase& BD() const;
  TIBTransaction& Transaccion() const;
  // The call's own connection with its queries (Conexion::Llamada); EDatabaseError otherwise.
  TConexionLlamada& Propia() const;
  // The company database's session data module (Conexion::Empresa); EDatabaseError otherwise.
  IModuloDatosSesion& Modulo() const;
  // Commits the transaction when one is active.
  void Confirmar() const;

 private:
  CallContext& llamada_;
  TConexionLlamada* propia_;
  TConexionCorvanaBD* sesion_;
  IModuloDatosSesion* modulo_;
};

// What a framed call works on, as its texts name it (a locator, a booking;
// may be empty): `fallo` in the failure's line and reply (and for a "%s" of
// Fallo::Texto's), `acceso` in the access check's line. One text names both;
// two name them apart, where the access line names the call otherwise than
// its failure does ({localizador, its booking digits}).
struct Detalle {
  Detalle() = default;
  // Implicit: a text is the detail.
  Detalle(std::string_view texto) : acceso(texto), fallo(texto) {}
  Detalle(const std::string& texto) : Detalle(std::string_view(texto)) {}
  Detalle(const char* texto) : Detalle(std::string_view(texto)) {}
  Detalle(std::string_view deAcceso, std::string_view deFallo) : acceso(deAcceso), fallo(deFallo) {}

  std::string_view acceso;
  std::string_view fallo;
};

// Runs `trabajo` inside the frame: false when the access check refused the
// call (the refusal is logged by the check) or the work failed under
// Fallo::Valor, Fallo::ValorBaseDatos (a database error), Fallo::Texto or
// Fallo::Mensaje; a failure under Fallo::Respuesta raises Exception with the
// reply's text, and so does a refusal (api::TextoAccesoDenegado), as every
// refusal of Acceso::Web does and every refusal of a caller from elsewhere
// while the family's section sets nothing (api::TextoSinAjuste), unless
// Marco::omitirSiRechazado. With `texto`, the failure's text is handed back
// there (Fallo::Texto, Fallo::Mensaje): it is set to "" first, then to the
// text of whatever refused or failed.
bool EjecutarMarco(CallContext& llamada, const Marco& marco, const std::function<void(Trabajo&)>& trabajo,
                   Detalle detalle = {}, std::string* texto = nullptr);

// The same for work that answers a value: the work's value, or `fallo`
// (which may be a move-only value).
template <class R, class F>
R Enmarcar(CallContext& llamada, const Marco& marco, R fallo, F&& trabajo, Detalle detalle = {}) {
  // Holds `fallo` unless the work answered: the frame reports a failure only before that.
  R resultado = std::move(fallo);
  EjecutarMarco(
      llamada, marco, [&](Trabajo& t) { resultado = trabajo(t); }, detalle);
  return resultado;
}

// The same under Fallo::Respuesta, where a failure raises the reply's error
// and no failure value is due: the work's value (api::Trabajo& -> R), moved
// out (R may be move-only, a std::unique_ptr<TStringList>).
template <class F>
auto Leer(CallContext& llamada, const Marco& marco, F&& trabajo, Detalle detalle = {}) {
  return Enmarcar(llamada, marco, std::invoke_result_t<F&, Trabajo&>{}, std::forward<F>(trabajo), detalle);
}

// A step of a framed work whose failure must not fail the call (the extras
// of a list, what follows a committed booking): runs `paso` and, when it
// raises, writes one level-2 line, textoError with its "%s" (if any)
// replaced by `detalle`, followed by the error's message (its cause, for an
// EFalloConCausa), and returns false for the work to go on. A lost
// connection is logged too: the line names what the hotel has to look at
// again. The step runs on what the work holds; it opens, commits, rolls back
// and repeats nothing (what it leaves uncommitted the frame rolls back).
// `detalle` is read after the step: it must not be something the step changes.
//
//   if (!api::PasoAccesorio(svc, "Error tras guardar la reserva %s: ", localizador, [&] { ... }))
//     ...;  // the call goes on
bool PasoAccesorio(TSvcContext& svc, const char* textoError, std::string_view detalle,
                   const std::function<void()>& paso);
// The same where the step's lost connection is no error of the call's (what
// it follows is committed): the outage's own lines count it, and the step
// writes a warning, `aviso.texto` with its "%s" replaced by `detalle`.
struct SiPerdida {
  const char* texto;
};
bool PasoAccesorio(TSvcContext& svc, const char* textoError, std::string_view detalle, SiPerdida aviso,
                   const std::function<void()>& paso);

}  // namespace api
