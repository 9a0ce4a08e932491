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

  // Booking site: boards, web rates and extras (api/booking_tarifas.cpp).
  // Boards: code--name--breakfast--lunch--dinner; web rates: code--name.
  std::unique_ptr<TStringList> GetRegimenes();
  std::string GetRegimenesJSON();
  std::unique_ptr<TStringList> GetTarifasWeb();
  std::string GetTarifasWebJSON();
  // Business-object generation only. Writes into j (where a value is due) the
  // array of the web extras: the articles that are hotel charges sold on the
  // web and not withdrawn before tomorrow, in code order, each
  // {"ARTICULO_","IVA","NOMBRE","TARIFA1"} with the price rounded to cents and
  // VAT added unless sale prices include it. Uses con.Query. A failure is
  // logged ("Error en GetGastosJSON_V5: ...") and the array closed with the
  // extras written before it.
  void GetGastosJSON_V5(TConexionLlamada& con, booking::JsonText& j);
  // Business-object generation only. The sale price of one unit of the
  // article `codigo` (TARIFA1; 0 when no article has that code), with VAT
  // added and rounded to cents unless sale prices include it. Uses con.Query.
  // A failure is logged ("Error en GetPrecioArticulo del artículo ...") and
  // the price read so far (normally 0) returned.
  double GetPrecioArticulo(TConexionLlamada& con, const std::string& codigo);

  // Booking site: availability calendar and monthly statistics
  // (api/booking_calendario.cpp). The calendar reads the business-object
  // tables whatever the generation. The statistics take years as decimal
  // texts joined by "--" and give per year twelve month figures: occupied
  // room-nights, or the invoiced total of the series `serie`.
  std::string GetDatosCalendarioJSON();
  std::string GetOcupacionMensual(const std::string& anios);
  std::string GetOcupacionMensualJSON(const std::string& anios);
  std::string GetFacturacionMensual(const std::string& serie, const std::string& anios);
  std::string GetFacturacionMensualJSON(const std::string& serie, const std::string& anios);

  // Booking site: room types, free rooms and rooms (api/booking_habitaciones.cpp).
  // A room-type line has eleven fields: code, description, bed type, whether
  // it admits an extra bed, single use, a cot, a pet, a third guest, a fourth
  // guest and children, and the most children. Free-room counts are 0 for an
  // arrival before today; a stay runs from the arrival to the departure day,
  // and a booking or block ending on the arrival day does not collide with it.
  std::unique_ptr<TStringList> GetTiposHabitacion();
  std::string GetTiposHabitacionJSON();
  std::string GetTiposHabitacionConLibresJSON(TDateTime FEntrada, TDateTime FSalida);
  // Business-object generation only: each type with its allowed supplements
  // and the web extras.
  std::string GetTiposHabitacionJSON_V5();
  int GetHabitacionesLibresTipo(const std::string& TipoHabitacion, TDateTime FEntrada, TDateTime FSalida);
  // The sum over the room types of GetTiposHabitacion (negative counts included).
  int GetHabitacionesLibres(TDateTime FEntrada, TDateTime FSalida);
  // Every room code, joined with ",", in code order.
  std::string GetHabitaciones();
  std::string GetHabitacionesJSON();
  // The booking lines of bookings not cancelled that arrive on or before f2
  // and leave on or after f1, with their booking's customer.
  std::string GetHabitacionesNoLibres(TDateTime f1, TDateTime f2);

  // Booking site: the bookings waiting at the channel manager downloaded and
  // stored (api/booking_channel.cpp), while Corvana\ChannelManagerActivo is
  // on, by the provider of ChannelManager\ProveedorChannel with the hotel's
  // global settings. Never raises: a provider other than "WuBook" or
  // "RoomCloud" and any failure are logged at level 2 with "Error al
  // comprobar reservas procedentes de Channel Manager: ". Returns 0.
  int DescargarReservasChannelManagerWeb();

  // Older generation, on con.QueryGeneral and as its transaction sees the
  // data: how many rooms of the type a new line for [f1, f2) may still take
  // (0 or less: none). The type's rooms that no booking line or block holds,
  // less its provisional lines without a room, plus MAXIMO less its rooms
  // when the CONFIG option PermitirOverbooking is on, and at most the free
  // rooms listed in [NumerosHabitaciones] when [Reservas] AsignarHabitacion
  // is on. With cambiandoReserva, the lines of the booking codigoReserva
  // (provisional when etiqueta is "SINH", with rooms when "CONH") count as
  // free again.
  int ContarHabitacionesLibresV4(TConexionLlamada& con, const std::string& tipo, TDateTime f1, TDateTime f2,
                                 bool cambiandoReserva, const std::string& etiqueta, int32_t codigoReserva);
  // Older generation, on q (a query of the caller's connection): the room
  // that the web gives a new line of the type for [f1, f2), when the type has
  // one to give as ContarHabitacionesLibresV4 counts it for a new line: the
  // first free room (in code order) listed in [NumerosHabitaciones], else the
  // last free room; empty for an arrival before today or when none is free.
  std::string BuscarHabitacionLibreV4(TIBQuery& q, const std::string& tipo, TDateTime f1, TDateTime f2);

 private:
  std::unique_ptr<TStringList> TiposHabitacion(TConexionLlamada& con);
  std::unique_ptr<TStringList> GetTiposHabitacionV4(TConexionLlamada& con);
  std::unique_ptr<TStringList> GetTiposHabitacionV5(TConexionLlamada& con);
  int HabitacionesLibresTipo(TConexionLlamada& con, const std::string& tipo, TDateTime FEntrada, TDateTime FSalida);
  int GetHabitacionesLibresTipoV5(TConexionLlamada& con, const std::string& tipo, TDateTime FEntrada,
                                  TDateTime FSalida);

 private:
  std::unique_ptr<TStringList> GetPaisesV4(TConexionLlamada& con);
  std::unique_ptr<TStringList> GetPaisesV5(TConexionLlamada& con);

  // Boards, web rates and extras.
  std::unique_ptr<TStringList> GetRegimenesV4(TConexionLlamada& con);
  std::unique_ptr<TStringList> GetRegimenesV5(TConexionLlamada& con);
  std::unique_ptr<TStringList> GetTarifasWebV4(TConexionLlamada& con);
  std::unique_ptr<TStringList> GetTarifasWebV5(TConexionLlamada& con);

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

  // ---- Booking site: prices and rate data (api/booking_precios.cpp,
  // api/booking_datostarifa.cpp) ----
  //
  // The price of one room line for the whole stay [fIn, fOut): eight "#0.00"
  // amounts joined with "--", in this order: stay, extra bed, single use,
  // cot, pet, third guest, fourth guest, child (each supplement as the unit
  // price for the stay). Base gives them without VAT, Final with it. The
  // supplement wishes and Cant_Nino are accepted and never change a price.
  // usTarifa is the rate code: the integer TARIFA_ in the older generation
  // (a text that is no integer raises EConvertError), TARIFAHOTEL_ in the
  // newer one. The older generation loads the rate into the session's
  // current rate.
  std::string CalcularPrecioBaseDetalle(const std::string& TipoHab, const std::string& Regimen, TDateTime fIn,
                                        TDateTime fOut, const std::string& supletorio, const std::string& usoind,
                                        const std::string& cuna, const std::string& mascota,
                                        const std::string& tercer, const std::string& cuarto,
                                        const std::string& nino, int Cant_Nino, int NumNinos, int NumAdultos,
                                        const std::string& usTarifa, TDateTime FechaReserva);
  std::string CalcularPrecioFinalDetalle(const std::string& TipoHab, const std::string& Regimen, TDateTime fIn,
                                         TDateTime fOut, const std::string& supletorio, const std::string& usoind,
                                         const std::string& cuna, const std::string& mascota,
                                         const std::string& tercer, const std::string& cuarto,
                                         const std::string& nino, int Cant_Nino, int NumNinos, int NumAdultos,
                                         const std::string& usTarifa, TDateTime FechaReserva);
  // {"PRECIOS_DETALLE":[{"PRECIO_ESTANCIA":n,...,"PRECIO_NINO":n}]} of the
  // text method of the same name.
  std::string CalcularPrecioBaseDetalleJSON(const std::string& TipoHab, const std::string& Regimen, TDateTime fIn,
                                            TDateTime fOut, const std::string& supletorio,
                                            const std::string& usoind, const std::string& cuna,
                                            const std::string& mascota, const std::string& tercer,
                                            const std::string& cuarto, const std::string& nino, int Cant_Nino,
                                            int NumNinos, int NumAdultos, const std::string& usTarifa,
                                            TDateTime FechaReserva);
  std::string CalcularPrecioFinalDetalleJSON(const std::string& TipoHab, const std::string& Regimen, TDateTime fIn,
                                             TDateTime fOut, const std::string& supletorio,
                                             const std::string& usoind, const std::string& cuna,
                                             const std::string& mascota, const std::string& tercer,
                                             const std::string& cuarto, const std::string& nino, int Cant_Nino,
                                             int NumNinos, int NumAdultos, const std::string& usTarifa,
                                             TDateTime FechaReserva);
  // Newer generation only: the price with VAT of a room line described in
  // JSON (rate, room type, board, dates, supplements, extras, guests); with
  // completo every supplement the room type allows instead of the ones asked
  // for. Any failure is logged and gives {}.
  std::string CalcularPrecioFinalDetalleJSON_V5(const std::string& DatosReserva, bool completo);

  // The VAT percentage of a stay: the company's VAT code in the older
  // generation, Corvana\IVAEstancia in the newer one; 0 when no VAT row
  // matches. Also used by the billing methods.
  double GetPorcentajeIvaEstancia(TConexionLlamada& con);

  // The terms of one rate: 18 text lines, or {"DATOS_TARIFA":[{...}]} in the
  // escaped JSON form. Both fill the current rate first.
  std::unique_ptr<TStringList> GetDatosTarifa(const std::string& usTarifa);
  std::string GetDatosTarifaJSON(const std::string& usTarifa);

  // The current rate: the last older-generation rate loaded in this REST
  // session (or the fields a newer-generation rate gives), kept between the
  // calls of the session. Dates whose whole part is 0 or less are not set;
  // limits of 0 or less are no limits; an empty list allows everything.
  struct TarifaActual {
    std::string Nombre;  // UTF-8, held to the ANSI code page
    bool IvaIncluido = false;
    bool Activa = false;
    bool Reembolsable = false;
    int Alternativa = 0;  // below 1: none
    int DiasAntelacionDto = 0;
    int DiasAntelacion = 0;
    int MinNoches = 0;
    int MaxNoches = 0;
    int MinNinos = 0;
    int MaxNinos = 0;
    int MinAdultos = 0;
    int MaxAdultos = 0;
    int PlazoAnulacion = 0;
    TDateTime FechaIni = 0;
    TDateTime FechaFin = 0;
    double DtoAntelacion = 0;
    double Deposito = 0;
    double ImporteAnulacion = 0;
    std::vector<std::string> DiasSemana;  // "LU" ... "DO"
    std::vector<std::string> TiposHabitacion;
    std::vector<std::string> Regimenes;
  };
  const TarifaActual& GetTarifaActual() const { return tarifaActual_; }

 private:
  struct PeticionPrecio;
  std::string CalcularPrecioDetalle(const PeticionPrecio& p, bool conIva);
  std::vector<double> PreciosDetalleV4(TConexionLlamada& con, const PeticionPrecio& p, bool conIva);
  std::vector<double> PreciosDetalleV5(TConexionLlamada& con, const PeticionPrecio& p, bool conIva);
  // Replaces the current rate with the older-generation rate of that code.
  void CargarTarifa(TConexionLlamada& con, int codigo);
  bool EsTarifaAplicableNoche(TDateTime noche, const PeticionPrecio& p) const;
  // The night's eight amounts as "#0.00" texts joined with "--".
  std::string CalcularPrecioNoche(TConexionLlamada& con, int codigo, TDateTime noche, const PeticionPrecio& p);
  double AplicarDescuentosNoche(TConexionLlamada& con, int codigo, double precio, TDateTime noche,
                                const PeticionPrecio& p);
  // Fills the current rate for the rate-data methods.
  void CargarTarifaDatos(TConexionLlamada& con, const std::string& usTarifa);

  TarifaActual tarifaActual_;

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

// Registration of the price and rate-data methods, called by RegisterCorvanaSvc.
void RegisterBookingPrecios(api::ClaseServidor& cls);
void RegisterBookingDatosTarifa(api::ClaseServidor& cls);

// Registration of the boards, rates and extras, and of the calendar and
// statistics methods, called by RegisterCorvanaSvc.
void RegisterBookingTarifas(api::ClaseServidor& cls);
void RegisterBookingCalendario(api::ClaseServidor& cls);
// Registration of the room-type, free-room and room methods, called by RegisterCorvanaSvc.
void RegisterBookingHabitaciones(api::ClaseServidor& cls);
// Registration of the channel-manager download, called by RegisterCorvanaSvc.
void RegisterBookingChannel(api::ClaseServidor& cls);
// Registration of the customer-account methods and the customer's bookings,
// called by RegisterCorvanaSvc.
void RegisterBookingClientes(api::ClaseServidor& cls);
void RegisterBookingReservasCliente(api::ClaseServidor& cls);

// Registration of the payment-gateway and billing methods, called by RegisterCorvanaSvc.
void RegisterPaymentPasarela(api::ClaseServidor& cls);
void RegisterPaymentAnulacion(api::ClaseServidor& cls);
void RegisterPaymentFacturas(api::ClaseServidor& cls);
void RegisterPaymentListas(api::ClaseServidor& cls);

// The methods that clients may call.
void RegisterCorvanaSvc(api::ClaseServidor& cls);
// The server class "TCorvanaSvc" with every method, its instances made on
// `contexto` (which must outlive the server it is added to).
api::ClaseServidor ClaseCorvanaSvc(TSvcContext& contexto);
