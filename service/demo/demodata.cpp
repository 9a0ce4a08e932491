/*
 * Builds a demo installation under a folder: a hotel database, a system database that lists it,
 * and the two ini files that point the service at them. The hotel file comes first, because web
 * prices, the system database's connection row and the room lists of the ini file all depend on it
 * or its path. Each step tests for what is already there, so a repeated run fills gaps and keeps
 * existing files and settings.
 */
#include "service/demo/demodata.h"

#include <filesystem>

#include "foundation/ajustesservicio.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "platform/stringlist.h"
#include "schema/fixture.h"

namespace fs = std::filesystem;

namespace demo {

namespace {

// Length of the half-open range of nights: the last one priced is hoy + 364. The query recurses
// one level per day, and Firebird stops a recursive query at 1024 levels.
constexpr int kDiasPrecios = 365;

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

// The seed prices its web rates for fixed dates; a demo shows the booking
// site from the day it is built. Every night of [hoy, hoy + a year) that a
// web rate does not price yet for a room type and board it has prices for
// gets that combination's lowest price, while the rate is not withdrawn.
void PreciosWebDesde(TIBDatabase& db, TDateTime hoy) {
  TIBTransaction tr(db);
  TIBSQL sql(db, tr);
  // D yields the days, P one row per rate, room type and board. With seed prices of 80 and 95,
  // each missing night gets 80. A night already stored at price 0 is not used for the minimum, yet
  // counts as present and stays 0.
  ExecSQL(sql,
          {"INSERT INTO PRECIODIA_ESTANCIA (TARIFAHOTEL_, TIPOHABITACION_, REGIMEN_, DIA, PRECIO)",
           "WITH RECURSIVE D (DIA) AS (", "  SELECT CAST(:DESDE AS DATE) FROM RDB$DATABASE",
           "  UNION ALL SELECT DIA + 1 FROM D WHERE DIA + 1 < CAST(:HASTA AS DATE)),", "P AS (",
           "  SELECT PE.TARIFAHOTEL_, PE.TIPOHABITACION_, PE.REGIMEN_, MIN(PE.PRECIO) AS PRECIO, T.FECHA_BAJA",
           "  FROM PRECIODIA_ESTANCIA PE JOIN TARIFA_HOTEL T ON T.TARIFAHOTEL_=PE.TARIFAHOTEL_",
           "  WHERE T.VISIBLE_WEB='S' AND PE.PRECIO>0",
           "  GROUP BY PE.TARIFAHOTEL_, PE.TIPOHABITACION_, PE.REGIMEN_, T.FECHA_BAJA)",
           "SELECT P.TARIFAHOTEL_, P.TIPOHABITACION_, P.REGIMEN_, D.DIA, P.PRECIO FROM D CROSS JOIN P",
           "WHERE (P.FECHA_BAJA IS NULL OR D.DIA < P.FECHA_BAJA) AND NOT EXISTS (",
           "  SELECT 1 FROM PRECIODIA_ESTANCIA E WHERE E.TARIFAHOTEL_=P.TARIFAHOTEL_ AND",
           "  E.TIPOHABITACION_=P.TIPOHABITACION_ AND E.REGIMEN_=P.REGIMEN_ AND E.DIA=D.DIA)"},
          {{"DESDE", SqlDate{hoy}}, {"HASTA", SqlDate{hoy + kDiasPrecios}}});
  tr.Commit();
}

// One key per row of the statement (columns CODIGO, NOMBRE and, for room
// types, CAMA), into an ini section that has no key yet.
void ListaWeb(TIBDatabase& db, TIniFile& ini, const char* seccion, const std::string& sql, SqlParams params = {}) {
  // A single existing key leaves the whole section alone, so a list edited by hand is never topped
  // up.
  TStringList claves;
  ini.ReadSection(seccion, claves);
  if (claves.Count() > 0) return;
  // CAMA is read for this section only; statements for other sections need not select it.
  const bool tipos = std::string(seccion) == "TiposHabitaciones";
  TIBTransaction tr(db);
  TIBQuery q(db, tr);
  OpenSQL(q, {sql}, params);
  for (; !q.Eof(); q.Next()) {
    const std::string codigo = q.FieldByName("CODIGO").AsString(), nombre = q.FieldByName("NOMBRE").AsString();
    ini.WriteString(
        seccion,
        tipos ? ClaveTipoHabitacion(codigo, nombre, q.FieldByName("CAMA").AsString()) : ClaveHabitacion(codigo, nombre),
        "");
  }
  q.Close();
  tr.Commit();
}

void ListasWeb(TIBDatabase& db, TIniFile& svc, TDateTime hoy, Generacion generacion) {
  if (generacion == Generacion::Anterior) {
    // Rooms assigned on the web: the list a save of the dialog keeps is the rooms'.
    TStringList claves;
    // Must be read before ListaWeb fills the section: afterwards the count would no longer tell a
    // new list from a kept one, and AsignarHabitacion would not be set.
    svc.ReadSection("NumerosHabitaciones", claves);
    if (claves.Count() == 0) svc.WriteInteger("Reservas", "AsignarHabitacion", 1);
    ListaWeb(db, svc, "NumerosHabitaciones",
             "SELECT HABITACION_ AS CODIGO, TIPOHAB_ AS NOMBRE FROM HABITACION "
             "WHERE FECHABAJA IS NULL OR FECHABAJA>:HOY ORDER BY HABITACION_",
             {{"HOY", SqlDate{hoy}}});
    return;
  }
  ListaWeb(db, svc, "TiposHabitaciones",
           "SELECT TIPOHABITACION_ AS CODIGO, TIPOHABITACION AS NOMBRE, CAST('' AS VARCHAR(1)) AS CAMA "
           "FROM TIPOHABITACION WHERE TIPOVENTAENWEB='S' ORDER BY TIPOHABITACION_");
  // A room withdrawn today is left out; one withdrawn from tomorrow is still listed.
  ListaWeb(db, svc, "NumerosHabitaciones",
           "SELECT HABITACION_ AS CODIGO, TIPOHABITACION_ AS NOMBRE FROM HABITACION "
           "WHERE HABVENTAENWEB='S' AND (FECHABAJA IS NULL OR FECHABAJA>:HOY) ORDER BY HABITACION_",
           {{"HOY", SqlDate{hoy}}});
}

}  // namespace

// Returns the database files built by this call, hotel first; ini changes are not reported.
std::vector<std::string> CrearDatosDemo(const std::string& folder, TDateTime hoy, Generacion generacion) {
  std::vector<std::string> creados;
  // Made absolute because the path is stored in the ini files and in CONEXIONBD, where a relative
  // one would depend on the reader's working directory.
  const std::string raiz = fs::absolute(folder).lexically_normal().string();
  const std::string producto = PathJoin(raiz, "Tavero/Corvana");
  const std::string datos = PathJoin(producto, "Datos");
  fs::create_directories(datos);

  const std::string hotel = PathJoin(datos, "HOTEL.FDB");
  const std::string sistema = PathJoin(datos, "CORVANA.SISTEMA.FDB");
  // An existing file is kept whatever its schema, so generacion must match it: ListasWeb picks its
  // queries by that value.
  if (!fs::exists(hotel)) {
    const bool anterior = generacion == Generacion::Anterior;
    schema::BuildDatabase(anterior ? schema::Kind::HotelV4 : schema::Kind::Hotel, hotel, true);
    TIBDatabase db;
    db.DatabaseName = hotel;
    db.Open();
    // Runs only when the file is built; a later run with a later hoy does not extend the prices.
    if (!anterior) PreciosWebDesde(db, hoy);
    creados.push_back(hotel);
  }
  if (!fs::exists(sistema)) {
    CrearSistema(sistema, hotel);
    creados.push_back(sistema);
  }

  TIniFile qewa(PathJoin(producto, "QEWA.ini"));
  if (!qewa.ValueExists("Sistema", "IPServidor")) qewa.WriteString("Sistema", "IPServidor", "0.0.0.0");
  if (!qewa.ValueExists("Sistema", "RutaBD")) qewa.WriteString("Sistema", "RutaBD", datos);

  TIniFile svc(PathJoin(producto, "CorvanaSvc.ini"));
  if (!svc.ValueExists("DB Access", "BD")) svc.WriteString("DB Access", "BD", hotel);
  if (!svc.ValueExists("Server", "HttpPort")) svc.WriteInteger("Server", "HttpPort", 8090);
  TIBDatabase db;
  db.DatabaseName = hotel;
  db.Open();
  ListasWeb(db, svc, hoy, generacion);
  return creados;
}

}  // namespace demo
