#pragma once
// A service installation in a temporary folder for the tests of the service
// host: the common-data folder with the product folder "Tavero/Corvana",
// "QEWA.ini" pointing at a local "Datos" folder, the suite's system database
// there, optionally a hotel database named in "CorvanaSvc.ini", and a
// certificate.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/vistapaths.h"
#include "platform/db/pool.h"
#include "platform/http.h"
#include "platform/inifile.h"
#include "platform/servicelog.h"
#include "service/data/fcorvanasvcdata.h"
#include "service/server/corvanasvcserver.h"
#include "support/fabrica_canal_guardada.h"
#include "support/testdb.h"

namespace service_test {

struct Instalacion {
  // conSistema: builds "CORVANA.SISTEMA.FDB" (without rows).
  explicit Instalacion(bool conSistema = true);

  // What the data modules started here install for the process is taken back
  // when the installation goes (after the modules, declared after it).
  testsupport::FabricaCanalGuardada fabrica;
  TempDir dir;
  std::string comun;     // common application-data folder
  std::string producto;  // comun + "/Tavero/Corvana"
  std::string datos;     // RutaBD: the system databases
  std::unique_ptr<TVistaPaths> rutas;

  // CorvanaSvc.ini of the product folder.
  std::string IniServicio() const { return producto + "/CorvanaSvc.ini"; }
  void Ajuste(const std::string& seccion, const std::string& clave, const std::string& valor) const;
  std::string LeerAjuste(const std::string& seccion, const std::string& clave) const;

  // Builds a seeded hotel database "HOTEL.FDB" in the Datos folder whose
  // APP_VERSION holds the given version (empty: no row) and names it in
  // [DB Access] BD. Returns its path.
  std::string CrearHotel(const std::string& version = "9.0.5.0");
  // Builds an older-generation hotel database "HOTEL.FDB" (version 4, with
  // its seed) in the Datos folder and names it in [DB Access] BD. Returns its path.
  std::string CrearHotelAntiguo();
  // [Email] settings that send to a plain SMTP server on 127.0.0.1:puerto
  // (user "usuario", password "clave smtp", sender web@hotel.test, recipient
  // recepcion@hotel.test).
  void ConfigurarEmail(int puerto) const;
  // Adds a company row to the suite's system database (ORDEN is the id).
  void AgregarEmpresa(int id, const std::string& ruta, int prefijoCfg, const std::string& ip = "0.0.0.0",
                      int puerto = 3050);

  // Writes Cert/server.crt and Cert/server.key (the key encrypted with `frase`).
  void CrearCertificado(const std::string& frase = "vuskeb") const;
  // A service to start over HTTPS: the hotel database (CrearHotel), the
  // certificate and [Server] HttpPort 0, so that the REST server listens on
  // whatever port the system gives it (PuertoPublicado). Returns the hotel's path.
  std::string PrepararServidor();
  std::string Certificado() const { return producto + "/Cert/server.crt"; }
  // The port of the address the service published in [Server] "URL DS"
  // (0 while it publishes none).
  int PuertoPublicado() const;

  // Opens the data layer on this installation (no waiting between retries).
  std::unique_ptr<TFCorvanaSvcData> Arrancar(int intentos = 3);
};

// The data module of the installation in CORVANA_COMMON_DATA opened as the
// program opens it, over `rutas` (a child process's own; no waiting between
// retries).
std::unique_ptr<TFCorvanaSvcData> DatosComoElPrograma(TVistaPaths& rutas);

// The service of an installation, its hotel and certificate made
// (PrepararServidor), started as the system starts it.
struct ServicioEnMarcha {
  explicit ServicioEnMarcha(Instalacion& inst);
  std::string hotel;  // the hotel database's path
  std::unique_ptr<TFCorvanaSvcData> datos;
  std::unique_ptr<TCorvanaSvcServer> servidor;  // started; stop it before reading its last lines
  int puerto = 0;                               // the port it published
};

// The records of a log file.
std::vector<LogRecord> LeerLog(const std::string& ruta);
// Records of that level and text.
int Contar(const std::vector<LogRecord>& log, int nivel, const std::string& texto);
// Records whose text starts with `prefijo` (any level).
std::vector<LogRecord> ConPrefijo(const std::vector<LogRecord>& log, const std::string& prefijo);

// The value of a header of a mail message ("Subject", ...), decoded when it
// is RFC 2047 base64; empty when absent.
std::string CabeceraCorreo(const std::string& mensaje, const std::string& nombre);
// The body of a single-part mail message, decoded from base64.
std::string CuerpoCorreo(const std::string& mensaje);

// A TCP port that was free a moment ago: only for a port nobody is meant to
// listen on (a server started later takes port 0 and reads its port back).
int PuertoLibre();
// A database name on a server of this machine that nothing listens for.
std::string BaseSinServidor();
// A lease of `pool` fails as a lost connection (a test failure otherwise).
void EsperarConexionPerdida(TIBConnectionPool& pool);

// How long a test's request waits for its answer: as long as the service
// lets a call run (api::kLimiteLlamada), however loaded the machine is.
long EsperaLlamadaMs();

// A GET of a TCorvanaSvc method (with its path parameters) of the service on
// that port, trusting the certificate `ca`; it waits up to EsperaLlamadaMs.
HttpResponse LlamarServicio(int puerto, const std::string& ca, const std::string& metodo);

// Runs one SQL statement on a database file and commits.
void Ejecutar(const std::string& ruta, const std::string& sql);
// The first column of the first row of a SELECT on a database file, as text
// ("" without a row, "<null>" for NULL).
std::string Consultar(const std::string& ruta, const std::string& select);

}  // namespace service_test
