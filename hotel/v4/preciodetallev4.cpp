/*
 * Prices a stay by loading a rate's terms, testing each night against them and adding up the
 * amounts of the nights that pass. Calcular drives it: Noche picks the rate or its alternative,
 * PrecioNoche reads that rate's price and supplements, and AplicarDescuentosNoche lowers the stay
 * amount. The methods share tarifa_, which must hold the terms of the rate being priced whenever
 * EsAplicableNoche or AplicarDescuentosNoche runs. They also share one query, so each step closes
 * it before the next opens it. VAT is converted once, on the sums.
 */
#include "hotel/v4/preciodetallev4.h"

#include <cmath>
#include <utility>

#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/formats.h"

namespace {

// Sunday first, as DayOfWeek numbers the days.
const char* const kDiasSemana[7] = {"DO", "LU", "MA", "MI", "JU", "VI", "SA"};

// Whole days from `desde` to `hasta`, truncated towards zero.
int DiasEntre(TDateTime desde, TDateTime hasta) { return int(std::trunc(hasta.Val - desde.Val)); }

// A date whose whole-day part is 0 or less counts as unset, and EsAplicableNoche then puts no
// bound on that side.
bool Fijada(TDateTime fecha) { return std::trunc(fecha.Val) > 0; }

// The match is exact, letter case included.
bool Contiene(const std::vector<std::string>& lista, const std::string& valor) {
  for (const std::string& v : lista)
    if (v == valor) return true;
  return false;
}

// A limit above 0 is checked; 0 or less is none.
bool DentroDeLimites(int valor, int minimo, int maximo) {
  return (minimo <= 0 || valor >= minimo) && (maximo <= 0 || valor <= maximo);
}

// An amount as the night's "#0.00" text gives it back (halves away from zero).
double ACentimos(double v) { return StrToFloat(FormatFloat("#0.00", v)); }

// The period of the night, the first by code; 0 when none covers it. The
// night binds as a DATE.
int32_t PeriodoNoche(TIBQuery& q, const char* tabla, int32_t codigo, TDateTime noche, const std::string* tipoHab) {
  // A table name cannot be bound as a parameter, so it is joined into the text; both callers pass
  // literals.
  const std::string from =
      std::string("SELECT DISTINCT T.PERIODO_ FROM ") + tabla + " T JOIN PERIODO P ON T.PERIODO_=P.PERIODO_";
  if (tipoHab)
    OpenSQL(q,
            {from, "WHERE T.TARIFA_=:TARIFA_ ", "AND (P.FECHA_INI<=:DIA AND P.FECHA_FIN>=:DIA)",
             "AND UPPER(T.TIPOHAB_)=UPPER(:TIPOHAB_)", "ORDER BY T.PERIODO_"},
            {{"TARIFA_", codigo}, {"DIA", SqlDate{noche}}, {"TIPOHAB_", *tipoHab}});
  else
    OpenSQL(q,
            {from, "WHERE T.TARIFA_=:TARIFA_ ", "AND (P.FECHA_INI<=:DIA AND P.FECHA_FIN>=:DIA)", "ORDER BY T.PERIODO_"},
            {{"TARIFA_", codigo}, {"DIA", SqlDate{noche}}});
  // When several periods cover the night, ORDER BY makes the lowest code win.
  const int32_t periodo = q.Eof() ? 0 : q.FieldByName("PERIODO_").AsInteger();
  q.Close();
  return periodo;
}

void LeerCabecera(TIBQuery& q, int32_t codigo, TCondicionesTarifaWeb& t) {
  OpenSQL(q, {"SELECT * FROM TARIFA_CORVANA WHERE TARIFA_=:TARIFA_"}, {{"TARIFA_", codigo}});
  // Without a row, t keeps its defaults, and the restrictions and lists are still read after it.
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
}

void LeerRestricciones(TIBQuery& q, int32_t codigo, TCondicionesTarifaWeb& t) {
  OpenSQL(q,
          {"SELECT LUNES, MARTES, MIERCOLES, JUEVES, VIERNES, SABADO, DOMINGO, DIAS_ANTELACION, MIN_NOCHES, "
           "MAX_NOCHES, MIN_NINOS, MAX_NINOS, MIN_ADULTOS, MAX_ADULTOS",
           "FROM TARIFA_AV_RESTRICCIONES WHERE TARIFA_=:TARIFA_"},
          {{"TARIFA_", codigo}});
  if (!q.Eof()) {
    // These codes must be spelled as in kDiasSemana, since EsAplicableNoche compares the two as
    // text. With no column at "S" the list stays empty, which restricts nothing.
    const std::pair<const char*, const char*> dias[] = {{"LUNES", "LU"},  {"MARTES", "MA"},  {"MIERCOLES", "MI"},
                                                        {"JUEVES", "JU"}, {"VIERNES", "VI"}, {"SABADO", "SA"},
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
}

}  // namespace

TCondicionesTarifaWeb CargarTarifaV4(TIBQuery& q, int32_t codigo) {
  TCondicionesTarifaWeb t;
  LeerCabecera(q, codigo, t);
  LeerRestricciones(q, codigo, t);
  // `lista` is appended to in code order; a rate without rows leaves it empty, and
  // EsAplicableNoche reads that as no restriction.
  auto leerLista = [&](const char* select, const char* columna, std::vector<std::string>& lista) {
    OpenSQL(q, {select}, {{"TARIFA_", codigo}});
    for (; !q.Eof(); q.Next()) lista.push_back(q.FieldByName(columna).AsString());
    q.Close();
  };
  leerLista("SELECT TIPOHAB_ FROM TARIFA_AV_TIPOS_HAB WHERE TARIFA_=:TARIFA_ ORDER BY TIPOHAB_", "TIPOHAB_",
            t.TiposHabitacion);
  leerLista("SELECT REGIMEN_ FROM TARIFA_AV_REGIMENES WHERE TARIFA_=:TARIFA_ ORDER BY REGIMEN_", "REGIMEN_",
            t.Regimenes);
  return t;
}

double PorcentajeIvaEstanciaV4(TIBQuery& q) {
  OpenSQL(q, {"SELECT I.IVA FROM IVA I JOIN DATOSEMPRESA D ON I.IVA_=D.IVA_", "ORDER BY I.IVA_"});
  const double iva = q.Eof() ? 0 : q.FieldByName("IVA").AsFloat();
  q.Close();
  return iva;
}

// Adds up the nights in the rate's own VAT terms and converts the sums at the end. A stay whose
// fOut is not after fIn has no nights and gives eight zeros.
std::vector<double> TPrecioDetalleV4::Calcular(int32_t codigo, bool conIva) {
  tarifa_ = CargarTarifaV4(q_, codigo);
  std::vector<double> importes(kImportes, 0.0);
  // Each night keeps the arrival's time of day; the departure night is not priced.
  for (TDateTime noche = p_.fIn; noche.Val < p_.fOut.Val; noche = noche.Val + 1) {
    const std::optional<std::vector<double>> precio = Noche(codigo, noche);
    // A night that neither the rate nor its alternative accepts adds nothing, and the stay is
    // still priced from the others.
    if (!precio) continue;
    for (std::size_t i = 0; i < kImportes; ++i) importes[i] += (*precio)[i];
  }
  // Nothing changes when the rate's prices are already in the form asked for. At 10% VAT, 100.00
  // without it becomes 110.00, and 110.00 with it becomes 100.00. The converted sums are not
  // rounded again. tarifa_ is the rate asked for here, because Noche puts it back.
  if (conIva != tarifa_.IvaIncluido) {
    const double factor = 1 + PorcentajeIvaEstanciaV4(q_) / 100;
    for (double& v : importes) v = conIva ? v * factor : v / factor;
  }
  return importes;
}

// The night at the rate, or else at its alternative (one level; the rate
// asked for is current again after); nothing when neither applies.
std::optional<std::vector<double>> TPrecioDetalleV4::Noche(int32_t codigo, TDateTime noche) {
  // The terms alone decide this: a night that applies but has no price row enters as 0 and does
  // not go to the alternative.
  if (EsAplicableNoche(noche)) return PrecioNoche(codigo, noche);
  if (tarifa_.Alternativa < 1) return std::nullopt;
  // Copied first, because loading the alternative replaces tarifa_ and with it this field.
  const int32_t alternativa = tarifa_.Alternativa;
  tarifa_ = CargarTarifaV4(q_, alternativa);
  std::optional<std::vector<double>> precio;
  if (EsAplicableNoche(noche)) precio = PrecioNoche(alternativa, noche);
  // Without this reload the following nights would be tested against the alternative's terms.
  // Should a query raise before it, tarifa_ stays on the alternative until the next Calcular loads
  // its own rate.
  tarifa_ = CargarTarifaV4(q_, codigo);
  return precio;
}

// Tests the night against tarifa_. Only the validity dates and the weekday depend on the night;
// the advance days, length of stay, room type, board and guests give the same answer for the whole
// stay.
bool TPrecioDetalleV4::EsAplicableNoche(TDateTime noche) const {
  const TCondicionesTarifaWeb& t = tarifa_;
  if (Fijada(t.FechaIni) && noche.Val < t.FechaIni.Val) return false;
  if (Fijada(t.FechaFin) && noche.Val > t.FechaFin.Val) return false;
  if (!t.Activa) return false;
  // DayOfWeek counts from 1 for Sunday, hence the -1: a Wednesday is 4 and reads index 3, "MI".
  if (!t.DiasSemana.empty() && !Contiene(t.DiasSemana, kDiasSemana[DayOfWeek(noche) - 1])) return false;
  // Booked on the 10th for arrival on the 15th is 5 days ahead: enough for a minimum of 5, too few
  // for 6.
  if (t.DiasAntelacion > 0 && DiasEntre(p_.FechaReserva, p_.fIn) < t.DiasAntelacion) return false;
  if (!DentroDeLimites(DiasEntre(p_.fIn, p_.fOut), t.MinNoches, t.MaxNoches)) return false;
  if (!t.TiposHabitacion.empty() && !Contiene(t.TiposHabitacion, p_.TipoHab)) return false;
  if (!t.Regimenes.empty() && !Contiene(t.Regimenes, p_.Regimen)) return false;
  if (!DentroDeLimites(p_.NumNinos, t.MinNinos, t.MaxNinos)) return false;
  return DentroDeLimites(p_.NumAdultos, t.MinAdultos, t.MaxAdultos);
}

// The night's eight amounts, each rounded to cents.
std::vector<double> TPrecioDetalleV4::PrecioNoche(int32_t codigo, TDateTime noche) {
  std::vector<double> importes(kImportes, 0.0);
  // Rows that differ only in the case of their codes all match: the first by key wins.
  const int32_t periodo = PeriodoNoche(q_, "TARIFA_AV_PRECIOS", codigo, noche, &p_.TipoHab);
  // The query runs even with period 0; the amount stays 0 when no row comes back.
  OpenSQL(q_,
          {"SELECT PRECIO FROM TARIFA_AV_PRECIOS T",
           "WHERE T.TARIFA_=:TARIFA_ AND T.PERIODO_=:PERIODO_ AND UPPER(T.TIPOHAB_)=UPPER(:TIPOHAB_) AND "
           "UPPER(T.REGIMEN_)=UPPER(:REGIMEN_)",
           "ORDER BY T.TIPOHAB_, T.REGIMEN_"},
          {{"TARIFA_", codigo}, {"PERIODO_", periodo}, {"TIPOHAB_", p_.TipoHab}, {"REGIMEN_", p_.Regimen}});
  if (!q_.Eof()) importes[0] = q_.FieldByName("PRECIO").AsFloat();
  q_.Close();

  // The supplements have a period of their own, looked up without the room type, so it may differ
  // from the price's.
  const int32_t periodoSuplementos = PeriodoNoche(q_, "TARIFA_AV_SUPLEMENTOS", codigo, noche, nullptr);
  OpenSQL(q_,
          {"SELECT SUPLETORIO, USOINDIVIDUAL, CUNA, MASCOTA, TERCERHUESPED, CUARTOHUESPED, NINO FROM "
           "TARIFA_AV_SUPLEMENTOS T",
           "WHERE T.TARIFA_=:TARIFA_ AND T.PERIODO_=:PERIODO_ AND UPPER(T.TIPOHAB_)=UPPER(:TIPOHAB_) AND "
           "UPPER(T.REGIMEN_)=UPPER(:REGIMEN_)",
           "ORDER BY T.TIPOHAB_, T.REGIMEN_"},
          {{"TARIFA_", codigo}, {"PERIODO_", periodoSuplementos}, {"TIPOHAB_", p_.TipoHab}, {"REGIMEN_", p_.Regimen}});
  if (!q_.Eof()) {
    // This order is the order of the result: SUPLETORIO goes to index 1 and NINO to index 7, after
    // the stay at 0.
    const char* const columnas[kImportes - 1] = {"SUPLETORIO",    "USOINDIVIDUAL", "CUNA", "MASCOTA",
                                                 "TERCERHUESPED", "CUARTOHUESPED", "NINO"};
    for (std::size_t i = 0; i + 1 < kImportes; ++i) importes[i + 1] = q_.FieldByName(columnas[i]).AsFloat();
  }
  q_.Close();

  // Discounts touch the stay amount alone; the supplements keep their table values.
  importes[0] = AplicarDescuentosNoche(codigo, importes[0], noche);
  // Rounding comes after the discounts and before Calcular adds up: three nights at 33.333 enter
  // as 33.33 each and give 99.99, not 100.00.
  for (double& v : importes) v = ACentimos(v);
  return importes;
}

// Takes off the advance discount of tarifa_ and then the period discount, which depends on the
// length of the stay. The night only selects the period.
double TPrecioDetalleV4::AplicarDescuentosNoche(int32_t codigo, double precio, TDateTime noche) {
  OpenSQL(q_,
          {"SELECT MIN_NOCHES, MAX_NOCHES, POR_DTO FROM TARIFA_AV_DTOS_PERIODO T JOIN PERIODO P ON "
           "T.PERIODO_=P.PERIODO_",
           "WHERE T.TARIFA_=:TARIFA_ ", "AND (P.FECHA_INI<=:DIA AND P.FECHA_FIN>=:DIA)",
           "ORDER BY T.PERIODO_, T.MIN_NOCHES, T.MAX_NOCHES"},
          {{"TARIFA_", codigo}, {"DIA", SqlDate{noche}}});
  int minimo = 0;
  int maximo = 0;
  double porDto = 0;
  if (!q_.Eof()) {
    minimo = q_.FieldByName("MIN_NOCHES").AsInteger();
    maximo = q_.FieldByName("MAX_NOCHES").AsInteger();
    porDto = q_.FieldByName("POR_DTO").AsFloat();
  }
  q_.Close();

  const int noches = DiasEntre(p_.fIn, p_.fOut);
  // A limit of 0 is open and a negative one rules the discount out. With limits 3 and 6, a stay of
  // 4 nights gets porDto and one of 7 gets none. Without a row the zeros fit, but porDto is 0 as
  // well.
  const bool encaja =
      minimo >= 0 && maximo >= 0 && (minimo == 0 || noches >= minimo) && (maximo == 0 || noches <= maximo);
  const double periodo = encaja ? porDto : 0;

  // The advance discount is the rate being priced.
  const TCondicionesTarifaWeb& t = tarifa_;
  const double antelacion =
      t.DtoAntelacion > 0 && DiasEntre(p_.FechaReserva, p_.fIn) >= t.DiasAntelacionDto ? t.DtoAntelacion : 0;
  if (antelacion > 0) precio -= precio * antelacion / 100;
  // The second percentage applies to what the first left: 100.00 with 10% and then 5% goes to
  // 90.00 and then 85.50, not 85.00.
  if (periodo > 0) precio -= precio * periodo / 100;
  return precio;
}
