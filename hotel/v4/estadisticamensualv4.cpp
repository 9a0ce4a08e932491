/*
 * Describes the older tables to the shared month walks, which run the queries and build the result
 * by year and month.
 */
#include "hotel/v4/estadisticamensualv4.h"

#include "platform/db/statement.h"

using estadistica_mensual::NochesPorMes;
using estadistica_mensual::TotalPorMes;

MesesPorAnio<int64_t> OcupacionMensualV4(TIBQuery& q, const std::vector<int>& anios) {
  return NochesPorMes(q, {"DETALLERESERVA_CORVANA", "FECHAIN", "FECHAOUT", "L.HABITACION_ IS NOT NULL"}, anios);
}

MesesPorAnio<double> FacturacionMensualV4(TIBQuery& q, const std::string& serie, const std::vector<int>& anios) {
  // HASTA is exclusive: an invoice dated exactly on it is left out, so adjoining ranges do not
  // count it twice.
  return TotalPorMes(q,
                     {"SELECT EXTRACT(YEAR FROM FECHA) AS ANIO, EXTRACT(MONTH FROM FECHA) AS MES, "
                      "SUM(IMPORTETOTAL) AS TOTAL FROM FACTURA_CORVANA",
                      "WHERE SERIE_=:SERIE_ AND FECHA>=:DESDE AND FECHA<:HASTA GROUP BY 1, 2"},
                     serie, anios);
}
