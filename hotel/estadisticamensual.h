#pragma once
// Monthly statistics of the business-object generation for the booking
// site: per month of a year, the occupied room-nights and the invoiced total
// of a series. The older generation's are in hotel/v4/estadisticamensualv4.h.
//
// Ownership: nothing is kept; each function runs its statements on the
// caller's query (its database and transaction) and leaves it closed.
// Database and conversion errors reach the caller. Threads: the caller's.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

class TIBQuery;

// Per month, the room-nights of reservation lines with a room whose stay
// covers each day (arrival on or before it, departure after it), cancelled
// reservations included: one count per day. A year that is not a whole
// number raises EConvertError.
std::array<int64_t, 12> OcupacionMensual(TIBQuery& q, const std::string& anio);

// Per month, the invoiced total of the series (0 without invoices) by opening
// date. The series and the year are bound as texts; one the database cannot
// compare raises its conversion error.
std::array<double, 12> FacturacionMensual(TIBQuery& q, const std::string& serie, const std::string& anio);

// The walks over the months that both generations' statistics share.
namespace estadistica_mensual {

// Per day of the year, the one count HabitacionesOcupadas of `sql` (dia1 and
// dia2 bound to the day), summed by month.
std::array<int64_t, 12> NochesPorMes(TIBQuery& q, std::initializer_list<std::string_view> sql, const std::string& anio);
// Per month, the TOTAL of `sql` (SERIE_, YEAR and MES bound); 0 without a row.
std::array<double, 12> TotalPorMes(TIBQuery& q, std::initializer_list<std::string_view> sql, const std::string& serie,
                                   const std::string& anio);

}  // namespace estadistica_mensual
