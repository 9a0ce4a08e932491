// What fbserver_test.sh sets that a shell cannot set safely: a scrambled
// password in a settings file, and a company row with its values bound.
//
//   fbserver_tool ajuste FILE SECTION KEY VALUE     a text setting
//   fbserver_tool password FILE                     [DB Access] PasswordBD, scrambled, from $ISC_PASSWORD
//   fbserver_tool empresa DB ID PREFIX IP PORT PATH the CONEXIONBD row ID (replaced, or added) of the
//                                                   suite's system database DB (opened as named; the
//                                                   password of an attachment comes from $ISC_PASSWORD)
//
// Exit code 0 when done, 1 on an error (on stderr), 2 for a wrong call.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/ajustesservicio.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/inifile.h"

namespace {

void Empresa(const std::vector<std::string>& a) {
  const int32_t id = std::stoi(a[1]);
  const int32_t prefijo = std::stoi(a[2]);
  const int32_t puerto = std::stoi(a[4]);
  TIBDatabase db;
  db.DatabaseName = a[0];
  db.Open();
  TIBTransaction tr(db);
  TIBSQL sql(db, tr);
  ExecSQL(sql,
          {"UPDATE OR INSERT INTO CONEXIONBD (ID, DESCRIPCION, IP, PORT, PATH, PREFIJOCFG, ORDEN)",
           "VALUES (:ID, :DESCRIPCION, :IP, :PORT, :PATH, :PREFIJO, :ID) MATCHING (ID)"},
          {{"ID", id},
           {"DESCRIPCION", "Empresa " + a[1]},
           {"IP", a[3]},
           {"PORT", puerto},
           {"PATH", a[5]},
           {"PREFIJO", prefijo}});
  tr.Commit();
  db.Close();
}

int Uso(const char* programa) {
  std::fprintf(stderr, "usage: %s ajuste FILE SECTION KEY VALUE | password FILE | empresa DB ID PREFIX IP PORT PATH\n",
               programa);
  return 2;
}

int Ejecutar(int argc, char** argv) {
  if (argc < 2) return Uso(argv[0]);
  const std::string orden = argv[1];
  const std::vector<std::string> a(argv + 2, argv + argc);
  try {
    if (orden == "ajuste" && a.size() == 4) {
      TIniFile(a[0]).WriteString(a[1], a[2], a[3]);
    } else if (orden == "password" && a.size() == 1) {
      const char* password = std::getenv("ISC_PASSWORD");
      if (!password || !*password) throw std::runtime_error("ISC_PASSWORD is not set");
      TIniFile ini(a[0]);
      EscribirAjusteSecreto(ini, "DB Access", "PasswordBD", password);
    } else if (orden == "empresa" && a.size() == 6) {
      Empresa(a);
    } else {
      return Uso(argv[0]);
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fbserver_tool %s: %s\n", orden.c_str(), e.what());
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int codigo = Ejecutar(argc, argv);
  EndFirebirdClient();
  return codigo;
}
