#pragma once
// The server-methods class of the REST interface: one TCorvanaSvc per REST
// session, made by the REST server with the service context it is given
// (ClaseCorvanaSvc), its published methods registered by RegisterCorvanaSvc.
// Methods run on the server's worker threads, one call of a session at a time.
//
// Every call works on the hotel database through a connection of its own
// (TConexionLlamada: an attachment from the pool of the global data module
// and a fresh transaction), so that one call's commit or rollback never
// touches another's work. A method that needs the session's own connection
// (ConexionSesion) gets an attachment of the same pool for the rest of the
// call; the service container gives it back when the call ends.
#include <memory>
#include <string>

#include "platform/db/ibx.h"
#include "platform/rest/server.h"

class TIBLease;
class TSvcContext;

// The hotel database for one call: its attachment and transaction, and the
// two queries and the statement that the methods work with. Not committed
// when it ends: rolled back.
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
  // de datos: " with the message and raises the error.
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

class TCorvanaSvc {
 public:
  // contexto: the global data module as the methods see it; outlives the instance.
  explicit TCorvanaSvc(TSvcContext& contexto);
  ~TCorvanaSvc();

  // A connection of this call to the hotel database. Raises EDatabaseError
  // when the service has no hotel database, or the database's error.
  std::unique_ptr<TConexionLlamada> AbrirConexion();

  // The session's own connection, open until the call ends. Raises
  // EDatabaseError outside a session that has one (the mobile app's sessions
  // have none), or the database's error when it cannot be opened.
  TConexionCorvanaBD& ConexionSesion();

  // Booking site: fixed lists and geography (api/booking_listas.cpp). The
  // lists join their fields with "--"; the JSON twins return one object.
  std::unique_ptr<TStringList> GetTiposDocumentosIdentidad();
  std::string GetTiposDocumentosIdentidadJSON();
  std::unique_ptr<TStringList> GetTiposTarjeta();
  std::string GetTiposTarjetaJSON();
  std::unique_ptr<TStringList> GetPaises();
  std::string GetPaisesJSON();
  std::unique_ptr<TStringList> GetProvincias();
  std::string GetProvinciasJSON();
  std::unique_ptr<TStringList> GetAutonomias();
  std::string GetAutonomiasJSON();

 private:
  std::unique_ptr<TStringList> GetPaisesV4(TConexionLlamada& con);
  std::unique_ptr<TStringList> GetPaisesV5(TConexionLlamada& con);

  TSvcContext& contexto_;

 public:
};

// The methods that clients may call.
void RegisterCorvanaSvc(rest::ServerClass<TCorvanaSvc>& cls);
// The server class "TCorvanaSvc" with every method, its instances made on
// `contexto` (which must outlive the server it is added to).
rest::ServerClass<TCorvanaSvc> ClaseCorvanaSvc(TSvcContext& contexto);
