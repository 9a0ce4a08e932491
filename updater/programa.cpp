#include "updater/programa.h"

#include "platform/formats.h"
#include "platform/stringlist.h"

void TPrograma::CargarDeLista(const TStringList& lista) {
  codigo = static_cast<uint16_t>(StrToInt(lista.Values("codigo")));
  nombre = lista.Values("nombre");
  descripcion = lista.Values("descripcion");
}
