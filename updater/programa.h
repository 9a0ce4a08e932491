#pragma once
// TPrograma: the update service's descriptor of a program (its number, name
// and description) with the versions and update entries found for it during
// a search. Whoever creates it owns it; it owns its lists.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/actualizacion.h"
#include "foundation/version.h"

class TStringList;

struct TPrograma {
  uint16_t codigo = 0;         // the service's number of the program
  std::string codigoPrograma;  // the code it was asked for ("ZUBE")
  std::string nombre;
  std::string descripcion;
  bool marca1 = false, marca2 = false;
  std::function<void(const std::string& texto, int imagen)> mensaje;
  std::vector<std::unique_ptr<TVersion>> versiones;
  std::vector<std::unique_ptr<TActualizacion>> actualizaciones;

  // "codigo", "nombre" and "descripcion" of a name=value list. A code that is
  // not a number, or not one of 0 to 65535, raises EConvertError and leaves
  // the descriptor as it was.
  void CargarDeLista(const TStringList& lista);
};
