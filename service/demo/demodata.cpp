#include "service/demo/demodata.h"

#include <filesystem>

#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "platform/stringlist.h"
#include "schema/fixture.h"

namespace fs = std::filesystem;

namespace demo {

namespace {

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
  ExecSQL(sql,
          {"INSERT INTO PRECIODIA_ESTANCIA (TARIFAHOTEL_, TIPOHABITACION_, REGIMEN_, DIA, PRECIO)",
           "WITH RECURSIVE D (DIA) AS (",
           "  SELECT CAST(:DESDE AS DATE) FROM RDB$DATABASE",
           "  UNION ALL SELECT DIA + 1 FROM D WHERE DIA + 1 < CAST(:HASTA AS DATE)),",
           "P AS (",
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

// "CODE  (Description)" keys, one per row of the statement (columns CODIGO
// and NOMBRE), into an ini section that has no key yet.
void ListaWeb(TIBDatabase& db, TIniFile& ini, const char* seccion, const std::string& sql, SqlParams params = {}) {
  TStringList claves;
  ini.ReadSection(seccion, claves);
  if (claves.Count() > 0) return;
  TIBTransaction tr(db);
  TIBQuery q(db, tr);
  OpenSQL(q, {sql}, params);
  for (; !q.Eof(); q.Next())
    ini.WriteString(seccion, q.FieldByName("CODIGO").AsString() + "  (" + q.FieldByName("NOMBRE").AsString() + ")",
                    "1");
  q.Close();
  tr.Commit();
}

}  // namespace

std::vector<std::string> CrearDatosDemo(const std::string& folder, TDateTime hoy) {
  std::vector<std::string> creados;
  const std::string raiz = fs::absolute(folder).lexically_normal().string();
  const std::string producto = PathJoin(raiz, "Tavero/Corvana");
  const std::string datos = PathJoin(producto, "Datos");
  fs::create_directories(datos);

  const std::string hotel = PathJoin(datos, "HOTEL.FDB");
  const std::string sistema = PathJoin(datos, "CORVANA.SISTEMA.FDB");
  if (!fs::exists(hotel)) {
    schema::BuildDatabase(schema::Kind::Hotel, hotel, true);
    TIBDatabase db;
    db.DatabaseName = hotel;
    db.Open();
    PreciosWebDesde(db, hoy);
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
  ListaWeb(db, svc, "TiposHabitaciones",
           "SELECT TIPOHABITACION_ AS CODIGO, TIPOHABITACION AS NOMBRE FROM TIPOHABITACION "
           "WHERE TIPOVENTAENWEB='S' ORDER BY TIPOHABITACION_");
  ListaWeb(db, svc, "NumerosHabitaciones",
           "SELECT HABITACION_ AS CODIGO, HABITACION AS NOMBRE FROM HABITACION "
           "WHERE HABVENTAENWEB='S' AND (FECHABAJA IS NULL OR FECHABAJA>:HOY) ORDER BY HABITACION_",
           {{"HOY", SqlDate{hoy}}});
  return creados;
}

}  // namespace demo
