// Booking site: boards, web rates, extras and article prices. Nothing here
// writes. The lists and their JSON twins answer an error reply naming what
// could not be read; the extras and the article price log theirs and go on.
#include "api/booking_tarifas.h"

#include "api/booking_frame.h"
#include "api/frame.h"
#include "api/generation.h"
#include "api/jsontext.h"
#include "api/textlines.h"
#include "foundation/configalmacen.h"
#include "foundation/stringsutils.h"
#include "foundation/svccontext.h"
#include "hotel/articuloweb.h"
#include "hotel/regimen.h"
#include "hotel/tarifacorvana.h"
#include "hotel/v4/catalogov4.h"
#include "platform/formats.h"
#include "platform/rest/server.h"
#include "platform/stringlist.h"

namespace booking {
namespace {

// Whether the hotel's sale prices already include VAT, as the settings store
// loaded it (its default, true, when no store is bound).
bool IvaIncluidoEnPrecios(TSvcContext& contexto) {
  const TConfigAlmacen* config = contexto.GetConfigAlmacen();
  return config == nullptr || config->IvaIncPrecios;
}

// An article's sale price as the booking site shows it: with VAT added and
// rounded to cents when prices are stored without it.
double PrecioConIva(double precio, double iva, bool ivaIncluido) {
  if (ivaIncluido || iva <= 0) return precio;
  return Redondear(2, precio * (iva / 100 + 1));
}

const char* Comida(bool incluida) { return incluida ? "S" : "N"; }

// One line per item.
template <class Lista, class Linea>
std::unique_ptr<TStringList> LineasDe(const Lista& items, Linea linea) {
  auto lista = std::make_unique<TStringList>();
  for (const auto& item : items) lista->Add(linea(item));
  return lista;
}

// One line per item of a loaded collection.
template <class Conjunto, class Linea>
std::unique_ptr<TStringList> LineasDeConjunto(const Conjunto& conjunto, Linea linea) {
  auto lista = std::make_unique<TStringList>();
  for (int32_t i = 0; i < conjunto.GetNumElementos(); ++i) lista->Add(linea(*conjunto.GetElemento(i)));
  return lista;
}

bool Antigua(api::Trabajo& t) { return CurrentGeneration(t.Svc()) == SchemaGeneration::Older; }

// Older generation: the meal columns as stored ("S", "N", a NULL as an empty
// field). Newer: "S" only for a column holding exactly "S".
std::unique_ptr<TStringList> Regimenes(api::Trabajo& t) {
  TConexionLlamada& con = t.Propia();
  if (Antigua(t))
    return LineasDe(LeerRegimenesV4(con.QueryGeneral), [](const TRegimenV4& r) {
      return JoinLine({r.codigo, r.nombre, r.desayuno, r.comida, r.cena});
    });
  TConjuntoRegimenes regimenes;
  regimenes.Cargar(con.Query);
  return LineasDeConjunto(regimenes, [](const TRegimen& r) {
    return JoinLine({r.REGIMEN_, r.REGIMEN, Comida(r.DESAYUNO), Comida(r.COMIDA), Comida(r.CENA)});
  });
}

// Newer generation: visible on the web and not withdrawn by today.
std::unique_ptr<TStringList> TarifasWeb(api::Trabajo& t) {
  TConexionLlamada& con = t.Propia();
  if (Antigua(t))
    return LineasDe(LeerTarifasWebV4(con.QueryGeneral), [](const TTarifaWebV4& w) {
      return JoinLine({w.codigo, w.nombre});
    });
  TConjuntoTarifasCorvana tarifas;
  tarifas.CargarWeb(con.Query);
  return LineasDeConjunto(tarifas, [](const TTarifaCorvana& w) { return JoinLine({w.TARIFAHOTEL_, w.TARIFAHOTEL}); });
}

constexpr const char* kErrorRegimenes = "Error leyendo los reg\xC3\xADmenes";
constexpr const char* kErrorTarifas = "Error leyendo las tarifas web";
constexpr const char* kErrorPrecioArticulo = "Error en GetPrecioArticulo del art\xC3\xAD"
                                             "culo %s: ";

}  // namespace

std::unique_ptr<TStringList> GetRegimenes(api::CallContext& llamada) {
  return api::Leer(llamada, api::MarcoLectura(__func__, kErrorRegimenes), Regimenes);
}

std::string GetRegimenesJSON(api::CallContext& llamada) {
  return JsonListOfLines("REGIMENES", *api::Leer(llamada, api::MarcoLectura(__func__, kErrorRegimenes), Regimenes),
                         {"REGIMEN_", "NOMBRE_REGIMEN", "DESAYUNO", "COMIDA", "CENA"});
}

std::unique_ptr<TStringList> GetTarifasWeb(api::CallContext& llamada) {
  return api::Leer(llamada, api::MarcoLectura(__func__, kErrorTarifas), TarifasWeb);
}

std::string GetTarifasWebJSON(api::CallContext& llamada) {
  return JsonListOfLines("TARIFAS", *api::Leer(llamada, api::MarcoLectura(__func__, kErrorTarifas), TarifasWeb),
                         {"TARIFA_", "NOMBRE_TARIFA"});
}

void GetGastosJSON_V5(TSvcContext& svc, TConexionLlamada& con, JsonText& j) {
  const bool ivaIncluido = IvaIncluidoEnPrecios(svc);
  const auto escribir = [&](const TArticuloWeb& a) {
    const double tarifa = PrecioConIva(Redondear(2, a.tarifa1), a.iva, ivaIncluido);
    j.BeginObject()
        .Member("ARTICULO_", a.articulo)
        .Key("IVA")
        .Number(FloatToStr(a.iva, InvariantFormat()))
        .Member("NOMBRE", a.nombre)
        .Key("TARIFA1")
        .Number(FloatToStr(tarifa, InvariantFormat()))
        .EndObject();
  };
  j.BeginArray();
  // The room types are listed without the extras that could not be read.
  if (!api::PasoAccesorio(svc, "Error en GetGastosJSON_V5: ", {}, [&] { RecorrerGastosWeb(con.Query, escribir); }))
    con.Query.Close();
  j.EndArray();
}

double GetPrecioArticulo(TSvcContext& svc, TConexionLlamada& con, const std::string& codigo) {
  double precio = 0;
  const auto leer = [&] {
    TArticuloWeb a;
    if (LeerPrecioArticulo(con.Query, codigo, a)) precio = PrecioConIva(a.tarifa1, a.iva, IvaIncluidoEnPrecios(svc));
  };
  // A failure prices the extra 0, and the stay is still priced.
  if (!api::PasoAccesorio(svc, kErrorPrecioArticulo, codigo, leer)) con.Query.Close();
  return precio;
}

}  // namespace booking

void booking::RegisterBookingTarifas(api::ClaseServidor& cls) {
  cls.Method(API_METODO(booking::GetRegimenes))
      .Method(API_METODO(booking::GetRegimenesJSON))
      .Method(API_METODO(booking::GetTarifasWeb))
      .Method(API_METODO(booking::GetTarifasWebJSON));
}
