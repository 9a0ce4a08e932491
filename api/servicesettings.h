#pragma once
// What the booking methods read from the service's settings file
// (CorvanaSvc.ini): the code lists kept in key names and the [Reservas]
// settings of the saves. Read on every call; nothing here keeps state; any
// thread.
#include <string>
#include <string_view>
#include <vector>

class TIniFile;
class TSvcContext;

namespace booking {

// [NumerosHabitaciones] and [TiposHabitaciones] carry their data in the key
// names ("<code>  ( <room type or description> )"); the values are not read.
inline constexpr const char* kIniSectionRooms = "NumerosHabitaciones";
inline constexpr const char* kIniSectionRoomTypes = "TiposHabitaciones";

// The code of one such key name: the text before the first "  (" (two blanks
// and an opening parenthesis); empty when the key has none, so that it matches
// no room or room type.
std::string IniListCode(std::string_view keyName);

// The codes of every key of the section, in file order (an absent section
// gives none).
std::vector<std::string> IniListCodes(const TIniFile& ini, const std::string& section);

// The same for the service's settings file: none when the service has none.
std::vector<std::string> ServiceIniListCodes(TSvcContext& context, const char* section);

// Older generation: [Reservas] AsignarHabitacion, on when the web gives the
// rooms (bookings with rooms) and off for provisional bookings; off when the
// service has no settings file.
bool AssignsRoomsOlder(TSvcContext& context);

// [Reservas] MaxLineasReserva: the most lines one booking save or change may
// carry (its default without a settings file).
int MaxLineasReserva(TSvcContext& context);
// [Reservas] MaxElementosLinea: the most supplements, and the most charges,
// one booking line may carry (the booking site's and the staff app's saves).
int MaxElementosLinea(TSvcContext& context);

}  // namespace booking
