#pragma once
// The one request frame every REST method runs its work in, with its options
// per method: who may call (Acceso), which hotel connection the work gets
// (Conexion), what a failure becomes (Fallo), the texts of its log lines and
// reply, and how often a key or lock conflict repeats the whole work.
//
//   int AnularReservaWeb(api::CallContext& llamada, const std::string& loc, ...) {
//     static constexpr api::Marco kMarco{.metodo = "AnularReservaWeb", .acceso = api::Acceso::Pasarela,
//                                        .conexion = api::Conexion::Sesion, .fallo = api::Fallo::Valor,
//                                        .textoError = "Error al anular la reserva "};
//     return api::Enmarcar(llamada, kMarco, 0, [&](api::Trabajo& t) { ...; return numero; }, loc);
//   }
//
// The frame owns nothing past the call: the connection it opened goes with
// it (rolled back unless the work committed). The work runs on the call's
// thread; what it gets lives until it returns.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "api/acceso.h"

class TConexionCorvanaBD;
class TConexionLlamada;
class TIBDatabase;
class TIBTransaction;
class TSvcContext;

namespace api {

class CallContext;

// The hotel connection the work gets, its transaction started.
enum class Conexion : unsigned char {
  Ninguna,  // the work opens what it needs itself
  Llamada,  // an attachment of the call's own (CallContext::AbrirConexion)
  Sesion,   // the session's "connCorvanaBD" (CallContext::ConexionSesion)
};

// What a failure of the work becomes. One level-2 line is logged for every
// failure the frame answers: textoError + the call's detail + ": " + the
// message (without mensajeEnLog, textoError + the call's detail alone).
enum class Fallo : unsigned char {
  Valor,      // the method's documented failure value
  Respuesta,  // an error reply holding textoError + the call's detail, never the database's message
  // The failure value for a database error (EDatabaseError and its kinds);
  // any other error (a business rule's refusal, a value that does not
  // convert) goes on to the transport as it is: the error reply with its own
  // message, rolled back, with no line of the frame's.
  ValorBaseDatos,
};

struct Marco {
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
};

// What the work of a framed call gets: the call and the connection the frame
// opened (none for Conexion::Ninguna: BD() and Transaccion() then raise).
class Trabajo {
 public:
  Trabajo(CallContext& llamada, TConexionLlamada* propia, TConexionCorvanaBD* sesion)
      : llamada_(llamada), propia_(propia), sesion_(sesion) {}

  CallContext& Llamada() const { return llamada_; }
  TSvcContext& Svc() const;
  TIBDatabase& BD() const;
  TIBTransaction& Transaccion() const;
  // The call's own connection with its queries (Conexion::Llamada); EDatabaseError otherwise.
  TConexionLlamada& Propia() const;
  // Commits the transaction when one is active.
  void Confirmar() const;

 private:
  CallContext& llamada_;
  TConexionLlamada* propia_;
  TConexionCorvanaBD* sesion_;
};

// Runs `trabajo` inside the frame: false when the access check refused the
// call (the refusal is logged by the check) or the work failed under
// Fallo::Valor; a failure under Fallo::Respuesta raises Exception with the
// reply's text, and so does a refusal ("Acceso denegado"). `detalle` names
// what the call works on in the texts (a locator, a booking; may be empty).
bool EjecutarMarco(CallContext& llamada, const Marco& marco, const std::function<void(Trabajo&)>& trabajo,
                   std::string_view detalle = {});
// The same where the access check's line names the call otherwise than its
// failure does (`referencia`: a whole locator, `detalle`: its booking digits).
bool EjecutarMarco(CallContext& llamada, const Marco& marco, const std::function<void(Trabajo&)>& trabajo,
                   std::string_view referencia, std::string_view detalle);

// The same for work that answers a value: the work's value, or `fallo`
// (which may be a move-only value).
template <class R, class F>
R Enmarcar(CallContext& llamada, const Marco& marco, R fallo, F&& trabajo, std::string_view referencia,
           std::string_view detalle) {
  // Holds `fallo` unless the work answered: the frame reports a failure only before that.
  R resultado = std::move(fallo);
  EjecutarMarco(llamada, marco, [&](Trabajo& t) { resultado = trabajo(t); }, referencia, detalle);
  return resultado;
}

template <class R, class F>
R Enmarcar(CallContext& llamada, const Marco& marco, R fallo, F&& trabajo, std::string_view detalle = {}) {
  return Enmarcar(llamada, marco, std::move(fallo), std::forward<F>(trabajo), detalle, detalle);
}

}  // namespace api
