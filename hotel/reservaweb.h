#pragma once
// A booking as the booking site hands it over: its header and its room
// lines (from the line text or the JSON line array), read by
// api/booking_entrada.h and stored by the saves of both schema generations.
//
// Plain values: nothing is kept or shared; any thread may use them. Texts
// are UTF-8.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/datetime.h"

namespace booking {

// Booking header: seven fields.
struct CabeceraWeb {
  std::string titular;          // 1
  std::string telefono;         // 2
  TDateTime fechaReserva;       // 3, required
  double deposito = 0;          // 4, required
  int plazoAnulacion = 0;       // 5
  double importeAnulacion = 0;  // 6: read only when text follows the fifth "--"
  std::string observaciones;    // 7: everything after the sixth "--"
};

// The seven supplements a line text can ask for, in the order of its flag
// fields 5 to 11 and price fields 17 to 23.
inline constexpr std::size_t kSuplementosLinea = 7;
inline constexpr std::array<const char*, kSuplementosLinea> kCodigosSuplementoLinea = {"S",  "I",  "C", "M",
                                                                                       "3H", "4H", "N"};
// Position of the child supplement "N" in those arrays.
inline constexpr std::size_t kSuplementoNino = 6;

// One item of a line text: 23 fields.
struct LineaWeb {
  std::string tipoHabitacion;  // 1
  std::string regimen;         // 2
  TDateTime fechaEntrada;      // 3: only a ten-character field is a date
  TDateTime fechaSalida;       // 4: as 3
  // Fields 5 to 11: the first character of each, "-" when empty.
  std::array<std::string, kSuplementosLinea> marcas;
  int unidadesNino = 0;                  // 12
  int comensales = 0;                    // 13
  int ninos = 0;                         // 14
  int adultos = 0;                       // 15
  std::optional<double> precioEstancia;  // 16; empty: none
  // Fields 17 to 23 (23 is the rest of the item, converted whenever it is
  // not empty); none when empty or, under preciosSoloConMarca, left unread.
  std::array<std::optional<double>, kSuplementosLinea> preciosSuplemento;

  // The flag of supplement i is set ("S" first).
  bool Marcado(std::size_t i) const { return marcas[i] == "S"; }
};

// One object of the JSON line array, by its members (named on the right).
struct SuplementoJson {
  std::string codigo;  // "SUPLEMENTO_"
  int cantidad = 1;    // "CANTIDAD"
  double precio = 0;   // "PRECIO": all units, whole stay, VAT included
};
struct GastoJson {
  std::string articulo;  // "ARTICULO_"
  int cantidad = 1;      // "CANTIDAD"
  double precio = 0;     // "PRECIO": one unit, VAT included
};
struct LineaJson {
  std::string tipoHabitacion;               // "TIPOHAB_"
  std::string regimen;                      // "REGIMEN_"
  TDateTime fechaEntrada;                   // "FECHAIN"
  TDateTime fechaSalida;                    // "FECHAOUT"
  std::vector<SuplementoJson> suplementos;  // "SUPLEMENTOS"
  std::vector<GastoJson> gastos;            // "GASTOS"
  int comensales = 1;                       // "COMENSALES"
  int ninos = 1;                            // "NUMNINOS"
  int adultos = 1;                          // "NUMADULTOS"
  double precioEstancia = 0;                // "PRECIOESTANCIA"
};

}  // namespace booking
