#include "hotel/v4/estadisticamensualv4.h"

#include "hotel/estadisticamensual.h"

using estadistica_mensual::NochesPorMes;
using estadistica_mensual::TotalPorMes;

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
