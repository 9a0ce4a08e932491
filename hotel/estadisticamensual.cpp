#include "hotel/estadisticamensual.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "platform/datetime.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"

namespace {

constexpr int kPrimerAnio = 1900;
constexpr int kUltimoAnio = 2199;
constexpr std::size_t kMaxAnios = 10;

}  // namespace

namespace estadistica_mensual {

namespace {

// From the first day of the earliest year asked to the first day after the latest.
std::pair<TDateTime, TDateTime> Intervalo(const std::vector<int>& anios) {
  const auto [primero, ultimo] = std::minmax_element(anios.begin(), anios.end());
  return {EncodeDate(*primero, 1, 1), EncodeDate(*ultimo + 1, 1, 1)};
}

// The distinct years asked, bound as :A0 to :A9 (the last repeated where
// fewer are asked: the table of years keeps each once).
constexpr std::string_view kParametrosAnio[] = {"A0", "A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "A9"};
static_assert(std::size(kParametrosAnio) == kMaxAnios);

// The statement of NochesPorMes for one table. The lines, clipped to DESDE
// to HASTA, are counted as arrivals per day and departures per day (each
// grouped in the order of its date's index, no sort of the lines); the first
// days of the months asked (and the day after each year asked) are stops with
// no change. The changes summed per day and run in date order give the rooms
// occupied from each such day to the next, a stretch that never crosses the
// start of a month asked; the stretches summed by month give the nights.
// Each line is read twice, whatever its length.
std::string TextoNochesPorMes(const LineasEstancia& l) {
  std::string meses, anios;
  for (int mes = 1; mes <= 12; ++mes)
    meses += std::string(mes > 1 ? " UNION ALL " : "") + "SELECT " + std::to_string(mes) + " FROM RDB$DATABASE";
  for (std::string_view a : kParametrosAnio)
    anios += std::string(anios.empty() ? "" : " UNION ") + "SELECT CAST(:" + std::string(a) +
             " AS INTEGER) FROM RDB$DATABASE";
  const std::string in = "L." + std::string(l.entrada), out = "L." + std::string(l.salida);
  const std::string lineas = " FROM " + std::string(l.tabla) + " L WHERE " + std::string(l.condicion) + " AND " + in +
                             "<" + out + " AND " + in + "<:HASTA AND " + out + ">:DESDE AND ";
  return "WITH MES (N) AS (" + meses + "), ANIO (A) AS (" + anios +
         "), CAMBIO (D, DELTA) AS ("
         "SELECT " +
         in + ", COUNT(*)" + lineas + in + ">=:DESDE GROUP BY " + in +
         " UNION ALL SELECT CAST(:DESDE AS DATE), COUNT(*)" + lineas + in + "<:DESDE" + " UNION ALL SELECT " + out +
         ", -COUNT(*)" + lineas + out + "<:HASTA GROUP BY " + out +
         " UNION ALL SELECT CAST(:HASTA AS DATE), -COUNT(*)" + lineas + out + ">=:HASTA" +
         " UNION ALL SELECT DATEADD(N - 1 MONTH TO DATEADD(A - 1900 YEAR TO DATE '1900-01-01')), 0 FROM ANIO CROSS JOIN MES"
         " UNION ALL SELECT DATEADD(A - 1899 YEAR TO DATE '1900-01-01'), 0 FROM ANIO), "
         "DIA (D, DELTA) AS (SELECT D, SUM(DELTA) FROM CAMBIO GROUP BY D), "
         "TRAMO (D, SIGUIENTE, OCUPADAS) AS (SELECT D, LEAD(D) OVER (ORDER BY D), SUM(DELTA) OVER (ORDER BY D) FROM DIA) "
         "SELECT EXTRACT(YEAR FROM D) AS ANIO, EXTRACT(MONTH FROM D) AS MES, "
         "SUM(OCUPADAS * DATEDIFF(DAY FROM D TO SIGUIENTE)) AS NOCHES FROM TRAMO "
         "WHERE SIGUIENTE IS NOT NULL AND EXTRACT(YEAR FROM D) IN (SELECT A FROM ANIO) GROUP BY 1, 2";
}

}  // namespace

MesesPorAnio<int64_t> NochesPorMes(TIBQuery& q, const LineasEstancia& lineas, const std::vector<int>& anios) {
  MesesPorAnio<int64_t> meses;
  for (int anio : anios) meses[anio] = {};
  if (anios.empty()) return meses;
  if (meses.size() > kMaxAnios)
    throw EConvertError("M\xC3\xA1s de " + std::to_string(kMaxAnios) + " a\xC3\xB1os distintos");
  const auto [desde, hasta] = Intervalo(anios);
  SetSQL(q, {TextoNochesPorMes(lineas)});
  BindParams(q, {{"DESDE", SqlDate{desde}}, {"HASTA", SqlDate{hasta}}});
  auto anio = meses.begin();
  for (std::string_view parametro : kParametrosAnio) {
    SqlParam(parametro, int32_t(anio->first)).ApplyTo(q);
    if (std::next(anio) != meses.end()) ++anio;
  }
  q.Open();
  for (; !q.Eof(); q.Next()) {
    const int mes = q.FieldByName("MES").AsInteger();
    meses.at(q.FieldByName("ANIO").AsInteger())[std::size_t(mes - 1)] = q.FieldByName("NOCHES").AsInt64();
  }
  q.Close();
  return meses;
}

MesesPorAnio<double> TotalPorMes(TIBQuery& q, SqlLines sql, const std::string& serie, const std::vector<int>& anios) {
  MesesPorAnio<double> meses;
  for (int anio : anios) meses[anio] = {};
  if (anios.empty()) return meses;
  const auto [desde, hasta] = Intervalo(anios);
  OpenSQL(q, sql, {{"SERIE_", serie}, {"DESDE", SqlDate{desde}}, {"HASTA", SqlDate{hasta}}});
  for (; !q.Eof(); q.Next()) {
    const auto anio = meses.find(q.FieldByName("ANIO").AsInteger());
    const int mes = q.FieldByName("MES").AsInteger();
    if (anio != meses.end() && mes >= 1 && mes <= 12)
      anio->second[std::size_t(mes - 1)] = q.FieldByName("TOTAL").AsFloat();
  }
  q.Close();
  return meses;
}

}  // namespace estadistica_mensual

using estadistica_mensual::NochesPorMes;
using estadistica_mensual::TotalPorMes;

std::vector<int> AniosEstadistica(const std::vector<std::string>& textos) {
  // Each year asked is a part of the reply, a repeated one too.
  if (textos.size() > kMaxAnios) throw EConvertError("M\xC3\xA1s de " + std::to_string(kMaxAnios) + " a\xC3\xB1os");
  std::vector<int> anios;
  for (const std::string& texto : textos) {
    const int anio = StrToInt(texto);
    if (anio < kPrimerAnio || anio > kUltimoAnio)
      throw EConvertError("A\xC3\xB1o fuera de " + std::to_string(kPrimerAnio) + " a " + std::to_string(kUltimoAnio));
    anios.push_back(anio);
  }
  return anios;
}

MesesPorAnio<int64_t> OcupacionMensual(TIBQuery& q, const std::vector<int>& anios) {
  return NochesPorMes(q, {"DETALLERESERVA_HOTEL", "FECHAIN_DETALLE", "FECHAOUT_DETALLE", "L.HABITACION_ IS NOT NULL"},
                      anios);
}

MesesPorAnio<double> FacturacionMensual(TIBQuery& q, const std::string& serie, const std::vector<int>& anios) {
  return TotalPorMes(q,
                     {"SELECT EXTRACT(YEAR FROM FECHA_APERTURA) AS ANIO, EXTRACT(MONTH FROM FECHA_APERTURA) AS MES, "
                      "SUM(IMPORTETOTAL) AS TOTAL FROM FACTURA",
                      "WHERE SERIE_=:SERIE_ AND FECHA_APERTURA>=:DESDE AND FECHA_APERTURA<:HASTA GROUP BY 1, 2"},
                     serie, anios);
}
