// Booking site: the price of one room line before it is booked. The older
// schema generation prices the stay night by night from its rate tables
// (hotel/v4/preciodetallev4.h); the newer one lets a temporary reservation
// line price itself from the rate objects. Nothing here writes to the
// database. The text and JSON price methods answer an error reply naming the
// rate when the price cannot be worked out; CalcularPrecioFinalDetalleJSON_V5
// logs its failure and answers {}.
#include "api/booking_precios.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/booking_entrada.h"
#include "api/booking_frame.h"
#include "api/frame.h"
#include "api/generation.h"
#include "api/jsontext.h"
#include "api/puerta.h"
#include "api/textlines.h"
#include "erp/articles/articulo.h"
#include "foundation/iva.h"
#include "foundation/stringsutils.h"
#include "foundation/svccontext.h"
#include "hotel/detallereservahotel.h"
#include "hotel/gastoreserva.h"
#include "hotel/preciodiadetalle.h"
#include "hotel/regimen.h"
#include "hotel/reservahotel.h"
#include "hotel/suplemento.h"
#include "hotel/tarifacorvana.h"
#include "hotel/tarifaguardada.h"
#include "hotel/tipohabitacion.h"
#include "hotel/v4/preciodetallev4.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/nowait.h"
#include "platform/rest/json.h"
#include "platform/rest/server.h"
#include "platform/servicelog.h"

namespace booking {
namespace {

// The eight amounts of a price, in the order of every price result.
constexpr std::size_t kImportes = 8;
const char* const kClavesJson[kImportes] = {
    "PRECIO_ESTANCIA", "PRECIO_SUPLETORIO", "PRECIO_USO_INDIVIDUAL", "PRECIO_CUNA",
    "PRECIO_MASCOTA",  "PRECIO_3_HUESPED",  "PRECIO_4_HUESPED",      "PRECIO_NINO",
};
// The supplements of positions 2 to 8 as the newer generation codes them.
const char* const kSuplementosV5[kImportes - 1] = {"S", "I", "C", "M", "3H", "4H", "N"};

using Importes = std::vector<double>;

// The amounts as "#0.00" texts (halves away from zero, "," decimals) joined with "--".
std::string TextoImportes(const Importes& importes) {
  std::string texto;
  for (std::size_t i = 0; i < importes.size(); ++i) {
    if (i) texto += booking::kFieldSeparator;
    texto += FormatFloat("#0.00", importes[i]);
  }
  return texto;
}

// The amounts of a price or night text, cut from the left; a missing last
// amount counts 0.
Importes LeerImportes(std::string_view texto) {
  Importes importes(kImportes, 0.0);
  const std::vector<std::string> campos = booking::SplitLine(texto, kImportes);
  for (std::size_t i = 0; i < kImportes; ++i)
    if (i + 1 < kImportes || !campos[i].empty()) importes[i] = StrToFloat(campos[i]);
  return importes;
}

// The text of a JSON value as the price request reads it: a string's
// content, any other value's JSON text. A missing key raises.
std::string TextoDe(const nlohmann::ordered_json& objeto, const char* clave) {
  if (!objeto.is_object()) throw EConvertError(std::string("La petición no es un objeto JSON con \"") + clave + "\"");
  const auto it = objeto.find(clave);
  if (it == objeto.end()) throw EConvertError(std::string("Falta \"") + clave + "\" en la petición");
  return it->is_string() ? it->get<std::string>() : it->dump();
}

const nlohmann::ordered_json& ListaDe(const nlohmann::ordered_json& objeto, const char* clave) {
  if (!objeto.is_object() || !objeto.contains(clave) || !objeto.at(clave).is_array())
    throw EConvertError(std::string("\"") + clave + "\" de la petición no es una lista");
  return objeto.at(clave);
}

// A quantity that is not an integer counts as 1.
int CantidadDe(const nlohmann::ordered_json& entrada) {
  int cantidad = 1;
  if (!TryStrToInt(TextoDe(entrada, "CANTIDAD"), cantidad)) cantidad = 1;
  return cantidad;
}

// The request's dates: year, month and day with "-", whatever the service's
// regional settings say.
TDateTime FechaPeticion(const nlohmann::ordered_json& peticion, const char* clave) {
  TFormatSettings fs = InvariantFormat();
  fs.DateSeparator = '-';
  fs.ShortDateFormat = "yyyy-mm-dd";
  return StrToDate(TextoDe(peticion, clave), fs);
}

std::string Decimal(double v) { return FloatToStr(v, InvariantFormat()); }

// The temporary reservation and line that price a stay in the newer
// generation: the line points at an empty reservation (created now, no
// customer, no rate) and has the room type and board codes and the dates.
struct LineaTemporal {
  TReservaHotel reserva;
  TDetalleReservaHotel linea;

  LineaTemporal(const std::string& tipoHab, const std::string& regimen, TDateTime llegada, TDateTime salida) {
    linea.Reserva = &reserva;
    linea.TipoHabitacion->SetCodigo(tipoHab);
    linea.Regimen->SetCodigo(regimen);
    linea.SetFechaIn(llegada);
    linea.SetFechaOut(salida);
    linea.CalcularDias();
  }
  void AnadirSuplemento(const std::string& codigo, int cantidad) {
    auto s = std::make_unique<TSuplemento>();
    s->SetCodigo(codigo);
    s->SetCantidad(cantidad);
    s->DetalleReserva = &linea;
    linea.Suplementos.push_back(std::move(s));
  }
  // Day prices of the rate (loaded here for the stay and the line's board),
  // then the line's own pricing with the rate's offers. The rate was read
  // whole in this call: the reservation holds it, so its withdrawal date and
  // offers are taken as read.
  void Calcular(TIBQuery& q, TTarifaCorvana& tarifa) {
    reserva.Tarifa->Copiar(tarifa);
    tarifa.CargarPreciosDia(q, linea.FECHAIN_DETALLE, linea.FECHAOUT_DETALLE, linea.Regimen.get(), true,
                            TTarifaCorvana::FechaBaja::ComoSeLeyo);
    linea.CalcularPreciosDia(q, &tarifa);
  }
  // The stay: the sum of the night prices (each times `factor`), 0 unless
  // every night has one.
  double Estancia(double factor = 1) const {
    if (linea.PreciosDiaEstancia.size() != std::size_t(std::max<int>(linea.NDIAS_DETALLE, 0))) return 0;
    double suma = 0;
    for (const auto& d : linea.PreciosDiaEstancia) suma += factor * d->PRECIO;
    return suma;
  }
  // One supplement's unit price for the stay, over the nights that price it.
  double Suplemento(const std::string& codigo) const {
    double suma = 0;
    for (const auto& d : linea.PreciosDiaSuplemento)
      if (d->Suplemento().SUPLEMENTO_ == codigo) suma += d->PRECIO;
    return suma;
  }
};

// {"PRECIOS_DETALLE":[{eight numbers}]}, the numbers read back from the price text.
std::string JsonPreciosDetalle(const std::string& texto) {
  const Importes importes = LeerImportes(texto);
  JsonText j;
  j.BeginObject().Key("PRECIOS_DETALLE").BeginArray().BeginObject();
  for (std::size_t i = 0; i < kImportes; ++i) j.Key(kClavesJson[i]).Number(Decimal(importes[i]));
  j.EndObject().EndArray().EndObject();
  return j.Text();
}

// The newer generation: the rate's day prices on a temporary line, taken as
// prices without VAT.
Importes PreciosDetalleV5(TSvcContext& svc, TConexionLlamada& con, const TPeticionPrecio& p, const std::string& codigo,
                          bool conIva) {
  TIBQuery& q = con.QueryGeneral;
  Importes importes(kImportes, 0.0);
  TTarifaCorvana tarifa;
  tarifa.LeerGuardado = true;
  tarifa.SetCodigo(codigo);
  tarifa.Consultar(q);
  // The rate's conditions are looked up by the type's code alone, and the
  // line prices the code as given.
  TTipoHabitacion tipo;
  tipo.SetCodigo(p.TipoHab);

  const int noches = int(std::trunc(std::fabs(p.fOut.Val - p.fIn.Val)));
  if (!tarifa.EsAplicable(q, p.FechaReserva, p.fIn, p.fOut, noches, tipo, TTarifaCorvana::FechaBaja::ComoSeLeyo))
    return importes;

  LineaTemporal t(p.TipoHab, p.Regimen, p.fIn, p.fOut);
  for (const char* s : kSuplementosV5) t.AnadirSuplemento(s, std::string(s) == "N" ? p.Cant_Nino : 1);
  t.linea.SetNumNinos(int16_t(p.NumNinos));
  t.linea.SetNumAdultos(int16_t(p.NumAdultos));
  t.Calcular(q, tarifa);

  importes[0] = t.Estancia();
  for (std::size_t i = 0; i + 1 < kImportes; ++i) importes[i + 1] = t.Suplemento(kSuplementosV5[i]);
  if (conIva) {
    const double factor = 1 + PorcentajeIvaEstancia(svc, con) / 100;
    for (double& v : importes) v *= factor;
  }
  return importes;
}

// The price text of a room line in the frame; usTarifa is the integer
// TARIFA_ in the older generation (a text that is no integer fails the call)
// and TARIFAHOTEL_ in the newer one.
std::string PrecioDetalle(api::CallContext& llamada, const char* metodo, const TPeticionPrecio& p,
                          const std::string& usTarifa, bool conIva) {
  const api::Marco marco = api::MarcoLectura(metodo, "Error calculando el precio de la tarifa ");
  return api::Leer(
      llamada, marco,
      [&](api::Trabajo& t) {
        const bool older = CurrentGeneration(t.Svc()) == SchemaGeneration::Older;
        // TIPOHAB_ and REGIMEN_ of both; the rate an integer's digits or TARIFAHOTEL_.
        api::ComprobarTextos(
            {{"TipoHab", p.TipoHab, 8}, {"Regimen", p.Regimen, 8}, {"usTarifa", usTarifa, older ? 11 : 8}});
        api::ComprobarEstancia(p.fIn, p.fOut);
        TConexionLlamada& con = t.Propia();
        if (older) {
          BeforeWaiting();  // the older generation's prices read their tables: a worker's call
          return TextoImportes(TPrecioDetalleV4(con.QueryGeneral, p).Calcular(StrToInt(usTarifa), conIva));
        }
        return TextoImportes(PreciosDetalleV5(t.Svc(), con, p, usTarifa, conIva));
      },
      usTarifa);
}

}  // namespace

// ---------------------------------------------------------------- text and JSON methods

std::string CalcularPrecioBaseDetalle(api::CallContext& llamada, const std::string& TipoHab, const std::string& Regimen,
                                      TDateTime fIn, TDateTime fOut, const std::string&, const std::string&,
                                      const std::string&, const std::string&, const std::string&, const std::string&,
                                      const std::string&, int Cant_Nino, int NumNinos, int NumAdultos,
                                      const std::string& usTarifa, TDateTime FechaReserva) {
  return PrecioDetalle(llamada, __func__, {TipoHab, Regimen, fIn, fOut, Cant_Nino, NumNinos, NumAdultos, FechaReserva},
                       usTarifa, false);
}

std::string CalcularPrecioFinalDetalle(api::CallContext& llamada, const std::string& TipoHab,
                                       const std::string& Regimen, TDateTime fIn, TDateTime fOut, const std::string&,
                                       const std::string&, const std::string&, const std::string&, const std::string&,
                                       const std::string&, const std::string&, int Cant_Nino, int NumNinos,
                                       int NumAdultos, const std::string& usTarifa, TDateTime FechaReserva) {
  return PrecioDetalle(llamada, __func__, {TipoHab, Regimen, fIn, fOut, Cant_Nino, NumNinos, NumAdultos, FechaReserva},
                       usTarifa, true);
}

// The JSON twins price through the text method's path, so the schema switch is the same.
std::string CalcularPrecioBaseDetalleJSON(api::CallContext& llamada, const std::string& TipoHab,
                                          const std::string& Regimen, TDateTime fIn, TDateTime fOut, const std::string&,
                                          const std::string&, const std::string&, const std::string&,
                                          const std::string&, const std::string&, const std::string&, int Cant_Nino,
                                          int NumNinos, int NumAdultos, const std::string& usTarifa,
                                          TDateTime FechaReserva) {
  return JsonPreciosDetalle(PrecioDetalle(llamada, __func__,
                                          {TipoHab, Regimen, fIn, fOut, Cant_Nino, NumNinos, NumAdultos, FechaReserva},
                                          usTarifa, false));
}

std::string CalcularPrecioFinalDetalleJSON(api::CallContext& llamada, const std::string& TipoHab,
                                           const std::string& Regimen, TDateTime fIn, TDateTime fOut,
                                           const std::string&, const std::string&, const std::string&,
                                           const std::string&, const std::string&, const std::string&,
                                           const std::string&, int Cant_Nino, int NumNinos, int NumAdultos,
                                           const std::string& usTarifa, TDateTime FechaReserva) {
  return JsonPreciosDetalle(PrecioDetalle(
      llamada, __func__, {TipoHab, Regimen, fIn, fOut, Cant_Nino, NumNinos, NumAdultos, FechaReserva}, usTarifa, true));
}

double PorcentajeIvaEstancia(TSvcContext& svc, TConexionLlamada& con) {
  if (CurrentGeneration(svc) == SchemaGeneration::Older) return PorcentajeIvaEstanciaV4(con.QueryGeneral);
  TIva iva;
  iva.SetCodigo(CodigoIvaEstanciaGuardado(con.Query, svc.GetConfigAlmacen()));
  ConsultarIvaGuardado(con.Query, iva);
  return iva.GetIva();
}

// ---------------------------------------------------------------- newer generation, JSON request

namespace {

// The codes a JSON price request holds, against their columns (a missing one
// fails where it is read): rate, room type and board, and the codes of the
// supplements and extras listed.
void ComprobarCodigosPeticion(const nlohmann::ordered_json& peticion) {
  auto codigo = [](const nlohmann::ordered_json& o, const char* clave) {
    return o.is_object() && o.contains(clave) ? TextoDe(o, clave) : std::string();
  };
  api::ComprobarTextos({{"TARIFA_", codigo(peticion, "TARIFA_"), 8},
                        {"TIPOHAB_", codigo(peticion, "TIPOHAB_"), 8},
                        {"REGIMEN_", codigo(peticion, "REGIMEN_"), 8}});
  const struct {
    const char* lista;
    const char* clave;
    int caracteres;
  } listas[] = {{"SUPLEMENTOS", "SUPLEMENTO_", 8}, {"GASTOS", "ARTICULO_", 20}};
  for (const auto& l : listas)
    if (peticion.is_object() && peticion.contains(l.lista) && peticion.at(l.lista).is_array())
      for (const auto& e : peticion.at(l.lista)) api::ComprobarTextos({{l.clave, codigo(e, l.clave), l.caracteres}});
}

// The stay of the request priced on a temporary line: the supplements asked
// for (or, completo, every one the room type allows) and the extras.
void PrecioPeticionV5(TSvcContext& svc, TConexionLlamada& con, const nlohmann::ordered_json& peticion, bool completo,
                      JsonText& j) {
  ComprobarCodigosPeticion(peticion);
  const TDateTime llegada = FechaPeticion(peticion, "FECHAIN");
  const TDateTime salida = FechaPeticion(peticion, "FECHAOUT");
  const TDateTime fechaReserva = FechaPeticion(peticion, "FECHA_RESERVA");
  api::ComprobarEstancia(llegada, salida);

  TIBQuery& q = con.QueryGeneral;
  TTarifaCorvana tarifa;
  tarifa.LeerGuardado = true;
  tarifa.SetCodigo(TextoDe(peticion, "TARIFA_"));
  tarifa.Consultar(q);
  TTipoHabitacion tipo;
  tipo.SetCodigo(TextoDe(peticion, "TIPOHAB_"));
  tipo.Consultar(q);
  const int noches = int(std::trunc(std::fabs(salida.Val - llegada.Val)));

  if (!tarifa.EsAplicable(q, fechaReserva, llegada, salida, noches, tipo, TTarifaCorvana::FechaBaja::ComoSeLeyo)) {
    // Not applicable: these three are strings, as the site reads them.
    j.Member("PRECIO_ESTANCIA", "0").Member("PRECIOS_SUPLEMENTOS", "[]").Member("PRECIOS_GASTOS", "[]");
    return;
  }

  LineaTemporal t(tipo.TIPOHABITACION_, TextoDe(peticion, "REGIMEN_"), llegada, salida);

  std::vector<std::pair<std::string, int>> suplementos;
  const nlohmann::ordered_json& pedidos = ListaDe(peticion, "SUPLEMENTOS");
  if (completo) {
    t.linea.TipoHabitacion->CargarSuplementos(q);
    for (const auto& s : t.linea.TipoHabitacion->Suplementos) suplementos.emplace_back(s->SUPLEMENTO_, 1);
  } else {
    for (const auto& s : pedidos) suplementos.emplace_back(TextoDe(s, "SUPLEMENTO_"), CantidadDe(s));
  }
  for (const auto& [codigo, cantidad] : suplementos) t.AnadirSuplemento(codigo, cantidad);

  for (const auto& g : ListaDe(peticion, "GASTOS")) {
    t.linea.Gastos.push_back(std::make_unique<TGastoReserva>());
    TGastoReserva& gasto = *t.linea.Gastos.back();
    gasto.Detalle = &t.linea;
    const std::string articulo = TextoDe(g, "ARTICULO_");
    gasto.Articulo->SetCodigo(AnsiLine(articulo));
    gasto.fecha = llegada;
    gasto.unidades = int16_t(CantidadDe(g));
    gasto.precio = GetPrecioArticulo(svc, con, articulo);
    gasto.CalcularImportes();
  }

  t.linea.SetNumNinos(int16_t(StrToInt(TextoDe(peticion, "NUM_NINOS"))));
  t.linea.SetNumAdultos(int16_t(StrToInt(TextoDe(peticion, "NUM_ADULTOS"))));
  t.Calcular(q, tarifa);

  const double factor = 1 + PorcentajeIvaEstancia(svc, con) / 100;
  j.Member("PRECIO_ESTANCIA", Decimal(t.Estancia(factor)));
  j.Key("PRECIOS_SUPLEMENTOS").BeginArray();
  for (const auto& [codigo, cantidad] : suplementos)
    j.BeginObject().Member("SUPLEMENTO_", codigo).Member("PRECIO", Decimal(factor * t.Suplemento(codigo))).EndObject();
  j.EndArray().Key("PRECIOS_GASTOS").BeginArray();
  for (const auto& gasto : t.linea.Gastos)
    j.BeginObject()
        .Member("ARTICULO_", gasto->Articulo->GetCodigo())
        .Member("PRECIO", Decimal(gasto->importe))
        .EndObject();
  j.EndArray();
}

}  // namespace

std::string CalcularPrecioFinalDetalleJSON_V5(api::CallContext& llamada, const std::string& DatosReserva,
                                              bool completo) {
  // Documented answer of this method: the failure is logged and the site gets {}.
  static constexpr api::Marco kMarco{.metodo = __func__,
                                     .conexion = api::Conexion::Llamada,
                                     .fallo = api::Fallo::Valor,
                                     .textoError = "Error en CalcularPrecioFinalDetalleJSON_V5"};
  return api::Enmarcar(llamada, kMarco, std::string("{}"), [&](api::Trabajo& t) {
    const rest::Json datos = rest::Json::Parse(DatosReserva);
    JsonText j;
    j.BeginObject().Key("PRECIOS_DETALLE").BeginObject();
    PrecioPeticionV5(t.Svc(), t.Propia(), datos.Value(), completo, j);
    j.EndObject().EndObject();
    return j.Text();
  });
}

}  // namespace booking

// ---------------------------------------------------------------- registration

void booking::RegisterBookingPrecios(api::ClaseServidor& cls) {
  cls.ShortMethod(API_METODO(booking::CalcularPrecioBaseDetalle))
      .ShortMethod(API_METODO(booking::CalcularPrecioFinalDetalle))
      .ShortMethod(API_METODO(booking::CalcularPrecioBaseDetalleJSON))
      .ShortMethod(API_METODO(booking::CalcularPrecioFinalDetalleJSON))
      .Method(API_METODO(booking::CalcularPrecioFinalDetalleJSON_V5));
}
