#include "hotel/estadisticamensual.h"

#include <algorithm>
#include <cmath>
#include <set>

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

}  // namespace

MesesPorAnio<int64_t> NochesPorMes(TIBQuery& q, SqlLines sql, const std::vector<int>& anios) {
  MesesPorAnio<int64_t> meses;
  for (int anio : anios) meses[anio] = {};
  if (anios.empty()) return meses;
  const auto [desde, hasta] = Intervalo(anios);
  // Each month as the day numbers [inicio, fin).
  std::vector<std::pair<double, double>> limites;
  for (const auto& entrada : meses)
    for (int mes = 1; mes <= 12; ++mes)
      limites.emplace_back(EncodeDate(entrada.first, mes, 1).Val,
                           mes < 12 ? EncodeDate(entrada.first, mes + 1, 1).Val : EncodeDate(entrada.first + 1, 1, 1).Val);
  OpenSQL(q, sql, {{"DESDE", SqlDate{desde}}, {"HASTA", SqlDate{hasta}}});
  for (; !q.Eof(); q.Next()) {
    // The first day counted and the first one no longer counted.
    const double primero = std::ceil(q.FieldByName("FECHAIN").AsDateTime().Val);
    const double fin = std::ceil(q.FieldByName("FECHAOUT").AsDateTime().Val);
    std::size_t i = 0;
    for (auto& entrada : meses)
      for (int64_t& noches : entrada.second) {
        const auto [inicio, finMes] = limites[i++];
        noches += int64_t(std::max(0.0, std::min(fin, finMes) - std::max(primero, inicio)));
      }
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
    if (anio != meses.end() && mes >= 1 && mes <= 12) anio->second[std::size_t(mes - 1)] = q.FieldByName("TOTAL").AsFloat();
  }
  q.Close();
  return meses;
}

}  // namespace estadistica_mensual

using estadistica_mensual::NochesPorMes;
using estadistica_mensual::TotalPorMes;

std::vector<int> AniosEstadistica(const std::vector<std::string>& textos) {
  std::vector<int> anios;
  std::set<int> distintos;
  for (const std::string& texto : textos) {
    const int anio = StrToInt(texto);
    if (anio < kPrimerAnio || anio > kUltimoAnio)
      throw EConvertError("A\xC3\xB1o fuera de " + std::to_string(kPrimerAnio) + " a " + std::to_string(kUltimoAnio));
    distintos.insert(anio);
    if (distintos.size() > kMaxAnios)
      throw EConvertError("M\xC3\xA1s de " + std::to_string(kMaxAnios) + " a\xC3\xB1os distintos");
    anios.push_back(anio);
  }
  return anios;
}

MesesPorAnio<int64_t> OcupacionMensual(TIBQuery& q, const std::vector<int>& anios) {
  return NochesPorMes(q,
                      {"SELECT FECHAIN_DETALLE AS FECHAIN, FECHAOUT_DETALLE AS FECHAOUT FROM DETALLERESERVA_HOTEL",
                       "WHERE HABITACION_ IS NOT NULL AND FECHAIN_DETALLE<:HASTA AND FECHAOUT_DETALLE>:DESDE"},
                      anios);
}

MesesPorAnio<double> FacturacionMensual(TIBQuery& q, const std::string& serie, const std::vector<int>& anios) {
  return TotalPorMes(q,
                     {"SELECT EXTRACT(YEAR FROM FECHA_APERTURA) AS ANIO, EXTRACT(MONTH FROM FECHA_APERTURA) AS MES, "
                      "SUM(IMPORTETOTAL) AS TOTAL FROM FACTURA",
                      "WHERE SERIE_=:SERIE_ AND FECHA_APERTURA>=:DESDE AND FECHA_APERTURA<:HASTA GROUP BY 1, 2"},
                     serie, anios);
}
