#include "hotel/estadisticamensual.h"

#include "hotel/v4/estadisticamensualv4.h"
#include "platform/datetime.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/formats.h"

namespace {

// Per day of the year, the one count of `sql` (binds dia1 and dia2 to the day), summed by month.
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

// Per month, the TOTAL of `sql` (binds SERIE_, YEAR and MES); 0 without a row.
std::array<double, 12> TotalPorMes(TIBQuery& q, SqlLines sql, const std::string& serie, const std::string& anio) {
  std::array<double, 12> meses{};
  for (int32_t mes = 1; mes <= 12; ++mes) {
    OpenSQL(q, sql, {{"SERIE_", serie}, {"YEAR", anio}, {"MES", mes}});
    meses[size_t(mes - 1)] = q.Eof() ? 0 : q.FieldByName("TOTAL").AsFloat();
    q.Close();
  }
  return meses;
}

}  // namespace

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

std::array<int64_t, 12> OcupacionMensualV4(TIBQuery& q, const std::string& anio) {
  return NochesPorMes(q,
                      {"SELECT COUNT (HABITACION_) AS HabitacionesOcupadas", "FROM detallereserva_corvana D",
                       "WHERE fechain<=:dia1 AND fechaout>:dia2"},
                      anio);
}

std::array<double, 12> FacturacionMensualV4(TIBQuery& q, const std::string& serie, const std::string& anio) {
  return TotalPorMes(q,
                     {"SELECT SUM(IMPORTETOTAL) AS TOTAL", "FROM FACTURA_CORVANA",
                      "WHERE SERIE_=:SERIE_ AND EXTRACT(YEAR FROM FECHA)=:YEAR AND EXTRACT(MONTH FROM FECHA)=:MES"},
                     serie, anio);
}
