#pragma once
// Web bookings of the newer hotel schema (the reservation objects): the
// booking origin 'Página Web', the booking's customer, the reservation built
// from the site's header and lines (the line text or the JSON line array) and
// the change of a stored reservation. A save commits the origin when it makes
// it, then a new customer, then the reservation with its lines under the
// booking write lock (hotel/bloqueoreservas.h) in one transaction; what
// follows the commit (the database event, the channel manager) is the
// caller's.
//
// Ownership: the object keeps references to the caller's database,
// transaction and service context, which must outlive it, and queries and a
// statement of its own on them. Commits only where said; a failure leaves the
// transaction for the caller to roll back. Errors raise. Threads: the
// caller's, one at a time.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TCliente;
class TConfigAlmacen;
class TIBDatabase;
class TIBQuery;
class TIBSQL;
class TIBTransaction;
class TProcedenciaReserva;
class TReservaHotel;
class TDetalleReservaHotel;
class TSvcContext;
namespace booking {
struct CabeceraWeb;
struct ClienteWeb;
struct LineaJson;
struct LineaWeb;
}  // namespace booking

// The settings a web save reads on every call (the defaults when the service
// has no settings store).
struct AjustesReservaWebV5 {
  int clienteGenerico = 0;
  std::string estado = "WEB";
  int serie = 1;
  int longitudCuenta = 10;
  bool channelActivo = false;
  std::string proveedorChannel = "WuBook";
  bool asignarHabitacion = true;

  explicit AjustesReservaWebV5(TConfigAlmacen* c);
};

class TReservaWebV5 {
 public:
  // porcentajeIva: the VAT percentage of a stay, asked once per line.
  TReservaWebV5(TIBDatabase& bd, TIBTransaction& tr, TSvcContext& svc, std::function<double()> porcentajeIva);
  ~TReservaWebV5();
  TReservaWebV5(const TReservaWebV5&) = delete;
  TReservaWebV5& operator=(const TReservaWebV5&) = delete;

  // The 'Página Web' origin, made and committed the first time. A save that
  // meets another one making it waits for that one's commit (a bounded
  // number of short pauses) and takes its origin.
  void CargarProcedenciaWeb(TProcedenciaReserva& procedencia);
  // The booking's customer from the customer text: the generic one when the
  // settings name one, the customer of the document number (any letter
  // case), or a new one, written and committed in the instance's turn for
  // new customers (TTurnoCodigoLibre), under the next free code when another
  // writer holds the first one (TCliente::InsertarNuevo).
  void CargarCliente(TCliente& cliente, const booking::ClienteWeb& datos, const AjustesReservaWebV5& ajustes);

  // Fills `reserva` from the header, the customer and the lines (text or
  // array, the other empty), inserts and commits it; the locator. A commit
  // whose fate is unknown at the call's deadline raises EReservaIncierta
  // (hotel/reservaincierta.h).
  std::string Guardar(TReservaHotel& reserva, const TProcedenciaReserva& procedencia, const TCliente& cliente,
                      const booking::ClienteWeb& datos, const booking::CabeceraWeb& cab,
                      const std::vector<booking::LineaWeb>* lineas, const std::vector<booking::LineaJson>* lineasJson,
                      const AjustesReservaWebV5& ajustes);

  // What makes a save the same booking again (FirmaReservaWeb); one of the
  // line lists, the other null.
  static std::string Firma(const booking::CabeceraWeb& cab, const booking::ClienteWeb& datos,
                           const std::vector<booking::LineaWeb>* lineas,
                           const std::vector<booking::LineaJson>* lineasJson);

  // Replace the reservation's lines with the given ones (none: the lines
  // stay). Each line keeps the site's prices (VAT included, whole stay) as
  // per-night prices without VAT, fixed; a line whose room type has no room
  // free for its dates (the reservation's earlier lines counted, its stored
  // ones not) raises "No quedan habitaciones de tipo ..."; a priced line
  // without nights, or a priced array supplement of 0 units, raises too.
  // Once built, they take the booking write lock on the lines' room types
  // and the reservation's series. Nothing is written.
  void GuardarLineas(TReservaHotel& reserva, const std::vector<booking::LineaWeb>& lineas);
  void GuardarLineasJson(TReservaHotel& reserva, const std::vector<booking::LineaJson>& lineas);

  // The change: under the booking write lock, the reservation of
  // `localizador` gets the holder, telephone and deposit total and, unless
  // there are none, the given lines; its stay follows the lines. False when
  // no reservation has that locator (logged). Not committed.
  bool Modificar(const std::string& localizador, const std::string& titular, const std::string& telefono,
                 double deposito, const std::vector<booking::LineaWeb>& lineas);

 private:
  // A line built for the save, with the room type the request named.
  struct LineaNueva {
    std::string tipo;
    std::unique_ptr<TDetalleReservaHotel> linea;
  };
  // Takes the booking write lock, empties the reservation's lines and adds
  // the built ones, each checked against the rooms free for it (and given
  // its room when the settings say so).
  void CerrarLineas(TReservaHotel& reserva, std::vector<LineaNueva> lineas);
  void Iniciar();
  // The booking's commit, by ConfirmarReservaWeb (hotel/reservaincierta.h):
  // a commit lost with its connection leaves the save standing when the
  // booking is found stored, the commit's error when it is not, and
  // EReservaIncierta when that cannot be known before the call's deadline.
  void Confirmar(const TReservaHotel& reserva, const std::string& firma);

  TIBDatabase& bd_;
  TIBTransaction& tr_;
  TSvcContext& svc_;
  std::function<double()> porcentajeIva_;
  std::unique_ptr<TIBQuery> q_;   // looks up and loads
  std::unique_ptr<TIBQuery> qg_;  // the lines' look-ups and the free-room counts
  std::unique_ptr<TIBSQL> sql_;
};
