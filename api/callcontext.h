#pragma once
// The context of one REST call of the service's methods, and the hotel
// database connections a call may use.
//
// Every method is a free function `R Metodo(api::CallContext& llamada, ...)`
// registered in its topic file (api/<family>_<topic>.h). The server makes one
// EstadoSesion per REST session (all it keeps between calls: the service
// context) and one CallContext per call, on the call's worker thread; the
// CallContext and whatever it opened are gone when the call has answered.
//
// A call works on the hotel database through a connection of its own
// (AbrirConexion: an attachment from the pool and a fresh transaction), so that
// one call's commit or rollback never touches another's work. A method that
// needs the session's own connection (ConexionSesion) gets an attachment of the
// same pool for the rest of the call; the service gives it back when the call
// ends. Nothing here is shared between threads.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/db/ibx.h"
#include "platform/deadline.h"
#include "platform/rest/session.h"

class TIBLease;
class TSvcContext;
namespace rest {
template <class C>
class ServerClass;
}

// The hotel database for one call: its attachment and transaction, and the
// two queries and the statement that the methods work with. Not committed
// when it ends: rolled back.
//
// All three run on that one attachment and transaction: each sees what the
// others wrote, and a text one of them ran is not prepared again when
// another runs it later. Query is the method's query, for its reads and writes that return
// rows. QueryGeneral is the second query, for a result that must stay open
// on one while the other runs (a reader given both: the invoices on one and
// each invoice's lines on the other, LeerFacturasCliente); a method that
// reads on QueryGeneral alone gets exactly what Query would give. SQL runs
// what returns no rows.
class TConexionLlamada {
 public:
  explicit TConexionLlamada(std::unique_ptr<TIBLease> lease);
  ~TConexionLlamada();
  TConexionLlamada(const TConexionLlamada&) = delete;
  TConexionLlamada& operator=(const TConexionLlamada&) = delete;

  TIBDatabase& BD();
  TIBTransaction& Transaccion();

 private:
  std::unique_ptr<TIBLease> lease_;  // outlives the statements below

 public:
  TIBQuery Query;
  TIBQuery QueryGeneral;
  TIBSQL SQL;
};

// Key of the session's connection in the REST session store.
inline constexpr const char* kClaveConexionSesion = "connCorvanaBD";

// The connection to the hotel database that a REST session of the booking
// site or the payment gateway keeps under "connCorvanaBD" from its start to
// its end. Closed, it holds no attachment (a few bytes); Abrir takes one from
// the context's pool, and Devolver gives it back, rolling back what was not
// committed. The service container makes it when the session starts, gives
// it back after every call and frees it when the session ends. Used by one
// call at a time (the calls of a session take turns).
class TConexionCorvanaBD : public rest::SessionObject {
 public:
  explicit TConexionCorvanaBD(TSvcContext& contexto);
  ~TConexionCorvanaBD() override;  // gives back the attachment, if any

  // Takes an attachment unless one is held, logging "Abriendo conexión contra
  // base de datos"; when it cannot, logs "Error abriendo conexión contra base
  // de datos: " with the message (unless the database is down, which the log
  // says once per outage) and raises the error.
  void Abrir();
  bool Abierta() const { return lease_ != nullptr; }
  void Devolver();

  // Of the attachment held; EDatabaseError while closed.
  TIBDatabase& Database();
  TIBTransaction& Transaction();

 private:
  TSvcContext& contexto_;
  std::unique_ptr<TIBLease> lease_;
};

// DataSnap user of the mobile app: its sessions open their company database
// per call and get no "connCorvanaBD".
inline constexpr const char* kUsuarioMobile = "ZEKT";

// What a new REST session holds for the booking site and the payment gateway:
// every client but the mobile app gets its "connCorvanaBD", closed. Used by
// the service's connect hook and by the API tests' server, so both sessions
// are made alike.
void CrearConexionSesion(rest::Session& sesion, TSvcContext& contexto);
// After every call of the session: its connection gives its attachment back
// (what was not committed is rolled back).
void DevolverConexionSesion(rest::Session& sesion);

namespace api {

// What a REST session keeps between its calls: the service context, which
// outlives every session.
struct EstadoSesion {
  explicit EstadoSesion(TSvcContext& c) : contexto(c) {}
  TSvcContext& contexto;
};

// The server class "TCorvanaSvc" as the topic files register their methods in it.
using ClaseServidor = rest::ServerClass<EstadoSesion>;

// The name a method is called by: its function's name without the namespaces
// ("booking::GetPaises" -> "GetPaises").
inline std::string NombreDeMetodo(std::string_view funcion) {
  const size_t fin = funcion.rfind("::");
  return std::string(fin == std::string_view::npos ? funcion : funcion.substr(fin + 2));
}

}  // namespace api

// A method registered under its function's name, so that the name is written
// once: `cls.Method(API_METODO(booking::GetPaises))` registers it as
// "GetPaises". Inside the method, `__func__` is the same name (its frame's).
#define API_METODO(funcion) ::api::NombreDeMetodo(#funcion), &funcion

namespace api {

// How long the work of a REST call may take before it answers: a wait for
// what another call or process holds (the booking write lock) lasts until
// then (CallDeadline, platform/deadline.h), well inside the transport's two
// minutes and a booking site's own time-out.
inline constexpr std::chrono::seconds kLimiteLlamada{60};

class CallContext {
 public:
  // The call running on this thread: its session (none outside a REST call),
  // the address its request came from, and its deadline (kLimiteLlamada from
  // now, while this context lives).
  explicit CallContext(EstadoSesion& estado);
  // A call made by hand, as tests and tools make them (`proxy`: who passed
  // the client on, as ProxyDelCliente()).
  CallContext(TSvcContext& contexto, rest::Session* sesion, std::string direccion, std::string proxy = {});
  CallContext(const CallContext&) = delete;
  CallContext& operator=(const CallContext&) = delete;

  TSvcContext& Svc() const { return contexto_; }
  // nullptr outside a REST session.
  rest::Session* Sesion() const { return sesion_; }
  // The client's address of the call's request: its peer's, or behind a
  // trusted proxy the client's it names (rest::CurrentPeerAddress); "" for a
  // call made by hand.
  const std::string& DireccionCliente() const { return direccion_; }
  // Who passed that client on: the trusted proxy that named it
  // (rest::CurrentForwardingProxy), so the booking site for the guests whose
  // addresses it passes; "" when the request is its peer's own, and for a
  // call made by hand unless given.
  const std::string& ProxyDelCliente() const { return proxy_; }
  // Whether the request came through a proxy (a Forwarded, X-Forwarded-For or
  // X-Real-IP header, from any peer). False for a call made by hand.
  bool Reenviada() const;
  // Whether it came with such a header from a peer the service does not take
  // for a proxy (rest::CurrentRequestForwardedUntrusted): DireccionCliente()
  // is then that peer's, every caller it passes on alike.
  bool ReenviadaSinConfianza() const;
  // The Basic credentials of the call's request (none for a call made by hand
  // unless given with SetCredenciales).
  rest::BasicCredentials Credenciales() const;
  void SetCredenciales(std::string usuario, std::string password);

  // A connection of this call to the hotel database. Raises EDatabaseError
  // when the service has no hotel database, or the database's error.
  std::unique_ptr<TConexionLlamada> AbrirConexion() const;

  // The session's own connection, open until the call ends. Raises
  // EDatabaseError outside a session that has one (the mobile app's sessions
  // have none), or the database's error when it cannot be opened.
  TConexionCorvanaBD& ConexionSesion() const;

 private:
  TSvcContext& contexto_;
  rest::Session* sesion_;
  std::string direccion_;
  std::string proxy_;
  bool peticionActual_ = false;  // made for the request running on this thread
  rest::BasicCredentials credenciales_;
  std::optional<CallDeadline> limite_;  // of the request running on this thread
};

}  // namespace api
