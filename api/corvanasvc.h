#pragma once
// The server-methods class of the REST interface: one TCorvanaSvc per REST
// session, its published methods registered by RegisterCorvanaSvc.
//
// Every call works on the hotel database through a connection of its own
// (TConexionLlamada: an attachment from the pool of the global data module
// and a fresh transaction), so that one call's commit or rollback never
// touches another's work.
#include <memory>
#include <string>

#include "platform/db/ibx.h"
#include "platform/rest/server.h"

class TIBLease;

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

// The connection to the hotel database that a REST session of the booking
// site or the payment gateway holds under "connCorvanaBD" for its whole life
// (opened when the session starts; may have failed to connect).
class TConexionCorvanaBD : public rest::SessionObject {
 public:
  TIBDatabase Database;
};

class TCorvanaSvc {
 public:
  TCorvanaSvc();
  ~TCorvanaSvc();

  // A connection of this call to the hotel database. Raises EDatabaseError
  // when the service has no hotel database, or the database's error.
  std::unique_ptr<TConexionLlamada> AbrirConexion();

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

 public:
};

// The methods that clients may call.
void RegisterCorvanaSvc(rest::ServerClass<TCorvanaSvc>& cls);
