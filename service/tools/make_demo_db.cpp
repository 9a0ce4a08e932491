// corvana_make_demo FOLDER
//
// Makes the data of a demo installation below FOLDER (used as the common
// application-data folder, $CORVANA_COMMON_DATA), unless it is there already:
//   Tavero/Corvana/QEWA.ini             [Sistema] IPServidor=0.0.0.0, RutaBD=<Datos>
//   Tavero/Corvana/Datos/HOTEL.FDB      embedded hotel database with seed data
//   Tavero/Corvana/Datos/CORVANA.SISTEMA.FDB   the suite's system database, one
//                                       company row pointing at HOTEL.FDB
//   Tavero/Corvana/CorvanaSvc.ini       [DB Access] BD=<HOTEL.FDB>
// The databases are built from schema/ exactly as the tests build theirs.
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "schema/fixture.h"

namespace fs = std::filesystem;

namespace {

void CrearSistema(const std::string& ruta, const std::string& hotel) {
  schema::BuildDatabase(schema::Kind::Sistema, ruta, false);
  TIBDatabase db;
  db.DatabaseName = ruta;
  db.Open();
  TIBTransaction tr(db);
  TIBSQL sql(db, tr);
  ExecSQL(sql,
          {"INSERT INTO CONEXIONBD (ID, DESCRIPCION, IP, PORT, PATH, PREFIJOCFG, ORDEN)",
           "VALUES (1, :DESCRIPCION, '0.0.0.0', 3050, :PATH, 1, 1)"},
          {{"DESCRIPCION", "Hotel Corvana Demo"}, {"PATH", hotel}});
  tr.Commit();
  db.Close();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  try {
    const std::string raiz = fs::absolute(argv[1]).lexically_normal().string();
    const std::string producto = PathJoin(raiz, "Tavero/Corvana");
    const std::string datos = PathJoin(producto, "Datos");
    fs::create_directories(datos);

    const std::string hotel = PathJoin(datos, "HOTEL.FDB");
    const std::string sistema = PathJoin(datos, "CORVANA.SISTEMA.FDB");
    if (!fs::exists(hotel)) {
      schema::BuildDatabase(schema::Kind::Hotel, hotel, true);
      std::printf("created %s\n", hotel.c_str());
    }
    if (!fs::exists(sistema)) {
      CrearSistema(sistema, hotel);
      std::printf("created %s\n", sistema.c_str());
    }

    TIniFile qewa(PathJoin(producto, "QEWA.ini"));
    if (!qewa.ValueExists("Sistema", "IPServidor")) qewa.WriteString("Sistema", "IPServidor", "0.0.0.0");
    if (!qewa.ValueExists("Sistema", "RutaBD")) qewa.WriteString("Sistema", "RutaBD", datos);

    TIniFile svc(PathJoin(producto, "CorvanaSvc.ini"));
    if (!svc.ValueExists("DB Access", "BD")) svc.WriteString("DB Access", "BD", hotel);
    if (!svc.ValueExists("Server", "HttpPort")) svc.WriteInteger("Server", "HttpPort", 8090);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "corvana_make_demo: %s\n", e.what());
    return 1;
  }
}
