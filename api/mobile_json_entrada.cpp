// The mobile app's JSON read into business objects: each key is taken as
// text, converted by one of the readers below and set on the object the
// caller created. Unknown keys are ignored; an optional key that is absent
// leaves its field as it was; a required key that is absent, or a value that
// does not convert, raises EConvertError naming it, and what was set before
// stays set.
//
// Values the output side writes are read back as they were written: reals
// with "," or ".", flags as "true" or "1", the invoicing state of a booking
// as its digit, so that an object the app received can be sent back
// unchanged.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/mobile_json.h"
#include "api/puerta.h"
#include "customers/cliente.h"
#include "erp/documents/vtoanticipo.h"
#include "foundation/geografia.h"
#include "foundation/serie.h"
#include "foundation/svccontext.h"
#include "hotel/bloqueohabitacion.h"
#include "hotel/detallereservahotel.h"
#include "hotel/estadoreserva.h"
#include "hotel/habitacion.h"
#include "hotel/nota.h"
#include "hotel/ofertahotel.h"
#include "hotel/preciodiadetalle.h"
#include "hotel/regimen.h"
#include "hotel/reservahotel.h"
#include "hotel/suplemento.h"
#include "hotel/tarifacorvana.h"
#include "hotel/tipohabitacion.h"
#include "hotel/tiporeserva.h"
#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/rest/json.h"

namespace mobile {
namespace {

// ---- reading a key ----

// The value under `clave`, or nullptr when the key is absent (or `datos` is
// not an object, which then has no keys).
const JSON* Buscar(const JSON& datos, const char* clave) {
  if (!datos.is_object()) return nullptr;
  const auto it = datos.find(clave);
  return it == datos.end() ? nullptr : &*it;
}

// The value under a key the object must hold.
const JSON& Requerida(const JSON& datos, const char* clave) {
  const JSON* valor = Buscar(datos, clave);
  if (!valor) throw EConvertError(std::string("Falta la clave obligatoria '") + clave + "'");
  return *valor;
}

// The array under a required key; anything else is refused rather than read
// as a list.
const JSON& Lista(const JSON& datos, const char* clave) {
  const JSON& valor = Requerida(datos, clave);
  if (!valor.is_array()) throw EConvertError(std::string("La clave '") + clave + "' no es una lista");
  return valor;
}

// Every value as text, whatever its JSON type: a string's content, a number
// as written, "true"/"false", "null", and the empty text for an object or array.
std::string Texto(const JSON& valor) {
  switch (valor.type()) {
    case JSON::value_t::string: return valor.get<std::string>();
    case JSON::value_t::boolean: return valor.get<bool>() ? "true" : "false";
    case JSON::value_t::null: return "null";
    case JSON::value_t::object:
    case JSON::value_t::array:
    case JSON::value_t::discarded: return {};
    default: return valor.dump();
  }
}

// ---- conversions ----

[[noreturn]] void Rechazar(const char* formato, const std::string& texto) {
  throw EConvertError(Format(formato, texto));
}

// A plain decimal integer with an optional sign, 32 bits.
bool LeerEntero(const std::string& texto, int32_t& out) {
  std::string_view s = texto;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) s.remove_prefix(1);
  if (s.empty() || s.find_first_not_of("0123456789") != std::string_view::npos) return false;
  int64_t v = 0;
  if (!TryStrToInt64(texto, v) || v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<int32_t>(v);
  return true;
}

int32_t Entero(const JSON& valor) {
  const std::string texto = Texto(valor);
  int32_t v = 0;
  if (!LeerEntero(texto, v)) Rechazar("'%s' is not a valid integer value", texto);
  return v;
}

// An integer its SMALLINT column holds.
int16_t EnteroCorto(const JSON& valor) {
  const int32_t v = Entero(valor);
  if (v < INT16_MIN || v > INT16_MAX) Rechazar("'%s' is not a valid integer value", Texto(valor));
  return static_cast<int16_t>(v);
}

int32_t EnteroO0(const JSON& valor) {
  int32_t v = 0;
  return LeerEntero(Texto(valor), v) ? v : 0;
}

// The regional decimal separator, and the "." the output side writes for
// callers that name it.
double Real(const JSON& valor) {
  static const TFormatSettings conPunto = [] {
    TFormatSettings fs = SpanishFormat();
    fs.DecimalSeparator = '.';
    fs.ThousandSeparator = ',';
    return fs;
  }();
  const std::string texto = Texto(valor);
  double v = 0;
  if (!TryStrToFloat(texto, v, SpanishFormat()) && !TryStrToFloat(texto, v, conPunto))
    Rechazar("'%s' is not a valid floating point value", texto);
  return v;
}

// "yyyy-MM-dd", midnight.
TDateTime Fecha(const JSON& valor) {
  const std::string texto = Texto(valor);
  int32_t partes[3] = {0, 0, 0};
  size_t inicio = 0;
  for (int i = 0; i < 3; ++i) {
    const size_t fin = i < 2 ? texto.find('-', inicio) : texto.size();
    const std::string parte = fin == std::string::npos ? std::string() : texto.substr(inicio, fin - inicio);
    if (parte.empty() || parte.find_first_not_of("0123456789") != std::string::npos || !LeerEntero(parte, partes[i]))
      Rechazar("'%s' is not a valid date", texto);
    inicio = fin + 1;
  }
  TDateTime d = 0;
  if (!TryEncodeDate(partes[0], partes[1], partes[2], d)) Rechazar("'%s' is not a valid date", texto);
  return d;
}

// Set by "true" (or the JSON literal) and by the "1" the output side writes.
bool MarcaTrue(const JSON& valor) {
  const std::string texto = Texto(valor);
  return texto == "true" || texto == "1";
}

// Set by "1" only.
bool Marca1(const JSON& valor) { return Texto(valor) == "1"; }

// The invoicing state of a booking: 0 none, 1 invoiced, 2 partly; "true"
// counts as invoiced.
int32_t EstadoFacturacion(const JSON& valor) {
  if (MarcaTrue(valor)) return 1;
  return Texto(valor) == "2" ? 2 : 0;
}

// Each bare LF becomes CR LF; an existing CR LF stays as it is.
std::string ConCRLF(const std::string& texto) {
  std::string out;
  out.reserve(texto.size());
  for (size_t i = 0; i < texto.size(); ++i) {
    if (texto[i] == '\n' && (i == 0 || texto[i - 1] != '\r')) out += '\r';
    out += texto[i];
  }
  return out;
}

// One new item per element of `lista`, in order, filled by `llenar` and then
// appended to `destino`: an item whose filling raises is not appended.
template <class T, class F>
void Anadir(const JSON& lista, std::vector<std::unique_ptr<T>>& destino, F&& llenar) {
  for (const JSON& elemento : lista) {
    auto item = std::make_unique<T>();
    llenar(elemento, *item);
    destino.push_back(std::move(item));
  }
}

// Runs `poner` with the key's value when the key is present.
template <class F>
void SiHay(const JSON& datos, const char* clave, F&& poner) {
  if (const JSON* valor = Buscar(datos, clave)) poner(*valor);
}

// A key and the column its text goes to.
struct ColumnaJson {
  const char* clave;
  int caracteres;
  bool saltos = false;  // a note: tab, CR and LF allowed
};

// Each key of `columnas` that `datos` holds, as the text it is read as.
void ComprobarClaves(const JSON& datos, std::initializer_list<ColumnaJson> columnas) {
  for (const ColumnaJson& c : columnas)
    if (const JSON* v = Buscar(datos, c.clave)) api::ComprobarTextos({{c.clave, Texto(*v), c.caracteres, c.saltos}});
}

// Each element of the list under `clave`, when there is one.
template <class F>
void CadaElemento(const JSON& datos, const char* clave, F&& comprobar) {
  if (const JSON* lista = Buscar(datos, clave); lista && lista->is_array())
    for (const JSON& e : *lista) comprobar(e);
}

}  // namespace

// ---- texts at the door ----

void ComprobarTextosClienteJSON(const JSON& datos) {
  // CLIENTE's columns; NOMBRE holds the name and surnames joined by blanks.
  ComprobarClaves(datos, {{"TIPODOC", 20},
                          {"NUMDOC", 20},
                          {"NOMBRE", 60},
                          {"APE1", 60},
                          {"APE2", 60},
                          {"SEXO", 10},
                          {"LUGAR_NAC", 100},
                          {"TLFFIJO", 20},
                          {"TLFMOVIL", 20},
                          {"DIRECCION", 150},
                          {"POBLACION", 60},
                          {"CPOSTAL", 10},
                          {"EMAIL", 100},
                          {"TIPOTARJ", 30},
                          {"NUMTARJ", 30},
                          {"CADTARJ", 10}});
  std::string completo;
  for (const char* clave : {"NOMBRE", "APE1", "APE2"})
    if (const JSON* v = Buscar(datos, clave)) completo.append(completo.empty() ? "" : " ").append(Texto(*v));
  api::ComprobarTextos({{"NOMBRE y apellidos", completo, 100}});
}

void ComprobarTextosReservaJSON(const JSON& datos) {
  // RESERVA_HOTEL's columns.
  ComprobarClaves(datos, {{"ESTADORESERVA_", 8},
                          {"REFERENCIA", 60},
                          {"IDRESERVACHANNEL", 60},
                          {"ID_OTA", 60},
                          {"TIPORESERVA_", 8},
                          {"TITULAR", 100},
                          {"TLFTITULAR", 40},
                          {"EMAILTITULAR", 100},
                          {"OBSERVACIONES", 4000, true},
                          {"TARIFAHOTEL_", 8}});
  CadaElemento(datos, "DETALLES", ComprobarTextosDetalleJSON);
}

void ComprobarTextosDetalleJSON(const JSON& datos) {
  // DETALLERESERVA_HOTEL's codes, its supplements' and its day prices'.
  ComprobarClaves(datos, {{"TIPOHAB_", 8}, {"HABITACION_", 8}, {"REGIMEN_", 8}});
  CadaElemento(datos, "SUPLEMENTOS", [](const JSON& e) { ComprobarClaves(e, {{"SUPLEMENTO_", 8}}); });
  CadaElemento(datos, "PRECIOS_DIA_ESTANCIA_DETALLE", [](const JSON& e) {
    ComprobarClaves(e, {{"TARIFA_APLICADA", 8}});
  });
  CadaElemento(datos, "PRECIOS_DIA_SUPL_DETALLE", [](const JSON& e) {
    ComprobarClaves(e, {{"SUPLEMENTO_", 8}, {"TARIFA_APLICADA", 8}});
  });
}

void ComprobarTextosNotaJSON(const JSON& datos) {
  ComprobarClaves(datos, {{"HABITACION_", 8}});
  // Stored with every bare LF made CR LF.
  if (const JSON* v = Buscar(datos, "NOTAHABITACION"))
    api::ComprobarTextos({{"NOTAHABITACION", ConCRLF(Texto(*v)), 2000, true}});
}

void ComprobarTextosBloqueoJSON(const JSON& datos) { ComprobarClaves(datos, {{"HABITACION_", 8}, {"OBS", 500, true}}); }

// ---- customers ----

void ClienteDesdeJSON(TIBQuery& query, const JSON& datos, TCliente& cliente) {
  SiHay(datos, "TIPODOC", [&](const JSON& v) { cliente.SetTipoDocumento(Texto(v)); });
  SiHay(datos, "NUMDOC", [&](const JSON& v) { cliente.SetNif(Texto(v)); });
  SiHay(datos, "EXPDOC", [&](const JSON& v) { cliente.SetFechaExpedDoc(Fecha(v)); });
  const std::string nombre = Texto(Requerida(datos, "NOMBRE"));
  cliente.SetNombrePila(nombre);
  const std::string apellido1 = Texto(Requerida(datos, "APE1"));
  cliente.SetApellido1(apellido1);
  std::string completo = nombre + " " + apellido1;
  SiHay(datos, "APE2", [&](const JSON& v) {
    cliente.SetApellido2(Texto(v));
    completo += ' ' + Texto(v);
  });
  cliente.SetNombre(completo);
  SiHay(datos, "SEXO", [&](const JSON& v) { cliente.SetSexo(Texto(v)); });
  SiHay(datos, "FECNAC", [&](const JSON& v) { cliente.SetFechaNac(Fecha(v)); });
  SiHay(datos, "LUGAR_NAC", [&](const JSON& v) { cliente.SetLugarNacimiento(Texto(v)); });
  SiHay(datos, "TLFFIJO", [&](const JSON& v) { cliente.SetTlfFijo(Texto(v)); });
  SiHay(datos, "TLFMOVIL", [&](const JSON& v) { cliente.SetTlfMovil(Texto(v)); });
  SiHay(datos, "DIRECCION", [&](const JSON& v) { cliente.SetDireccion(Texto(v)); });
  SiHay(datos, "POBLACION", [&](const JSON& v) { cliente.SetPoblacion(Texto(v)); });
  // Country and province by their numeric codes; a country given any other
  // way (an ISO code, say) changes neither, and a province needs its country.
  int32_t pais = 0;
  if (const JSON* v = Buscar(datos, "PAIS"); v && LeerEntero(Texto(*v), pais)) {
    cliente.Pais.SetCodigo(pais);
    cliente.Pais.Consultar(query);
    int32_t provincia = 0;
    if (const JSON* p = Buscar(datos, "PROVINCIA"); p && LeerEntero(Texto(*p), provincia)) {
      cliente.Provincia.GetPais().SetCodigo(pais);
      cliente.Provincia.SetCodigo(provincia);
      cliente.Provincia.Consultar(query);
    }
  }
  SiHay(datos, "CPOSTAL", [&](const JSON& v) { cliente.SetCPostal(Texto(v)); });
  SiHay(datos, "EMAIL", [&](const JSON& v) { cliente.SetEmail(Texto(v)); });
  SiHay(datos, "TIPOTARJ", [&](const JSON& v) { cliente.SetTipoTjtaCredito(Texto(v)); });
  SiHay(datos, "NUMTARJ", [&](const JSON& v) { cliente.SetNumTjtaCredito(Texto(v)); });
  const JSON* caducidad = Buscar(datos, "CADTARJ");
  cliente.SetCadTjtaCredito(caducidad ? Texto(*caducidad) : std::string());
}

// ---- bookings ----

void ReservaDesdeJSON(TIBQuery& query, const JSON& datos, TReservaHotel& reserva, IModuloDatosSesion& modulo) {
  reserva.DatosSesion = &modulo;
  if (const JSON* v = Buscar(datos, "SERIE_")) {
    reserva.GetSerie()->SetSerie(Entero(*v));
  } else {
    const std::string serie = modulo.GetAjusteSesion("SerieVentas");
    int32_t codigo = 0;
    if (!LeerEntero(serie, codigo))
      throw EConvertError("El ajuste de sesión SerieVentas no es un número: '" + serie + "'");
    reserva.GetSerie()->SetSerie(codigo);
  }
  SiHay(datos, "RESERVA_", [&](const JSON& v) { reserva.SetNumero(Entero(v)); });
  SiHay(datos, "FECHAIN", [&](const JSON& v) { reserva.SetFechaIn(Fecha(v)); });
  SiHay(datos, "FECHAOUT", [&](const JSON& v) { reserva.SetFechaOut(Fecha(v)); });
  SiHay(datos, "ESTADORESERVA_", [&](const JSON& v) { reserva.EstadoReserva->SetCodigo(Texto(v)); });
  SiHay(datos, "REFERENCIA", [&](const JSON& v) { reserva.SetReferencia(Texto(v)); });
  SiHay(datos, "FACTURADA", [&](const JSON& v) { reserva.SetFacturada(EstadoFacturacion(v)); });
  SiHay(datos, "CHECKIN", [&](const JSON& v) { reserva.SetCheckIn(MarcaTrue(v)); });
  SiHay(datos, "CHECKOUT", [&](const JSON& v) { reserva.SetCheckOut(MarcaTrue(v)); });
  SiHay(datos, "IDRESERVACHANNEL", [&](const JSON& v) { reserva.SetIdReservaChannel(Texto(v)); });
  SiHay(datos, "ID_OTA", [&](const JSON& v) { reserva.SetIdReservaOta(Texto(v)); });
  SiHay(datos, "PORCUPO", [&](const JSON& v) { reserva.SetPorCupo(MarcaTrue(v)); });
  SiHay(datos, "FORZARCUPO", [&](const JSON& v) { reserva.SetForzarCupo(MarcaTrue(v)); });
  SiHay(datos, "TIPORESERVA_", [&](const JSON& v) { reserva.TipoReserva->SetCodigo(Texto(v)); });
  SiHay(datos, "TITULAR", [&](const JSON& v) { reserva.SetTitular(Texto(v)); });
  SiHay(datos, "TLFTITULAR", [&](const JSON& v) { reserva.SetTelefono(Texto(v)); });
  SiHay(datos, "EMAILTITULAR", [&](const JSON& v) { reserva.SetEmail(Texto(v)); });
  SiHay(datos, "CLIENTE_", [&](const JSON& v) {
    const int32_t codigo = Entero(v);
    if (codigo == 0) return;
    reserva.GetCliente()->SetCliente(codigo);
    reserva.GetCliente()->Consultar(query);
  });
  SiHay(datos, "DTO_ESTANCIA", [&](const JSON& v) { reserva.SetDtoEstancia(Real(v)); });
  SiHay(datos, "DTO_SUPLEMENTOS", [&](const JSON& v) { reserva.SetDtoSuplementos(Real(v)); });
  SiHay(datos, "OBSERVACIONES", [&](const JSON& v) { reserva.SetObservaciones(Texto(v)); });
  SiHay(datos, "DEPOSITO", [&](const JSON& v) { reserva.SetTotalDeposito(Real(v)); });
  if (Buscar(datos, "DEPOSITOS")) {
    Anadir(Lista(datos, "DEPOSITOS"), reserva.Depositos, [&](const JSON& e, TVtoAnticipoCobro& deposito) {
      deposito.Reserva = &reserva;
      deposito.SetFecha(Fecha(Requerida(e, "FECHA")));
      deposito.SetConceptoCartera(Entero(Requerida(e, "CONCEPTO_")));
      deposito.Importe = Real(Requerida(e, "IMPORTE"));
    });
  }
  SiHay(datos, "TARIFAHOTEL_", [&](const JSON& v) { reserva.Tarifa->SetCodigo(Texto(v)); });
  const JSON& detalles = Lista(datos, "DETALLES");
  for (size_t i = 0; i < detalles.size(); ++i) {
    auto detalle = std::make_unique<TDetalleReservaHotel>();
    detalle->DatosSesion = &modulo;
    detalle->Limpiar();
    detalle->SetNumeroDetalle(static_cast<int32_t>(i));
    DetalleReservaDesdeJSON(query, detalles[i], *detalle);
    detalle->Reserva = &reserva;
    detalle->CalcularTotales(query);
    reserva.Detalles.push_back(std::move(detalle));
  }
}

std::optional<double> DepositoIndicado(const JSON& datos) {
  if (const JSON* v = Buscar(datos, "DEPOSITO")) return Real(*v);
  return std::nullopt;
}

void DetalleReservaDesdeJSON(TIBQuery& query, const JSON& datos, TDetalleReservaHotel& detalle) {
  SiHay(datos, "NUMERODETALLE", [&](const JSON& v) { detalle.SetNumeroDetalle(EnteroO0(v)); });
  SiHay(datos, "TIPOHAB_", [&](const JSON& v) {
    detalle.TipoHabitacion->SetCodigo(Texto(v));
    detalle.TipoHabitacion->Consultar(query);
  });
  SiHay(datos, "HABITACION_", [&](const JSON& v) { detalle.Habitacion->SetCodigo(Texto(v)); });
  SiHay(datos, "REGIMEN_", [&](const JSON& v) { detalle.Regimen->SetCodigo(Texto(v)); });
  SiHay(datos, "FECHA_ENTRADA", [&](const JSON& v) { detalle.SetFechaIn(Fecha(v)); });
  SiHay(datos, "FECHA_SALIDA", [&](const JSON& v) {
    detalle.SetFechaOut(Fecha(v));
    detalle.CalcularDias();
  });
  SiHay(datos, "NUMADULTOS", [&](const JSON& v) { detalle.SetNumAdultos(EnteroCorto(v)); });
  SiHay(datos, "NUMNINOS", [&](const JSON& v) { detalle.SetNumNinos(EnteroCorto(v)); });
  SiHay(datos, "NUMCOMENSALES", [&](const JSON& v) { detalle.SetComensales(EnteroCorto(v)); });
  SiHay(datos, "DTO_ESTANCIA", [&](const JSON& v) { detalle.SetDtoEstancia(Real(v)); });
  SiHay(datos, "DTO_SUPLEMENTOS", [&](const JSON& v) { detalle.SetDtoSuplementos(Real(v)); });
  SiHay(datos, "CHECKIN", [&](const JSON& v) { detalle.SetCheckIn(MarcaTrue(v)); });
  SiHay(datos, "CHECKOUT", [&](const JSON& v) { detalle.SetCheckOut(MarcaTrue(v)); });
  SiHay(datos, "FACTURADA", [&](const JSON& v) { detalle.SetFacturada(MarcaTrue(v)); });
  SiHay(datos, "PRECIOS_FIJADOS", [&](const JSON& v) { detalle.SetPreciosFijados(MarcaTrue(v)); });

  const JSON& suplementos = Lista(datos, "SUPLEMENTOS");
  detalle.LimpiarSuplementos();
  Anadir(suplementos, detalle.Suplementos, [](const JSON& e, TSuplemento& suplemento) {
    suplemento.Limpiar();
    SuplementoDesdeJSON(e, suplemento);
  });

  const JSON& estancia = Lista(datos, "PRECIOS_DIA_ESTANCIA_DETALLE");
  detalle.LimpiarPreciosDiaEstancia();
  Anadir(estancia, detalle.PreciosDiaEstancia, [&](const JSON& e, TPrecioDiaEstanciaDetalle& precio) {
    precio.Limpiar();
    precio.Detalle = &detalle;
    PreciosDiaEstanciaDesdeJSON(e, precio);
  });

  const JSON& dias = Lista(datos, "PRECIOS_DIA_SUPL_DETALLE");
  detalle.LimpiarPreciosDiaSuplemento();
  Anadir(dias, detalle.PreciosDiaSuplemento, [&](const JSON& e, TPrecioDiaSuplementoDetalle& precio) {
    precio.Limpiar();
    precio.Detalle = &detalle;
    PreciosDiaSuplementoDesdeJSON(e, precio);
  });
}

void SuplementoDesdeJSON(const JSON& datos, TSuplemento& suplemento) {
  SiHay(datos, "SUPLEMENTO_", [&](const JSON& v) { suplemento.SetCodigo(Texto(v)); });
  SiHay(datos, "CANTIDAD", [&](const JSON& v) { suplemento.SetCantidad(Entero(v)); });
  SiHay(datos, "MAXCANTIDAD", [&](const JSON& v) { suplemento.SetCantidadMaxima(Entero(v)); });
}

namespace {

// The keys both kinds of day price share after their own: the applied rate
// and offer (each cleared before it is set) and the pricing's marks, on a new
// record: ALTA "1" created by the pricing, MODIFICADO "1" read again by it.
template <class Precio>
void AplicadosDesdeJSON(const JSON& datos, Precio& precio) {
  SiHay(datos, "TARIFA_APLICADA", [&](const JSON& v) {
    precio.TarifaAplicada().Limpiar();
    precio.TarifaAplicada().SetCodigo(Texto(v));
  });
  SiHay(datos, "OFERTA_APLICADA", [&](const JSON& v) {
    precio.OfertaAplicada().Limpiar();
    precio.OfertaAplicada().SetCodigo(EnteroO0(v));
  });
  SiHay(datos, "ALTA", [&](const JSON& v) {
    if (Marca1(v)) precio.MarcarPorInsertar();
  });
  SiHay(datos, "MODIFICADO", [&](const JSON& v) {
    if (Marca1(v)) precio.MarcarModificado();
  });
}

}  // namespace

void PreciosDiaEstanciaDesdeJSON(const JSON& datos, TPrecioDiaEstanciaDetalle& precio) {
  SiHay(datos, "DIA", [&](const JSON& v) { precio.SetDia(Fecha(v)); });
  SiHay(datos, "PRECIO", [&](const JSON& v) { precio.SetPrecio(Real(v)); });
  AplicadosDesdeJSON(datos, precio);
}

void PreciosDiaSuplementoDesdeJSON(const JSON& datos, TPrecioDiaSuplementoDetalle& precio) {
  SiHay(datos, "DIA", [&](const JSON& v) { precio.SetDia(Fecha(v)); });
  SiHay(datos, "PRECIO", [&](const JSON& v) { precio.SetPrecio(Real(v)); });
  SiHay(datos, "CANT", [&](const JSON& v) { precio.SetCantidadDia(Entero(v)); });
  SiHay(datos, "SUPLEMENTO_", [&](const JSON& v) { precio.Suplemento().SetCodigo(Texto(v)); });
  AplicadosDesdeJSON(datos, precio);
}

// ---- room notes and blocks ----

void NotaDesdeJSON(TIBQuery& query, const JSON& datos, TNota& nota) {
  SiHay(datos, "NOTAHABITACION_", [&](const JSON& v) { nota.SetCodigo(EnteroO0(v)); });
  SiHay(datos, "FECHA", [&](const JSON& v) { nota.SetFecha(Fecha(v)); });
  const JSON* habitacion = Buscar(datos, "HABITACION_");
  nota.Habitacion->SetCodigo(habitacion ? Texto(*habitacion) : std::string());
  SiHay(datos, "NOTAHABITACION", [&](const JSON& v) { nota.SetNota(ConCRLF(Texto(v))); });
  SiHay(datos, "LISTADOGOBERNANTA", [&](const JSON& v) { nota.SetListadoGobernanta(MarcaTrue(v)); });
  const JSON* vincular = Buscar(datos, "VINCULAR_RESERVA");
  if (!vincular || !MarcaTrue(*vincular) || nota.Habitacion->HABITACION_.empty()) return;
  // The line that holds the note's room on its day, whoever's booking it is.
  TDetalleReservaHotel* linea = nota.CrearLineaPropia();
  linea->Habitacion->SetCodigo(nota.Habitacion->HABITACION_);
  if (linea->CargarOcupacionHabitacion(query, "", nota.FECHA) == 0) {
    nota.SetLinea(nullptr);
    return;
  }
  SiHay(datos, "TODAESTANCIA", [&](const JSON& v) {
    if (MarcaTrue(v)) nota.SetTodaEstancia(true);
  });
}

// Nothing of a block is looked up: the query is not used.
void BloqueoHabitacionDesdeJSON(TIBQuery& /*query*/, const JSON& datos, TBloqueoHabitacion& bloqueo) {
  SiHay(datos, "BLOQUEO_", [&](const JSON& v) { bloqueo.SetCodigo(Entero(v)); });
  SiHay(datos, "HABITACION_", [&](const JSON& v) { bloqueo.Habitacion->SetCodigo(Texto(v)); });
  SiHay(datos, "FECHAINI", [&](const JSON& v) { bloqueo.SetFechaIni(Fecha(v)); });
  SiHay(datos, "FECHAFIN", [&](const JSON& v) { bloqueo.SetFechaFin(Fecha(v)); });
  SiHay(datos, "OBS", [&](const JSON& v) { bloqueo.SetObservaciones(Texto(v)); });
  bloqueo.CalcularDias();
}

JSON ValorEnviado(std::string_view texto) { return std::move(api::JsonEnviado(texto).Value()); }

}  // namespace mobile
