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

class TIBLease;
class TSvcContext;
namespace booking {
class JsonText;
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
};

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
