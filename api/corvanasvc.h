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


// The methods that clients may call.
void RegisterCorvanaSvc(api::ClaseServidor& cls);
// The server class "TCorvanaSvc" with every method, its instances made on
// `contexto` (which must outlive the server it is added to).
api::ClaseServidor ClaseCorvanaSvc(TSvcContext& contexto);
