// Booking site: the price of one room line before it is booked. The older
// schema generation prices the stay night by night from its rate tables
// (TARIFA_CORVANA and the TARIFA_AV_ tables), keeping the rate it loads as
// the session's current rate; the newer one lets a temporary reservation line
// price itself from the rate objects. Nothing here writes to the database.
// The text and JSON price methods let database and conversion errors leave
// the call; CalcularPrecioFinalDetalleJSON_V5 logs them and answers {}.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/booking_frame.h"
#include "api/corvanasvc.h"
#include "foundation/configalmacen.h"
#include "foundation/iva.h"
#include "foundation/stringsutils.h"
#include "foundation/svccontext.h"
#include "erp/articles/articulo.h"
#include "hotel/detallereservahotel.h"
#include "hotel/gastoreserva.h"
#include "hotel/preciodiadetalle.h"
#include "hotel/regimen.h"
#include "hotel/reservahotel.h"
#include "hotel/suplemento.h"
#include "hotel/tarifacorvana.h"
#include "hotel/tipohabitacion.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/rest/json.h"
#include "platform/servicelog.h"

struct TCorvanaSvc::PeticionPrecio {
  std::string TipoHab;
  std::string Regimen;
  TDateTime fIn;
  TDateTime fOut;
  int Cant_Nino = 0;
  int NumNinos = 0;
  int NumAdultos = 0;
  std::string usTarifa;
  TDateTime FechaReserva;
};

namespace {

// The eight amounts of a price, in the order of every price result.
constexpr std::size_t kImportes = 8;
const char* const kClavesJson[kImportes] = {
    "PRECIO_ESTANCIA", "PRECIO_SUPLETORIO", "PRECIO_USO_INDIVIDUAL", "PRECIO_CUNA",
    "PRECIO_MASCOTA",  "PRECIO_3_HUESPED",  "PRECIO_4_HUESPED",      "PRECIO_NINO",
};
// The supplements of positions 2 to 8 as the newer generation codes them.
const char* const kSuplementosV5[kImportes - 1] = {"S", "I", "C", "M", "3H", "4H", "N"};

// Sunday first, as DayOfWeek numbers the days.
const char* const kDiasSemana[7] = {"DO", "LU", "MA", "MI", "JU", "VI", "SA"};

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

// Whole days from `desde` to `hasta`, truncated towards zero.
int DiasEntre(TDateTime desde, TDateTime hasta) { return int(std::trunc(hasta.Val - desde.Val)); }

bool Fijada(TDateTime fecha) { return std::trunc(fecha.Val) > 0; }

bool Contiene(const std::vector<std::string>& lista, const std::string& valor) {
  for (const std::string& v : lista)
    if (v == valor) return true;
  return false;
}

// A limit above 0 is checked; 0 or less is none.
bool DentroDeLimites(int valor, int minimo, int maximo) {
  return (minimo <= 0 || valor >= minimo) && (maximo <= 0 || valor <= maximo);
}

// The period of the night, the first by code; 0 when none covers it. The
// night binds as a DATE.
int32_t PeriodoNoche(TIBQuery& q, const char* tabla, int32_t codigo, TDateTime noche, const std::string* tipoHab) {
  const std::string from = std::string("SELECT DISTINCT T.PERIODO_ FROM ") + tabla +
                           " T JOIN PERIODO P ON T.PERIODO_=P.PERIODO_";
  if (tipoHab)
    OpenSQL(q,
            {from, "WHERE T.TARIFA_=:TARIFA_ ", "AND (P.FECHA_INI<=:DIA AND P.FECHA_FIN>=:DIA)",
             "AND UPPER(T.TIPOHAB_)=UPPER(:TIPOHAB_)", "ORDER BY T.PERIODO_"},
            {{"TARIFA_", codigo}, {"DIA", SqlDate{noche}}, {"TIPOHAB_", *tipoHab}});
  else
    OpenSQL(q, {from, "WHERE T.TARIFA_=:TARIFA_ ", "AND (P.FECHA_INI<=:DIA AND P.FECHA_FIN>=:DIA)", "ORDER BY T.PERIODO_"},
            {{"TARIFA_", codigo}, {"DIA", SqlDate{noche}}});
  const int32_t periodo = q.Eof() ? 0 : q.FieldByName("PERIODO_").AsInteger();
  q.Close();
  return periodo;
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
  // then the line's own pricing with the rate's offers.
  void Calcular(TIBQuery& q, TTarifaCorvana& tarifa) {
    tarifa.CargarPreciosDia(q, linea.FECHAIN_DETALLE, linea.FECHAOUT_DETALLE, linea.Regimen.get(), true);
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

}  // namespace

// ---------------------------------------------------------------- text and JSON methods

std::string TCorvanaSvc::CalcularPrecioBaseDetalle(const std::string& TipoHab, const std::string& Regimen,
                                                   TDateTime fIn, TDateTime fOut, const std::string&,
                                                   const std::string&, const std::string&, const std::string&,
                                                   const std::string&, const std::string&, const std::string&,
                                                   int Cant_Nino, int NumNinos, int NumAdultos,
                                                   const std::string& usTarifa, TDateTime FechaReserva) {
  return CalcularPrecioDetalle({TipoHab, Regimen, fIn, fOut, Cant_Nino, NumNinos, NumAdultos, usTarifa, FechaReserva},
                               false);
}

std::string TCorvanaSvc::CalcularPrecioFinalDetalle(const std::string& TipoHab, const std::string& Regimen,
                                                    TDateTime fIn, TDateTime fOut, const std::string&,
                                                    const std::string&, const std::string&, const std::string&,
                                                    const std::string&, const std::string&, const std::string&,
                                                    int Cant_Nino, int NumNinos, int NumAdultos,
                                                    const std::string& usTarifa, TDateTime FechaReserva) {
  return CalcularPrecioDetalle({TipoHab, Regimen, fIn, fOut, Cant_Nino, NumNinos, NumAdultos, usTarifa, FechaReserva},
                               true);
}

namespace {

// {"PRECIOS_DETALLE":[{eight numbers}]}, the numbers read back from the price text.
std::string JsonPreciosDetalle(const std::string& texto) {
  const Importes importes = LeerImportes(texto);
  booking::JsonText j;
  j.BeginObject().Key("PRECIOS_DETALLE").BeginArray().BeginObject();
  for (std::size_t i = 0; i < kImportes; ++i) j.Key(kClavesJson[i]).Number(Decimal(importes[i]));
  j.EndObject().EndArray().EndObject();
  return j.Text();
}

}  // namespace

// The JSON twins price through the text method's path, so the schema switch is the same.
std::string TCorvanaSvc::CalcularPrecioBaseDetalleJSON(const std::string& TipoHab, const std::string& Regimen,
                                                       TDateTime fIn, TDateTime fOut, const std::string&,
                                                       const std::string&, const std::string&, const std::string&,
                                                       const std::string&, const std::string&, const std::string&,
                                                       int Cant_Nino, int NumNinos, int NumAdultos,
                                                       const std::string& usTarifa, TDateTime FechaReserva) {
  return JsonPreciosDetalle(CalcularPrecioDetalle(
      {TipoHab, Regimen, fIn, fOut, Cant_Nino, NumNinos, NumAdultos, usTarifa, FechaReserva}, false));
}

std::string TCorvanaSvc::CalcularPrecioFinalDetalleJSON(const std::string& TipoHab, const std::string& Regimen,
                                                        TDateTime fIn, TDateTime fOut, const std::string&,
                                                        const std::string&, const std::string&, const std::string&,
                                                        const std::string&, const std::string&, const std::string&,
                                                        int Cant_Nino, int NumNinos, int NumAdultos,
                                                        const std::string& usTarifa, TDateTime FechaReserva) {
  return JsonPreciosDetalle(CalcularPrecioDetalle(
      {TipoHab, Regimen, fIn, fOut, Cant_Nino, NumNinos, NumAdultos, usTarifa, FechaReserva}, true));
}

std::string TCorvanaSvc::CalcularPrecioDetalle(const PeticionPrecio& p, bool conIva) {
  auto con = AbrirConexion();
  if (booking::CurrentGeneration(contexto_) == booking::SchemaGeneration::Older)
    return TextoImportes(PreciosDetalleV4(*con, p, conIva));
  return TextoImportes(PreciosDetalleV5(*con, p, conIva));
}

// ---------------------------------------------------------------- older generation

std::vector<double> TCorvanaSvc::PreciosDetalleV4(TConexionLlamada& con, const PeticionPrecio& p, bool conIva) {
  const int codigo = StrToInt(p.usTarifa);
  CargarTarifa(con, codigo);
  Importes importes(kImportes, 0.0);
  // Each night keeps the arrival's time of day; the departure night is not priced.
  for (TDateTime noche = p.fIn; noche.Val < p.fOut.Val; noche = noche.Val + 1) {
    std::string texto;
    if (EsTarifaAplicableNoche(noche, p)) {
      texto = CalcularPrecioNoche(con, codigo, noche, p);
    } else if (tarifaActual_.Alternativa >= 1) {
      // One level of alternative; the requested rate is current again after.
      const int alternativa = tarifaActual_.Alternativa;
      CargarTarifa(con, alternativa);
      if (EsTarifaAplicableNoche(noche, p)) texto = CalcularPrecioNoche(con, alternativa, noche, p);
      CargarTarifa(con, codigo);
    }
    if (texto.empty()) continue;
    // The nights enter the sums already rounded to cents.
    const Importes noche8 = LeerImportes(texto);
    for (std::size_t i = 0; i < kImportes; ++i) importes[i] += noche8[i];
  }
  const bool ivaIncluido = tarifaActual_.IvaIncluido;
  if (conIva != ivaIncluido) {
    const double factor = 1 + GetPorcentajeIvaEstancia(con) / 100;
    for (double& v : importes) v = conIva ? v * factor : v / factor;
  }
  return importes;
}

void TCorvanaSvc::CargarTarifa(TConexionLlamada& con, int codigo) {
  tarifaActual_ = TarifaActual{};
  TarifaActual& t = tarifaActual_;
  TIBQuery& q = con.QueryGeneral;
  const int32_t clave = codigo;

  OpenSQL(q, {"SELECT * FROM TARIFA_CORVANA WHERE TARIFA_=:TARIFA_"}, {{"TARIFA_", clave}});
  if (!q.Eof()) {
    t.Nombre = q.FieldByName("TARIFA").AsString();
    t.IvaIncluido = q.FieldByName("IVA_INC").AsString() == "S";
    t.Activa = q.FieldByName("ESTADO").AsString() == "A";
    t.Reembolsable = q.FieldByName("reembolsable").AsString() == "S";
    t.Alternativa = q.FieldByName("ALTERNATIVA_").AsInteger();
    t.DiasAntelacionDto = q.FieldByName("DIAS_ANTELACION_DTO").AsInteger();
    t.PlazoAnulacion = q.FieldByName("plazo_anulacion_res").AsInteger();
    t.FechaIni = q.FieldByName("FECHA_INI").AsDateTime();
    t.FechaFin = q.FieldByName("FECHA_FIN").AsDateTime();
    t.DtoAntelacion = q.FieldByName("DTO_ANTELACION").AsFloat();
    t.Deposito = q.FieldByName("deposito_res").AsFloat();
    t.ImporteAnulacion = q.FieldByName("importe_anulacion_res").AsFloat();
  }
  q.Close();

  OpenSQL(q,
          {"SELECT LUNES, MARTES, MIERCOLES, JUEVES, VIERNES, SABADO, DOMINGO, DIAS_ANTELACION, MIN_NOCHES, "
           "MAX_NOCHES, MIN_NINOS, MAX_NINOS, MIN_ADULTOS, MAX_ADULTOS",
           "FROM TARIFA_AV_RESTRICCIONES WHERE TARIFA_=:TARIFA_"},
          {{"TARIFA_", clave}});
  if (!q.Eof()) {
    const std::pair<const char*, const char*> dias[] = {{"LUNES", "LU"},   {"MARTES", "MA"}, {"MIERCOLES", "MI"},
                                                        {"JUEVES", "JU"},  {"VIERNES", "VI"}, {"SABADO", "SA"},
                                                        {"DOMINGO", "DO"}};
    for (const auto& [columna, codigoDia] : dias)
      if (q.FieldByName(columna).AsString() == "S") t.DiasSemana.emplace_back(codigoDia);
    t.DiasAntelacion = q.FieldByName("DIAS_ANTELACION").AsInteger();
    t.MinNoches = q.FieldByName("MIN_NOCHES").AsInteger();
    t.MaxNoches = q.FieldByName("MAX_NOCHES").AsInteger();
    t.MinNinos = q.FieldByName("MIN_NINOS").AsInteger();
    t.MaxNinos = q.FieldByName("MAX_NINOS").AsInteger();
    t.MinAdultos = q.FieldByName("MIN_ADULTOS").AsInteger();
    t.MaxAdultos = q.FieldByName("MAX_ADULTOS").AsInteger();
  }
  q.Close();

  auto leerLista = [&](const char* select, const char* columna, std::vector<std::string>& lista) {
    OpenSQL(q, {select}, {{"TARIFA_", clave}});
    for (; !q.Eof(); q.Next()) lista.push_back(q.FieldByName(columna).AsString());
    q.Close();
  };
  leerLista("SELECT TIPOHAB_ FROM TARIFA_AV_TIPOS_HAB WHERE TARIFA_=:TARIFA_ ORDER BY TIPOHAB_", "TIPOHAB_",
            t.TiposHabitacion);
  leerLista("SELECT REGIMEN_ FROM TARIFA_AV_REGIMENES WHERE TARIFA_=:TARIFA_ ORDER BY REGIMEN_", "REGIMEN_",
            t.Regimenes);
}

bool TCorvanaSvc::EsTarifaAplicableNoche(TDateTime noche, const PeticionPrecio& p) const {
  const TarifaActual& t = tarifaActual_;
  if (Fijada(t.FechaIni) && noche.Val < t.FechaIni.Val) return false;
  if (Fijada(t.FechaFin) && noche.Val > t.FechaFin.Val) return false;
  if (!t.Activa) return false;
  if (!t.DiasSemana.empty() && !Contiene(t.DiasSemana, kDiasSemana[DayOfWeek(noche) - 1])) return false;
  if (t.DiasAntelacion > 0 && DiasEntre(p.FechaReserva, p.fIn) < t.DiasAntelacion) return false;
  if (!DentroDeLimites(DiasEntre(p.fIn, p.fOut), t.MinNoches, t.MaxNoches)) return false;
  if (!t.TiposHabitacion.empty() && !Contiene(t.TiposHabitacion, p.TipoHab)) return false;
  if (!t.Regimenes.empty() && !Contiene(t.Regimenes, p.Regimen)) return false;
  if (!DentroDeLimites(p.NumNinos, t.MinNinos, t.MaxNinos)) return false;
  return DentroDeLimites(p.NumAdultos, t.MinAdultos, t.MaxAdultos);
}

std::string TCorvanaSvc::CalcularPrecioNoche(TConexionLlamada& con, int codigo, TDateTime noche,
                                             const PeticionPrecio& p) {
  TIBQuery& q = con.QueryGeneral;
  const int32_t clave = codigo;
  Importes importes(kImportes, 0.0);

  // Rows that differ only in the case of their codes all match: the first by key wins.
  const int32_t periodo = PeriodoNoche(q, "TARIFA_AV_PRECIOS", clave, noche, &p.TipoHab);
  OpenSQL(q,
          {"SELECT PRECIO FROM TARIFA_AV_PRECIOS T",
           "WHERE T.TARIFA_=:TARIFA_ AND T.PERIODO_=:PERIODO_ AND UPPER(T.TIPOHAB_)=UPPER(:TIPOHAB_) AND "
           "UPPER(T.REGIMEN_)=UPPER(:REGIMEN_)",
           "ORDER BY T.TIPOHAB_, T.REGIMEN_"},
          {{"TARIFA_", clave}, {"PERIODO_", periodo}, {"TIPOHAB_", p.TipoHab}, {"REGIMEN_", p.Regimen}});
  if (!q.Eof()) importes[0] = q.FieldByName("PRECIO").AsFloat();
  q.Close();

  const int32_t periodoSuplementos = PeriodoNoche(q, "TARIFA_AV_SUPLEMENTOS", clave, noche, nullptr);
  OpenSQL(q,
          {"SELECT SUPLETORIO, USOINDIVIDUAL, CUNA, MASCOTA, TERCERHUESPED, CUARTOHUESPED, NINO FROM "
           "TARIFA_AV_SUPLEMENTOS T",
           "WHERE T.TARIFA_=:TARIFA_ AND T.PERIODO_=:PERIODO_ AND UPPER(T.TIPOHAB_)=UPPER(:TIPOHAB_) AND "
           "UPPER(T.REGIMEN_)=UPPER(:REGIMEN_)",
           "ORDER BY T.TIPOHAB_, T.REGIMEN_"},
          {{"TARIFA_", clave}, {"PERIODO_", periodoSuplementos}, {"TIPOHAB_", p.TipoHab}, {"REGIMEN_", p.Regimen}});
  if (!q.Eof()) {
    const char* const columnas[kImportes - 1] = {"SUPLETORIO",    "USOINDIVIDUAL", "CUNA", "MASCOTA",
                                                 "TERCERHUESPED", "CUARTOHUESPED", "NINO"};
    for (std::size_t i = 0; i + 1 < kImportes; ++i) importes[i + 1] = q.FieldByName(columnas[i]).AsFloat();
  }
  q.Close();

  importes[0] = AplicarDescuentosNoche(con, codigo, importes[0], noche, p);
  return TextoImportes(importes);
}

double TCorvanaSvc::AplicarDescuentosNoche(TConexionLlamada& con, int codigo, double precio, TDateTime noche,
                                           const PeticionPrecio& p) {
  TIBQuery& q = con.QueryGeneral;
  OpenSQL(q,
          {"SELECT MIN_NOCHES, MAX_NOCHES, POR_DTO FROM TARIFA_AV_DTOS_PERIODO T JOIN PERIODO P ON "
           "T.PERIODO_=P.PERIODO_",
           "WHERE T.TARIFA_=:TARIFA_ ", "AND (P.FECHA_INI<=:DIA AND P.FECHA_FIN>=:DIA)",
           "ORDER BY T.PERIODO_, T.MIN_NOCHES, T.MAX_NOCHES"},
          {{"TARIFA_", int32_t(codigo)}, {"DIA", SqlDate{noche}}});
  int minimo = 0;
  int maximo = 0;
  double porDto = 0;
  if (!q.Eof()) {
    minimo = q.FieldByName("MIN_NOCHES").AsInteger();
    maximo = q.FieldByName("MAX_NOCHES").AsInteger();
    porDto = q.FieldByName("POR_DTO").AsFloat();
  }
  q.Close();

  const int noches = DiasEntre(p.fIn, p.fOut);
  const bool encaja = minimo >= 0 && maximo >= 0 && (minimo == 0 || noches >= minimo) &&
                      (maximo == 0 || noches <= maximo);
  const double periodo = encaja ? porDto : 0;

  // The advance discount is the current rate's: the rate being priced.
  const TarifaActual& t = tarifaActual_;
  const double antelacion =
      t.DtoAntelacion > 0 && DiasEntre(p.FechaReserva, p.fIn) >= t.DiasAntelacionDto ? t.DtoAntelacion : 0;
  if (antelacion > 0) precio -= precio * antelacion / 100;
  if (periodo > 0) precio -= precio * periodo / 100;
  return precio;
}

double TCorvanaSvc::GetPorcentajeIvaEstancia(TConexionLlamada& con) {
  if (booking::CurrentGeneration(contexto_) == booking::SchemaGeneration::Older) {
    TIBQuery& q = con.QueryGeneral;
    OpenSQL(q, {"SELECT I.IVA FROM IVA I JOIN DATOSEMPRESA D ON I.IVA_=D.IVA_", "ORDER BY I.IVA_"});
    const double iva = q.Eof() ? 0 : q.FieldByName("IVA").AsFloat();
    q.Close();
    return iva;
  }
  TConfigAlmacen* config = contexto_.GetConfigAlmacen();
  TIva iva;
  iva.SetCodigo(config ? config->GetIVAEstancia() : 10);
  iva.Consultar(con.Query);
  return iva.GetIva();
}

// ---------------------------------------------------------------- newer generation

std::vector<double> TCorvanaSvc::PreciosDetalleV5(TConexionLlamada& con, const PeticionPrecio& p, bool conIva) {
  TIBQuery& q = con.QueryGeneral;
  Importes importes(kImportes, 0.0);
  TTarifaCorvana tarifa;
  tarifa.SetCodigo(p.usTarifa);
  tarifa.Consultar(q);
  TTipoHabitacion tipo;
  tipo.SetCodigo(p.TipoHab);
  tipo.Consultar(q);

  const int noches = int(std::trunc(std::fabs(p.fOut.Val - p.fIn.Val)));
  if (!tarifa.EsAplicable(q, p.FechaReserva, p.fIn, p.fOut, noches, tipo)) return importes;

  LineaTemporal t(p.TipoHab, p.Regimen, p.fIn, p.fOut);
  for (const char* codigo : kSuplementosV5) t.AnadirSuplemento(codigo, std::string(codigo) == "N" ? p.Cant_Nino : 1);
  t.linea.SetNumNinos(int16_t(p.NumNinos));
  t.linea.SetNumAdultos(int16_t(p.NumAdultos));
  t.Calcular(q, tarifa);

  importes[0] = t.Estancia();
  for (std::size_t i = 0; i + 1 < kImportes; ++i) importes[i + 1] = t.Suplemento(kSuplementosV5[i]);
  // The day prices of this generation are taken as prices without VAT.
  if (conIva) {
    const double factor = 1 + GetPorcentajeIvaEstancia(con) / 100;
    for (double& v : importes) v *= factor;
  }
  return importes;
}

std::string TCorvanaSvc::CalcularPrecioFinalDetalleJSON_V5(const std::string& DatosReserva, bool completo) {
  try {
    const rest::Json datos = rest::Json::Parse(DatosReserva);
    const nlohmann::ordered_json& peticion = datos.Value();
    auto con = AbrirConexion();
    TIBQuery& q = con->QueryGeneral;

    TTarifaCorvana tarifa;
    tarifa.SetCodigo(TextoDe(peticion, "TARIFA_"));
    tarifa.Consultar(q);
    TTipoHabitacion tipo;
    tipo.SetCodigo(TextoDe(peticion, "TIPOHAB_"));
    tipo.Consultar(q);

    const TDateTime llegada = FechaPeticion(peticion, "FECHAIN");
    const TDateTime salida = FechaPeticion(peticion, "FECHAOUT");
    const TDateTime fechaReserva = FechaPeticion(peticion, "FECHA_RESERVA");
    const int noches = int(std::trunc(std::fabs(salida.Val - llegada.Val)));

    booking::JsonText j;
    j.BeginObject().Key("PRECIOS_DETALLE").BeginObject();
    if (!tarifa.EsAplicable(q, fechaReserva, llegada, salida, noches, tipo)) {
      // Not applicable: these three are strings, as the site reads them.
      j.Member("PRECIO_ESTANCIA", "0").Member("PRECIOS_SUPLEMENTOS", "[]").Member("PRECIOS_GASTOS", "[]");
      j.EndObject().EndObject();
      return j.Text();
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
      gasto.Articulo->SetCodigo(booking::AnsiLine(articulo));
      gasto.fecha = llegada;
      gasto.unidades = int16_t(CantidadDe(g));
      gasto.precio = GetPrecioArticulo(*con, articulo);
      gasto.CalcularImportes();
    }

    t.linea.SetNumNinos(int16_t(StrToInt(TextoDe(peticion, "NUM_NINOS"))));
    t.linea.SetNumAdultos(int16_t(StrToInt(TextoDe(peticion, "NUM_ADULTOS"))));
    t.Calcular(q, tarifa);

    const double factor = 1 + GetPorcentajeIvaEstancia(*con) / 100;
    j.Member("PRECIO_ESTANCIA", Decimal(t.Estancia(factor)));
    j.Key("PRECIOS_SUPLEMENTOS").BeginArray();
    for (const auto& [codigo, cantidad] : suplementos)
      j.BeginObject()
          .Member("SUPLEMENTO_", codigo)
          .Member("PRECIO", Decimal(factor * t.Suplemento(codigo)))
          .EndObject();
    j.EndArray().Key("PRECIOS_GASTOS").BeginArray();
    for (const auto& gasto : t.linea.Gastos)
      j.BeginObject()
          .Member("ARTICULO_", gasto->Articulo->GetCodigo())
          .Member("PRECIO", Decimal(gasto->importe))
          .EndObject();
    j.EndArray().EndObject().EndObject();
    return j.Text();
  } catch (const std::exception& e) {
    // Documented answer of this method: the failure is logged and the site gets {}.
    contexto_.EscribirLog(kLogError, std::string("Error en CalcularPrecioFinalDetalleJSON_V5: ") + e.what());
    return "{}";
  }
}

// ---------------------------------------------------------------- registration

void RegisterBookingPrecios(api::ClaseServidor& cls) {
  cls.Method("CalcularPrecioBaseDetalle", &TCorvanaSvc::CalcularPrecioBaseDetalle)
      .Method("CalcularPrecioFinalDetalle", &TCorvanaSvc::CalcularPrecioFinalDetalle)
      .Method("CalcularPrecioBaseDetalleJSON", &TCorvanaSvc::CalcularPrecioBaseDetalleJSON)
      .Method("CalcularPrecioFinalDetalleJSON", &TCorvanaSvc::CalcularPrecioFinalDetalleJSON)
      .Method("CalcularPrecioFinalDetalleJSON_V5", &TCorvanaSvc::CalcularPrecioFinalDetalleJSON_V5);
}
