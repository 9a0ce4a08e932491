// Booking site: the bookings a signed-in customer holds, as "--" lines (one
// per booking: an 11-field header, then one bracketed 18-field group per room
// line) and as the JSON twin cut from those lines. The older generation lists
// the customer's provisional bookings whose lines are not yet all placed
// ("SINH"), then his bookings with rooms ("CONH"); the newer one his
// reservations ("RHV5"). Nothing is written; errors leave the call.
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "api/booking_frame.h"
#include "api/corvanasvc.h"
#include "foundation/serie.h"
#include "hotel/conjuntoreservashotel.h"
#include "hotel/detallereservahotel.h"
#include "hotel/habitacion.h"
#include "hotel/regimen.h"
#include "hotel/reservahotel.h"
#include "hotel/suplemento.h"
#include "hotel/tipohabitacion.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/stringlist.h"

namespace {

std::string Importe(double v) { return FormatFloat("#0.00", v); }
std::string Fecha(TDateTime d) { return FormatDateTime("yyyy-mm-dd", d); }

std::string Relleno(int32_t v, int digitos) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%0*d", digitos, v);
  return buf;
}

// A header date of the older tables: a booking without one cannot be listed,
// and the call fails naming the column.
TDateTime FechaCabeceraV4(TIBQuery& q, const char* columna) {
  TField& f = q.FieldByName(columna);
  if (f.IsNull()) throw EConvertError(std::string("La reserva no tiene ") + columna);
  return f.AsDateTime();
}

std::string Cabecera(std::string_view tipo, std::string_view numero, std::string_view localizador,
                     std::string_view titular, std::string_view telefono, TDateTime fechaReserva,
                     TDateTime entrada, TDateTime salida, double deposito, std::string_view plazo,
                     double importeAnulacion) {
  return booking::JoinLine({tipo, numero, localizador, titular, telefono, Fecha(fechaReserva), Fecha(entrada),
                            Fecha(salida), Importe(deposito), plazo, Importe(importeAnulacion)});
}

// One group of an older line: the joined row carries the line's columns
// first, so FECHAIN and FECHAOUT are the line's; ANULADA and TIPORESERVA are
// the booking's.
std::string GrupoV4(TIBQuery& q, bool conHabitacion) {
  const bool anulada = !q.FieldByName("ANULADA").IsNull() && q.FieldByName("ANULADA").AsString() == "S";
  std::string estado = anulada ? "A" : "R";
  if (!anulada && conHabitacion) {
    TField& tipo = q.FieldByName("TIPORESERVA");
    if (!tipo.IsNull()) estado = tipo.AsString();
  }
  auto texto = [&](const char* c) { return q.FieldByName(c).AsString(); };
  auto entero = [&](const char* c) { return std::to_string(q.FieldByName(c).AsInteger()); };
  return '[' +
         booking::JoinLine({conHabitacion ? std::string() : texto("TIPOHAB_"),
                            conHabitacion ? texto("HABITACION_") : std::string(), texto("REGIMEN_"),
                            Fecha(q.FieldByName("FECHAIN").AsDateTime()),
                            Fecha(q.FieldByName("FECHAOUT").AsDateTime()), texto("SUPLETORIO"),
                            texto("USOINDIVIDUAL"), texto("CUNA"), texto("MASCOTA"), texto("TERCERHUESPED"),
                            texto("CUARTOHUESPED"), texto("NINO"), entero("CANT_SUP_NINO"), entero("COMENSALES"),
                            entero("NUMNINOS"), entero("NUMADULTOS"), Importe(q.FieldByName("PRECIO").AsFloat()),
                            estado}) +
         "]";
}

// The older bookings of one kind: each header row of `q`, then its groups
// read on `lineas`.
void ListarV4(TIBQuery& q, TIBQuery& lineas, bool conHabitacion, TStringList& lista) {
  const char* clave = conHabitacion ? "RESERVA_" : "RESERVAPROV_";
  for (; !q.Eof(); q.Next()) {
    const int32_t codigo = q.FieldByName(clave).AsInteger();
    std::string linea =
        Cabecera(conHabitacion ? "CONH" : "SINH", std::to_string(codigo), q.FieldByName("LOCALIZADOR_").AsString(),
                 q.FieldByName(conHabitacion ? "NOMBRECLIENTE" : "TITULAR").AsString(),
                 q.FieldByName("TELEFONO").AsString(), FechaCabeceraV4(q, "FECHARESERVA"),
                 FechaCabeceraV4(q, "FECHAIN"), FechaCabeceraV4(q, "FECHAOUT"), q.FieldByName("DEPOSITO").AsFloat(),
                 q.FieldByName("PLAZO_ANULACION").AsString(), q.FieldByName("IMPORTE_ANULACION").AsFloat());
    if (conHabitacion)
      OpenSQL(lineas,
              {"SELECT * FROM DETALLERESERVA_CORVANA D JOIN RESERVA_CORVANA R ON D.RESERVA_=R.RESERVA_",
               "WHERE D.RESERVA_=:RESERVA_"},
              {{"RESERVA_", codigo}});
    else
      OpenSQL(lineas,
              {"SELECT * FROM DETALLERESERVA_PROVISIONAL D JOIN RESERVA_PROVISIONAL R ON D.RESERVAPROV_=R.RESERVAPROV_",
               "WHERE D.RESERVAPROV_=:RESERVAPROV_"},
              {{"RESERVAPROV_", codigo}});
    for (; !lineas.Eof(); lineas.Next()) linea += GrupoV4(lineas, conHabitacion);
    lineas.Close();
    lista.Add(linea);
  }
  q.Close();
}

// Group fields 6 to 13 of a newer line: the seven supplement flags, then the
// units of "N".
void MarcasSuplementos(const TDetalleReservaHotel& d, std::vector<std::string>& campos) {
  for (const char* codigo : {"S", "I", "C", "M", "3H", "4H", "N"})
    campos.push_back(d.BuscarSuplemento(codigo) >= 0 ? "S" : "N");
  const int n = d.BuscarSuplemento("N");
  campos.push_back(n >= 0 ? std::to_string(d.Suplementos[n]->Cantidad) : "0");
}

std::string GrupoV5(const TDetalleReservaHotel& d, bool anulada) {
  std::vector<std::string> c{d.TipoHabitacion->TIPOHABITACION_, d.Habitacion->HABITACION_,
                             d.Regimen->GetCodigo(), Fecha(d.FECHAIN_DETALLE), Fecha(d.FECHAOUT_DETALLE)};
  MarcasSuplementos(d, c);
  c.push_back(std::to_string(d.COMENSALES));
  c.push_back(std::to_string(d.NUMNINOS));
  c.push_back(std::to_string(d.NUMADULTOS));
  c.push_back(Importe(d.TOTAL));
  c.push_back(anulada ? "A" : "R");
  std::string texto;
  for (std::size_t i = 0; i < c.size(); ++i) texto += (i ? "--" : "") + c[i];
  return '[' + booking::AnsiLine(texto) + ']';
}

// Cuts the text before the next occurrence of `fin` from `resto` (all of it
// when there is none) and moves `resto` past it.
std::string Cortar(std::string_view& resto, std::string_view fin) {
  const std::size_t p = resto.find(fin);
  if (p == std::string_view::npos) {
    std::string campo(resto);
    resto = {};
    return campo;
  }
  std::string campo(resto.substr(0, p));
  resto.remove_prefix(p + fin.size());
  return campo;
}

}  // namespace

std::unique_ptr<TStringList> TCorvanaSvc::GetReservasCliente(int CodCli) {
  auto con = AbrirConexion();
  if (booking::CurrentGeneration(contexto_) == booking::SchemaGeneration::Older)
    return GetReservasClienteV4(*con, CodCli);
  return GetReservasClienteV5(*con, CodCli);
}

std::unique_ptr<TStringList> TCorvanaSvc::GetReservasClienteV4(TConexionLlamada& con, int32_t cliente) {
  auto lista = std::make_unique<TStringList>();
  TIBQuery& q = con.QueryGeneral;
  TIBQuery lineas(con.BD(), con.Transaccion());
  // A provisional booking is listed while none of its lines has been given
  // both a booking number and a room.
  OpenSQL(q,
          {"SELECT * FROM RESERVA_PROVISIONAL", "WHERE CLIENTE_=:CLIENTE_ AND RESERVAPROV_ NOT IN (",
           "SELECT RESERVAPROV_ FROM DETALLERESERVA_PROVISIONAL WHERE RESERVA_ IS NOT NULL AND HABITACION_ IS NOT NULL)",
           "ORDER BY RESERVAPROV_ ASC;"},
          {{"CLIENTE_", cliente}});
  ListarV4(q, lineas, false, *lista);
  OpenSQL(q, {"SELECT * FROM RESERVA_CORVANA", "WHERE CLIENTE_=:CLIENTE_", "ORDER BY RESERVA_ ASC;"},
          {{"CLIENTE_", cliente}});
  ListarV4(q, lineas, true, *lista);
  return lista;
}

std::unique_ptr<TStringList> TCorvanaSvc::GetReservasClienteV5(TConexionLlamada& con, int32_t cliente) {
  auto lista = std::make_unique<TStringList>();
  TConjuntoReservasHotel reservas;
  reservas.CargarCliente(con.Query, cliente);
  // The list's summary rows leave the deposit and the cancellation terms
  // out: they come from one more statement over the same reservations.
  struct Condiciones {
    double deposito = 0;
    int32_t plazo = 0;
    double importe = 0;
  };
  std::map<std::tuple<int32_t, int32_t, int32_t>, Condiciones> condiciones;
  TIBQuery& q = con.QueryGeneral;
  OpenSQL(q,
          {"SELECT TIPO_, SERIE_, RESERVAHOTEL_, TOTAL_DEPOSITO, PLAZO_ANULACION, IMPORTEPOSIBLE_ANULACION",
           "FROM RESERVA_HOTEL WHERE CLIENTE_=:CLIENTE_"},
          {{"CLIENTE_", cliente}});
  for (; !q.Eof(); q.Next())
    condiciones[{q.FieldByName("TIPO_").AsInteger(), q.FieldByName("SERIE_").AsInteger(),
                 q.FieldByName("RESERVAHOTEL_").AsInteger()}] = {q.FieldByName("TOTAL_DEPOSITO").AsFloat(),
                                                                 q.FieldByName("PLAZO_ANULACION").AsInteger(),
                                                                 q.FieldByName("IMPORTEPOSIBLE_ANULACION").AsFloat()};
  q.Close();
  for (const auto& r : reservas.Reservas) {
    const int32_t serie = r->GetSerie()->GetSerie();
    const Condiciones c = condiciones[{r->GetTipo(), serie, r->GetNumero()}];
    const std::string numero = Relleno(serie, 4) + "/" + Relleno(r->GetNumero(), 7);
    std::string linea = Cabecera("RHV5", numero, r->LOCALIZADOR_, r->TITULAR, r->TELEFONO, r->GetFecha(), r->FECHAIN,
                                 r->FECHAOUT, c.deposito, std::to_string(c.plazo), c.importe);
    for (const auto& d : r->Detalles) linea += GrupoV5(*d, r->ANULADA);
    lista->Add(linea);
  }
  return lista;
}

std::string TCorvanaSvc::GetReservasClienteJSON(int CodCli) {
  const std::unique_ptr<TStringList> lineas = GetReservasCliente(CodCli);
  // Header keys in the site's order, with the line's field each one takes.
  static constexpr std::pair<std::string_view, int> kCabecera[] = {
      {"NUM_RESERVA_", 1},  {"TIPO_RESERVA", 0},  {"LOCALIZADOR", 2},       {"TITULAR", 3},
      {"TELEFONO", 4},      {"FECHA_RESERVA", 5}, {"FECHA_ENTRADA", 6},     {"FECHA_SALIDA", 7},
      {"DEPOSITO", 8},      {"IMPORTE_ANULACION", 10}, {"PLAZO_ANULACION", 9}};
  static constexpr std::string_view kGrupo[] = {
      "TIPO_HABITACION", "HABITACION",     "REGIMEN",         "FECHA_ENTRADA",   "FECHA_SALIDA",
      "SUPLETORIO",      "USO_INDIVIDUAL", "CUNA",            "MASCOTA",         "TERCER_HUESPED",
      "CUARTO_HUESPED",  "SUPLEMENTO_NINO", "CANTIDAD_SUPLEMENTOS_NINO", "COMENSALES", "NUMERO_NINOS",
      "NUMERO_ADULTOS",  "PRECIO_DETALLE"};
  booking::JsonText j;
  j.BeginObject().Key("RESERVAS").BeginArray();
  for (int i = 0; i < lineas->Count(); ++i) {
    std::string_view resto = (*lineas)[i];
    std::string campo[11];
    for (int k = 0; k < 10; ++k) campo[k] = Cortar(resto, booking::kFieldSeparator);
    // A booking without room lines has no "[": the rest of the line is its
    // charge and the header comes alone.
    campo[10] = Cortar(resto, "[");
    j.BeginArray().BeginObject();
    for (const auto& [clave, k] : kCabecera) j.Member(clave, campo[k]);
    j.EndObject();
    while (!resto.empty()) {
      const std::vector<std::string> g = booking::SplitLine(Cortar(resto, "]"), 18);
      j.BeginObject();
      for (int k = 0; k < 17; ++k) j.Member(kGrupo[k], g[k]);
      j.Member("ESTADO", g[17] == "A" ? "A" : "R").EndObject();
      const std::size_t siguiente = resto.find('[');
      if (siguiente == std::string_view::npos) break;
      resto.remove_prefix(siguiente + 1);
    }
    j.EndArray();
  }
  j.EndArray().EndObject();
  return j.Text();
}

void RegisterBookingReservasCliente(api::ClaseServidor& cls) {
  cls.Method("GetReservasCliente", &TCorvanaSvc::GetReservasCliente)
      .Method("GetReservasClienteJSON", &TCorvanaSvc::GetReservasClienteJSON);
}
