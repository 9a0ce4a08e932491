#include "updater/actualizar.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "foundation/vistapaths.h"
#include "platform/inifile.h"
#include "support/fake_http_server.h"
#include "support/silent_server.h"
#include "support/testdb.h"
#include "updater/toluclient.h"

using testing_support::FakeHttpRequest;
using testing_support::FakeHttpResponse;
using testing_support::FakeHttpServer;
using testing_support::FakeHttpTransport;

namespace {

// An installer that, were it ever run, would leave a file behind.
const std::string kInstalador = "#!/bin/sh\ntouch \"$(dirname \"$0\")/ejecutado\"\n" + std::string(4096, '#') + "\n";

std::string Json(const std::string& texto) { return nlohmann::json{{"result", {texto}}}.dump(); }

using Campos = std::vector<std::pair<std::string, std::string>>;

// A reply list: name=value items, quoted where the value holds a blank, a comma or a quote.
std::string ListaComas(const Campos& campos) {
  std::string out;
  for (const auto& [nombre, valor] : campos) {
    std::string item = nombre + "=" + valor;
    if (item.find_first_of(" ,\"") != std::string::npos) {
      std::string citado = "\"";
      for (char c : item) citado += c == '"' ? std::string("\"\"") : std::string(1, c);
      item = citado + "\"";
    }
    out += (out.empty() ? "" : ",") + item;
  }
  return out;
}

// The update service and its download server on 127.0.0.1 over TLS.
struct Servicio {
  std::string esquema = "https";
  size_t goteo = 0;  // bytes per piece of the download (0: at once)
  int pausaMs = 0;
  int estadoDescarga = 200;  // the download's status
  bool truncada = false;     // the download promises more bytes than it sends
  FakeHttpServer server{[this](const FakeHttpRequest& r) { return Responder(r); }, FakeHttpTransport::Tls};
  Campos datosApp = {{"codigo", "7"}, {"nombre", "CorvanaSvcConfig"}, {"descripcion", "Configuracion"}};
  std::string datosAppTexto;  // the program's reply as written, instead of datosApp
  Campos actualizacion = {{"fecha", "01/02/2026 10:00:00"},
                          {"urlActualizacion", "0"},
                          {"urlInstruccionesActualizacion", "0"},
                          {"urlInstalacion", Url("/descargas/Instalador.sh")},
                          {"urlInstruccionesInstalacion", ""},
                          {"major", "1"},
                          {"minor", "2"},
                          {"release", "3"},
                          {"build", "4"}};

  std::string Url(const std::string& ruta) const {
    return esquema + "://127.0.0.1:" + std::to_string(server.Port()) + ruta;
  }
  void Version(int major, int minor, int release, int build) {
    const int v[] = {major, minor, release, build};
    for (int i = 0; i < 4; ++i) actualizacion[5 + i].second = std::to_string(v[i]);
  }
  FakeHttpResponse Responder(const FakeHttpRequest& r) {
    const std::string base = "/datasnap/rest/TTOLU/";
    if (r.target == base + "IsAlive") return {200, "OK", {}, "{}"};
    if (r.target == base + "GetDatosAPP/ZUBE")
      return {200, "OK", {}, Json(datosAppTexto.empty() ? ListaComas(datosApp) : datosAppTexto)};
    if (r.target == base + "GetActualizaciones2/ZUBE/42") return {200, "OK", {}, Json(ListaComas(actualizacion))};
    if (r.target.rfind(base + "InsertLOG/", 0) == 0) return {200, "OK", {}, "{\"result\":[1]}"};
    if (r.target == "/descargas/Instalador.sh") {
      if (estadoDescarga != 200) return {estadoDescarga, "Not Found", {}, "no"};
      FakeHttpResponse d{200, "OK", {}, kInstalador};
      if (truncada) d.headers = {{"Content-Length", std::to_string(kInstalador.size() + 999000)}};
      d.trickleBytes = goteo;
      d.trickleDelayMs = pausaMs;
      return d;
    }
    return {404, "Not Found", {}, "{\"error\":\"no\"}"};
  }
  std::vector<std::string> Llamadas() const {
    std::vector<std::string> out;
    for (const auto& r : server.Requests()) out.push_back(r.target);
    return out;
  }
};

std::string Decodificar(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      out += char(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The updater of the configuration program ("ZUBE", customer 42) on a
// temporary folder, with tolu.ini pointing at the fake service.
struct Actualizador {
  TempDir dir;
  Servicio servicio;
  std::unique_ptr<TVistaPaths> carpetas;
  TIniFile qx{dir.File("QXupdates.ini")};
  TdmTOLUClient tolu{dir.File("tolu.ini")};
  std::string ruta;
  TProgramaInstalado programa{"ZUBE", TVersion(1, 2, 3, 3), 0};
  TClienteTolu cliente{42};
  std::vector<std::string> preguntas, carpetasAbiertas;
  int respuesta = 6;

  explicit Actualizador(bool conIni = true) {
    ::setenv("XDG_DATA_HOME", dir.File("user").c_str(), 1);
    ::setenv("CORVANA_COMMON_DATA", dir.File("common").c_str(), 1);
    carpetas = std::make_unique<TVistaPaths>();
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("CORVANA_COMMON_DATA");
    if (conIni) {
      TIniFile ini(dir.File("tolu.ini"));
      ini.WriteString("Server", "URL", servicio.server.Url("/datasnap/rest/TTOLU/IsAlive"));
      ini.WriteString("Server", "FicheroCA", servicio.server.CaFile());
    }
  }
  std::unique_ptr<TFActualizar> Ventana() {
    auto v = std::make_unique<TFActualizar>(qx, ruta, 0, &programa, &cliente, tolu);
    v->carpetas = carpetas.get();
    v->confirmar = [this](const TActualizacion&, const std::string& m, const std::string&) {
      preguntas.push_back(m);
      return respuesta;
    };
    v->abrirCarpeta = [this](const std::string& c) { carpetasAbiertas.push_back(c); };
    return v;
  }
  std::string Destino() const { return dir.File("user") + "/Tavero/QXupdates/ZUBE/Instalador 1.2.3.4.sh"; }
};

bool Contiene(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

}  // namespace

TEST(Actualizar, SearchOutcomesByVersionAndAnswer) {
  struct Case {
    const char* name;
    TVersion instalada;
    int respuesta;
    bool pregunta, descarga;
    const char* linea;
  } cases[] = {
      {"equal version", TVersion(1, 2, 3, 4), 6, false, false, "La aplicación está al día:"},
      {"installed major above 15", TVersion(17, 0, 0, 0), 6, false, false, "La aplicación está al día:"},
      {"newer refused", TVersion(1, 2, 3, 3), 7, true, false, "Última versión disponible:"},
      {"newer accepted", TVersion(1, 2, 3, 3), 6, true, true, "Descarga completa"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Actualizador a;
    TVersion::Copiar(a.programa.version, c.instalada);
    a.programa.version.build = c.instalada.build;
    a.respuesta = c.respuesta;
    auto v = a.Ventana();
    v->Buscar();
    const auto estados = v->Estados();
    EXPECT_TRUE(Contiene(estados, c.linea));
    EXPECT_EQ(estados.front(), "Buscando actualizaciones para el cliente 42 ...");
    EXPECT_TRUE(Contiene(estados, "Buscando actualizaciones disponibles para CorvanaSvcConfig ..."));
    ASSERT_EQ(a.preguntas.size(), c.pregunta ? 1u : 0u);
    if (c.pregunta) {
      EXPECT_EQ(a.preguntas[0],
                "Se ha encontrado una nueva versión de la aplicación disponible para instalar.\n\n"
                "Última versión disponible: CorvanaSvcConfig 1.2.3.4\n\n¿Desea descargar la actualización?");
    }
    EXPECT_EQ(std::filesystem::exists(a.Destino()), c.descarga);
    EXPECT_NE(a.qx.ReadString("ZUBE", "Lastcheck", ""), "");
    const auto llamadas = a.servicio.Llamadas();
    const bool informado = std::any_of(llamadas.begin(), llamadas.end(),
                                       [](const std::string& t) { return t.find("/InsertLOG/") != std::string::npos; });
    EXPECT_EQ(informado, c.descarga);
    if (!c.descarga) continue;
    EXPECT_EQ(a.ruta, a.Destino());
    struct stat st {};
    ASSERT_EQ(::stat(a.ruta.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "saved for the user only, never executable";
    std::ifstream in(a.ruta, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kInstalador);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(a.ruta).parent_path() / "ejecutado"));
    EXPECT_EQ(a.carpetasAbiertas, std::vector<std::string>{std::filesystem::path(a.ruta).parent_path().string()});
    EXPECT_TRUE(Contiene(estados, "Instalador descargado (no se ejecuta): " + a.ruta));
    EXPECT_TRUE(std::any_of(estados.begin(), estados.end(),
                            [](const std::string& s) { return s.rfind("SHA-256: ", 0) == 0 && s.size() == 9 + 64; }));
    const std::string log = Decodificar(llamadas.back());
    EXPECT_NE(log.find("/InsertLOG/"), std::string::npos);
    EXPECT_NE(log.find("/sendUpdate::https://127.0.0.1:" + std::to_string(a.servicio.server.Port()) +
                       "/descargas/Instalador.sh/0"),
              std::string::npos)
        << log;
  }
}

TEST(Actualizar, CancelAndSpeedDuringATrickledDownload) {
  Actualizador a;
  a.servicio.goteo = 256;
  a.servicio.pausaMs = 200;  // about 1.3 kB/s: the whole file would take over 3 seconds
  auto v = a.Ventana();
  QString velocidad;
  // Cancels once the speed is shown (at the latest after 30 s, and the check
  // below fails): a loaded machine may take a while to start the download.
  QTimer sondeo;
  QElapsedTimer desde;
  desde.start();
  QObject::connect(&sondeo, &QTimer::timeout, [&] {
    velocidad = v->TextoVelocidadActual();
    if (velocidad.isEmpty() && desde.elapsed() < 30000) return;
    sondeo.stop();
    v->acCancelarExecute();
  });
  sondeo.start(50);
  v->Buscar();
  EXPECT_TRUE(Contiene(v->Estados(), "Descarga cancelada"));
  EXPECT_FALSE(std::filesystem::exists(a.Destino()));
  EXPECT_TRUE(velocidad.endsWith("  bytes/s") || velocidad.endsWith("  KB/s")) << velocidad.toStdString();
  const auto llamadas = a.servicio.Llamadas();
  EXPECT_TRUE(std::none_of(llamadas.begin(), llamadas.end(),
                           [](const std::string& t) { return t.find("/InsertLOG/") != std::string::npos; }));
}

TEST(Actualizar, OnlyHttpsDownloadsAndNoServiceWithoutItsAddress) {
  {
    Actualizador a;
    a.servicio.esquema = "http";
    a.servicio.actualizacion[3].second = a.servicio.Url("/descargas/Instalador.sh");
    auto v = a.Ventana();
    v->Buscar();
    EXPECT_TRUE(Contiene(v->Estados(), "Error descargando actualización:"));
    EXPECT_FALSE(std::filesystem::exists(a.Destino()));
  }
  {
    Actualizador a(false);  // no tolu.ini: no built-in host
    auto v = a.Ventana();
    v->Buscar();
    EXPECT_TRUE(Contiene(v->Estados(), "¡No se puede conectar con el servicio de actualizaciones T.O.L.U.!"));
    EXPECT_TRUE(a.servicio.Llamadas().empty());
  }
}

// Speeds in KB/s or MB/s, with the program's locale's decimal sign.
TEST(Actualizar, SpeedTexts) {
  struct Case {
    uint64_t bytes;
    int64_t segundos;
    const char* texto;
    const char* espanol;
  } cases[] = {
      {uint64_t(5) * 1048576 * 2, 2, "5.00  MB/s", "5,00  MB/s"},
      {512 * 3, 3, "0.50  KB/s", "0,50  KB/s"},
      {1024, 1, "1.00  KB/s", "1,00  KB/s"},
      {2048, 1, "2.00  KB/s", "2,00  KB/s"},
      {1048575, 1, "1024.00  KB/s", "1024,00  KB/s"},
      {1048576, 1, "1.00  MB/s", "1,00  MB/s"},
      {100, 0, "", ""},
  };
  const QLocale antes;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.texto);
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(TextoVelocidad(c.bytes, c.segundos), c.texto);
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    EXPECT_EQ(TextoVelocidad(c.bytes, c.segundos), c.espanol);
  }
  QLocale::setDefault(antes);
}

// A download that fails reads in Spanish of our own; what the library or
// the server said goes to the log.
TEST(Actualizar, DownloadFailuresReadInSpanish) {
  struct Case {
    const char* name;
    int estado;
    bool truncada;
    const char* linea;    // shown
    const char* detalle;  // logged, never shown
  } cases[] = {
      {"cut short", 200, true, "Se ha perdido la conexión con el servidor.", "transfer closed"},
      {"not found", 404, false, "El fichero de la actualización no está en el servidor (error 404).", "Not Found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Actualizador a;
    a.servicio.estadoDescarga = c.estado;
    a.servicio.truncada = c.truncada;
    auto v = a.Ventana();
    std::vector<std::string> registro;
    v->registrar = [&](const std::string& d) { registro.push_back(d); };
    v->Buscar();
    const auto estados = v->Estados();
    EXPECT_TRUE(Contiene(estados, "Error descargando actualización:"));
    EXPECT_TRUE(Contiene(estados, c.linea)) << estados.back();
    for (const std::string& e : estados) EXPECT_EQ(e.find(c.detalle), std::string::npos) << e;
    EXPECT_TRUE(std::any_of(registro.begin(), registro.end(),
                            [&](const std::string& r) { return r.find(c.detalle) != std::string::npos; }));
    EXPECT_FALSE(std::filesystem::exists(a.Destino()));
  }
}

// The box "Comprobar la próxima vez que se inicie la aplicación" shows the
// setting, and the silent check at start follows it as it shows: unticked
// (and searched within the last two days) it asks the service nothing and
// the administrator nothing.
TEST(Actualizar, CheckOnStartBoxFromTheSettings) {
  struct Case {
    const char* name;
    const char* general;  // nullptr: key absent
    double diasDesdeUltima;
    bool marcada;
  } cases[] = {
      {"absent", nullptr, 0, true},
      {"on", "1", 0, true},
      {"off, checked 3 days ago", "0", 3, true},
      {"off, checked yesterday", "0", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Actualizador a;
    if (c.general) a.qx.WriteString("General", "ZUBE", c.general);
    a.qx.WriteDateTime("ZUBE", "Lastcheck", Now() - c.diasDesdeUltima);
    auto v = a.Ventana();
    EXPECT_EQ(v->cbCheckOnStart->isChecked(), c.marcada);
    v->silencioso = true;
    EXPECT_EQ(v->ComprobarActualizacionesAutomatico(&a.cliente, &a.programa), c.marcada);
    EXPECT_EQ(a.preguntas.size(), c.marcada ? 1u : 0u);
    EXPECT_EQ(a.servicio.Llamadas().empty(), !c.marcada);
  }
}

TEST(ToluClient, ProbesAtMostEveryFifteenMinutes) {
  Actualizador a;
  TDateTime ahora = Now();
  a.tolu.reloj = [&] { return ahora; };
  auto sondeos = [&] {
    const auto l = a.servicio.Llamadas();
    return std::count(l.begin(), l.end(), std::string("/datasnap/rest/TTOLU/IsAlive"));
  };
  EXPECT_TRUE(a.tolu.ComprobarServicio());
  ahora = ahora + 14.0 / (24 * 60);
  EXPECT_TRUE(a.tolu.ComprobarServicio());
  EXPECT_EQ(sondeos(), 1);
  ahora = ahora + 1.0 / (24 * 60);
  EXPECT_TRUE(a.tolu.ComprobarServicio());
  EXPECT_EQ(sondeos(), 2);
  EXPECT_THROW(a.tolu.GetDatosAPP("ZUBE"), EDataSnapError) << "not connected yet";
  a.tolu.Conectar();
  EXPECT_EQ(a.tolu.GetDatosAPP("ZUBE"), "codigo=7,nombre=CorvanaSvcConfig,descripcion=Configuracion");
  EXPECT_EQ(a.tolu.InsertLOG("h", "Debian GNU/Linux 12", "sendUpdate::x", 0), 1);
  EXPECT_EQ(Decodificar(a.servicio.Llamadas().back()),
            "/datasnap/rest/TTOLU/InsertLOG/h/Debian GNU/Linux 12/sendUpdate::x/0");
  EXPECT_THROW(a.tolu.GetActualizaciones("NADA"), EDataSnapError);
}

// Whatever a reply holds, the search ends with a line in the window: a field
// that does not convert, is missing its value or is oversized makes the reply
// invalid; the window is free again and its program entry let go.
TEST(Actualizar, MalformedRepliesEndTheSearchWithALine) {
  const std::string largo(3000, 'x');
  const std::string kDatos = "Respuesta no válida del servicio de actualizaciones (GetDatosAPP)";
  const std::string kLista = "Respuesta no válida del servicio de actualizaciones (GetActualizaciones2)";
  const std::string kDescarga = "La dirección de descarga no es https: ";
  struct Caso {
    bool enDatos;  // a field of GetDatosAPP, else of the update entry
    std::string campo, valor;
    std::string ultima;  // the last line (its start)
  };
  const Caso casos[] = {
      {true, "codigo", "abc", kDatos},
      {true, "codigo", "", kDatos},
      {true, "codigo", "99999999999", kDatos},
      {true, "codigo", "70000", kDatos},
      {true, "nombre", "", "Instalador descargado (no se ejecuta): "},
      {true, "nombre", largo, kDatos},
      {true, "nombre", std::string(70000, 'n'), kDatos},  // the whole reply over 64 KiB
      {true, "descripcion", largo, kDatos},
      {false, "fecha", "ayer", kLista},
      {false, "fecha", "", kLista},
      {false, "fecha", "01/02/2026 10:00:00" + largo, kLista},
      {false, "urlInstalacion", "ftp://127.0.0.1/x", kDescarga},
      {false, "urlInstalacion", "", kDescarga},
      {false, "urlInstalacion", "https://127.0.0.1/" + largo, kLista},
      {false, "urlInstruccionesInstalacion", largo, kLista},
      {false, "major", "x", kLista},
      {false, "minor", "", kLista},
      {false, "release", "99999999999", kLista},
      {false, "build", largo, kLista},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.campo + "=" + c.valor.substr(0, 30) + (c.valor.size() > 30 ? "..." : ""));
    Actualizador a;
    for (auto& [nombre, valor] : c.enDatos ? a.servicio.datosApp : a.servicio.actualizacion)
      if (nombre == c.campo) valor = c.valor;
    auto v = a.Ventana();
    std::vector<std::string> registro;
    v->registrar = [&](const std::string& d) { registro.push_back(d); };
    EXPECT_NO_THROW(v->Buscar());
    const auto estados = v->Estados();
    ASSERT_FALSE(estados.empty());
    const bool enLinea = std::any_of(estados.end() - std::min<size_t>(3, estados.size()), estados.end(),
                                     [&](const std::string& e) { return e.rfind(c.ultima, 0) == 0; });
    EXPECT_TRUE(enLinea) << estados.back();
    EXPECT_FALSE(v->Ocupado());
    EXPECT_EQ(a.programa.version.programa, nullptr);
    if (c.ultima == kDatos || c.ultima == kLista) {
      EXPECT_EQ(registro.size(), 1u) << "the detail goes to the log";
      EXPECT_THROW(a.Ventana()->ComprobarActualizacionesAutomatico(&a.cliente, &a.programa), EDataSnapError);
      EXPECT_EQ(a.programa.version.programa, nullptr);
    }
  }
}

// An update service that never answers: the window keeps its events (and
// refuses to close) while it waits, and says it cannot reach the service
// once the probes' time is up; a method that never answers ends at the
// limits of "tolu.ini" with a Spanish text.
TEST(Actualizar, ServiceThatNeverAnswers) {
  testing_support::SilentServer mudo;
  Actualizador a(false);
  {
    TIniFile ini(a.dir.File("tolu.ini"));
    ini.WriteString("Server", "URL", mudo.Url("/datasnap/rest/TTOLU/IsAlive"));
    ini.WriteInteger("Server", "ConnectTimeout", 300);
    ini.WriteInteger("Server", "CommunicationTimeout", 400);
  }
  auto v = a.Ventana();
  int ticks = 0;
  bool cerrada = true;
  QTimer reloj;
  QObject::connect(&reloj, &QTimer::timeout, [&] {
    if (++ticks == 10) cerrada = v->close();
  });
  reloj.start(50);
  QElapsedTimer t;
  t.start();
  v->Buscar();
  EXPECT_LT(t.elapsed(), 8000);
  EXPECT_GE(ticks, 20) << "the event loop kept turning";
  EXPECT_FALSE(cerrada) << "a search in progress keeps the window open";
  EXPECT_TRUE(Contiene(v->Estados(), "¡No se puede conectar con el servicio de actualizaciones T.O.L.U.!"));

  a.tolu.Conectar();
  t.restart();
  try {
    a.tolu.GetDatosAPP("ZUBE");
    ADD_FAILURE() << "a call that never answers must fail";
  } catch (const EDataSnapError& e) {
    EXPECT_STREQ(e.what(), "El servidor no ha respondido a tiempo.");
    EXPECT_FALSE(e.detalle.empty());
  }
  EXPECT_LT(t.elapsed(), 3000);
}

// Every line but continuations carries its icon; a long path or checksum
// wraps within the window instead of being cut; the download leaves nothing
// under the common data folder.
TEST(Actualizar, LinesShowTheirIconsAndWholeText) {
  Actualizador a;
  auto v = a.Ventana();
  v->show();
  v->Buscar();
  ASSERT_TRUE(std::filesystem::exists(a.Destino()));
  QCoreApplication::processEvents();
  const QFontMetrics fm(v->lvStatus->font());
  const int ancho = v->lvStatus->columnWidth(2);
  for (int i = 0; i < v->lvStatus->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = v->lvStatus->topLevelItem(i);
    SCOPED_TRACE(item->text(2).toStdString());
    const int imagen = item->data(0, Qt::UserRole).toInt();
    EXPECT_EQ(item->icon(0).isNull(), imagen == -1);
    const QRect necesita = fm.boundingRect(QRect(0, 0, ancho - 12, 100000), Qt::TextWrapAnywhere, item->text(2));
    EXPECT_GE(v->lvStatus->visualItemRect(item).height(), necesita.height()) << "cut";
  }
  EXPECT_FALSE(std::filesystem::exists(a.dir.File("common") + "/Tavero/QXupdates"));
}

// A service that cannot be reached says why in Spanish, in the window and
// in the log (the transport's own text beside it), for a search and for the
// silent check at start; without an address there is nothing to log.
TEST(Actualizar, AServiceOutOfReachSaysWhy) {
  testing_support::SilentServer mudo;
  const std::string sonda = "/datasnap/rest/TTOLU/IsAlive";
  struct Case {
    const char* name;
    std::function<void(Actualizador&, TIniFile&)> ajustes;
    std::string motivo;
    bool registrado = true;
  } cases[] = {
      {"no address", [](Actualizador&, TIniFile&) {}, "No se ha configurado la dirección del servicio.", false},
      {"untrusted certificate",
       [&](Actualizador& a, TIniFile& ini) { ini.WriteString("Server", "URL", a.servicio.server.Url(sonda)); },
       "El certificado del servidor no es de confianza."},
      {"plain http",
       [&](Actualizador& a, TIniFile& ini) {
         ini.WriteString("Server", "URL", "http://127.0.0.1:" + std::to_string(a.servicio.server.Port()) + sonda);
         ini.WriteString("Server", "FicheroCA", a.servicio.server.CaFile());
       },
       "La dirección no es https y la configuración no admite http."},
      {"no answer",
       [&](Actualizador&, TIniFile& ini) {
         ini.WriteString("Server", "URL", mudo.Url(sonda));
         ini.WriteInteger("Server", "CommunicationTimeout", 300);
       },
       "El servidor no ha respondido a tiempo."},
      {"an error status",
       [&](Actualizador& a, TIniFile& ini) {
         ini.WriteString("Server", "URL", a.servicio.server.Url("/datasnap/rest/TTOLU/Ninguno"));
         ini.WriteString("Server", "FicheroCA", a.servicio.server.CaFile());
       },
       "El servicio ha respondido con un error (404)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Actualizador a(false);
    {
      TIniFile ini(a.dir.File("tolu.ini"));
      c.ajustes(a, ini);
    }
    std::vector<std::string> registro;
    auto v = a.Ventana();
    v->registrar = [&](const std::string& linea) { registro.push_back(linea); };
    v->Buscar();
    const auto estados = v->Estados();
    ASSERT_GE(estados.size(), 2u);
    EXPECT_EQ(estados[estados.size() - 2], "¡No se puede conectar con el servicio de actualizaciones T.O.L.U.!");
    EXPECT_EQ(estados.back(), c.motivo);
    auto silenciosa = a.Ventana();
    silenciosa->silencioso = true;
    silenciosa->registrar = v->registrar;
    EXPECT_FALSE(silenciosa->ComprobarActualizacionesAutomatico(&a.cliente, &a.programa));
    EXPECT_TRUE(a.preguntas.empty());
    ASSERT_EQ(registro.size(), c.registrado ? 2u : 0u) << "the search and the silent check";
    for (const std::string& linea : registro) EXPECT_NE(linea.find(c.motivo), std::string::npos) << linea;
  }
}

// The downloaded installer's folder goes to the desktop's opener; when there
// is none, or it finds nothing to open a folder with, a line says so and
// where the folder is.
TEST(Actualizar, AFolderThatCannotBeOpenedIsTold) {
  struct Case {
    const char* name;
    const char* abridor;  // the xdg-open found on the path; nullptr: none
    bool aviso;
  } cases[] = {
      {"no opener", nullptr, true},
      {"no file manager", "#!/bin/sh\necho 'no method available' >&2\nexit 3\n", true},
      {"a file manager", "#!/bin/sh\nexit 0\n", false},
  };
  const std::string camino = getenv("PATH") ? getenv("PATH") : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Actualizador a;
    const std::string bin = a.dir.File("bin");
    std::filesystem::create_directories(bin);
    if (c.abridor) {
      std::ofstream(bin + "/xdg-open") << c.abridor;
      std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
    }
    ::setenv("PATH", bin.c_str(), 1);
    auto v = std::make_unique<TFActualizar>(a.qx, a.ruta, 0, &a.programa, &a.cliente, a.tolu);
    v->carpetas = a.carpetas.get();
    v->abrirCarpeta("/tmp/descargas");
    const std::string aviso = "No se puede abrir la carpeta de la descarga: no hay un gestor de archivos que la abra.";
    // Until the opener has ended and is gone (the failure told by then).
    auto abridores = [] { return QCoreApplication::instance()->findChildren<QProcess*>().size(); };
    for (int i = 0; i < 1000 && abridores() > 0; ++i) {
      QTest::qWait(10);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(abridores(), 0);
    ::setenv("PATH", camino.c_str(), 1);
    EXPECT_EQ(Contiene(v->Estados(), aviso), c.aviso);
    if (c.aviso && !v->Estados().empty()) {
      EXPECT_EQ(v->Estados().back(), "Ábrala usted: /tmp/descargas");
    }
  }
}

// The program's name as the question shows it, however the reply quotes it:
// the whole item, the value after its name, or not at all; never a stray
// quote or a name cut at its first blank.
TEST(Actualizar, TheQuestionNamesTheProgramWhole) {
  struct Case {
    const char* respuesta;
    const char* nombre;
  } cases[] = {
      {"codigo=7,nombre=CorvanaSvcConfig,descripcion=Configuracion", "CorvanaSvcConfig"},
      {"codigo=7,\"nombre=Corvana Web Service\",descripcion=Configuracion", "Corvana Web Service"},
      {"codigo=7,nombre=\"Corvana Web Service\",descripcion=Configuracion", "Corvana Web Service"},
      {"codigo=7, nombre=\"Corvana \"\"Web\"\" Service\" ,descripcion=\"Config, del servicio\"",
       "Corvana \"Web\" Service"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.respuesta);
    Actualizador a;
    a.servicio.datosAppTexto = c.respuesta;
    a.respuesta = 7;
    auto v = a.Ventana();
    v->Buscar();
    ASSERT_EQ(a.preguntas.size(), 1u);
    EXPECT_NE(a.preguntas[0].find(std::string("Última versión disponible: ") + c.nombre + " 1.2.3.4\n"),
              std::string::npos)
        << a.preguntas[0];
  }
}

// The silent check asks its question only once the program says it may (the
// administrator has left the dialogs): asked after that wait, and never when
// the wait ends without it (the program is ending).
TEST(Actualizar, TheSilentCheckAsksOnlyWhenItsTurnComes) {
  struct Case {
    const char* name;
    int turno;  // -1: no wait set; 0: the wait ends without the turn; 1: with it
    bool pregunta;
  } cases[] = {{"no wait", -1, true}, {"its turn came", 1, true}, {"the program ends meanwhile", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Actualizador a;
    std::vector<std::string> orden;
    auto v = a.Ventana();
    v->silencioso = true;
    v->confirmar = [&](const TActualizacion&, const std::string&, const std::string&) {
      orden.push_back("pregunta");
      return 6;
    };
    if (c.turno >= 0)
      v->esperarTurno = [&] {
        orden.push_back("espera");
        return c.turno == 1;
      };
    EXPECT_EQ(v->ComprobarActualizacionesAutomatico(&a.cliente, &a.programa), c.pregunta);
    std::vector<std::string> esperado;
    if (c.turno >= 0) esperado.push_back("espera");
    if (c.pregunta) esperado.push_back("pregunta");
    EXPECT_EQ(orden, esperado);
  }
}

// The status list exports as every list of the program does ("Exportar" in
// its context menu, Ctrl+Alt+E, through the program's export), while it has
// lines; and "Cerrar" closes the window when no search runs.
TEST(Actualizar, TheStatusListExportsAndCerrarCloses) {
  Actualizador a;
  a.respuesta = 7;  // the search that showing the window runs offers a version: not wanted
  auto v = a.Ventana();
  std::vector<QAbstractItemView*> exportadas;
  v->exportar = [&](QAbstractItemView& lista) { exportadas.push_back(&lista); };
  QAction* exportar = nullptr;
  for (QAction* accion : v->lvStatus->actions())
    if (accion->text() == "Exportar") exportar = accion;
  ASSERT_NE(exportar, nullptr) << "in the list's context menu";
  EXPECT_EQ(v->lvStatus->contextMenuPolicy(), Qt::ActionsContextMenu);
  v->show();
  v->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(v.get()));
  // The shortcut is the list's own: it needs the list to have the focus,
  // which it has only in the active window, once the search has ended.
  v->lvStatus->setFocus();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        if (!v->isActiveWindow()) v->activateWindow();
        return !v->Ocupado() && v->lvStatus->topLevelItemCount() > 0 && v->lvStatus->hasFocus();
      },
      10000));
  QTest::keyClick(v->lvStatus, Qt::Key_E, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(exportadas, std::vector<QAbstractItemView*>{v->lvStatus});
  QPushButton* cerrar = nullptr;
  for (QPushButton* b : v->findChildren<QPushButton*>())
    if (b->text() == "Cerrar") cerrar = b;
  ASSERT_NE(cerrar, nullptr);
  QTest::mouseClick(cerrar, Qt::LeftButton);
  EXPECT_FALSE(v->isVisible());
}
