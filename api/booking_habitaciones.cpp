// Booking site: room types, free rooms and rooms. Nothing here writes; a
// failure answers an error reply naming what could not be read.
//
// Which room types the site sees depends on the generation: the older one
// takes them from the service's ini file (the types of the rooms listed in
// [NumerosHabitaciones] when [Reservas] AsignarHabitacion is on, else the
// types listed in [TiposHabitaciones]); the business-object one from the web
// flags of rooms and types, and CorvanaWS\AsignarHabReservasHotelWeb.
#include "api/booking_habitaciones.h"

#include <iterator>
#include <vector>

#include "api/booking_frame.h"
#include "api/frame.h"
#include "api/generation.h"
#include "api/jsontext.h"
#include "api/puerta.h"
#include "api/servicesettings.h"
#include "api/textlines.h"
#include "foundation/configalmacen.h"
#include "foundation/svccontext.h"
#include "hotel/conjuntohabitaciones.h"
#include "hotel/conjuntotiposhabitacion.h"
#include "hotel/habitacion.h"
#include "hotel/habitacioneslibresv4.h"
#include "hotel/lineaocupadaweb.h"
#include "hotel/suplemento.h"
#include "hotel/tarifaguardada.h"
#include "hotel/tipohabitacion.h"
#include "hotel/v4/habitacionesv4.h"
#include "platform/formats.h"
#include "platform/nowait.h"
#include "platform/rest/server.h"
#include "platform/stringlist.h"

namespace booking {
namespace {

// The JSON members of the eleven fields of a room-type line, in line order.
const char* const kCamposTipo[] = {"TIPOHAB_",          "DESCRIPCION",           "TIPO_CAMA",
                                   "ADMITE_SUPLETORIO", "ADMITE_USO_INDIVIDUAL", "ADMITE_CUNA",
                                   "ADMITE_MASCOTA",    "ADMITE_TERCER_HUESPED", "ADMITE_CUARTO_HUESPED",
                                   "ADMITE_NINO",       "ADMITE_MAXIMO_NINOS"};
constexpr std::size_t kNumCamposTipo = std::size(kCamposTipo);

// Opens the object of a room-type line and writes its eleven members, cut
// from the left (a description holding "--" shifts the later ones); returns
// the room-type code. The caller closes the object.
std::string AbrirObjetoTipo(JsonText& j, const std::string& linea) {
  const std::vector<std::string> campos = SplitLine(linea, kNumCamposTipo);
  j.BeginObject();
  for (std::size_t i = 0; i < kNumCamposTipo; ++i) j.Member(kCamposTipo[i], campos[i]);
  return campos[0];
}

bool Antigua(TSvcContext& svc) { return CurrentGeneration(svc) == SchemaGeneration::Older; }

// Business-object generation: CorvanaWS\AsignarHabReservasHotelWeb, read
// with `q` once per change of what the hotel database keeps.
bool AsignarHabitacionV5(TSvcContext& contexto, TIBQuery& q) {
  TConfigAlmacen* config = contexto.GetConfigAlmacen();
  if (!config) throw Exception("El servicio no tiene almac\xC3\xA9n de configuraci\xC3\xB3n del hotel");
  return AsignarHabReservasWebGuardado(q, *config);
}

// The types of the rooms sold on the web, each once, where its first room is
// (rooms in code order; types compared by exact code), each with its allowed
// supplements. Each type is read on its own: in the rooms' joined rows the
// room's columns hide the type's columns of the same name (TIPO_CAMA).
std::vector<std::unique_ptr<TTipoHabitacion>> TiposDeHabitacionesWeb(TIBQuery& q) {
  TConjuntoHabitaciones habitaciones;
  habitaciones.CargarVentaWeb(q);
  std::vector<std::unique_ptr<TTipoHabitacion>> tipos;
  for (int32_t i = 0; i < habitaciones.GetNumElementos(); ++i) {
    const std::string& codigo = habitaciones.GetElemento(i)->TipoHabitacion->TIPOHABITACION_;
    bool repetido = false;
    for (const auto& t : tipos) repetido = repetido || t->TIPOHABITACION_ == codigo;
    if (repetido) continue;
    tipos.push_back(std::make_unique<TTipoHabitacion>());
    tipos.back()->SetCodigo(codigo);
    tipos.back()->Consultar(q);
  }
  return tipos;
}

// Adds the line unless the list holds one equal to it without regard to case.
void AnadirSinRepetir(TStringList& lineas, const std::string& linea) {
  if (lineas.IndexOf(linea) < 0) lineas.Add(linea);
}

// The older generation's line: the flags as stored, the children figure as an integer.
std::string LineaTipoV4(const TTipoHabitacionV4& t) {
  return JoinLine({t.codigo, t.descripcion, t.tipoCama, t.supletorio, t.usoIndividual, t.cuna, t.mascota,
                   t.tercerHuesped, t.cuartoHuesped, t.nino, std::to_string(t.maxNinos)});
}

// "S" when the type admits the supplement of exactly that code.
const char* Admite(const TTipoHabitacion& tipo, const char* suplemento) {
  return tipo.BuscarSuplemento(suplemento) >= 0 ? "S" : "N";
}

// The business-object generation's line: the extras from the type's allowed
// supplements, the most children from its supplement "N" (0 without it).
std::string LineaTipoV5(const TTipoHabitacion& tipo) {
  const int nino = tipo.BuscarSuplemento("N");
  const std::string maxNinos = nino >= 0 ? std::to_string(tipo.Suplementos[std::size_t(nino)]->CantidadMaxima) : "0";
  return JoinLine({tipo.TIPOHABITACION_, tipo.TIPOHABITACION, tipo.TIPO_CAMA, Admite(tipo, "S"), Admite(tipo, "I"),
                   Admite(tipo, "C"), Admite(tipo, "M"), Admite(tipo, "3H"), Admite(tipo, "4H"), Admite(tipo, "N"),
                   maxNinos});
}

std::unique_ptr<TStringList> TiposHabitacionV4(TSvcContext& svc, TConexionLlamada& con) {
  auto lineas = std::make_unique<TStringList>();
  TIBQuery& q = con.QueryGeneral;
  if (AssignsRoomsOlder(svc)) {
    // The types of the web's rooms, each once, where its first room is listed.
    for (const std::string& habitacion : ServiceIniListCodes(svc, kIniSectionRooms))
      for (const TTipoHabitacionV4& t : LeerTiposDeLaHabitacionV4(q, habitacion))
        AnadirSinRepetir(*lineas, LineaTipoV4(t));
  } else {
    // The listed types under their code as the key writes it.
    for (const std::string& tipo : ServiceIniListCodes(svc, kIniSectionRoomTypes))
      for (const TTipoHabitacionV4& t : LeerTipoHabitacionV4(q, tipo)) lineas->Add(LineaTipoV4(t));
  }
  return lineas;
}

std::unique_ptr<TStringList> TiposHabitacionV5(TSvcContext& svc, TConexionLlamada& con) {
  auto lineas = std::make_unique<TStringList>();
  if (AsignarHabitacionV5(svc, con.Query)) {
    for (const auto& tipo : TiposDeHabitacionesWeb(con.Query)) lineas->Add(LineaTipoV5(*tipo));
  } else {
    TConjuntoTiposHabitacion tipos;
    tipos.LeerGuardado = true;
    tipos.CargarVentaWeb(con.Query);
    for (int32_t i = 0; i < tipos.GetNumElementos(); ++i) AnadirSinRepetir(*lineas, LineaTipoV5(*tipos.GetElemento(i)));
  }
  return lineas;
}

std::unique_ptr<TStringList> TiposHabitacion(api::Trabajo& t) {
  return Antigua(t.Svc()) ? TiposHabitacionV4(t.Svc(), t.Propia()) : TiposHabitacionV5(t.Svc(), t.Propia());
}

int LibresTipoV5(TConexionLlamada& con, const std::string& tipoHabitacion, TDateTime FEntrada, TDateTime FSalida) {
  if (FEntrada.DatePart() < Date()) return 0;
  // The search reads the type by its code only.
  TTipoHabitacion tipo;
  tipo.SetCodigo(tipoHabitacion);
  // The rooms listed, not the loader's figure for the tightest night: the site
  // offers rooms, and a night's figure may count units no room can give.
  TConjuntoHabitaciones habitaciones;
  habitaciones.LeerGuardado = true;
  return habitaciones.ContarHabitacionesLibres(con.Query, &tipo, FEntrada, FSalida, false, true);
}

int LibresTipo(api::Trabajo& t, const std::string& tipo, TDateTime FEntrada, TDateTime FSalida) {
  if (Antigua(t.Svc()))
    return ContarHabitacionesLibresWebV4(t.Propia().QueryGeneral, HabitacionesWebV4(t.Svc()), tipo, FEntrada, FSalida);
  return LibresTipoV5(t.Propia(), tipo, FEntrada, FSalida);
}

// LibresTipo of each type line, in their order; the business-object
// generation counts every type in one statement.
std::vector<int> LibresTipos(api::Trabajo& t, const TStringList& lineas, TDateTime FEntrada, TDateTime FSalida) {
  std::vector<std::string> tipos;
  for (const std::string& linea : lineas.Lines()) tipos.push_back(FirstField(linea));
  if (Antigua(t.Svc())) {
    BeforeWaiting();  // the older generation counts from its tables: a worker's call
    std::vector<int> libres;
    for (const std::string& tipo : tipos) libres.push_back(LibresTipo(t, tipo, FEntrada, FSalida));
    return libres;
  }
  if (FEntrada.DatePart() < Date()) return std::vector<int>(tipos.size(), 0);
  TConjuntoHabitaciones habitaciones;
  habitaciones.LeerGuardado = true;
  return habitaciones.ContarHabitacionesLibresPorTipo(t.Propia().Query, tipos, FEntrada, FSalida, false, true);
}

constexpr const char* kErrorTipos = "Error leyendo los tipos de habitaci\xC3\xB3n";

}  // namespace

THabitacionesWebV4 HabitacionesWebV4(TSvcContext& svc) {
  return THabitacionesWebV4{ServiceIniListCodes(svc, kIniSectionRooms), AssignsRoomsOlder(svc)};
}

// ---- Room types ----------------------------------------------------------------

std::unique_ptr<TStringList> GetTiposHabitacion(api::CallContext& llamada) {
  return api::Leer(llamada, api::MarcoLectura(__func__, kErrorTipos), TiposHabitacion);
}

std::string GetTiposHabitacionJSON(api::CallContext& llamada) {
  // Business-object generation: the channel manager's pending bookings are
  // downloaded first, for the callers [Web] lets in (the site), so that the
  // free rooms the site asks for next already count them. The download logs
  // its own failures; the types follow in every case, for every caller.
  if (CurrentGeneration(llamada.Svc()) == SchemaGeneration::BusinessObjects)
    DescargarAntesDeLosTipos(llamada, __func__);
  const std::unique_ptr<TStringList> lineas =
      api::Leer(llamada, api::MarcoLectura(__func__, kErrorTipos), TiposHabitacion);
  JsonText j;
  j.BeginObject().Key("TIPOS_HABITACIONES").BeginArray();
  for (const std::string& linea : lineas->Lines()) {
    AbrirObjetoTipo(j, linea);
    j.EndObject();
  }
  j.EndArray().EndObject();
  return j.Text();
}

std::string GetTiposHabitacionConLibresJSON(api::CallContext& llamada, TDateTime FEntrada, TDateTime FSalida) {
  return api::Leer(llamada, api::MarcoLectura(__func__, kErrorTipos), [&](api::Trabajo& t) {
    const std::unique_ptr<TStringList> lineas = TiposHabitacion(t);
    const std::vector<int> libres = LibresTipos(t, *lineas, FEntrada, FSalida);
    JsonText j;
    j.BeginObject().Key("TIPOS_HABITACIONES").BeginArray();
    for (std::size_t i = 0; i < libres.size(); ++i) {
      AbrirObjetoTipo(j, lineas->Lines()[i]);
      j.Member("LIBRES", std::to_string(libres[i]));
      j.EndObject();
    }
    j.EndArray().EndObject();
    return j.Text();
  });
}

namespace {

// One type of GetTiposHabitacionJSON_V5. In rooms mode the site has always
// received the maximum quantity as a string, in types mode as a number.
void EscribirTipoV5(api::Trabajo& t, const TTipoHabitacion& tipo, bool porHabitaciones, JsonText& j) {
  j.BeginObject()
      .Member("TIPOHAB_", tipo.TIPOHABITACION_)
      .Member("DESCRIPCION", tipo.TIPOHABITACION)
      .Member("TIPO_CAMA", tipo.TIPO_CAMA)
      .Key("SUPLEMENTOS")
      .BeginArray();
  for (const auto& s : tipo.Suplementos) {
    j.BeginObject().Member("SUPLEMENTO_", s->SUPLEMENTO_).Member("SUPLEMENTO", s->SUPLEMENTO).Key("CANTIDAD_MAXIMA");
    if (porHabitaciones) j.String(std::to_string(s->CantidadMaxima));
    else j.Integer(s->CantidadMaxima);
    j.EndObject();
  }
  j.EndArray().Key("GASTOS");
  GetGastosJSON_V5(t.Svc(), t.Propia(), j);
  j.EndObject();
}

}  // namespace

std::string GetTiposHabitacionJSON_V5(api::CallContext& llamada) {
  return api::Leer(llamada, api::MarcoLectura(__func__, kErrorTipos), [](api::Trabajo& t) {
    TConexionLlamada& con = t.Propia();
    const bool porHabitaciones = AsignarHabitacionV5(t.Svc(), con.Query);
    JsonText j;
    j.BeginObject().Key("TIPOS_HABITACIONES").BeginArray();
    if (porHabitaciones) {
      for (const auto& tipo : TiposDeHabitacionesWeb(con.Query)) EscribirTipoV5(t, *tipo, true, j);
    } else {
      TConjuntoTiposHabitacion tipos;
      tipos.LeerGuardado = true;
      tipos.CargarVentaWeb(con.Query);
      for (int32_t i = 0; i < tipos.GetNumElementos(); ++i) EscribirTipoV5(t, *tipos.GetElemento(i), false, j);
    }
    j.EndArray().EndObject();
    return j.Text();
  });
}

// ---- Free rooms ----------------------------------------------------------------

int GetHabitacionesLibresTipo(api::CallContext& llamada, const std::string& TipoHabitacion, TDateTime FEntrada,
                              TDateTime FSalida) {
  static constexpr api::Marco kMarco = api::MarcoLectura(__func__, "Error contando las habitaciones libres del tipo ");
  return api::Leer(
      llamada, kMarco,
      [&](api::Trabajo& t) {
        api::ComprobarTextos({{"TipoHabitacion", TipoHabitacion, 8}});
        return LibresTipo(t, TipoHabitacion, FEntrada, FSalida);
      },
      TipoHabitacion);
}

int GetHabitacionesLibres(api::CallContext& llamada, TDateTime FEntrada, TDateTime FSalida) {
  static constexpr api::Marco kMarco = api::MarcoLectura(__func__, "Error contando las habitaciones libres");
  return api::Leer(llamada, kMarco, [&](api::Trabajo& t) {
    const std::unique_ptr<TStringList> lineas = TiposHabitacion(t);
    // A type's count may be negative (more provisional lines than free rooms);
    // it is summed as it is.
    int total = 0;
    for (const int libres : LibresTipos(t, *lineas, FEntrada, FSalida)) total += libres;
    return total;
  });
}

// ---- Rooms ---------------------------------------------------------------------

namespace {

// Every room's code, in code order, as the generation lists its rooms, in the frame of `metodo`.
std::vector<std::string> CodigosHabitaciones(api::CallContext& llamada, const char* metodo) {
  return api::Leer(llamada, api::MarcoLectura(metodo, "Error leyendo las habitaciones"), [](api::Trabajo& t) {
    TConexionLlamada& con = t.Propia();
    if (Antigua(t.Svc())) return LeerCodigosHabitacionV4(con.QueryGeneral);
    TConjuntoHabitaciones habitaciones;
    habitaciones.Cargar(con.Query);
    std::vector<std::string> codigos;
    for (int32_t i = 0; i < habitaciones.GetNumElementos(); ++i)
      codigos.push_back(habitaciones.GetElemento(i)->HABITACION_);
    return codigos;
  });
}

}  // namespace

std::string GetHabitaciones(api::CallContext& llamada) {
  std::string texto;
  for (const std::string& h : CodigosHabitaciones(llamada, __func__)) texto += h + ",";
  if (!texto.empty()) texto.pop_back();
  return texto;
}

std::string GetHabitacionesJSON(api::CallContext& llamada) {
  // One entry per room, its code whole (blanks and commas included).
  JsonText j;
  j.BeginObject().Key("HABITACIONES").BeginArray();
  for (const std::string& c : CodigosHabitaciones(llamada, __func__))
    j.BeginObject().Member("HABITACION_", c).EndObject();
  j.EndArray().EndObject();
  return j.Text();
}

namespace {

std::string NoLibresJson(const std::vector<TLineaOcupadaWeb>& lineas, bool antigua) {
  auto fecha = [](TDateTime d) { return DateTimeToStr(d, SpanishFormat()); };
  JsonText j;
  j.BeginObject().Key("HABITACIONES_NO_LIBRES").BeginArray();
  for (const TLineaOcupadaWeb& l : lineas) {
    j.BeginObject().Member("HABITACION_", l.habitacion).Member("TIPOHAB_", l.tipoHabitacion);
    if (antigua) j.Key("RESERVA_").Integer(l.reservaNumero);
    else j.Member("RESERVA_", l.reserva);
    j.Key("CLIENTE_")
        .Integer(l.cliente)
        .Member("NOMBRECLIENTE", l.nombreCliente)
        .Member("NOMCLI", l.nombre)
        .Member("APE1CLI", l.apellido1)
        .Member("APE2CLI", l.apellido2)
        .Member("FACTURADA", l.facturada)
        .Member("HAB_OCUPADA", l.habOcupada)
        .Member("FECHAIN", fecha(l.fechaIn))
        .Member("FECHAOUT", fecha(l.fechaOut))
        .Member("TIPORESERVA", l.tipoReserva);
    if (antigua)
      j.Key("AGENCIA_")
          .Integer(l.agencia)
          .Member("NOMAGE", l.nombreAgencia)
          .Member("CONFIRMADA", l.confirmada)
          .Member("POSIBLE", l.posible);
    j.EndObject();
  }
  j.EndArray().EndObject();
  return j.Text();
}

}  // namespace

std::string GetHabitacionesNoLibres(api::CallContext& llamada, TDateTime f1, TDateTime f2) {
  // Guests' names and bookings: the site's own, behind [Web].
  static constexpr api::Marco kMarco =
      api::MarcoLectura(__func__, "Error leyendo las habitaciones ocupadas", api::Acceso::Web);
  return api::Leer(llamada, kMarco, [&](api::Trabajo& t) {
    TIBQuery& q = t.Propia().QueryGeneral;
    const bool antigua = Antigua(t.Svc());
    return NoLibresJson(antigua ? LeerLineasOcupadasV4(q, f1, f2) : LeerLineasOcupadas(q, f1, f2), antigua);
  });
}

}  // namespace booking

void booking::RegisterBookingHabitaciones(api::ClaseServidor& cls) {
  cls.Method(API_METODO(booking::GetTiposHabitacion))
      .Method(API_METODO(booking::GetTiposHabitacionJSON))
      .ShortMethod(API_METODO(booking::GetTiposHabitacionConLibresJSON))
      .Method(API_METODO(booking::GetTiposHabitacionJSON_V5))
      .Method(API_METODO(booking::GetHabitacionesLibresTipo))
      .Method(API_METODO(booking::GetHabitacionesLibres))
      .Method(API_METODO(booking::GetHabitaciones))
      .Method(API_METODO(booking::GetHabitacionesJSON))
      .Method(API_METODO(booking::GetHabitacionesNoLibres));
}
