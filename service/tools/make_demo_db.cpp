// corvana_make_demo FOLDER
//
// Makes the data of a demo installation below FOLDER (used as the common
// application-data folder, $CORVANA_COMMON_DATA), unless it is there already:
// see demo::CrearDatosDemo. The web rates are priced from today.
#include <cstdio>
#include <string>

#include "service/demo/demodata.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  try {
    for (const std::string& creado : demo::CrearDatosDemo(argv[1], Date())) std::printf("created %s\n", creado.c_str());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "corvana_make_demo: %s\n", e.what());
    return 1;
  }
}
