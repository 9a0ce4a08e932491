/*
 * Builds throwaway service installations on disk and gives tests the means to start, call and
 * inspect the service in them. Constructing an installation lays out folders, points the process
 * environment at them and writes the base settings; the preparation methods then add databases, a
 * certificate and further settings. All of that has to come before the data module is opened and
 * the server started on it. Once the server has started, its port is read back from the settings
 * file, and requests go to that port over HTTPS. Free functions read logs, mails and database
 * values for the assertions.
 */
#include "service_support.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "api/callcontext.h"
#include "platform/db/ibx.h"
#include "platform/scramble.h"
#include "restclient/https_client.h"
#include "schema/fixture.h"
#include "support/fake_smtp_server.h"
#include "support/loopback.h"

namespace fs = std::filesystem;

namespace service_test {

Instalacion::Instalacion(bool conSistema) {
  comun = dir.path + "/comun";
  producto = comun + "/Tavero/Corvana";
  datos = dir.path + "/Datos";
  fs::create_directories(producto);
  fs::create_directories(datos);
  fs::create_directories(dir.path + "/usuario");
  // The folder object reads the environment when it is made.
  setenv("CORVANA_COMMON_DATA", comun.c_str(), 1);
  // Both variables are process-wide and overwrite earlier values, so the installation built last
  // decides what later code reads from the environment.
  setenv("XDG_DATA_HOME", (dir.path + "/usuario").c_str(), 1);
  rutas = std::make_unique<TVistaPaths>();

  TIniFile qewa(producto + "/QEWA.ini");
  qewa.WriteString("Sistema", "IPServidor", "0.0.0.0");
  qewa.WriteString("Sistema", "RutaBD", datos);
  if (conSistema) schema::BuildDatabase(schema::Kind::Sistema, datos + "/CORVANA.SISTEMA.FDB", false);
}

void Instalacion::Ajuste(const std::string& seccion, const std::string& clave, const std::string& valor) const {
  TIniFile(IniServicio()).WriteString(seccion, clave, valor);
}

std::string Instalacion::LeerAjuste(const std::string& seccion, const std::string& clave) const {
  return TIniFile(IniServicio()).ReadString(seccion, clave, "<none>");
}

std::string Instalacion::CrearHotel(const std::string& version) {
  const std::string ruta = datos + "/HOTEL.FDB";
  schema::BuildDatabase(schema::Kind::Hotel, ruta, true);
  // The seeded database may already hold version rows; clearing them leaves exactly one row, or
  // none when the version is empty.
  Ejecutar(ruta, "DELETE FROM APP_VERSION");
  if (!version.empty()) {
    int v[4] = {0, 0, 0, 0};
    if (std::sscanf(version.c_str(), "%d.%d.%d.%d", &v[0], &v[1], &v[2], &v[3]) != 4)
      throw std::runtime_error("bad version " + version);
    Ejecutar(ruta, "INSERT INTO APP_VERSION (V_MAYOR, V_MENOR, V_RELEASE, V_COMPILACION) VALUES (" +
                       std::to_string(v[0]) + "," + std::to_string(v[1]) + "," + std::to_string(v[2]) + "," +
                       std::to_string(v[3]) + ")");
  }
  Ajuste("DB Access", "BD", ruta);
  return ruta;
}

// Uses the same file name as CrearHotel, so an installation holds one or the other, and leaves the
// version data as built.
std::string Instalacion::CrearHotelAntiguo() {
  const std::string ruta = datos + "/HOTEL.FDB";
  schema::BuildDatabase(schema::Kind::HotelV4, ruta, true);
  Ajuste("DB Access", "BD", ruta);
  return ruta;
}

void Instalacion::ConfigurarEmail(int puerto) const {
  Ajuste("Email", "DestinatarioEmail", "recepcion@hotel.test");
  Ajuste("Email", "RemitenteEmail", "Corvana Web");
  Ajuste("Email", "DirRemitenteEmail", "web@hotel.test");
  Ajuste("Email", "HostSMTPEmail", "127.0.0.1");
  Ajuste("Email", "PuertoSMTPEmail", std::to_string(puerto));
  Ajuste("Email", "UsuarioSMTPEmail", "usuario");
  Ajuste("Email", "PassSMTPEmail",
         ScrambleString("clave smtp", kSettingsScrambleKey, kSettingsScrambleC1, kSettingsScrambleC2));
  Ajuste("Email", "PermitirSinTLS", "1");  // the fake speaks no TLS
}

// Needs an installation made with conSistema, since that is what creates the database opened here.
void Instalacion::AgregarEmpresa(int id, const std::string& ruta, int prefijoCfg, const std::string& ip, int puerto) {
  TIBDatabase db;
  db.DatabaseName = datos + "/CORVANA.SISTEMA.FDB";
  db.Open();
  TIBTransaction tr(db);
  TIBSQL sql(db, tr);
  sql.SQL.Add("INSERT INTO CONEXIONBD (ID, DESCRIPCION, IP, PORT, PATH, PREFIJOCFG, ORDEN)");
  sql.SQL.Add("VALUES (:ID, 'Empresa', :IP, :PORT, :PATH, :PREFIJOCFG, :ID)");
  sql.ParamByName("ID").SetInteger(id);
  sql.ParamByName("IP").SetString(ip);
  sql.ParamByName("PORT").SetInteger(puerto);
  sql.ParamByName("PATH").SetString(ruta);
  sql.ParamByName("PREFIJOCFG").SetInteger(prefijoCfg);
  sql.ExecQuery();
  tr.Commit();
}

void Instalacion::CrearCertificado(const std::string& frase) const {
  const std::string carpeta = producto + "/Cert";
  fs::create_directories(carpeta);
  rest_test::WriteSelfSignedCertificate(carpeta + "/server.crt", carpeta + "/server.key", frase);
}

std::unique_ptr<TFCorvanaSvcData> Instalacion::Arrancar(int intentos) {
  TOpcionesDatos o;
  // A bare pointer to an object the installation owns, so the installation must outlive the
  // returned module.
  o.rutas = rutas.get();
  o.intentosBDSistema = intentos;
  o.esperaReintento = std::chrono::milliseconds(0);
  return std::make_unique<TFCorvanaSvcData>(o);
}

// Unlike Arrancar, leaves the number of attempts at the default of TOpcionesDatos.
std::unique_ptr<TFCorvanaSvcData> DatosComoElPrograma(TVistaPaths& rutas) {
  TOpcionesDatos opciones;
  opciones.rutas = &rutas;
  opciones.esperaReintento = std::chrono::milliseconds(0);
  return std::make_unique<TFCorvanaSvcData>(opciones);
}

std::vector<LogRecord> LeerLog(const std::string& ruta) { return ReadLogRecords(ruta, 0, 100000); }

int Contar(const std::vector<LogRecord>& log, int nivel, const std::string& texto) {
  int n = 0;
  for (const auto& r : log)
    if (r.level == nivel && r.text == texto) ++n;
  return n;
}

std::vector<LogRecord> ConPrefijo(const std::vector<LogRecord>& log, const std::string& prefijo) {
  std::vector<LogRecord> out;
  for (const auto& r : log)
    if (r.text.rfind(prefijo, 0) == 0) out.push_back(r);
  return out;
}

std::string CabeceraCorreo(const std::string& mensaje, const std::string& nombre) {
  // The leading line break ties the name to a line start, so "To" does not match inside
  // "Reply-To".
  const size_t p = mensaje.find("\r\n" + nombre + ": ");
  if (p == std::string::npos) return {};
  // The 4 covers the line break, the colon and the space around the name.
  const size_t inicio = p + nombre.size() + 4;
  std::string v = mensaje.substr(inicio, mensaje.find("\r\n", inicio) - inicio);
  const std::string b = "=?UTF-8?B?";
  // Drops the 10-character prefix and the closing "?=": "=?UTF-8?B?SG9sYQ==?=" has 20 characters,
  // which leaves the 8 of "SG9sYQ==", decoded as "Hola".
  if (v.rfind(b, 0) == 0) v = testing_support::Base64Decode(v.substr(b.size(), v.size() - b.size() - 2));
  return v;
}

std::string CuerpoCorreo(const std::string& mensaje) {
  const size_t fin = mensaje.find("\r\n\r\n");
  return fin == std::string::npos ? std::string() : testing_support::Base64Decode(mensaje.substr(fin + 4));
}

int PuertoLibre() { return FreeLoopbackPort(); }

std::string BaseSinServidor() { return "127.0.0.1/" + std::to_string(PuertoLibre()) + ":/no/existe.fdb"; }

void EsperarConexionPerdida(TIBConnectionPool& pool) {
  // Only EIBError is caught; an exception of another type passes on to the calling test.
  try {
    pool.Acquire();
    ADD_FAILURE() << "a lease on a server that does not listen";
  } catch (const EIBError& e) {
    EXPECT_TRUE(e.IsConnectionLost()) << e.what();
  }
}

std::string Instalacion::PrepararServidor() {
  const std::string hotel = CrearHotel();
  CrearCertificado();
  Ajuste("Server", "HttpPort", "0");
  return hotel;
}

int Instalacion::PuertoPublicado() const {
  // "https://<address>:<port>/cloud/service/TCorvanaSvc/"
  const std::string url = LeerAjuste("Server", "URL DS");
  const size_t dos = url.find(':', url.find("://") + 3);
  return dos == std::string::npos ? 0 : std::atoi(url.c_str() + dos + 1);
}

// Members are initialised in declaration order, which matters here: settings, database and
// certificate exist before the data module opens, and the server refers to that module.
// Destruction runs in reverse, so the server goes first.
ServicioEnMarcha::ServicioEnMarcha(Instalacion& inst)
    : hotel(inst.PrepararServidor()), datos(inst.Arrancar()), servidor(std::make_unique<TCorvanaSvcServer>(*datos)) {
  bool iniciado = false;
  servidor->ServiceStart(iniciado);
  puerto = inst.PuertoPublicado();
  // Records a failure without throwing, so the object is still completed and the test goes on.
  if (!iniciado || puerto <= 0) ADD_FAILURE() << "the service did not start";
}

long EsperaLlamadaMs() { return long(std::chrono::milliseconds(api::kLimiteLlamada).count()); }

HttpResponse LlamarServicio(int puerto, const std::string& ca, const std::string& metodo) {
  HttpRequest r;
  // The method text is appended as it is, so path parameters must arrive already encoded for a
  // URL.
  r.url = "https://127.0.0.1:" + std::to_string(puerto) + "/cloud/service/TCorvanaSvc/" + metodo;
  r.caFile = ca;
  r.connectTimeoutMs = EsperaLlamadaMs();
  r.timeoutMs = EsperaLlamadaMs();
  return HttpFetch(r);
}

void Ejecutar(const std::string& ruta, const std::string& sql) {
  TIBDatabase db;
  db.DatabaseName = ruta;
  db.Open();
  TIBTransaction tr(db);
  TIBSQL s(db, tr);
  s.SQL.Add(sql);
  s.ExecQuery();
  tr.Commit();
}

std::string Consultar(const std::string& ruta, const std::string& select) {
  TIBDatabase db;
  db.DatabaseName = ruta;
  db.Open();
  TIBTransaction tr(db);
  TIBQuery q(db, tr);
  q.SQL.Add(select);
  q.Open();
  // Eof is checked first because a field can only be read from a row. An empty text value also
  // gives "", the same as no row.
  const std::string v = q.Eof() ? std::string() : (q.Fields(0).IsNull() ? "<null>" : q.Fields(0).AsString());
  q.Close();
  return v;
}

}  // namespace service_test
