#pragma once
// The monthly statistics of hotel/estadisticamensual.h on the older
// generation's tables (DETALLERESERVA_CORVANA, FACTURA_CORVANA by invoice
// date). Same ownership, errors and threads; defined with their newer twins
// in hotel/estadisticamensual.cpp, which share the statements' shape.
#include <string>
#include <vector>

#include "hotel/estadisticamensual.h"

MesesPorAnio<int64_t> OcupacionMensualV4(TIBQuery& q, const std::vector<int>& anios);
MesesPorAnio<double> FacturacionMensualV4(TIBQuery& q, const std::string& serie, const std::vector<int>& anios);
