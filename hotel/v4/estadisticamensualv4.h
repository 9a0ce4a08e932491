#pragma once
// The monthly statistics of hotel/estadisticamensual.h on the older
// generation's tables (DETALLERESERVA_CORVANA, FACTURA_CORVANA by invoice
// date). Same ownership, errors and threads; they walk the months as their
// newer twins do (estadistica_mensual in hotel/estadisticamensual.h).
#include <array>
#include <cstdint>
#include <string>

class TIBQuery;

std::array<int64_t, 12> OcupacionMensualV4(TIBQuery& q, const std::string& anio);
std::array<double, 12> FacturacionMensualV4(TIBQuery& q, const std::string& serie, const std::string& anio);
