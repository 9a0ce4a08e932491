/*
 * Fills a program descriptor from a name=value list, checking the number before any field is
 * written.
 */
#include "updater/programa.h"

#include <limits>
#include <string>

#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/stringlist.h"

void TPrograma::CargarDeLista(const TStringList& lista) {
  const std::string texto = lista.Values("codigo");
  const int numero = StrToInt(texto);
  // Without this range check 70000 would wrap to 4464 in the cast below.
  if (numero < 0 || numero > std::numeric_limits<uint16_t>::max())
    throw EConvertError("'" + texto + "' is not a program number (0 to 65535)");
  codigo = static_cast<uint16_t>(numero);
  nombre = lista.Values("nombre");
  descripcion = lista.Values("descripcion");
}
