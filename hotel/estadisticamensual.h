#pragma once
// Monthly statistics of the business-object generation for the booking
// site: per month of each year asked, the occupied room-nights and the
// invoiced total of a series. The older generation's are in
// hotel/v4/estadisticamensualv4.h.
//
// Ownership: nothing is kept; each function runs one statement on the
// caller's query (its database and transaction), whatever the number of
// years, and leaves it closed. Database and conversion errors reach the
// caller. Threads: the caller's.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class TIBQuery;

template <class Figura>
using MesesPorAnio = std::map<int, std::array<Figura, 12>>;

// The years of a statistics call as numbers: each text a whole number from
// 1900 to 2199, at most 10 years (a repeated one counts again); EConvertError
// otherwise.
std::vector<int> AniosEstadistica(const std::vector<std::string>& textos);

// Per month of each year, the room-nights of reservation lines with a room
// whose stay covers each day (arrival on or before it, departure after it),
// cancelled reservations included. Every year asked has its entry.
MesesPorAnio<int64_t> OcupacionMensual(TIBQuery& q, const std::vector<int>& anios);

// Per month of each year, the invoiced total of the series (0 without
// invoices) by opening date. The series is bound as a text; one the database
// cannot compare raises its conversion error.
MesesPorAnio<double> FacturacionMensual(TIBQuery& q, const std::string& serie, const std::vector<int>& anios);

// The walks over the months that both generations' statistics share.
namespace estadistica_mensual {

// The lines of a stay table that count: their arrival and departure
// columns and the condition the table adds (lines with a room). Names come
// from the callers' fixed texts, never from a caller's value.
struct LineasEstancia {
  std::string_view tabla, entrada, salida, condicion;
};
// Per month of the years asked (at most 10 distinct, else EConvertError), the
// days d with arrival <= d < departure of every line of `lineas`, summed by
// the engine in one statement that reads each line once: the rooms occupied
// between one arrival, departure or first day of a month and the next, summed
// by month.
MesesPorAnio<int64_t> NochesPorMes(TIBQuery& q, const LineasEstancia& lineas, const std::vector<int>& anios);
// The TOTAL of `sql` per ANIO and MES (SERIE_, DESDE and HASTA bound); 0 for
// a month without a row.
MesesPorAnio<double> TotalPorMes(TIBQuery& q, std::initializer_list<std::string_view> sql, const std::string& serie,
                                 const std::vector<int>& anios);

}  // namespace estadistica_mensual
