#pragma once
// The monthly statistics of hotel/estadisticamensual.h on the older
// generation's tables (DETALLERESERVA_CORVANA, FACTURA_CORVANA by invoice
// date). Same ownership, errors and threads; defined with their newer twins
// in hotel/estadisticamensual.cpp, which share the walk over the months.
#include <array>
#include <cstdint>
#include <string>

class TIBQuery;

std::array<int64_t, 12> OcupacionMensualV4(TIBQuery& q, const std::string& anio);
std::array<double, 12> FacturacionMensualV4(TIBQuery& q, const std::string& serie, const std::string& anio);
