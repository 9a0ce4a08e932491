#pragma once
// The hotel settings the staff app reads when it starts (rows of CONFIG), the
// booking state it offers for a new booking, and the rate codes it lists.
// Each setting is present only when its row exists; the first row counts.
//
// Ownership: nothing is kept; each read runs on the caller's query (its
// database and transaction) and leaves it closed. Database errors reach the
// caller. Threads: the caller's, with its query.
#include <optional>
#include <string>
#include <vector>

class TIBQuery;

struct TConfiguracionMobile {
  std::optional<std::string> regimenDefecto;             // RegimenDefecto
  bool hayIvaEstancia = false;                           // a row IVAEstancia
  std::optional<double> ivaEstancia;                     // its VAT code's percentage; none without a VAT row
  std::optional<bool> permitirIncumplir;                 // PermitirIncumplirTarifa holds exactly "TRUE"
  std::optional<std::string> conceptoCobro;              // [Ventas] ConceptoCobro
  std::optional<bool> channelActivo;                     // [Corvana] ChannelManagerActivo holds exactly "TRUE"
  std::optional<std::string> incrementarDisponibilidad;  // [ChannelManager] IncrementarDisponibilidad
  std::vector<std::string> tarifas;                      // every TARIFAHOTEL_

  static TConfiguracionMobile Leer(TIBQuery& q);
};

// [CorvanaWS] EstadoResHotelMobile: the state offered for a new booking; none without the row.
std::optional<std::string> EstadoReservaMobile(TIBQuery& q);
