#pragma once
// Web bookings of the older hotel schema: the save of a booking from the
// booking site (booking source, customer, header and lines), the lines writer
// that the save and the change share, the change itself, and the next free
// codes of bookings and booking sources. Plain SQL on the older tables, in the
// caller's transaction, under the booking write lock on the lines' TIPOHAB
// rows (hotel/bloqueoreservas.h), taken before the first look-up and held to
// the caller's commit.
//
// The free rooms of a line come from the older generation's free-room count,
// which the caller gives (HabitacionesLibresWebV4): this class never counts
// rooms itself.
//
// Ownership: the object keeps references to the caller's database,
// transaction and service context, which must outlive it, and queries and a
// statement of its own on them. Nothing is committed or rolled back here
// but by Confirmar.
// Errors raise (the database's; EConvertError for a line without nights).
// Progress is logged at level 0 through the service context. Threads: the
// caller's, one at a time.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/datetime.h"

class TCuentasWeb;
class TIBDatabase;
class TIBQuery;
class TIBSQL;
class TIBTransaction;
class TSvcContext;
namespace booking {
struct CabeceraWeb;
struct ClienteWeb;
struct LineaWeb;
}  // namespace booking

// The older generation's free-room count, as the writers ask it, always for
// a new line of the type for the stay [f1, f2), as the transaction sees the
// data.
struct HabitacionesLibresWebV4 {
  // How many rooms of the type the line may still take (0 or less: none).
  std::function<int(const std::string& tipo, TDateTime f1, TDateTime f2)> contar;
  // The room the web gives the line; empty when none.
  std::function<std::string(const std::string& tipo, TDateTime f1, TDateTime f2)> buscar;
};

// What a save takes from the service's settings ([Reservas] of CorvanaSvc.ini).
struct AjustesReservaWebV4 {
  int32_t clienteGenerico = 0;           // ClienteGenerico: above 0, every booking's customer
  std::string nombreGenerico;            // NombreClienteGenerico: the holder of its bookings
  std::string estado = "No Confirmada";  // EstadoReserva
  bool conHabitaciones = false;          // AsignarHabitacion: bookings with rooms, else provisional
};

class TReservaWebV4 {
 public:
  TReservaWebV4(TIBDatabase& bd, TIBTransaction& tr, TSvcContext& svc, HabitacionesLibresWebV4 libres);
  ~TReservaWebV4();
  TReservaWebV4(const TReservaWebV4&) = delete;
  TReservaWebV4& operator=(const TReservaWebV4&) = delete;

  // The save: under the lock on the lines' types, the 'Página Web' source
  // (made when missing), the customer (none without `cliente`; the generic
  // one, the one of the document in any case, or a new one) and, with a
  // header, the booking ("R" with rooms, "P" provisional: the locator is the
  // letter, the booking date and the code in seven digits) and its lines.
  struct Guardada {
    int32_t codigo = 0;  // 0: no header, no booking
    std::string localizador;
    std::string titular, telefono, email;  // as the header stores them
    bool lineas = true;                    // false: the lines were refused (logged); nothing must be kept
  };
  Guardada Guardar(const booking::CabeceraWeb* cabecera, const booking::ClienteWeb* cliente,
                   const std::vector<booking::LineaWeb>& lineas, const AjustesReservaWebV4& ajustes);

  // The commit of a save that stored a booking, by ConfirmarReservaWeb
  // (hotel/reservaincierta.h): a commit lost with its connection leaves the
  // save standing when the booking is found stored, the commit's error when
  // it is not, and EReservaIncierta when that cannot be known before the
  // call's deadline. `firma`: FirmaReservaWeb of the save's texts.
  void Confirmar(const Guardada& g, const std::string& firma);

  // Writes the lines of the booking `codigo` (tag "SINH": a provisional
  // booking, else one with rooms) after counting each line's free rooms as for
  // a new line (a change deletes the booking's old lines first); widens the
  // header's stay. With asignarHabitaciones the web chooses each line's room;
  // otherwise a line of a booking with rooms names its room, counted over that
  // room's type, and refused when no room has that code, when the room is
  // withdrawn on or before a night of the line, or when another booking or a
  // block holds it. False
  // when there is no line or a line finds no free room (logged at level 0);
  // EConvertError for a line without nights.
  bool GuardarLineas(int32_t codigo, const std::string& etiqueta, const std::vector<booking::LineaWeb>& lineas,
                     bool asignarHabitaciones);

  // The change of the booking `codigo` of TipoRes's table ("SINH":
  // provisional): under the lock, it gets the holder, telephone and deposit
  // (for a booking with rooms never below what its stored deposits add up
  // to) and the given lines in place of its own. False when that booking does
  // not carry the locator (logged at level 2), when there is no line, or
  // when a line finds no free room (logged).
  bool Modificar(int32_t codigo, const std::string& localizador, const std::string& tipoRes, const std::string& titular,
                 const std::string& telefono, double deposito, const std::vector<booking::LineaWeb>& lineas);

  // The first code from `desde` up that no row uses, read afresh: bookings
  // (RESERVA_CORVANA with rooms, else RESERVA_PROVISIONAL) and booking sources.
  int32_t PrimerCodigoLibreReserva(bool conHabitaciones, int32_t desde = 1);
  int32_t PrimerCodigoLibreProcedencia(int32_t desde = 1);

 private:
  int32_t ProcedenciaWeb();
  int32_t ClienteDeReserva(const booking::ClienteWeb& cliente, const AjustesReservaWebV4& ajustes);
  int32_t InsertarCabecera(const booking::CabeceraWeb& cab, const booking::ClienteWeb& cliente, int32_t procedencia,
                           int32_t codigoCliente, const AjustesReservaWebV4& ajustes, std::string& localizador);
  std::string TipoDeHabitacion(const std::string& habitacion);
  std::string HabitacionNoDisponible(const std::string& habitacion, TDateTime f1, TDateTime f2, std::string& tipo);
  std::vector<std::string> TiposDeLineas(const std::vector<booking::LineaWeb>& lineas, bool nombranHabitacion);
  void AmpliarEstancia(const std::string& etiqueta, int32_t codigo, TDateTime entrada, TDateTime salida);

  TIBDatabase& bd_;
  TIBTransaction& tr_;
  TSvcContext& svc_;
  HabitacionesLibresWebV4 libres_;
  std::unique_ptr<TIBQuery> q_;
  std::unique_ptr<TIBSQL> sql_;
  std::unique_ptr<TCuentasWeb> cuentas_;
};
