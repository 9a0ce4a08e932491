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
#include <vector>

#include "api/callcontext.h"
#include "platform/db/ibx.h"
#include "platform/rest/server.h"

class TDetalleReservaHotel;
class TIBLease;
class TReservaHotel;
class TSvcContext;
namespace booking {
class JsonText;
struct LineaJson;
}  // namespace booking

class TCorvanaSvc : public api::EstadoSesion {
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

  // Older generation's free rooms for the saves: forward to
  // ContarHabitacionesLibresWebV4 (on con.QueryGeneral) and
  // BuscarHabitacionLibreWebV4 of hotel/habitacioneslibresv4.h with the
  // service's settings (booking::HabitacionesWebV4), until the saves call
  // them themselves.
  int ContarHabitacionesLibresV4(TConexionLlamada& con, const std::string& tipo, TDateTime f1, TDateTime f2,
                                 bool cambiandoReserva, const std::string& etiqueta, int32_t codigoReserva);
  std::string BuscarHabitacionLibreV4(TIBQuery& q, const std::string& tipo, TDateTime f1, TDateTime f2);

 private:
  TSvcContext& contexto_;

 public:
  // ---- Booking site: web bookings of the older generation
  // (api/booking_codigos.cpp, api/booking_reservasv4.cpp) ----
  //
  // The first code from `desde` up that no row of the table uses, read afresh
  // on con.QueryGeneral: bookings (RESERVA_CORVANA when [Reservas]
  // AsignarHabitacion is on, else RESERVA_PROVISIONAL), booking sources and
  // customers. Nothing reserves the code: the table's primary key refuses a
  // code another call took meanwhile, and the writer asks again from the code
  // above it (booking::InsertarConCodigoLibre, api/booking_codigos.h).
  int32_t GetPrimerCodigoLibreReserva(TConexionLlamada& con, int32_t desde = 1);
  int32_t GetPrimerCodigoLibreProcedencia(TConexionLlamada& con, int32_t desde = 1);
  int32_t GetPrimerCodigoLibreCliente(TConexionLlamada& con, int32_t desde = 1);
  // The ledger account of the new customer `codigo`: "430", zeros and the
  // code, cut to the length of the CONFIG option LONCCC (section
  // CONTABILIDAD); empty without that option.
  std::string GetCuentaContableCliente(TConexionLlamada& con, int32_t codigo);

  // Writes the lines text of the older booking `codigo` (tag "SINH": a
  // provisional booking, else one with rooms) in con's transaction, after
  // counting each line's free rooms as for a new line (a change deletes the
  // booking's old lines first); widens the header's stay. With
  // asignarHabitaciones the web chooses each line's room; otherwise a line of
  // a booking with rooms names its room, counted over that room's type, and
  // refused when another booking or a block holds it. False when the text
  // holds no line or a line finds no free room (logged at level 0);
  // EConvertError for a line that does not read or has no nights. Neither
  // commits nor rolls back.
  bool GuardarDetallesReservaV4(TConexionLlamada& con, int32_t codigo, const std::string& etiqueta,
                                const std::string& lineas, bool asignarHabitaciones);
  // The older generation's web booking save, under the booking write lock
  // on its lines' room types: booking source, customer, header, lines and the
  // channel manager's availability in one transaction. The locator ("R" or
  // "P", the booking date, the code in seven digits), or
  // "ERROR. NO SE HA PODIDO GUARDAR LA RESERVA" with nothing saved (an empty
  // header keeps the source and customer steps).
  std::string GuardarReservaV4(const std::string& CabeceraReserva, const std::string& DatosCliente,
                               const std::string& DetallesReserva);
  // The older generation's change of a web booking, in con's transaction,
  // which the caller commits on true and rolls back otherwise: under the
  // booking write lock, the booking CodReserva of TipoRes's table ("SINH":
  // provisional) gets the holder, telephone and deposit and the lines of
  // the text. False when that booking does not carry the locator, when the
  // text holds no line, or when a line finds no free room (logged); errors
  // of the database or of a line that does not read leave the call.
  bool ModificarReservaV4(TConexionLlamada& con, int32_t CodReserva, const std::string& localizador,
                          const std::string& TipoRes, const std::string& titular, const std::string& telefono,
                          double deposito, const std::string& DetallesReserva);

  // ---- Booking site: changing a web booking (api/booking_modificar.cpp) ----
  //
  // CabeceraReserva: holder--telephone--date--deposit--integer--number (the
  // date, integer and number are only checked). The result is localizador
  // when the change was written, and when the header is empty (nothing
  // changed); "ERROR. NO SE PUDO MODIFICAR LA RESERVA" when it was refused or
  // failed, with nothing changed. A header that does not convert raises
  // EConvertError before anything is read.
  std::string ModificarReserva(int32_t CodReserva, const std::string& localizador, const std::string& TipoRes,
                               const std::string& CabeceraReserva, const std::string& DetallesReserva);

  // ---- Booking site: prices (api/booking_precios.h) ----
  //
  // Forwards to booking::PorcentajeIvaEstancia, for the saves and the billing
  // until they call it themselves.
  double GetPorcentajeIvaEstancia(TConexionLlamada& con);

 public:
  // ---- Booking site: customer accounts and the customer's bookings
  // (api/booking_clientes.cpp, api/booking_reservascliente.cpp) ----
  //
  // A web account is a CLIENTE row with EMAIL and PASSWEB. The integer
  // methods give the customer's code, 0 for none. Failed log-ins, password
  // changes and recoveries are bounded per e-mail and per client address
  // (booking::LimiteAccesosWeb); while a bound holds the method answers its
  // failure value without reading the database.
  int HacerLogin(const std::string& email, const std::string& pass);
  int ExisteCliente(const std::string& email);
  // By DNI in the older generation, by NIF in the newer one.
  int ExisteClienteDNI(const std::string& dni);
  // The outcome as a text; a change is committed before it is reported.
  std::string CambioPass(const std::string& email, const std::string& AntiguoPass, const std::string& NuevoPass);
  // Stores a new random password for the account of that e-mail, commits it
  // and returns it; "" for an account without web password; "No existe el
  // usuario indicado" for no account.
  std::string RecuperarPass(const std::string& email);
  // Sign-up and change from the 21-field customer text; the customer is
  // found by its document number (never by an empty one). The code, or 0
  // when nothing was written.
  int AltaCliente(const std::string& DatosCliente, const std::string& pass);
  int ModificaCliente(const std::string& DatosCliente);
  // {"DATOS DEL CLIENTE":[{...}]}, with PASS always empty and the card number
  // masked but for its last four characters.
  std::string GetDatosCliente(int CodCli);
  // One line per booking of the customer: an 11-field header and one
  // "[...]" group of 18 fields per room line; the JSON twin cuts them.
  std::unique_ptr<TStringList> GetReservasCliente(int CodCli);
  std::string GetReservasClienteJSON(int CodCli);

 private:
  std::unique_ptr<TStringList> GetReservasClienteV4(TConexionLlamada& con, int32_t cliente);
  std::unique_ptr<TStringList> GetReservasClienteV5(TConexionLlamada& con, int32_t cliente);
  std::string GetDatosClienteV4(TConexionLlamada& con, int32_t cliente);
  std::string GetDatosClienteV5(TConexionLlamada& con, int32_t cliente);

 public:
  // ---- Booking site: saving a web booking (api/booking_guardar.cpp) ----
  //
  // The texts of api/booking_entrada.h: header, customer text and lines (a
  // text of bracketed items, or for the JSON method a JSON array). The
  // result is the booking's locator; "" when the header is empty (nothing
  // stored) and for GuardarReservaJSON on the older generation; or
  // "SE HAN PRODUCIDO ERRORES AL GUARDAR LA RESERVA" when the booking could
  // not be stored (logged at level 2). The 'Página Web' origin and a new
  // customer are committed before the booking and stay when it fails. Once
  // the booking is committed, a failure of the event or the channel push is
  // logged ("Error tras guardar la reserva ...") and the locator returned.
  std::string GuardarReserva(const std::string& CabeceraReserva, const std::string& DatosCliente,
                             const std::string& DetallesReserva);
  std::string GuardarReservaJSON(const std::string& CabeceraReserva, const std::string& DatosCliente,
                                 const std::string& DetallesReserva);
  std::string GuardarReservaV5(const std::string& CabeceraReserva, const std::string& DatosCliente,
                               const std::string& DetallesReserva);
  std::string GuardarReservaJSONV5(const std::string& CabeceraReserva, const std::string& DatosCliente,
                                   const std::string& DetallesReserva);
  // Newer generation: replace the reservation's lines with the lines of the
  // text (an empty text leaves them and gives true) or of the array (an empty
  // array leaves them). Each line keeps the site's prices (VAT included,
  // whole stay) as per-night prices without VAT, fixed; a line whose room
  // type has no room free for its dates (the reservation's earlier lines
  // counted, its stored ones not) raises "No quedan habitaciones de tipo
  // ..."; a priced line without nights, or a priced array supplement of
  // 0 units, raises too. They first take the booking write lock on the
  // lines' room types and the reservation's series, in con's transaction,
  // which the caller commits or rolls back; nothing is written here.
  bool GuardarDetallesReservaV5(TConexionLlamada& con, TReservaHotel& reserva, const std::string& DetallesReserva);
  void GuardarDetallesReservaJSONV5(TConexionLlamada& con, TReservaHotel& reserva,
                                    const std::vector<booking::LineaJson>& lineas);
  // Newer generation's change of a web booking, in con's transaction, which
  // the caller commits on true and rolls back otherwise: under the booking
  // write lock, the reservation of `localizador` gets the holder, telephone
  // and deposit total and, unless the line text is empty, the text's lines;
  // its stay follows the lines. False when no reservation has that locator
  // (logged); a line that does not read or finds no free room, the
  // reservation's own refusals and database errors leave the call.
  bool ModificarReservaV5(TConexionLlamada& con, const std::string& localizador, const std::string& titular,
                          const std::string& telefono, double deposito, const std::string& DetallesReserva);

 private:
  std::string GuardarReservaWebV5(const std::string& CabeceraReserva, const std::string& DatosCliente,
                                  const std::string& DetallesReserva, bool json);
  // The event and the channel steps of a committed booking; never raises.
  void DespuesDeGuardarReservaWebV5(TConexionLlamada& con, TReservaHotel& reserva, bool json);
  // Totals, free-room check, room choice; then the line joins the reservation.
  void CerrarLineaWebV5(TConexionLlamada& con, TReservaHotel& reserva, std::unique_ptr<TDetalleReservaHotel> linea,
                        const std::string& tipo);

 public:
  // ---- Payment gateway and booking billing (api/payment_*.cpp) ----
  //
  // Every one first checks the caller against [Pasarela] of CorvanaSvc.ini
  // and logs the call (api/payment_frame.h); a refused call gets the
  // method's failure value and changes nothing.
  //
  // The gateway, by booking locator (api/payment_pasarela.cpp): character 1
  // the kind letter, 2 to 8 the booking number, which is the result (0 on
  // any failure, logged). They work on the older tables through the
  // session's connection in a transaction of their own; only the deposit has
  // a business-object form, on the call's connection. Each changes exactly
  // the one booking it names, or nothing.
  int GetPrimerCodigoLibreFormaPago();
  int AnadirDepositoReservaWeb(const std::string& Localizador, double Importe, const std::string& Observaciones,
                               bool AnadirObs);
  int AnadirObservacionesReservaWeb(const std::string& Localizador, const std::string& Observaciones);
  int EliminarReservaWeb(const std::string& Localizador);
  int AnularReservaWeb(const std::string& Localizador, const std::string& motivo);
  // The booking site cancels a booking (api/payment_anulacion.cpp):
  // "RESERVA ANULADA--" + the fee, or "ERROR. NO SE PUDO ANULAR LA RESERVA".
  std::string AnularReserva(const std::string& TipoReserva, int CodReserva, int PlazoAnulacion,
                            double ImporteAnulacion, TDateTime FechaEntrada, TDateTime FechaSalida,
                            const std::string& usLocalizador);
  // Invoices of series 1 (api/payment_facturas.cpp): "1/0000123", an
  // "ERROR. ..." text, or "" on the business-object schema.
  std::string Facturar(int CodReserva, const std::string& TipoRes, TDateTime FechaFactura,
                       const std::string& CodTarifa, int FormaPago, double ImporteTotal, double deposito,
                       const std::string& usLocalizador);
  std::string FacturarAnulacion(int CodReserva, const std::string& TipoRes, double Importe, TDateTime FechaFactura,
                                const std::string& CodTarifa, int FormaPago, const std::string& usLocalizador);
  // Payment methods and a customer's invoices (api/payment_listas.cpp).
  std::unique_ptr<TStringList> GetFormasPago();
  std::string GetFormasPagoJSON();
  std::unique_ptr<TStringList> GetFacturasCliente(int CodCli);
  std::string GetFacturasClienteJSON(int CodCli);

  // Mobile staff app: company databases, log-in and versions
  // (api/mobile_login.cpp). Descriptions, logins and passwords lose every "^".
  // The descriptions of the company databases, in list order.
  rest::Json GetListaBD();
  // 0 logged in: "descripcion", "login", "pass", "id" and the hotel settings
  // written into the REST session; -1 refused or failed, the session as it
  // was. codCliente is accepted and not used.
  int LoginBDString(const std::string& descripcion, const std::string& codCliente, const std::string& login,
                    const std::string& password, rest::Out<std::string>& error);
  // {"fecha","urlActualizacion",...,"major","minor","release","build"}.
  rest::Json getVersionServicioJSON(rest::Out<std::string>& error);
  // Users and sellers of a company database with their rooms, bookings and
  // customers rights: [{"login","nombre","preservas","pclientes","phabitaciones"}].
  rest::Json getEmpleados(const std::string& bd_descripcion, rest::Out<std::string>& error);
  // {"major","minor","release","build"} of the company database's APP_VERSION.
  rest::Json getVersionBD(const std::string& bd_descripcion, rest::Out<std::string>& error);

  // Mobile staff app: bookings (api/mobile_reservas.cpp).
  // Each writes under the booking write lock, commits the booking, then tells
  // the session's channel manager where the settings say so; a channel
  // failure after the commit is logged and leaves the answer true. `error`
  // travels in and out: the first two write it only on failure, the others
  // clear it first.
  // A new booking from the app's JSON, numbered in its series.
  bool GuardarReservaMobile(const rest::Json& DatosReserva, std::string& error);
  // The app's JSON (SERIE_ and RESERVA_ of a stored booking) applied onto
  // that booking: its lines and deposits are replaced, the header columns the
  // JSON does not carry are kept.
  bool ActualizarReservaMobile(const rest::Json& DatosReserva, std::string& error);
  bool EliminarReservaMobile(int iSerie, int iReserva, std::string& error);
  bool AnularReservaMobile(int iSerie, int iReserva, std::string& error);
  // The booking with its lines and deposits, reals with "."; {} on failure.
  rest::Json GetDetallesReservaMobile(int iSerie, int iReserva, std::string& error);



  // Mobile staff app: rooms, occupancy and free rooms (api/mobile_habitaciones.cpp).
  // Every room by code, with its type's characteristics and allowed supplements.
  rest::Json GetHabitacionesGobernantaJSON(rest::Out<std::string>& error);
  // {"JSONDIAS":[{"DIA","COLOR"}],"JSONRESERVAS":[lines],"JSONBLOQUEOS":[blocks]}
  // for the days [f1, f2): the season colour of each day, every line of the
  // bookings not cancelled that touch the range (in the colours of the line's
  // invoiced, checked-out or checked-in state, else its booking's), the
  // blocks. Reals with '.'.
  rest::Json GetHabitacionesOcupadasJSON(TDateTime f1, TDateTime f2, rest::Out<std::string>& error);
  // The blocks that touch [f1, f2]; reals with '.'.
  rest::Json GetBloqueosHabitacionJSON(TDateTime f1, TDateTime f2, rest::Out<std::string>& error);
  // Room habitacion_ available exactly when disponible is "S"; true once committed.
  bool CambiarDisponibilidad(const std::string& habitacion_, const std::string& disponible,
                             rest::Out<std::string>& error);
  // {"CANT_HABS_LIBRES","HABITACIONES"}: the units of type tipoHab ("Todos":
  // every type) free on every night of the stay, and, when some are, the
  // rooms nothing holds, each with "HABS_LIBRES" = that count.
  rest::Json GetHabitacionesDetalleLibres(TDateTime FEntrada, TDateTime FSalida, const std::string& tipoHab,
                                          rest::Out<std::string>& error);
  // The same for a line being edited, JSONDetalleEdicion = {"RESERVA","DETALLE"}
  // or null: with a type, the edited booking's stored lines give way to its
  // lines in memory. No "HABS_LIBRES".
  rest::Json GetHabitacionesDetalleLibresEdicion(TDateTime FEntrada, TDateTime FSalida, const std::string& tipoHab,
                                                 const rest::Json& JSONDetalleEdicion, rest::Out<std::string>& error);



  // Mobile staff app: catalogues and hotel settings (api/mobile_catalogos.cpp).
  // Each answers its JSON as far as it was built; `error` names what refused
  // or failed ("" on success; the geography and the settings leave it as sent).
  // Boards in code order: [RegimenAJSON...].
  rest::Json GetRegimenesJSONMobile(std::string& error);
  // The rate (the session's standard rate for "" or "0") with its conditions,
  // offers and the day prices of [FEntrada, FSalida]: TarifaAJSON.
  rest::Json GetDatosTarifaJSONMobile(const std::string& codTarifa, TDateTime FEntrada, TDateTime FSalida,
                                      std::string& error);
  // {"PAISES","AUTONOMIAS","PROVINCIAS"}, each by name, every value as text.
  rest::Json GetUbicacionesGeograficasJSONMobile(std::string& error);
  // The customer portfolio concepts: [ConceptoCarteraAJSON...].
  rest::Json GetConceptosCarteraJSONMobile(std::string& error);
  // Booking states in code order; CorvanaWS\EstadoResHotelMobile's gets "DEF_MOBILE":"1".
  rest::Json GetEstadosReservaJSONMobile(std::string& error);
  // Always true: the app's probe that the service answers.
  bool Conectado();
  // The settings of booking entry that the database holds, and "TARIFAS".
  rest::Json GetConfiguracionCorvana(std::string& error);



  // Mobile staff app: customers (api/mobile_clientes.cpp).
  // Customers whose "NOMBRE APELLIDO1 APELLIDO2" holds `patron` (a to z in
  // any case, "%" and "_" as wildcards), with their rate, discounts and contacts.
  rest::Json getClientesJSON(const std::string& patron, std::string& error);
  // A new customer from the JSON with the first free code, which it answers
  // (0 when none was taken); the call succeeded exactly when `error` is "".
  int AltaClienteMobile(const std::string& DatosCliente, std::string& error);



  // Mobile staff app: channel-manager actions (api/mobile_channel.cpp).
  // Both use the channel manager the session's ProveedorChannel names, also
  // while ChannelManagerActivo is off, and test no permission.
  // Brings the channel's availability in line with the booking of
  // JSONDatosReserva (the stored one when its series and number exist, else
  // as the JSON gives it) and, with "RESERVA_ORG", the booking as it was
  // before; iEliminada 1: the booking gave its nights back; bAumentarDisp
  // non-zero: freed nights are offered again. False with the text in `error`
  // when anything failed, the channel included.
  bool ComprobarDisponibilidadChannelManager(const rest::Json& JSONDatosReserva, int iEliminada, int bAumentarDisp,
                                             std::string& error);
  // Imports the bookings waiting at the channel manager; false when the
  // import failed (a negative result) or anything before it.
  bool DescargarReservasChannelManager(std::string& error);


  // Mobile staff app: housekeeping and kitchen lists (api/mobile_gobernanta.cpp).
  // The day's booking lines to clean for (arriving, staying or leaving on
  // Fecha), by floor and room, each with its guests and housekeeping notes;
  // Plantas "" all floors, otherwise one floor code (bound as one value).
  rest::Json GetListadoGobernanta(TDateTime Fecha, const std::string& Plantas, std::string& error);
  // The meal rows with a breakfast, lunch or dinner of the bookings not
  // cancelled whose meal day lies in [FechaInicial, FechaFinal], by day and room.
  rest::Json GetListadoCocina(TDateTime FechaInicial, TDateTime FechaFinal, std::string& error);



  // Mobile staff app: offers for a booking line (api/mobile_ofertas.cpp).
  // The line of JSONDetalleReserva, on an empty booking made now, with the
  // offers of its day prices' rates applied in memory; {} and the text in
  // `error` when it failed.
  rest::Json AplicarOfertasDetalleReserva(const rest::Json& JSONDetalleReserva, std::string& error);


  // Mobile staff app: room notes and blocks (api/mobile_notas.cpp).
  // Dates in texts are "dd/mm/yyyy", with " hh:nn:ss" when not midnight. The
  // savers take a JSON object's text; a negative key makes a new row with the
  // first free positive key, any other key updates that row. The bool methods
  // commit before they answer true; false leaves `error` saying why.
  // The notes of the day `Fecha` and the whole-stay notes of the bookings
  // (not cancelled) staying then, each as an object of texts.
  rest::Json GetNotasFecha(TDateTime Fecha, std::string& error);
  bool GuardarNota(const std::string& datosNotas, std::string& error);
  // True also when no note had the key.
  bool EliminarNota(int idNota, std::string& error);
  // The blocks holding the night of FechaInicial or starting from then to
  // FechaFinal, by key.
  rest::Json GetBloqueosIntervalo(TDateTime FechaInicial, TDateTime FechaFinal, std::string& error);
  // Refused while the room is withdrawn, taken by a booking or by another block then.
  bool GuardarBloqueo(const std::string& datosBloqueo, std::string& error);
  // True also when no block had the key.
  bool EliminarBloqueo(int idBloqueo, std::string& error);



 private:
  // The next invoice number of series 1: CONFIG's CodigoInicialS1 when the
  // highest invoice is below it, else one past the highest.
  int32_t SiguienteNumeroFactura(TConexionLlamada& con);
  std::unique_ptr<TStringList> FormasPago(TConexionLlamada& con);
};

// Registration of the change of a web booking, called by RegisterCorvanaSvc.
void RegisterBookingModificar(api::ClaseServidor& cls);
// Registration of the web booking save (GuardarReserva, GuardarReservaJSON),
// called by RegisterCorvanaSvc.
void RegisterBookingGuardar(api::ClaseServidor& cls);


// Registration of the customer-account methods and the customer's bookings,
// called by RegisterCorvanaSvc.
void RegisterBookingClientes(api::ClaseServidor& cls);
void RegisterBookingReservasCliente(api::ClaseServidor& cls);

// Registration of the payment-gateway and billing methods, called by RegisterCorvanaSvc.
void RegisterPaymentPasarela(api::ClaseServidor& cls);
void RegisterPaymentAnulacion(api::ClaseServidor& cls);
void RegisterPaymentFacturas(api::ClaseServidor& cls);
void RegisterPaymentListas(api::ClaseServidor& cls);
// Registration of the mobile app's log-in methods, called by RegisterCorvanaSvc.
void RegisterMobileLogin(api::ClaseServidor& cls);
// Registration of the other mobile methods, one function per file (api/mobile_*.cpp).
void RegisterMobileReservas(api::ClaseServidor& cls);
void RegisterMobileHabitaciones(api::ClaseServidor& cls);
void RegisterMobileCatalogos(api::ClaseServidor& cls);
void RegisterMobileClientes(api::ClaseServidor& cls);
void RegisterMobileChannel(api::ClaseServidor& cls);
void RegisterMobileGobernanta(api::ClaseServidor& cls);
void RegisterMobileOfertas(api::ClaseServidor& cls);
void RegisterMobileNotas(api::ClaseServidor& cls);

// The methods that clients may call.
void RegisterCorvanaSvc(api::ClaseServidor& cls);
// The server class "TCorvanaSvc" with every method, its instances made on
// `contexto` (which must outlive the server it is added to).
api::ClaseServidor ClaseCorvanaSvc(TSvcContext& contexto);
