#pragma once
// The keys of the service's settings file "CorvanaSvc.ini": one table that
// gives each key its section, name, stored form and the default of each of
// its two readers (the configuration program's settings dialog and the
// service), and typed reads and writes through that table.
//
// Both programs read and write the file's keys only through these functions,
// so a key's default lives here once (the room-list sections, which hold
// codes rather than keys, are read whole by their users). The functions work on a TIniFile the caller owns and keep
// nothing; they may be called from any thread that may use that file.
// Asking for a key the table does not hold is a programming error and
// raises Exception.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/addresslist.h"
#include "platform/datetime.h"

class TIniFile;

// Direcciones: a list of addresses and blocks (platform/addresslist.h),
// stored as text and read as text too.
enum class FormaAjuste { Texto, Entero, Booleano, Fecha, FechaHora, Secreto, Direcciones };
// Which program reads: the two sometimes fall back on different defaults.
enum class LectorAjuste { Dialogo, Servicio };

struct TAjusteServicio {
  const char* seccion;
  const char* clave;
  FormaAjuste forma;
  // Defaults in their stored text form ("1"/"0" for booleans). Dates and
  // date-times have none: they fall back on today or now.
  const char* defectoDialogo;
  const char* defectoServicio;
};

// Every key, section by section.
std::span<const TAjusteServicio> AjustesServicio();
const TAjusteServicio& AjusteServicio(std::string_view seccion, std::string_view clave);

std::string LeerAjusteTexto(const TIniFile& ini, std::string_view seccion, std::string_view clave,
                            LectorAjuste lector = LectorAjuste::Servicio);
// A value that is not a number gives the reader's default.
int LeerAjusteEntero(const TIniFile& ini, std::string_view seccion, std::string_view clave,
                     LectorAjuste lector = LectorAjuste::Servicio);
// A limit that only a value above 0 sets: the file's value when above 0,
// else the service's default of the table (also without a file, ini null).
int LeerAjustePositivo(const TIniFile* ini, std::string_view seccion, std::string_view clave);
bool LeerAjusteBool(const TIniFile& ini, std::string_view seccion, std::string_view clave,
                    LectorAjuste lector = LectorAjuste::Servicio);
// Dates: today when absent; date-times: now.
TDateTime LeerAjusteFecha(const TIniFile& ini, std::string_view seccion, std::string_view clave);
// A list of addresses (FormaAjuste::Direcciones): what callers and peers
// are matched against. Every such list is read through it.
AddressList LeerListaDirecciones(const TIniFile& ini, std::string_view seccion, std::string_view clave);
// For the start: one warning for each entry of each list of addresses that
// reads as neither an address nor a block, naming the section, the key and
// the entry, in the table's order.
std::vector<std::string> AvisosListasDirecciones(const TIniFile& ini);
// A password kept scrambled: the plain text, or the default when the key is
// absent or empty. A value that does not unscramble raises EConvertError.
std::string LeerAjusteSecreto(const TIniFile& ini, std::string_view seccion, std::string_view clave,
                              LectorAjuste lector = LectorAjuste::Servicio);

void EscribirAjusteTexto(TIniFile& ini, std::string_view seccion, std::string_view clave, const std::string& valor);
void EscribirAjusteEntero(TIniFile& ini, std::string_view seccion, std::string_view clave, int valor);
void EscribirAjusteBool(TIniFile& ini, std::string_view seccion, std::string_view clave, bool valor);
void EscribirAjusteFecha(TIniFile& ini, std::string_view seccion, std::string_view clave, TDateTime valor);
// Stores the scrambled form of `plano`.
void EscribirAjusteSecreto(TIniFile& ini, std::string_view seccion, std::string_view clave, const std::string& plano);

// The keys of the room lists, each with an empty value, as the settings
// dialog shows and writes them (readers take the code before the first
// "  ("): [TiposHabitaciones] "DBL  ( Doble - Matrimonio )" (no " - " without
// a bed type), [NumerosHabitaciones] "101  ( DBL )".
std::string ClaveTipoHabitacion(const std::string& tipo, const std::string& descripcion, const std::string& cama);
std::string ClaveHabitacion(const std::string& habitacion, const std::string& tipo);
