// Booking site: the room types on sale and what each admits, the rooms still
// free for a stay, and the hotel's rooms with the ones taken in a range.
// Nothing here writes; database errors leave the call and become the REST
// layer's error reply.
//
// Which room types the site sees depends on the generation: the older one
// takes them from the service's ini file (the types of the rooms listed in
// [NumerosHabitaciones] when [Reservas] AsignarHabitacion is on, else the
// types listed in [TiposHabitaciones]); the business-object one from the web
// flags of rooms and types, and CorvanaWS\AsignarHabReservasHotelWeb.
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "api/booking_frame.h"
#include "api/corvanasvc.h"
#include "foundation/configalmacen.h"
#include "foundation/svccontext.h"
#include "hotel/conjuntohabitaciones.h"
#include "hotel/conjuntotiposhabitacion.h"
#include "hotel/habitacion.h"
#include "hotel/habitacioneslibresv4.h"
#include "hotel/suplemento.h"
#include "hotel/tipohabitacion.h"
#include "platform/db/statement.h"
#include "platform/formats.h"
#include "platform/inifile.h"
#include "platform/stringlist.h"

namespace {

// The JSON members of the eleven fields of a room-type line, in line order.
const char* const kCamposTipo[] = {"TIPOHAB_",         "DESCRIPCION",           "TIPO_CAMA",
                                   "ADMITE_SUPLETORIO", "ADMITE_USO_INDIVIDUAL", "ADMITE_CUNA",
                                   "ADMITE_MASCOTA",    "ADMITE_TERCER_HUESPED", "ADMITE_CUARTO_HUESPED",
                                   "ADMITE_NINO",       "ADMITE_MAXIMO_NINOS"};
constexpr std::size_t kNumCamposTipo = std::size(kCamposTipo);

// Opens the object of a room-type line and writes its eleven members, cut
// from the left (a description holding "--" shifts the later ones); returns
// the room-type code. The caller closes the object.
std::string AbrirObjetoTipo(booking::JsonText& j, const std::string& linea) {
  const std::vector<std::string> campos = booking::SplitLine(linea, kNumCamposTipo);
  j.BeginObject();
  for (std::size_t i = 0; i < kNumCamposTipo; ++i) j.Member(kCamposTipo[i], campos[i]);
  return campos[0];
}

// Business-object generation: CorvanaWS\AsignarHabReservasHotelWeb.
bool AsignarHabitacionV5(TSvcContext& contexto) {
  TConfigAlmacen* config = contexto.GetConfigAlmacen();
  if (!config) throw Exception("El servicio no tiene almacén de configuración del hotel");
  return config->GetAsignarHabReservasHotelWeb();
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

// The older generation's line from a row of TIPOHAB: the flags as stored, the
// children figure as an integer (NULL: 0).
std::string LineaTipoV4(const std::string& codigo, TIBQuery& q) {
  auto texto = [&q](const char* columna) { return q.FieldByName(columna).AsString(); };
  return booking::JoinLine({codigo, texto("DESCRIPCION"), texto("TIPO_CAMA"), texto("ADMITE_SUPLETORIO"),
                            texto("ADMITE_USOIND"), texto("ADMITE_CUNA"), texto("ADMITE_MASCOTA"),
                            texto("ADMITE_TERCERH"), texto("ADMITE_CUARTOH"), texto("ADMITE_NINO"),
                            std::to_string(q.FieldByName("ADMITE_MAX_NINOS").AsInteger())});
}

const char* const kColumnasTipoV4 =
    "T.DESCRIPCION, T.TIPO_CAMA, T.ADMITE_SUPLETORIO, T.ADMITE_USOIND, T.ADMITE_CUNA, T.ADMITE_MASCOTA, "
    "T.ADMITE_TERCERH, T.ADMITE_CUARTOH, T.ADMITE_NINO, T.ADMITE_MAX_NINOS";

// "S" when the type admits the supplement of exactly that code.
const char* Admite(const TTipoHabitacion& tipo, const char* suplemento) {
  return tipo.BuscarSuplemento(suplemento) >= 0 ? "S" : "N";
}

// The business-object generation's line: the extras from the type's allowed
// supplements, the most children from its supplement "N" (0 without it).
std::string LineaTipoV5(const TTipoHabitacion& tipo) {
  const int nino = tipo.BuscarSuplemento("N");
  const std::string maxNinos = nino >= 0 ? std::to_string(tipo.Suplementos[std::size_t(nino)]->CantidadMaxima) : "0";
  return booking::JoinLine({tipo.TIPOHABITACION_, tipo.TIPOHABITACION, tipo.TIPO_CAMA, Admite(tipo, "S"),
                            Admite(tipo, "I"), Admite(tipo, "C"), Admite(tipo, "M"), Admite(tipo, "3H"),
                            Admite(tipo, "4H"), Admite(tipo, "N"), maxNinos});
}

// ---- Older generation: free rooms -------------------------------------------

// The one integer of a COUNT or SUM (NULL: 0).
int Entero(TIBQuery& q, SqlLines lineas, SqlParams params) {
  OpenSQL(q, lineas, params);
  const int n = q.Eof() ? 0 : q.Fields(0).AsInteger();
  q.Close();
  return n;
}

// What overbooking adds to the type's count: with the CONFIG option
// PermitirOverbooking on (its value begins with T or Y, either case), the
// type's MAXIMO less its number of rooms (NULL MAXIMO: 0, so it subtracts);
// otherwise nothing. Both look-ups ignore the case of the type code.
int AjusteOverbookingV4(TIBQuery& q, const std::string& tipo) {
  OpenSQL(q, {"SELECT OPTIONVALUE FROM CONFIG WHERE OPTIONNAME='PermitirOverbooking'", "ORDER BY SECTION"});
  const std::string valor = q.Eof() ? std::string() : q.FieldByName("OPTIONVALUE").AsString();
  q.Close();
  if (valor.empty() || (valor[0] != 'T' && valor[0] != 't' && valor[0] != 'Y' && valor[0] != 'y')) return 0;
  const int habitaciones =
      Entero(q, {"SELECT COUNT(*) FROM HABITACION WHERE UPPER(TIPOHAB_)=UPPER(:TIPOHAB_)"}, {{"TIPOHAB_", tipo}});
  const int maximo =
      Entero(q, {"SELECT SUM(MAXIMO) FROM TIPOHAB WHERE UPPER(TIPOHAB_)=UPPER(:TIPOHAB_)"}, {{"TIPOHAB_", tipo}});
  return maximo - habitaciones;
}

// How many of the free rooms the web may assign: those whose code equals
// exactly the code of a key of [NumerosHabitaciones].
int LibresDeLaWeb(const std::vector<std::string>& libres, const std::vector<std::string>& web) {
  int n = 0;
  for (const std::string& h : libres)
    for (const std::string& w : web)
      if (h == w) {
        ++n;
        break;
      }
  return n;
}


// The rooms of the type that a new line for [f1, f2) may take, as both the
// count and the choice of a room see them: the free rooms in code order, and
// their number less the provisional lines that wait for one, plus what
// overbooking adds.
struct LibresTipoV4 {
  std::vector<std::string> habitaciones;
  int n = 0;
};
LibresTipoV4 LibresTipo(TIBQuery& q, const std::string& tipo, TDateTime f1, TDateTime f2) {
  LibresTipoV4 l;
  l.habitaciones = HabitacionesLibresV4(q, tipo, f1, f2);
  l.n = int(l.habitaciones.size()) - ProvisionalesSinHabitacionV4(q, tipo, f1, f2) + AjusteOverbookingV4(q, tipo);
  return l;
}

}  // namespace

// ---- Room types ----------------------------------------------------------------

std::unique_ptr<TStringList> TCorvanaSvc::GetTiposHabitacion() {
  auto con = AbrirConexion();
  return TiposHabitacion(*con);
}

std::unique_ptr<TStringList> TCorvanaSvc::TiposHabitacion(TConexionLlamada& con) {
  if (booking::CurrentGeneration(contexto_) == booking::SchemaGeneration::Older) return GetTiposHabitacionV4(con);
  return GetTiposHabitacionV5(con);
}

std::unique_ptr<TStringList> TCorvanaSvc::GetTiposHabitacionV4(TConexionLlamada& con) {
  auto lineas = std::make_unique<TStringList>();
  TIBQuery& q = con.QueryGeneral;
  if (booking::AssignsRoomsOlder(contexto_)) {
    // The types of the web's rooms, each once, where its first room is listed.
    for (const std::string& habitacion : booking::ServiceIniListCodes(contexto_, booking::kIniSectionRooms)) {
      OpenSQL(q,
              {std::string("SELECT H.TIPOHAB_, ") + kColumnasTipoV4,
               "FROM HABITACION H JOIN TIPOHAB T ON T.TIPOHAB_=H.TIPOHAB_",
               "WHERE UPPER(H.HABITACION_)=UPPER(:HABITACION_)"},
              {{"HABITACION_", habitacion}});
      for (; !q.Eof(); q.Next()) AnadirSinRepetir(*lineas, LineaTipoV4(q.FieldByName("TIPOHAB_").AsString(), q));
      q.Close();
    }
  } else {
    // The listed types under their code as the key writes it.
    for (const std::string& tipo : booking::ServiceIniListCodes(contexto_, booking::kIniSectionRoomTypes)) {
      OpenSQL(q, {std::string("SELECT ") + kColumnasTipoV4, "FROM TIPOHAB T", "WHERE UPPER(T.TIPOHAB_)=UPPER(:TIPOHAB_)"},
              {{"TIPOHAB_", tipo}});
      for (; !q.Eof(); q.Next()) lineas->Add(LineaTipoV4(tipo, q));
      q.Close();
    }
  }
  return lineas;
}

std::unique_ptr<TStringList> TCorvanaSvc::GetTiposHabitacionV5(TConexionLlamada& con) {
  auto lineas = std::make_unique<TStringList>();
  if (AsignarHabitacionV5(contexto_)) {
    for (const auto& tipo : TiposDeHabitacionesWeb(con.Query)) lineas->Add(LineaTipoV5(*tipo));
  } else {
    TConjuntoTiposHabitacion tipos;
    tipos.CargarVentaWeb(con.Query);
    for (int32_t i = 0; i < tipos.GetNumElementos(); ++i) AnadirSinRepetir(*lineas, LineaTipoV5(*tipos.GetElemento(i)));
  }
  return lineas;
}

std::string TCorvanaSvc::GetTiposHabitacionJSON() {
  // Business-object generation: the channel manager's pending bookings are
  // downloaded first, so that the free rooms the site asks for next already
  // count them. The download logs its own failures; the types follow in
  // every case.
  if (booking::CurrentGeneration(contexto_) == booking::SchemaGeneration::BusinessObjects)
    DescargarReservasChannelManagerWeb();
  const std::unique_ptr<TStringList> lineas = GetTiposHabitacion();
  booking::JsonText j;
  j.BeginObject().Key("TIPOS_HABITACIONES").BeginArray();
  for (const std::string& linea : lineas->Lines()) {
    AbrirObjetoTipo(j, linea);
    j.EndObject();
  }
  j.EndArray().EndObject();
  return j.Text();
}

std::string TCorvanaSvc::GetTiposHabitacionConLibresJSON(TDateTime FEntrada, TDateTime FSalida) {
  auto con = AbrirConexion();
  const std::unique_ptr<TStringList> lineas = TiposHabitacion(*con);
  booking::JsonText j;
  j.BeginObject().Key("TIPOS_HABITACIONES").BeginArray();
  for (const std::string& linea : lineas->Lines()) {
    const std::string tipo = AbrirObjetoTipo(j, linea);
    j.Member("LIBRES", std::to_string(HabitacionesLibresTipo(*con, tipo, FEntrada, FSalida)));
    j.EndObject();
  }
  j.EndArray().EndObject();
  return j.Text();
}

std::string TCorvanaSvc::GetTiposHabitacionJSON_V5() {
  auto con = AbrirConexion();
  const bool porHabitaciones = AsignarHabitacionV5(contexto_);
  booking::JsonText j;
  j.BeginObject().Key("TIPOS_HABITACIONES").BeginArray();
  // In rooms mode the site has always received the maximum quantity as a
  // string, in types mode as a number.
  auto escribirTipo = [&](const TTipoHabitacion& tipo) {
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
    GetGastosJSON_V5(*con, j);
    j.EndObject();
  };
  if (porHabitaciones) {
    for (const auto& tipo : TiposDeHabitacionesWeb(con->Query)) escribirTipo(*tipo);
  } else {
    TConjuntoTiposHabitacion tipos;
    tipos.CargarVentaWeb(con->Query);
    for (int32_t i = 0; i < tipos.GetNumElementos(); ++i) escribirTipo(*tipos.GetElemento(i));
  }
  j.EndArray().EndObject();
  return j.Text();
}

// ---- Free rooms ----------------------------------------------------------------

int TCorvanaSvc::GetHabitacionesLibresTipo(const std::string& TipoHabitacion, TDateTime FEntrada, TDateTime FSalida) {
  auto con = AbrirConexion();
  return HabitacionesLibresTipo(*con, TipoHabitacion, FEntrada, FSalida);
}

int TCorvanaSvc::HabitacionesLibresTipo(TConexionLlamada& con, const std::string& tipo, TDateTime FEntrada,
                                        TDateTime FSalida) {
  if (booking::CurrentGeneration(contexto_) == booking::SchemaGeneration::Older)
    return ContarHabitacionesLibresV4(con, tipo, FEntrada, FSalida, false, std::string(), 0);
  return GetHabitacionesLibresTipoV5(con, tipo, FEntrada, FSalida);
}

int TCorvanaSvc::GetHabitacionesLibres(TDateTime FEntrada, TDateTime FSalida) {
  auto con = AbrirConexion();
  const std::unique_ptr<TStringList> lineas = TiposHabitacion(*con);
  // A type's count may be negative (more provisional lines than free rooms);
  // it is summed as it is.
  int total = 0;
  for (const std::string& linea : lineas->Lines())
    total += HabitacionesLibresTipo(*con, booking::FirstField(linea), FEntrada, FSalida);
  return total;
}

int TCorvanaSvc::ContarHabitacionesLibresV4(TConexionLlamada& con, const std::string& tipo, TDateTime f1,
                                            TDateTime f2, bool cambiandoReserva, const std::string& etiqueta,
                                            int32_t codigoReserva) {
  if (f1.DatePart() < Date()) return 0;
  TIBQuery& q = con.QueryGeneral;
  const std::vector<std::string> web = booking::ServiceIniListCodes(contexto_, booking::kIniSectionRooms);
  const LibresTipoV4 libres = LibresTipo(q, tipo, f1, f2);
  int n = libres.n;

  // A booking being changed gets its own lines of the type back.
  if (cambiandoReserva && etiqueta == "SINH") {
    n += Entero(q,
                {"SELECT COUNT(*) FROM DETALLERESERVA_PROVISIONAL D",
                 "JOIN RESERVA_PROVISIONAL R ON D.RESERVAPROV_=R.RESERVAPROV_",
                 "WHERE D.RESERVAPROV_=:RESERVAPROV_ AND D.HABITACION_ IS NULL",
                 "AND D.TIPOHAB_ = :TIPOHAB_ AND (R.ANULADA='N' OR R.ANULADA IS NULL)"},
                {{"RESERVAPROV_", codigoReserva}, {"TIPOHAB_", tipo}});
  } else if (cambiandoReserva && etiqueta == "CONH") {
    // A line with a room is of the type of its room.
    n += Entero(q,
                {"SELECT COUNT(*) FROM DETALLERESERVA_CORVANA D", "JOIN RESERVA_CORVANA R ON D.RESERVA_=R.RESERVA_",
                 "JOIN HABITACION H ON H.HABITACION_=D.HABITACION_",
                 "WHERE D.RESERVA_=:RESERVA_ AND H.TIPOHAB_ = :TIPOHAB_ AND (R.ANULADA='N' OR R.ANULADA IS NULL)"},
                {{"RESERVA_", codigoReserva}, {"TIPOHAB_", tipo}});
  }

  // When the web assigns rooms it can only give the ones it lists.
  if (n > 0 && booking::AssignsRoomsOlder(contexto_)) {
    const int deLaWeb = LibresDeLaWeb(libres.habitaciones, web);
    if (deLaWeb < n) n = deLaWeb;
  }
  return n;
}

std::string TCorvanaSvc::BuscarHabitacionLibreV4(TIBQuery& q, const std::string& tipo, TDateTime f1, TDateTime f2) {
  if (f1.DatePart() < Date()) return std::string();
  const std::vector<std::string> web = booking::ServiceIniListCodes(contexto_, booking::kIniSectionRooms);
  const LibresTipoV4 libres = LibresTipo(q, tipo, f1, f2);
  if (libres.n <= 0 || libres.habitaciones.empty()) return std::string();
  for (const std::string& h : libres.habitaciones)
    for (const std::string& w : web)
      if (h == w) return h;
  // None of them is listed for the web: the last free one.
  return libres.habitaciones.back();
}

int TCorvanaSvc::GetHabitacionesLibresTipoV5(TConexionLlamada& con, const std::string& tipoHabitacion,
                                             TDateTime FEntrada, TDateTime FSalida) {
  if (FEntrada.DatePart() < Date()) return 0;
  TTipoHabitacion tipo;
  tipo.SetCodigo(tipoHabitacion);
  tipo.Consultar(con.Query);
  // The rooms listed, not the loader's figure for the tightest night: the site
  // offers rooms, and a night's figure may count units no room can give.
  TConjuntoHabitaciones habitaciones;
  habitaciones.BuscarHabitacionesLibres(con.Query, &tipo, FEntrada, FSalida, nullptr, false, true);
  return habitaciones.GetNumElementos();
}

// ---- Rooms ---------------------------------------------------------------------

std::string TCorvanaSvc::GetHabitaciones() {
  auto con = AbrirConexion();
  std::string texto;
  if (booking::CurrentGeneration(contexto_) == booking::SchemaGeneration::Older) {
    TIBQuery& q = con->QueryGeneral;
    OpenSQL(q, {"SELECT HABITACION_ FROM HABITACION ORDER BY HABITACION_ ASC;"});
    for (; !q.Eof(); q.Next()) texto += q.FieldByName("HABITACION_").AsString() + ",";
    q.Close();
  } else {
    TConjuntoHabitaciones habitaciones;
    habitaciones.Cargar(con->Query);
    for (int32_t i = 0; i < habitaciones.GetNumElementos(); ++i)
      texto += habitaciones.GetElemento(i)->HABITACION_ + ",";
  }
  if (!texto.empty()) texto.pop_back();
  return texto;
}

std::string TCorvanaSvc::GetHabitacionesJSON() {
  // The site has always split the list as comma text, so a room code with a
  // blank comes out as two entries.
  TStringList codigos;
  codigos.SetCommaText(GetHabitaciones());
  booking::JsonText j;
  j.BeginObject().Key("HABITACIONES").BeginArray();
  for (const std::string& c : codigos.Lines()) j.BeginObject().Member("HABITACION_", c).EndObject();
  j.EndArray().EndObject();
  return j.Text();
}

std::string TCorvanaSvc::GetHabitacionesNoLibres(TDateTime f1, TDateTime f2) {
  auto con = AbrirConexion();
  const bool antigua = booking::CurrentGeneration(contexto_) == booking::SchemaGeneration::Older;
  TIBQuery& q = con->QueryGeneral;
  if (antigua) {
    SetSQL(q, {"SELECT DISTINCT H.HABITACION_, H.TIPOHAB_, H.EXTENSION, H.CAMAS, H.ORIENTACION, H.VISTAS, H.TV, "
               "H.MINUSVALIDOS, H.INTERNET, H.BATH, H.AA, H.MINIBAR, ",
               "H.FOTO, R.RESERVA_, R.CLIENTE_, R.AGENCIA_, D.FECHAIN, D.FECHAOUT, D.NDIAS, R.TIPORESERVA, D.FACTURADA, "
               "R.NOMBRECLIENTE, C.NOMBRE AS NOMCLI, ",
               "C.APELLIDO1 AS APE1CLI, C.APELLIDO2 AS APE2CLI, A.NOMBRE AS NOMAGE, D.HAB_OCUPADA, R.CONFIRMADA, "
               "R.POSIBLE",
               "FROM DETALLERESERVA_CORVANA D LEFT JOIN HABITACION H ON D.HABITACION_=H.HABITACION_ ",
               "LEFT JOIN RESERVA_CORVANA R ON R.RESERVA_=D.RESERVA_ ",
               "LEFT OUTER JOIN CLIENTE C ON C.CLIENTE_=R.CLIENTE_ ",
               "LEFT OUTER JOIN AGENCIA A ON A.AGENCIA_=R.AGENCIA_",
               "WHERE (D.FECHAIN<=:f2 AND D.FECHAOUT>=:f1) and (R.ANULADA='N' or R.ANULADA IS NULL)",
               "ORDER BY H.HABITACION_ ASC, R.TIPORESERVA ASC;"});
  } else {
    // A line belongs to the header of its whole key (document type, series
    // and number).
    SetSQL(q, {"SELECT DISTINCT H.HABITACION_, H.tipohabitacion_ as tipohab_, H.EXTENSION, H.num_camas, H.FOTO, ",
               "CAST(LPAD(D.SERIE_,4,'0')||'/'||LPAD(D.RESERVAHOTEL_,7,'0') AS CHAR(12)) AS RESERVA_, R.CLIENTE_, "
               "D.FECHAIN_DETALLE AS FECHAIN, ",
               "D.FECHAOUT_detalle AS FECHAOUT, D.NDIAS_detalle, D.FACTURADA, R.titular AS NOMBRECLIENTE, "
               "C.NOMBREpila AS NOMCLI,",
               "C.APELLIDO1 AS APE1CLI, C.APELLIDO2 AS APE2CLI, D.HAB_OCUPADA, R.ESTADORESERVA_ AS TIPORESERVA ",
               "FROM DETALLERESERVA_HOTEL D LEFT JOIN HABITACION H ON D.HABITACION_=H.HABITACION_ ",
               "LEFT JOIN RESERVA_HOTEL R ON R.TIPO_=D.TIPO_ AND R.SERIE_=D.SERIE_ AND "
               "R.RESERVAHOTEL_=D.RESERVAHOTEL_ ",
               "LEFT OUTER JOIN CLIENTE C ON C.CLIENTE_=R.CLIENTE_ ",
               "WHERE (D.FECHAIN_DETALLE<=:f2 AND D.FECHAOUT_DETALLE>=:f1) and (R.ANULADA='N' or R.ANULADA IS NULL)",
               "ORDER BY H.HABITACION_ ASC, R.ESTADORESERVA_ ASC;"});
  }
  BindParams(q, {{"f1", SqlDate{f1}}, {"f2", SqlDate{f2}}});
  q.Open();

  auto texto = [&q](const char* columna) { return q.FieldByName(columna).AsString(); };
  auto fecha = [&q](const char* columna) { return DateTimeToStr(q.FieldByName(columna).AsDateTime(), SpanishFormat()); };
  booking::JsonText j;
  j.BeginObject().Key("HABITACIONES_NO_LIBRES").BeginArray();
  for (; !q.Eof(); q.Next()) {
    j.BeginObject().Member("HABITACION_", texto("HABITACION_")).Member("TIPOHAB_", texto("TIPOHAB_"));
    if (antigua) j.Key("RESERVA_").Integer(q.FieldByName("RESERVA_").AsInteger());
    else j.Member("RESERVA_", texto("RESERVA_"));
    j.Key("CLIENTE_")
        .Integer(q.FieldByName("CLIENTE_").AsInteger())
        .Member("NOMBRECLIENTE", texto("NOMBRECLIENTE"))
        .Member("NOMCLI", texto("NOMCLI"))
        .Member("APE1CLI", texto("APE1CLI"))
        .Member("APE2CLI", texto("APE2CLI"))
        .Member("FACTURADA", texto("FACTURADA"))
        .Member("HAB_OCUPADA", texto("HAB_OCUPADA"))
        .Member("FECHAIN", fecha("FECHAIN"))
        .Member("FECHAOUT", fecha("FECHAOUT"))
        .Member("TIPORESERVA", texto("TIPORESERVA"));
    if (antigua) {
      j.Key("AGENCIA_")
          .Integer(q.FieldByName("AGENCIA_").AsInteger())
          .Member("NOMAGE", texto("NOMAGE"))
          .Member("CONFIRMADA", texto("CONFIRMADA"))
          .Member("POSIBLE", texto("POSIBLE"));
    }
    j.EndObject();
  }
  q.Close();
  j.EndArray().EndObject();
  return j.Text();
}

void RegisterBookingHabitaciones(api::ClaseServidor& cls) {
  cls.Method("GetTiposHabitacion", &TCorvanaSvc::GetTiposHabitacion)
      .Method("GetTiposHabitacionJSON", &TCorvanaSvc::GetTiposHabitacionJSON)
      .Method("GetTiposHabitacionConLibresJSON", &TCorvanaSvc::GetTiposHabitacionConLibresJSON)
      .Method("GetTiposHabitacionJSON_V5", &TCorvanaSvc::GetTiposHabitacionJSON_V5)
      .Method("GetHabitacionesLibresTipo", &TCorvanaSvc::GetHabitacionesLibresTipo)
      .Method("GetHabitacionesLibres", &TCorvanaSvc::GetHabitacionesLibres)
      .Method("GetHabitaciones", &TCorvanaSvc::GetHabitaciones)
      .Method("GetHabitacionesJSON", &TCorvanaSvc::GetHabitacionesJSON)
      .Method("GetHabitacionesNoLibres", &TCorvanaSvc::GetHabitacionesNoLibres);
}
