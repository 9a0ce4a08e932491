// corvana_make_demo [--anterior] FOLDER
// corvana_make_demo --help
//
// Makes the data of a demo installation below FOLDER (used as the common
// application-data folder, $CORVANA_COMMON_DATA), unless it is there already:
// see demo::CrearDatosDemo. The web rates are priced from today. With
// --anterior the hotel database is of the older schema generation. --help
// (-h) prints the usage line; any other argument that starts with a dash is
// refused, and a folder of such a name is written "./-name".
#include <cstdio>
#include <string>

#include "platform/db/ibx.h"
#include "service/demo/demodata.h"

namespace {

void Uso(std::FILE* salida, const char* programa) { std::fprintf(salida, "usage: %s [--anterior] FOLDER\n", programa); }

bool EsOpcion(const std::string& arg) { return !arg.empty() && arg[0] == '-'; }

int Crear(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
      Uso(stdout, argv[0]);
      return 0;
    }
  // --anterior only before the folder; no other argument may look like an
  // option, so that a mistyped one never names a folder.
  const bool anterior = argc == 3 && std::string(argv[1]) == "--anterior";
  if ((argc != 2 && !anterior) || EsOpcion(argv[argc - 1])) {
    Uso(stderr, argv[0]);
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
