// Booking site: the availability calendar and the monthly statistics of
// occupied room-nights and invoiced totals per year. Nothing here writes; a
// failure answers an error reply naming what could not be read.
#include "api/booking_calendario.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "api/frame.h"
#include "api/generation.h"
#include "api/jsontext.h"
#include "api/puerta.h"
#include "api/textlines.h"
#include "hotel/calendarioweb.h"
#include "hotel/estadisticamensual.h"
#include "hotel/v4/estadisticamensualv4.h"
#include "platform/datetime.h"
#include "platform/formats.h"
#include "platform/rest/server.h"

namespace booking {
namespace {

const char* const kMeses[12] = {"ENERO", "FEBRERO", "MARZO",      "ABRIL",   "MAYO",      "JUNIO",
                                "JULIO", "AGOSTO",  "SEPTIEMBRE", "OCTUBRE", "NOVIEMBRE", "DICIEMBRE"};

// The years of a statistics call: decimal texts joined by "--", cut from the
// left; a "--" at the very start of what remains, or none, leaves the rest as
// one item, so a trailing "--" adds no empty one. Items are not trimmed.
std::vector<std::string> Anios(std::string_view texto) {
  std::vector<std::string> anios;
  while (!texto.empty()) {
    const std::size_t sep = texto.find(kFieldSeparator);
    if (sep == std::string_view::npos || sep == 0) {
      anios.push_back(AnsiLine(texto));
      break;
    }
    anios.push_back(AnsiLine(texto.substr(0, sep)));
    texto.remove_prefix(sep + kFieldSeparator.size());
  }
  return anios;
}

template <class Figura>
using FigurasPorAnio = std::vector<std::pair<std::string, std::array<Figura, 12>>>;

// The years of a call: a few (AniosEstadistica) and their separators.
constexpr int kLargoAnios = 100;

// The figures of every year of the list, in its order and under its texts,
// all read at once by `deAnios(query, antigua, years)`; a call without years
// runs no statement (the access check comes first). A list longer than
// kLargoAnios, or years that are no whole number, out of range or too many,
// refuse the call (AniosEstadistica) before it is cut into years.
template <class Figura, class DeAnios>
FigurasPorAnio<Figura> Figuras(api::CallContext& llamada, const api::Marco& marco, const std::string& anios,
                               DeAnios deAnios) {
  return api::Leer(llamada, marco, [&](api::Trabajo& t) {
    if (anios.empty()) return FigurasPorAnio<Figura>();
    api::ComprobarTextos({{"anios", anios, kLargoAnios}});
    const std::vector<std::string> lista = Anios(anios);
    const std::vector<int> numeros = AniosEstadistica(lista);
    const bool antigua = CurrentGeneration(t.Svc()) == SchemaGeneration::Older;
    const MesesPorAnio<Figura> meses = deAnios(t.Propia().QueryGeneral, antigua, numeros);
    FigurasPorAnio<Figura> figuras;
    for (std::size_t i = 0; i < lista.size(); ++i) figuras.emplace_back(lista[i], meses.at(numeros[i]));
    return figuras;
  });
}

// The hotel's figures are the site's own, behind [Web]; in the frame of `metodo`.
FigurasPorAnio<int64_t> Ocupacion(api::CallContext& llamada, const char* metodo, const std::string& anios) {
  const api::Marco marco = api::MarcoLectura(metodo, "Error leyendo la ocupaci\xC3\xB3n mensual", api::Acceso::Web);
  return Figuras<int64_t>(llamada, marco, anios, [](TIBQuery& q, bool antigua, const std::vector<int>& a) {
    return antigua ? OcupacionMensualV4(q, a) : OcupacionMensual(q, a);
  });
}

FigurasPorAnio<double> Facturacion(api::CallContext& llamada, const char* metodo, const std::string& serie,
                                   const std::string& anios) {
  const api::Marco marco = api::MarcoLectura(metodo, "Error leyendo la facturaci\xC3\xB3n mensual", api::Acceso::Web);
  return Figuras<double>(llamada, marco, anios, [&](TIBQuery& q, bool antigua, const std::vector<int>& a) {
    // SERIE_ of FACTURA_CORVANA, or the digits of FACTURA's integer one.
    api::ComprobarTextos({{"serie", serie, antigua ? 10 : 11}});
    return antigua ? FacturacionMensualV4(q, serie, a) : FacturacionMensual(q, serie, a);
  });
}

// "[<year>--m1,m2,...,m12]" per year, one after the other.
template <class Figura, class Texto>
std::string TextoMensual(const FigurasPorAnio<Figura>& anios, Texto texto) {
  std::string out;
  for (const auto& [anio, meses] : anios) {
    out += "[" + anio + std::string(kFieldSeparator);
    for (std::size_t m = 0; m < 12; ++m) {
      if (m) out += ',';
      out += texto(meses[m]);
    }
    out += "]";
  }
  return out;
}

// {"<clave>":[{"ENERO":m1,...,"DICIEMBRE":m12},...]}, one object per year.
template <class Figura, class Numero>
std::string JsonMensual(std::string_view clave, const FigurasPorAnio<Figura>& anios, Numero numero) {
  JsonText j;
  j.BeginObject().Key(clave).BeginArray();
  for (const auto& entry : anios) {
    j.BeginObject();
    for (std::size_t m = 0; m < 12; ++m) j.Key(kMeses[m]).Number(numero(entry.second[m]));
    j.EndObject();
  }
  j.EndArray().EndObject();
  return j.Text();
}

std::string Entero(int64_t n) { return std::to_string(n); }
std::string Importe(double v) { return FormatFloat("#0.00", v); }
std::string ImporteJson(double v) { return FloatToStr(v, InvariantFormat()); }

std::string CalendarioJson(const TCalendarioWeb& c) {
  JsonText j;
  j.BeginObject().Key("FECHAS_DESHABILITADAS_TIPO_HAB").BeginObject();
  for (const auto& [tipo, dias] : c.llenosPorTipo) {
    j.Key(tipo).BeginArray();
    for (const std::string& d : dias) j.String(d);
    j.EndArray();
  }
  j.EndObject();
  if (!c.fechaMax.empty()) j.Member("FECHA_MAX", c.fechaMax);
  j.Key("PRECIOS_DIA").BeginArray();
  for (const TCalendarioWeb::PrecioDia& p : c.precios)
    j.BeginObject().Member("TIPO_HAB", p.tipo).Member("DIA", p.dia).Member("PRECIO", p.precio).EndObject();
  j.EndArray();
  j.Key("FECHAS_DESHABILITADAS").BeginArray();
  for (const std::string& d : c.deshabilitados) j.String(d);
  j.EndArray().EndObject();
  return j.Text();
}

// The reply of a kept calendar, written once per calendar: a calendar that
// CalendarioWeb hands out again answers the reply already made for it. One
// entry per calendar still kept (one per database); the entries of calendars
// that are gone are dropped on the next write. Any thread.
class TextosCalendario {
 public:
  rest::KeptText Texto(const std::shared_ptr<const TCalendarioWeb>& calendario) {
    {
      std::lock_guard lock(mu_);
      for (const Entrada& e : entradas_)
        if (e.calendario.lock() == calendario) return e.texto;
    }
    rest::KeptText texto = rest::KeptText::Of(CalendarioJson(*calendario));
    std::lock_guard lock(mu_);
    std::erase_if(entradas_, [](const Entrada& e) { return e.calendario.expired(); });
    entradas_.push_back({calendario, texto});
    return texto;
  }

 private:
  struct Entrada {
    std::weak_ptr<const TCalendarioWeb> calendario;
    rest::KeptText texto;
  };
  std::mutex mu_;
  std::vector<Entrada> entradas_;
};

}  // namespace

rest::KeptText GetDatosCalendarioJSON(api::CallContext& llamada) {
  static constexpr api::Marco kMarco = api::MarcoLectura(__func__, "Error leyendo el calendario");
  static TextosCalendario textos;
  return api::Leer(llamada, kMarco,
                   [](api::Trabajo& t) { return textos.Texto(CalendarioWeb(t.Propia().QueryGeneral, Date())); });
}

std::string GetOcupacionMensual(api::CallContext& llamada, const std::string& anios) {
  return TextoMensual(Ocupacion(llamada, __func__, anios), Entero);
}

std::string GetOcupacionMensualJSON(api::CallContext& llamada, const std::string& anios) {
  return JsonMensual("OCUPACION_MENSUAL", Ocupacion(llamada, __func__, anios), Entero);
}

std::string GetFacturacionMensual(api::CallContext& llamada, const std::string& serie, const std::string& anios) {
  return TextoMensual(Facturacion(llamada, __func__, serie, anios), Importe);
}

std::string GetFacturacionMensualJSON(api::CallContext& llamada, const std::string& serie, const std::string& anios) {
  return JsonMensual("FACTURACION_MENSUAL", Facturacion(llamada, __func__, serie, anios), ImporteJson);
}

}  // namespace booking

void booking::RegisterBookingCalendario(api::ClaseServidor& cls) {
  cls.ShortMethod(API_METODO(booking::GetDatosCalendarioJSON))
      .Method(API_METODO(booking::GetOcupacionMensual))
      .Method(API_METODO(booking::GetOcupacionMensualJSON))
      .Method(API_METODO(booking::GetFacturacionMensual))
      .Method(API_METODO(booking::GetFacturacionMensualJSON));
}
