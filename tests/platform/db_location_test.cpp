// Database locations: connection strings read as fbclient reads them, and two
// names of one database on one server found equal.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/db/location.h"

namespace {

// A location written as a connection string, or as a company row's parts
// when `ip` is set.
struct Lugar {
  const char* texto;
  const char* ip = nullptr;
  int puerto = kFirebirdPort;

  DatabaseLocation Ubicacion() const {
    return ip ? DatabaseLocation::FromParts(ip, puerto, texto) : DatabaseLocation::Parse(texto);
  }
};

std::string Describir(const DatabaseLocation& l) {
  return "[" + l.host + "] " + std::to_string(l.port) + " [" + l.file + "]";
}

}  // namespace

TEST(DatabaseLocationParse, HostPortAndFileAsFirebirdReadsThem) {
  struct Caso {
    const char* texto;
    const char* host;
    int puerto;
    const char* fichero;
  };
  const Caso casos[] = {
      {"/srv/datos/HOTEL.FDB", "", 3050, "/srv/datos/HOTEL.FDB"},
      {"C:\\Datos\\HOTEL.FDB", "", 3050, "C:\\Datos\\HOTEL.FDB"},  // a drive, not host "C"
      {"c:/datos/hotel.fdb", "", 3050, "c:/datos/hotel.fdb"},
      {"\\\\servidor\\datos\\HOTEL.FDB", "", 3050, "\\servidor\\datos\\HOTEL.FDB"},  // doubled backslashes made one
      {"/srv/raro:nombre.fdb", "", 3050, "/srv/raro:nombre.fdb"},                    // a colon inside a path
      {"servidor:C:\\Datos\\HOTEL.FDB", "servidor", 3050, "C:\\Datos\\HOTEL.FDB"},
      {"127.0.0.1:/srv/HOTEL.FDB", "127.0.0.1", 3050, "/srv/HOTEL.FDB"},
      {"  127.0.0.1/3051:/srv/HOTEL.FDB  ", "127.0.0.1", 3051, "/srv/HOTEL.FDB"},
      {"servidor/gds_db:hotel", "servidor", 3050, "hotel"},
      {"[::1]/3052:/srv/HOTEL.FDB", "::1", 3052, "/srv/HOTEL.FDB"},
      {"[fe80::2]:/srv/HOTEL.FDB", "fe80::2", 3050, "/srv/HOTEL.FDB"},
      {"inet://servidor:3051/C:\\Datos\\HOTEL.FDB", "servidor", 3051, "C:\\Datos\\HOTEL.FDB"},
      {"inet://[::1]/hotel", "::1", 3050, "hotel"},
      {"xnet://hotel", "", 3050, "hotel"},
      {"wnet://servidor/C:\\Datos\\HOTEL.FDB", "servidor", 3050, "C:\\Datos\\HOTEL.FDB"},
      {"10.0.0.5:\"C:\\\\Datos\\\\HOTEL.FDB\"", "10.0.0.5", 3050, "C:\\Datos\\HOTEL.FDB"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto);
    const DatabaseLocation l = DatabaseLocation::Parse(c.texto);
    EXPECT_EQ(l.host, c.host);
    EXPECT_EQ(l.port, c.puerto);
    EXPECT_EQ(l.file, c.fichero);
  }
}

TEST(DatabaseLocationParse, CompanyRowPartsAndTheirConnectionString) {
  struct Caso {
    const char* ip;
    int puerto;
    const char* ruta;
    const char* cadena;
  };
  const Caso casos[] = {
      {"0.0.0.0", 3050, "/srv/HOTEL.FDB", "/srv/HOTEL.FDB"},
      {"  ", 3051, "/srv/HOTEL.FDB", "/srv/HOTEL.FDB"},
      {"", 3050, "\"C:\\\\Datos\\\\HOTEL.FDB\"", "C:\\Datos\\HOTEL.FDB"},
      {" 192.168.1.20 ", 3050, "D:\\Datos\\HOTEL.FDB", "192.168.1.20/3050:D:\\Datos\\HOTEL.FDB"},
      {"::1", 3051, "/srv/HOTEL.FDB", "[::1]/3051:/srv/HOTEL.FDB"},
      {"[::1]", 3051, "/srv/HOTEL.FDB", "[::1]/3051:/srv/HOTEL.FDB"},
      // A row's path with blanks around it: the server opens the file without them.
      {"127.0.0.1", 3050, "/srv/HOTEL.FDB   ", "127.0.0.1/3050:/srv/HOTEL.FDB"},
      {"0.0.0.0", 3050, " \"C:\\Datos\\HOTEL.FDB\"  ", "C:\\Datos\\HOTEL.FDB"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.ip) + " " + c.ruta);
    const DatabaseLocation l = DatabaseLocation::FromParts(c.ip, c.puerto, c.ruta);
    EXPECT_EQ(l.ConnectionString(), c.cadena);
    // What is written reads back as the same database.
    EXPECT_TRUE(DatabaseLocation::Parse(l.ConnectionString()).SameDatabase(l)) << Describir(l);
  }
}

TEST(DatabaseLocationCompare, SameServerAndSameFileOnlyHoweverWritten) {
  struct Caso {
    Lugar a, b;
    bool igual;
  };
  const Caso casos[] = {
      // The service on a server and its company row: by address, by "0.0.0.0", by another name of localhost.
      {{"127.0.0.1:/srv/HOTEL.FDB"}, {"/srv/HOTEL.FDB", "127.0.0.1"}, true},
      {{"127.0.0.1:/srv/HOTEL.FDB"}, {"/srv/HOTEL.FDB", "0.0.0.0"}, true},
      {{"localhost/3050:/srv/HOTEL.FDB"}, {"127.0.0.1:/srv/HOTEL.FDB"}, true},
      {{"127.0.0.1/gds_db:/srv/HOTEL.FDB"}, {"/srv/HOTEL.FDB", " 127.0.0.1 "}, true},
      {{"[::1]:/srv/HOTEL.FDB"}, {"127.0.0.1:/srv/HOTEL.FDB"}, true},
      {{"127.0.0.1/3051:/srv/HOTEL.FDB"}, {"/srv/HOTEL.FDB", "127.0.0.1", 3051}, true},
      // Embedded: the plain path is the file on this machine, whatever local server a row names.
      {{"/srv/HOTEL.FDB"}, {"/srv/HOTEL.FDB"}, true},
      {{"/srv/HOTEL.FDB"}, {"/srv/HOTEL.FDB", "127.0.0.1", 3051}, true},
      {{"/srv//HOTEL.FDB"}, {"/srv/HOTEL.FDB"}, true},
      // Another file, server, port.
      {{"127.0.0.1:/srv/HOTEL.FDB"}, {"/srv/OTRO.FDB", "127.0.0.1"}, false},
      {{"10.0.0.5:/srv/HOTEL.FDB"}, {"/srv/HOTEL.FDB", "10.0.0.6"}, false},
      {{"10.0.0.5:/srv/HOTEL.FDB"}, {"/srv/HOTEL.FDB", "10.0.0.5"}, true},
      {{"10.0.0.5/3051:/srv/HOTEL.FDB"}, {"/srv/HOTEL.FDB", "10.0.0.5"}, false},
      {{"127.0.0.1/3051:/srv/HOTEL.FDB"}, {"127.0.0.1/3050:/srv/HOTEL.FDB"}, false},
      {{"/srv/HOTEL.FDB"}, {"/srv/HOTEL.FDB", "10.0.0.5"}, false},
      {{"SERVIDOR:/srv/HOTEL.FDB"}, {"/srv/HOTEL.FDB", "servidor"}, true},
      // Case and separators as the server's platform reads the path.
      {{"/srv/HOTEL.FDB"}, {"/srv/hotel.fdb"}, false},
      {{"C:\\Datos\\HOTEL.FDB"}, {"c:/datos/hotel.fdb"}, true},
      {{"10.0.0.5:C:\\Datos\\HOTEL.FDB"}, {"\"c:\\\\datos\\\\hotel.fdb\"", "10.0.0.5"}, true},
      {{"10.0.0.5:C:\\Datos\\HOTEL.FDB"}, {"C:\\Datos\\OTRO.FDB", "10.0.0.5"}, false},
      // A drive letter is no host.
      {{"C:\\Datos\\HOTEL.FDB"}, {"\\Datos\\HOTEL.FDB", "C"}, false},
      // A row's path with trailing blanks names the same file.
      {{"127.0.0.1/3051:/srv/HOTEL.FDB"}, {"/srv/HOTEL.FDB  ", "localhost", 3051}, true},
      {{"/srv/HOTEL.FDB"}, {"/srv/HOTEL.FDB ", "0.0.0.0"}, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.a.texto) + " | " + (c.b.ip ? c.b.ip : "") + " " + c.b.texto);
    const DatabaseLocation a = c.a.Ubicacion(), b = c.b.Ubicacion();
    EXPECT_EQ(a.SameDatabase(b), c.igual) << Describir(a) << " vs " << Describir(b);
    EXPECT_EQ(b.SameDatabase(a), c.igual);
  }
}

TEST(DatabaseLocationCompare, ThisMachineByItsOwnName) {
  char nombre[256] = {};
  ASSERT_EQ(gethostname(nombre, sizeof nombre - 1), 0);
  ASSERT_NE(nombre[0], '\0');
  EXPECT_TRUE(IsThisMachine(nombre));
  EXPECT_TRUE(IsThisMachine("LOCALHOST"));
  EXPECT_FALSE(IsThisMachine("10.255.255.1"));
  EXPECT_FALSE(IsThisMachine("otra-maquina.invalid"));
  const DatabaseLocation porNombre = DatabaseLocation::Parse(std::string(nombre) + ":/srv/HOTEL.FDB");
  EXPECT_TRUE(porNombre.SameDatabase(DatabaseLocation::Parse("/srv/HOTEL.FDB")));
  EXPECT_TRUE(porNombre.SameDatabase(DatabaseLocation::Parse("127.0.0.1:/srv/HOTEL.FDB")));
}

TEST(DatabaseLocationParse, NormalFormOfStoredPaths) {
  struct Caso {
    const char* ruta;
    const char* normal;
  };
  const Caso casos[] = {
      {"\"C:\\\\Datos\\\\HOTEL.FDB\"", "C:\\Datos\\HOTEL.FDB"},
      {"C:\\\\\\\\Datos", "C:\\\\Datos"},  // four in a row keep two
      {"C:\\\\\\Datos", "C:\\\\Datos"},    // three: a pair, then one
      {"\\\"\\x", "\\x"},                  // the quote goes first, the pair then meets
      {"/srv/HOTEL.FDB", "/srv/HOTEL.FDB"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.ruta);
    EXPECT_EQ(NormalDatabasePath(c.ruta), c.normal);
  }
}
