#include "hotel/estadisticamensual.h"

#include "platform/datetime.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/formats.h"

namespace estadistica_mensual {

std::array<int64_t, 12> NochesPorMes(TIBQuery& q, SqlLines sql, const std::string& anio) {
  const int year = StrToInt(anio);
  std::array<int64_t, 12> meses{};
  for (int mes = 1; mes <= 12; ++mes) {
    for (int dia = 1, dias = DaysInMonth(year, mes); dia <= dias; ++dia) {
      const SqlDate d{EncodeDate(year, mes, dia)};
      OpenSQL(q, sql, {{"dia1", d}, {"dia2", d}});
      for (; !q.Eof(); q.Next()) meses[mes - 1] += q.FieldByName("HabitacionesOcupadas").AsInteger();
      q.Close();
    }
  }
  return meses;
}

std::array<double, 12> TotalPorMes(TIBQuery& q, SqlLines sql, const std::string& serie, const std::string& anio) {
  std::array<double, 12> meses{};
  for (int32_t mes = 1; mes <= 12; ++mes) {
    OpenSQL(q, sql, {{"SERIE_", serie}, {"YEAR", anio}, {"MES", mes}});
    meses[size_t(mes - 1)] = q.Eof() ? 0 : q.FieldByName("TOTAL").AsFloat();
    q.Close();
  }
  return meses;
}

}  // namespace estadistica_mensual

using estadistica_mensual::NochesPorMes;
using estadistica_mensual::TotalPorMes;

std::array<int64_t, 12> OcupacionMensual(TIBQuery& q, const std::string& anio) {
  return NochesPorMes(q,
                      {"SELECT COUNT (HABITACION_) AS HabitacionesOcupadas", "FROM detallereserva_hotel D",
                       "WHERE fechain_detalle<=:dia1 AND fechaout_detalle>:dia2"},
                      anio);
}

std::array<double, 12> FacturacionMensual(TIBQuery& q, const std::string& serie, const std::string& anio) {
  return TotalPorMes(q,
                     {"SELECT SUM(IMPORTETOTAL) AS TOTAL", "FROM FACTURA",
                      "WHERE SERIE_=:SERIE_ AND EXTRACT(YEAR FROM FECHA_APERTURA)=:YEAR AND EXTRACT(MONTH FROM "
                      "FECHA_APERTURA)=:MES"},
                     serie, anio);
}
