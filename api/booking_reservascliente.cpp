// Booking site: the bookings a signed-in customer holds, as "--" lines (one
// per booking: an 11-field header, then one bracketed 18-field group per room
// line) and as the JSON twin cut from those lines. The older generation lists
// the customer's provisional bookings whose lines are not yet all placed
// ("SINH"), then his bookings with rooms ("CONH"); the newer one his
// reservations ("RHV5"). Nothing is written.
#include "api/booking_reservascliente.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/frame.h"
#include "api/generation.h"
#include "api/jsontext.h"
#include "api/textlines.h"
#include "hotel/reservasclienteweb.h"
#include "hotel/v4/reservasclientev4.h"
#include "platform/formats.h"
#include "platform/rest/server.h"
#include "platform/stringlist.h"

namespace booking {
namespace {

std::string Importe(double v) { return FormatFloat("#0.00", v); }
std::string Fecha(TDateTime d) { return FormatDateTime("yyyy-mm-dd", d); }

std::string Grupo(const LineaReservaClienteWeb& l) {
  const auto& m = l.marcas;
  return '[' +
         JoinLine({l.tipoHabitacion, l.habitacion, l.regimen, Fecha(l.entrada), Fecha(l.salida), m[0], m[1], m[2], m[3],
                   m[4], m[5], m[6], std::to_string(l.unidadesNino), std::to_string(l.comensales),
                   std::to_string(l.ninos), std::to_string(l.adultos), Importe(l.precio), l.estado}) +
         "]";
}

std::string Linea(const ReservaClienteWeb& r) {
  std::string linea =
      JoinLine({r.tipo, r.numero, r.localizador, r.titular, r.telefono, Fecha(r.fechaReserva), Fecha(r.entrada),
                Fecha(r.salida), Importe(r.deposito), r.plazoAnulacion, Importe(r.importeAnulacion)});
  for (const LineaReservaClienteWeb& l : r.lineas) linea += Grupo(l);
  return linea;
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

// The customer's bookings, a line each, in the frame of `metodo`.
std::unique_ptr<TStringList> Reservas(api::CallContext& llamada, const char* metodo, int CodCli) {
  const api::Marco marco = api::MarcoLectura(metodo, "Error leyendo las reservas del cliente ", api::Acceso::Web);
  auto lista = std::make_unique<TStringList>();
  api::EjecutarMarco(
      llamada, marco,
      [&](api::Trabajo& t) {
        const std::vector<ReservaClienteWeb> reservas = CurrentGeneration(t.Svc()) == SchemaGeneration::Older
                                                            ? ReservasClienteWebV4(t.BD(), t.Transaccion(), CodCli)
                                                            : ReservasClienteWebV5(t.BD(), t.Transaccion(), CodCli);
        for (const ReservaClienteWeb& r : reservas) lista->Add(Linea(r));
      },
      std::to_string(CodCli));
  return lista;
}

}  // namespace

std::unique_ptr<TStringList> GetReservasCliente(api::CallContext& llamada, int CodCli) {
  return Reservas(llamada, __func__, CodCli);
}

std::string GetReservasClienteJSON(api::CallContext& llamada, int CodCli) {
  const std::unique_ptr<TStringList> lineas = Reservas(llamada, __func__, CodCli);
  // Header keys in the site's order, with the line's field each one takes.
  static constexpr std::pair<std::string_view, int> kCabecera[] = {
      {"NUM_RESERVA_", 1}, {"TIPO_RESERVA", 0},       {"LOCALIZADOR", 2},    {"TITULAR", 3},
      {"TELEFONO", 4},     {"FECHA_RESERVA", 5},      {"FECHA_ENTRADA", 6},  {"FECHA_SALIDA", 7},
      {"DEPOSITO", 8},     {"IMPORTE_ANULACION", 10}, {"PLAZO_ANULACION", 9}};
  static constexpr std::string_view kGrupo[] = {"TIPO_HABITACION",
                                                "HABITACION",
                                                "REGIMEN",
                                                "FECHA_ENTRADA",
                                                "FECHA_SALIDA",
                                                "SUPLETORIO",
                                                "USO_INDIVIDUAL",
                                                "CUNA",
                                                "MASCOTA",
                                                "TERCER_HUESPED",
                                                "CUARTO_HUESPED",
                                                "SUPLEMENTO_NINO",
                                                "CANTIDAD_SUPLEMENTOS_NINO",
                                                "COMENSALES",
                                                "NUMERO_NINOS",
                                                "NUMERO_ADULTOS",
                                                "PRECIO_DETALLE"};
  JsonText j;
  j.BeginObject().Key("RESERVAS").BeginArray();
  for (int i = 0; i < lineas->Count(); ++i) {
    std::string_view resto = (*lineas)[i];
    std::string campo[11];
    for (int k = 0; k < 10; ++k) campo[k] = Cortar(resto, kFieldSeparator);
    // A booking without room lines has no "[": the rest of the line is its
    // charge and the header comes alone.
    campo[10] = Cortar(resto, "[");
    j.BeginArray().BeginObject();
    for (const auto& [clave, k] : kCabecera) j.Member(clave, campo[k]);
    j.EndObject();
    while (!resto.empty()) {
      const std::vector<std::string> g = SplitLine(Cortar(resto, "]"), 18);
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
  cls.Method(API_METODO(GetReservasCliente)).Method(API_METODO(GetReservasClienteJSON));
}

}  // namespace booking
