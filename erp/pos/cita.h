#pragma once
// An appointment (table CITA): a customer booked with a seller for a time
// span, with the services to be given (ARTCITA rows: an article whose name is
// the service's text, whose sales factor is its duration in minutes, and at
// most one selected variant), contact data, a deposit, notes, a cancellation
// reason, a state and the identifiers of the matching event in an outside
// calendar (only stored here), and whether it was sent.
//
// Ownership: the appointment creates, owns and frees its customer, seller,
// state and services (each service article with its own satellites); the
// customer, seller and state hold only their codes unless the caller loads
// them. Lifetime: one appointment per operation. Threads: one thread at a
// time; every database operation runs on the caller's query or statement
// (of an open transaction, which the caller commits or rolls back) and lets
// database errors reach the caller.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/objetogestion.h"
#include "platform/datetime.h"

template <class T>
class TColumnas;
class TArticulo;
class TCliente;
class TEstadoCita;
class TVendedor;

class TCita : public TObjetoGestion {
 public:
  TCita();
  ~TCita() override;

  // Back to a new appointment with no services; customer, seller and state
  // cleared. The id, notes, cancellation reason and deposit keep their values.
  void Limpiar() override;
  // The first appointment number from 1 not in use (up to 99999999).
  Variant SiguienteCodigoLibre(TIBQuery& query) override;
  // Every CITA column (a row without one raises): the customer's, seller's
  // and state's codes only (a NULL state is 0), and the state's colour from
  // COLORESTADO when the row has it and the state is not 0.
  void CargarDeDataSet(TDataSet& ds) override;
  // The row (a state 0 as NULL), then the services. Returns the CITA rows.
  int Insertar(TIBSQL& sql) override;
  // The row of the code and, found or not, its services. Returns the CITA
  // rows found (0 leaves the other fields as they were).
  int Consultar(TIBQuery& query) override;
  // The services, then the row. Returns the CITA rows deleted.
  int Eliminar(TIBSQL& sql) override;
  // The row, then the services rewritten as a whole; when no row matches
  // the stored services stay. Returns the CITA rows updated.
  int Actualizar(TIBSQL& sql) override;
  Variant GetClave() const override { return Variant(Codigo); }
  // Writes only ENVIADA ("S" or "N"); the object's flag stays as it is.
  // Returns the rows affected.
  virtual int GuardarEnviada(TIBSQL& sql, bool enviada);

  // The services of the code, in ORDEN then article order, each article read
  // with its variants (DESGLOSE_ n selects the n-th; beyond them raises
  // EListError). Returns the rows read.
  int CargarServicios(TIBQuery& query);
  void LiberarServicios() { Servicios.clear(); }
  // One ARTCITA row per service, ORDEN its position from 0, the minutes
  // truncated toward zero. Returns the rows written.
  int InsertarServicios(TIBSQL& sql);
  int EliminarServicios(TIBSQL& sql);

  TCliente& GetCliente() const { return *cliente_; }
  TVendedor& GetVendedor() const { return *vendedor_; }
  TEstadoCita& GetEstado() const { return *estado_; }

  int32_t Codigo = 0;
  std::string Contacto;
  std::string Telefono;
  TDateTime FechaIni;
  TDateTime FechaFin;
  std::string EventId;
  std::string EventCalendarId;
  int32_t EventSequence = 0;
  uint8_t Enviada = 0;
  // UTF-8, stored in UTF8 columns.
  std::string Email;
  std::string Id;
  std::string Observaciones;
  std::string MotivoCancelacion;
  double Fianza = 0;
  std::vector<std::unique_ptr<TArticulo>> Servicios;

 protected:
  const TColumnasBase* TablaColumnas() const override;
  // The seller's and customer's codes and the state (0 as NULL).
  void EnlazarAparte(TIBSQL& sql, bool alta) const override;
  void TomarClave(TDataSet& ds) override;

 private:
  static const TColumnas<TCita>& Columnas();

  std::unique_ptr<TCliente> cliente_;
  std::unique_ptr<TVendedor> vendedor_;
  std::unique_ptr<TEstadoCita> estado_;
};
