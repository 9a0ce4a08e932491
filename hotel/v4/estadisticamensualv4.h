#pragma once
// The monthly statistics of hotel/estadisticamensual.h on the older
// generation's tables (DETALLERESERVA_CORVANA, FACTURA_CORVANA by invoice
// date). Same ownership, errors and threads; they share the newer twins' walks
// over the months (estadistica_mensual in hotel/estadisticamensual.h).
#include <string>
#include <vector>

#include "hotel/estadisticamensual.h"

MesesPorAnio<int64_t> OcupacionMensualV4(TIBQuery& q, const std::vector<int>& anios);
MesesPorAnio<double> FacturacionMensualV4(TIBQuery& q, const std::string& serie, const std::vector<int>& anios);
