// corvana_make_demo [--anterior] FOLDER
//
// Makes the data of a demo installation below FOLDER (used as the common
// application-data folder, $CORVANA_COMMON_DATA), unless it is there already:
// see demo::CrearDatosDemo. The web rates are priced from today. With
// --anterior the hotel database is of the older schema generation.
#include <cstdio>
#include <string>

#include "platform/db/ibx.h"
#include "service/demo/demodata.h"

namespace {

int Crear(int argc, char** argv) {
  const bool anterior = argc == 3 && std::string(argv[1]) == "--anterior";
  if (argc != 2 && !anterior) {
    std::fprintf(stderr, "usage: %s [--anterior] FOLDER\n", argv[0]);
    return 2;
  }
  try {
    const auto generacion = anterior ? demo::Generacion::Anterior : demo::Generacion::Actual;
    for (const std::string& creado : demo::CrearDatosDemo(argv[argc - 1], Date(), generacion))
      std::printf("created %s\n", creado.c_str());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "corvana_make_demo: %s\n", e.what());
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int codigo = Crear(argc, argv);
  EndFirebirdClient();
  return codigo;
}
