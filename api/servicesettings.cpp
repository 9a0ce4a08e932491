/*
 * Reads the service's settings through the context, fetching the file object on each call and
 * allowing for a null pointer when there is none. Code lists are cut out of key names, while the
 * [Reservas] values go through the shared settings readers.
 */
#include "api/servicesettings.h"

#include "foundation/ajustesservicio.h"
#include "foundation/svccontext.h"
#include "platform/formats.h"
#include "platform/inifile.h"
#include "platform/stringlist.h"

namespace booking {

// "101  ( DOBLE )" gives "101"; with a single blank before the parenthesis the result is empty.
std::string IniListCode(std::string_view keyName) {
  const std::size_t pos = keyName.find("  (");
  return pos == std::string_view::npos ? std::string() : std::string(keyName.substr(0, pos));
}

std::vector<std::string> IniListCodes(const TIniFile& ini, const std::string& section) {
  TStringList keys;
  ini.ReadSection(section, keys);
  std::vector<std::string> codes;
  codes.reserve(keys.Count());
  // A key without the separator still adds an empty entry, so the result has one entry per key.
  for (const std::string& key : keys.Lines()) codes.push_back(IniListCode(key));
  return codes;
}

std::vector<std::string> ServiceIniListCodes(TSvcContext& context, const char* section) {
  const TIniFile* ini = context.GetIniServicio();
  return ini ? IniListCodes(*ini, section) : std::vector<std::string>{};
}

bool AssignsRoomsOlder(TSvcContext& context) {
  const TIniFile* ini = context.GetIniServicio();
  return ini && LeerAjusteBool(*ini, "Reservas", "AsignarHabitacion");
}

namespace {

// An integer of [Reservas]: its default without a settings file.
int AjusteReservas(TSvcContext& context, const char* clave) {
  const TIniFile* ini = context.GetIniServicio();
  // Without a file the declared default is a text, hence the StrToInt.
  return ini ? LeerAjusteEntero(*ini, "Reservas", clave) : StrToInt(AjusteServicio("Reservas", clave).defectoServicio);
}

}  // namespace

int MaxLineasReserva(TSvcContext& context) { return AjusteReservas(context, "MaxLineasReserva"); }

int MaxElementosLinea(TSvcContext& context) { return AjusteReservas(context, "MaxElementosLinea"); }

}  // namespace booking
