// The settings dialog: loading and saving "CorvanaSvc.ini", its checks, the
// tabs per schema generation, the path edit, the dynamic-DNS test, the test
// mail and the older schema's web-booking customer and room lists.
#include "config_app/fconfiguracion.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>

#include "escritorio_fixture.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/inifile.h"
#include "platform/scramble.h"
#include "platform/servicecontrol.h"
#include "platform/stringlist.h"
#include "support/fake_http_server.h"
#include "support/fake_smtp_server.h"
#include "support/silent_server.h"

using namespace escritorio_test;
using testing_support::FakeHttpRequest;
using testing_support::FakeHttpResponse;
using testing_support::FakeHttpServer;

namespace {

std::string Cifrada(const std::string& s) {
  return ScrambleString(s, kSettingsScrambleKey, kSettingsScrambleC1, kSettingsScrambleC2);
}

std::string Contenido(const std::string& ruta) {
  std::ifstream in(ruta, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Every key the dialog owns, with a value other than its default.
const std::vector<std::array<std::string, 3>>& AjustesDistintos() {
  static const std::vector<std::array<std::string, 3>> v = {
      {"Server", "HttpPort", "8443"},
      {"Server", "BDPort", "3051"},
      {"No-Ip", "HabilitarNoIp", "1"},
      {"No-Ip", "Host", "hotel.ddns.net"},
      {"No-Ip", "Usuario", "cuenta"},
      {"Reservas", "AnularReservasNoPagadas", "1"},
      {"Reservas", "IntervaloAnularReservas", "35"},
      {"Reservas", "FechaAnularReservas", "15/03/2024"},
      {"Reservas", "MotivoAnulacion", "Pago rechazado, sin aviso"},
      {"Reservas", "AnularReservasSinIntentoPago", "1"},
      {"Reservas", "AumentarDispChannel", "1"},
      {"Reservas", "AvisoEmailAnulaciones", "1"},
      {"Email", "DestinatarioEmail", "recepcion@hotel.test"},
      {"Email", "RemitenteEmail", "Hotel Sol"},
      {"Email", "DirRemitenteEmail", "web@hotel.test"},
      {"Email", "HostSMTPEmail", "smtp.hotel.test"},
      {"Email", "PuertoSMTPEmail", "587"},
      {"Email", "UsuarioSMTPEmail", "usuario"},
      {"Email", "TLSEmail", "1"},
      {"Email", "SSLEmail", "5"},
      {"Email", "AutentificacionEmail", "1"},
      {"Email", "CheckSvc", "1"},
  };
  return v;
}

struct Dialogo : ::testing::Test {
  Escritorio e;
  std::unique_ptr<TFDatosEscritorio> datos;
  std::unique_ptr<TFConfiguracion> dlg;

  void Abrir() {
    e.Ajuste("No-Ip", "URLIPPublica", "http://127.0.0.1:1/");  // no echo page here
    datos = e.Abrir();
    dlg = std::make_unique<TFConfiguracion>();
  }
  std::string Leer(const std::string& s, const std::string& k) {
    return TIniFile(e.IniServicio()).ReadString(s, k, "<ausente>");
  }
  // Every value the test mail needs, the server on this machine at `puerto`.
  void RellenarCorreo(int puerto) {
    for (auto [edit, valor] :
         std::vector<std::pair<QLineEdit*, QString>>{{dlg->edDestinatarios, "recepcion@hotel.test"},
                                                     {dlg->edRemitente, "Hotel Sol"},
                                                     {dlg->edDirRemitente, "web@hotel.test"},
                                                     {dlg->edSMTP, "127.0.0.1"},
                                                     {dlg->edPuerto, QString::number(puerto)},
                                                     {dlg->edUsuario, "usuario"},
                                                     {dlg->edPassword, "clave"}})
      edit->setText(valor);
  }
  // The dialog shown and active, as the administrator has it.
  void Mostrar() {
    dlg->show();
    dlg->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
  }
};

// A server over TLS that answers what the test last set.
struct ServidorRespuesta {
  std::mutex mu;
  FakeHttpResponse respuesta;
  FakeHttpServer servidor{[this](const FakeHttpRequest&) {
                            std::lock_guard<std::mutex> l(mu);
                            return respuesta;
                          },
                          testing_support::FakeHttpTransport::Tls};
  void Responder(const FakeHttpResponse& r) {
    std::lock_guard<std::mutex> l(mu);
    respuesta = r;
  }
};

std::string SinCifrar(const std::string& s) {
  return UnscrambleString(s, kSettingsScrambleKey, kSettingsScrambleC1, kSettingsScrambleC2);
}

}  // namespace

// What the file holds shows in the controls and is written back as it was;
// keys the dialog does not own stay.
TEST_F(Dialogo, KeysRoundTripAndOthersStay) {
  for (const auto& [s, k, v] : AjustesDistintos()) e.Ajuste(s, k, v);
  e.Ajuste("No-Ip", "Password", Cifrada("clave dns"));
  e.Ajuste("Email", "PassSMTPEmail", Cifrada("clave smtp"));
  e.Ajuste("Server", "MaxSesiones", "55");
  e.Ajuste("Server", "URL DS", "https://10.0.0.5:8443/cloud/service/TCorvanaSvc/");
  e.Ajuste("Otra", "Clave", "valor");
  Abrir();
  e.notificador.resto = mrYes;  // saved without a hotel database: the administrator confirms it
  EXPECT_EQ(dlg->edHttpPort->text(), "8443");
  EXPECT_EQ(dlg->cbIntervaloTiempoV4->currentText(), "35");
  EXPECT_EQ(dlg->dpFechaMinimaV4->date(), QDate(2024, 3, 15));
  EXPECT_EQ(dlg->ednoipPassword->text(), "clave dns");
  EXPECT_EQ(dlg->edPassword->text(), "clave smtp");
  EXPECT_EQ(dlg->cbVersionSSL->currentText(), "STARTTLS (587)") << "port 587";
  EXPECT_FALSE(dlg->Cambiado());

  TIniFile(e.IniServicio()).EraseSection("Email");  // saving writes it all again
  ASSERT_TRUE(dlg->GuardarIni());
  for (const auto& [s, k, v] : AjustesDistintos()) {
    SCOPED_TRACE(s + "/" + k);
    EXPECT_EQ(Leer(s, k), v);
  }
  const TIniFile ini(e.IniServicio());
  EXPECT_EQ(UnscrambleString(Leer("No-Ip", "Password"), kSettingsScrambleKey, kSettingsScrambleC1, kSettingsScrambleC2),
            "clave dns");
  EXPECT_EQ(
      UnscrambleString(Leer("Email", "PassSMTPEmail"), kSettingsScrambleKey, kSettingsScrambleC1, kSettingsScrambleC2),
      "clave smtp");
  EXPECT_EQ(Leer("Server", "MaxSesiones"), "55");
  EXPECT_EQ(Leer("Server", "URL DS"), "https://10.0.0.5:8443/cloud/service/TCorvanaSvc/");
  EXPECT_EQ(Leer("Otra", "Clave"), "valor");
}

// A bad port or interval is shown and nothing at all is written.
TEST_F(Dialogo, BadValuesLeaveTheFileUnchanged) {
  e.Ajuste("Server", "HttpPort", "8090");
  Abrir();
  struct Caso {
    const char* nombre;
    std::function<void(TFConfiguracion&)> estropear;
  };
  const Caso casos[] = {
      {"http port 0", [](TFConfiguracion& d) { d.edHttpPort->setText("0"); }},
      {"http port 70000", [](TFConfiguracion& d) { d.edHttpPort->setText("70000"); }},
      {"empty firebird port", [](TFConfiguracion& d) { d.edBDPort->setText(""); }},
      {"no interval", [](TFConfiguracion& d) { d.cbIntervaloTiempoV4->setCurrentIndex(-1); }},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    dlg->CargarIni();
    dlg->ednoipHost->setText("otro.ddns.net");
    c.estropear(*dlg);
    const std::string antes = Contenido(e.IniServicio());
    e.notificador.vistos.clear();
    EXPECT_FALSE(dlg->GuardarIni());
    EXPECT_EQ(Contenido(e.IniServicio()), antes);
    ASSERT_EQ(e.notificador.vistos.size(), 1u);
    EXPECT_EQ(e.notificador.vistos[0].kind, MsgKind::Warning);
    EXPECT_TRUE(dlg->Cambiado());
  }
}

// The tabs follow the hotel database's schema generation; the mail account
// is on every one, since both notices the dialog can switch on go through it.
TEST_F(Dialogo, TabsPerSchemaGeneration) {
  struct Caso {
    int mayor;  // -1: no database named
    bool reservas, email;
  };
  const Caso casos[] = {{-1, false, true}, {0, true, true}, {4, true, true}, {5, false, true}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.mayor);
    Escritorio local;
    if (c.mayor >= 0) local.CrearHotel(c.mayor, c.mayor < 5);
    local.Ajuste("No-Ip", "URLIPPublica", "http://127.0.0.1:1/");
    auto d = local.Abrir();
    TFConfiguracion dialogo;
    QTabWidget& t = *dialogo.pcOtras;
    EXPECT_EQ(t.isTabVisible(t.indexOf(dialogo.tsHabitaciones)), c.reservas);
    EXPECT_EQ(t.isTabVisible(t.indexOf(dialogo.tsEmail)), c.email);
    EXPECT_EQ(t.isTabEnabled(t.indexOf(dialogo.tsEmail)), c.email);
    for (QWidget* siempre : {dialogo.tsConexion, dialogo.tsPasarela, dialogo.tsConfigAdicional})
      EXPECT_TRUE(t.isTabVisible(t.indexOf(siempre)));
    EXPECT_TRUE(local.notificador.vistos.empty()) << "opened through the embedded engine without a question";
  }
}

// The path acts when its editing ends: quotes go, the database opens once.
TEST_F(Dialogo, PathActsWhenEditingEnds) {
  const std::string ruta = e.CrearHotel(5);
  e.Ajuste("DB Access", "BD", "");
  Abrir();
  dlg->edBD->setText(QString::fromStdString("\"" + ruta + "\""));
  EXPECT_FALSE(datos->BDCorvana.Connected()) << "typing opens nothing";
  emit dlg->edBD->editingFinished();
  EXPECT_EQ(dlg->edBD->text().toStdString(), ruta);
  EXPECT_TRUE(datos->BDCorvana.Connected());
  EXPECT_FALSE(dlg->pcOtras->isTabVisible(dlg->pcOtras->indexOf(dlg->tsHabitaciones)));
  EXPECT_TRUE(dlg->Cambiado());
}

// The dynamic-DNS test over HTTPS with the account in the Authorization header.
TEST_F(Dialogo, DynamicDnsTest) {
  ServidorRespuesta fijo;
  FakeHttpServer& servidor = fijo.servidor;
  e.Ajuste("Server", "FicheroCA", servidor.CaFile());
  e.Ajuste("No-Ip", "URLActualizacion", servidor.Url("/nic/update"));
  Abrir();
  dlg->ednoipHost->setText("hotel.ddns.net");
  dlg->ednoipUsuario->setText("cuenta");
  dlg->ednoipPassword->setText("secreto");
  const std::string fichero = Contenido(e.IniServicio());
  // Each answer of the provider in Spanish, a failure beside the warning icon.
  struct Caso {
    FakeHttpResponse r;
    const char* mensaje;
    const char* ip;
    MsgKind icono = MsgKind::Warning;
  };
  const Caso casos[] = {
      {{200, "OK", {}, "good 5.6.7.8"},
       "Servidor No-ip actualizado: La IP ha cambiado a 5.6.7.8",
       "5.6.7.8",
       MsgKind::Information},
      {{200, "OK", {}, "nochg 1.2.3.4"},
       "Servidor No-ip actualizado: La IP no ha cambiado.",
       "1.2.3.4",
       MsgKind::Information},
      {{200, "OK", {}, "abuse"}, "Servidor No-ip no actualizado: la cuenta está bloqueada por abuso.", "1.2.3.4"},
      {{200, "OK", {}, "nohost"}, "Servidor No-ip no actualizado: el host indicado no existe en la cuenta.", "1.2.3.4"},
      {{200, "OK", {}, "badauth"},
       "Servidor No-ip no actualizado: el usuario o la contraseña no son correctos.",
       "1.2.3.4"},
      {{200, "OK", {}, "badagent"},
       "Servidor No-ip no actualizado: el servidor no acepta las peticiones de este programa.",
       "1.2.3.4"},
      {{200, "OK", {}, "!donator"}, "Servidor No-ip no actualizado: la cuenta no admite esta petición.", "1.2.3.4"},
      {{200, "OK", {}, "911"},
       "Servidor No-ip no actualizado: fallo del servidor No-ip; inténtelo de nuevo dentro de 30 minutos.",
       "1.2.3.4"},
      {{200, "OK", {}, "raro"},
       "Servidor No-ip no actualizado: respuesta desconocida del servidor (detalle en el registro).",
       "1.2.3.4"},
      {{401, "Unauthorized", {}, "badauth"},
       "Error actualizando ip: El servidor ha rechazado el usuario o la contraseña.",
       "1.2.3.4"},
      {{503, "Service Unavailable", {}, ""},
       "Error actualizando ip: El servidor ha respondido con un error (503).",
       "1.2.3.4"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.mensaje);
    fijo.Responder(c.r);
    e.notificador.vistos.clear();
    dlg->btnoipClick();
    EXPECT_FALSE(dlg->btnoip->isEnabled()) << "one test at a time";
    ASSERT_TRUE(ProcesarHasta([&] { return !e.notificador.vistos.empty(); }));
    EXPECT_TRUE(dlg->btnoip->isEnabled());
    ASSERT_EQ(e.notificador.vistos.size(), 1u);
    EXPECT_EQ(e.notificador.vistos[0].text, c.mensaje);
    EXPECT_EQ(e.notificador.vistos[0].kind, c.icono);
    EXPECT_EQ(datos->UltimaIPPublica, c.ip);
  }
  // No host: refused before any request.
  dlg->ednoipHost->setText("");
  e.notificador.vistos.clear();
  dlg->btnoipClick();
  EXPECT_TRUE(dlg->btnoip->isEnabled());
  EXPECT_EQ(e.notificador.Textos(), std::vector<std::string>{"Error actualizando ip: No se ha indicado el host."});
  const auto peticiones = servidor.Requests();
  ASSERT_EQ(peticiones.size(), std::size(casos));
  EXPECT_EQ(peticiones[0].target, "/nic/update?hostname=hotel.ddns.net&myip=");
  EXPECT_EQ(peticiones[0].headers.at("authorization"), "Basic Y3VlbnRhOnNlY3JldG8=");
  EXPECT_EQ(Contenido(e.IniServicio()), fichero) << "the test writes no setting";
  const auto log = TextosLog(datos->LogPath());
  EXPECT_NE(std::find(log.begin(), log.end(), "Error actualizando ip: HTTP/1.1 401 Unauthorized"), log.end())
      << "the server's own words in the log";
  EXPECT_NE(std::find(log.begin(), log.end(), "Error actualizando ip: respuesta \"raro\""), log.end());
}

// The test mail goes with the values as typed: text and an ISO-8859-1 HTML
// part; a missing value is refused before any connection.
TEST_F(Dialogo, TestMail) {
  testing_support::FakeSmtpServer smtp;
  e.Ajuste("Email", "PermitirSinTLS", "1");
  Abrir();
  EXPECT_FALSE(dlg->lbAvisoSinTLS->isHidden()) << "mail without TLS is allowed: the dialog warns";
  dlg->edDestinatarios->setText("recepcion@hotel.test");
  dlg->edRemitente->setText("Hotel Sol");
  dlg->edDirRemitente->setText("web@hotel.test");
  dlg->edSMTP->setText("127.0.0.1");
  dlg->edPuerto->setText(QString::number(smtp.Port()));
  dlg->edUsuario->setText("usuario");
  dlg->edPassword->setText("");
  dlg->btTestEmailClick();
  ASSERT_EQ(e.notificador.vistos.size(), 1u);
  EXPECT_EQ(e.notificador.vistos[0].text,
            "Fallo al enviar: se deben de completar todos los campos para el envío de e-mail.");
  EXPECT_TRUE(smtp.Sessions().empty());

  dlg->edPassword->setText("clave smtp");
  // "Usar autenticación" logs in by AUTH LOGIN; a mail that went says so,
  // also where a successful autoconfiguration had hidden the status.
  struct Envio {
    bool autenticacion;
    const char* mecanismo;
  };
  for (const Envio env : {Envio{false, "PLAIN"}, Envio{true, "LOGIN"}}) {
    SCOPED_TRACE(env.mecanismo);
    dlg->cbAutenticacion->setChecked(env.autenticacion);
    dlg->lbSMTPEstado->hide();
    dlg->btTestEmailClick();
    ASSERT_TRUE(ProcesarHasta([&] { return dlg->lbSMTPEstado->text() == "E-mail enviado"; }));
    EXPECT_FALSE(dlg->lbSMTPEstado->isHidden());
  }
  const auto sesiones = smtp.WaitForSessions(2);
  ASSERT_EQ(sesiones.size(), 2u);
  for (size_t i = 0; i < 2; ++i) EXPECT_EQ(sesiones[i].authPassword, "clave smtp");
  EXPECT_EQ(sesiones[0].authMechanism, "PLAIN");
  EXPECT_EQ(sesiones[1].authMechanism, "LOGIN");
  EXPECT_NE(sesiones[0].data.find("multipart/alternative"), std::string::npos);
  EXPECT_NE(sesiones[0].data.find("Content-Type: text/html; charset=ISO-8859-1"), std::string::npos);
  EXPECT_EQ(e.notificador.vistos.size(), 1u) << "no error box";
}

// The generic web-booking customer takes the first free code down from 999999999.
TEST_F(Dialogo, GenericCustomerWalksDownFromTheTopCode) {
  struct Caso {
    const char* nombre;
    std::vector<std::string> filas;  // "code,name"
    const char* codigo;
    const char* mensaje;  // nullptr: none
  };
  const Caso casos[] = {
      {"no customers at the top", {"15,Juan"}, "999999999", nullptr},
      {"two top codes taken", {"999999999,Ana", "999999998,Luis"}, "999999997", nullptr},
      {"already there", {"999999999,Ana", "999999998,RESERVA WEB"}, "999999998", "El cliente RESERVA WEB ya existe"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Escritorio local;
    local.CrearHotel(4, true);
    local.EjecutarHotel({"DELETE FROM CLIENTE"});
    for (const std::string& f : c.filas) {
      const size_t coma = f.find(',');
      local.EjecutarHotel(
          {"INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (" + f.substr(0, coma) + ", '" + f.substr(coma + 1) + "')"});
    }
    local.Ajuste("No-Ip", "URLIPPublica", "http://127.0.0.1:1/");
    auto d = local.Abrir();
    TFConfiguracion dialogo;
    dialogo.bbCrearClienteClick();
    EXPECT_EQ(dialogo.edCliente->text().toStdString(), c.codigo);
    EXPECT_EQ(dialogo.lbNombreCliente->text(), "RESERVA WEB");
    if (c.mensaje) {
      ASSERT_EQ(local.notificador.vistos.size(), 1u);
      EXPECT_EQ(local.notificador.vistos[0].text, c.mensaje);
    }
    TIBQuery q(d->BDCorvana, d->IBTransaction1);
    EXPECT_EQ(OpenSQL(q, {"SELECT COUNT(*) FROM CLIENTE WHERE NOMBRE = 'RESERVA WEB'"}).Fields(0).AsInteger(), 1);
  }
}

// On the older schema the checked room types are saved, the other list's
// section emptied; the code edit's customer is looked up.
TEST_F(Dialogo, RoomListsAndCustomerOfTheOlderSchema) {
  e.CrearHotel(4, true);
  e.Ajuste("NumerosHabitaciones", "101  ( DOB )", "");
  Abrir();
  ASSERT_GT(dlg->clbTiposHab->count(), 1);
  EXPECT_TRUE(dlg->clbHabitaciones->isHidden());
  dlg->clbTiposHab->item(1)->setCheckState(Qt::Checked);
  const std::string marcado = dlg->clbTiposHab->item(1)->text().toStdString();
  EXPECT_EQ(marcado.find("  ( "), marcado.find(' ')) << marcado;
  dlg->cbEstadoReserva->setCurrentText("Confirmada");
  ASSERT_TRUE(dlg->GuardarIni());
  TStringList tipos, habitaciones;
  TIniFile(e.IniServicio()).ReadSection("TiposHabitaciones", tipos);
  TIniFile(e.IniServicio()).ReadSection("NumerosHabitaciones", habitaciones);
  ASSERT_EQ(tipos.Count(), 1);
  EXPECT_EQ(tipos[0], marcado);
  EXPECT_EQ(habitaciones.Count(), 0);
  EXPECT_EQ(Leer("Reservas", "EstadoReserva"), "Confirmada");

  dlg->edCliente->setText("424242");
  dlg->edClienteExit();
  EXPECT_EQ(e.notificador.Textos().back(), "El cliente indicado no existe en Corvana");
  EXPECT_EQ(dlg->edCliente->text(), "0");
}

// Autoconfiguration fills server, port, TLS and user from the provider's
// document; a domain the mirror does not hold says so; without a mirror
// address the button is off.
TEST_F(Dialogo, ProviderAutoconfiguration) {
  const std::string documento =
      "<?xml version=\"1.0\"?><clientConfig version=\"1.1\"><emailProvider id=\"hotel.test\">"
      "<domain>hotel.test</domain><outgoingServer type=\"smtp\"><hostname>smtp.hotel.test</hostname>"
      "<port>587</port><socketType>STARTTLS</socketType><username>%EMAILADDRESS%</username>"
      "<authentication>password-cleartext</authentication></outgoingServer></emailProvider></clientConfig>";
  FakeHttpServer servidor(
      [&](const FakeHttpRequest& r) {
        if (r.target == "/isp/v1.1/hotel.test") return FakeHttpResponse{200, "OK", {}, documento};
        return FakeHttpResponse{404, "Not Found", {}, ""};
      },
      testing_support::FakeHttpTransport::Tls);
  {
    Abrir();
    EXPECT_FALSE(dlg->btSMTPAutoconfig->isEnabled());
    dlg.reset();
  }
  e.Ajuste("Server", "FicheroCA", servidor.CaFile());
  e.Ajuste("Email", "URLAutoconfiguracion", servidor.Url(""));
  dlg = std::make_unique<TFConfiguracion>();
  EXPECT_TRUE(dlg->btSMTPAutoconfig->isEnabled());
  dlg->edDirRemitente->setText("web@otro.test");
  dlg->btSMTPAutoconfigClick();
  ASSERT_TRUE(ProcesarHasta([&] { return dlg->btSMTPAutoconfig->isEnabled(); }));
  EXPECT_EQ(dlg->lbSMTPEstado->text(), "Dominio no encontrado");
  EXPECT_FALSE(dlg->lbSMTPEstado->isHidden());

  dlg->edDirRemitente->setText("web@hotel.test");
  dlg->btSMTPAutoconfigClick();
  EXPECT_FALSE(dlg->btSMTPAutoconfig->isEnabled()) << "one look-up at a time";
  ASSERT_TRUE(ProcesarHasta([&] { return dlg->btSMTPAutoconfig->isEnabled(); }));
  EXPECT_EQ(dlg->edSMTP->text(), "smtp.hotel.test");
  EXPECT_EQ(dlg->edPuerto->text(), "587");
  EXPECT_TRUE(dlg->cbTLS->isChecked());
  EXPECT_EQ(dlg->edUsuario->text(), "web@hotel.test");
  EXPECT_TRUE(dlg->lbSMTPEstado->isHidden());
  EXPECT_TRUE(dlg->Cambiado());
}

// Pages and servers that never answer freeze nothing: the dialog opens at
// once with "…" for the public address, each test returns at once, and
// within [Escritorio] LimiteRed every one says in Spanish that nobody
// answered; the library's own text goes to the log.
TEST_F(Dialogo, ServersThatNeverAnswerFreezeNothing) {
  testing_support::SilentServer mudo;
  e.Ajuste("Escritorio", "LimiteRed", "1");
  e.Ajuste("No-Ip", "URLIPPublica", mudo.Url("/"));
  e.Ajuste("No-Ip", "URLActualizacion", mudo.Url("/nic/update"));
  e.Ajuste("Email", "URLAutoconfiguracion", mudo.Url(""));
  e.Ajuste("Email", "PermitirSinTLS", "1");
  datos = e.Abrir();
  QElapsedTimer reloj;
  reloj.start();
  dlg = std::make_unique<TFConfiguracion>();
  EXPECT_TRUE(dlg->gbNoIp->toolTip().endsWith("IP Pública(…)")) << dlg->gbNoIp->toolTip().toStdString();
  RellenarCorreo(mudo.Port());
  dlg->ednoipHost->setText("hotel.ddns.net");
  dlg->btnoipClick();
  dlg->btSMTPAutoconfigClick();
  EXPECT_LT(reloj.elapsed(), 2000) << "opening and the clicks wait for no server";

  const std::string kNadie = "El servidor no ha respondido a tiempo.";
  const std::string kTitulo = "Mantenimiento IP dinámica (no-ip) - IP Pública(" + kNadie + ")";
  ASSERT_TRUE(ProcesarHasta([&] {
    return e.notificador.vistos.size() == 1 && dlg->btSMTPAutoconfig->isEnabled() &&
           dlg->gbNoIp->toolTip().toStdString() == kTitulo;
  }));
  EXPECT_LT(reloj.elapsed(), 6000);
  EXPECT_EQ(e.notificador.Textos(), std::vector<std::string>{"Error actualizando ip: " + kNadie});
  EXPECT_EQ(dlg->lbSMTPEstado->text().toStdString(), kNadie);

  // The test mail shares the status line: tried after the look-up.
  reloj.restart();
  dlg->btTestEmailClick();
  EXPECT_LT(reloj.elapsed(), 1000);
  EXPECT_EQ(dlg->lbSMTPEstado->text(), "Enviando e-mail…");
  ASSERT_TRUE(ProcesarHasta([&] { return e.notificador.vistos.size() == 2; }));
  EXPECT_EQ(e.notificador.vistos[1].text, "Fallo al enviar: " + kNadie);
  EXPECT_EQ(dlg->lbSMTPEstado->text(), "E-mail no enviado");
  const auto log = TextosLog(datos->LogPath());
  for (const char* linea : {"Error consultando la IP pública: ", "Error actualizando ip: ",
                            "Error enviando el e-mail de prueba: ", "Error consultando la configuración SMTP: "}) {
    SCOPED_TRACE(linea);
    EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                            [&](const std::string& l) { return l.rfind(linea, 0) == 0 && l.size() > strlen(linea); }));
  }
}

// A button that works off the thread gives the keyboard focus back once its
// call is done: the next Space goes to it again, never to "Recargar", and
// nothing typed is lost.
TEST_F(Dialogo, FocusComesBackToTheButtonThatRan) {
  FakeHttpServer servidor(
      [](const FakeHttpRequest&) {
        return FakeHttpResponse{200, "OK", {}, "nochg 1.2.3.4"};
      },
      testing_support::FakeHttpTransport::Tls);
  testing_support::FakeSmtpServer smtp;
  e.Ajuste("Server", "HttpPort", "8790");
  e.Ajuste("Server", "FicheroCA", servidor.CaFile());
  e.Ajuste("No-Ip", "URLActualizacion", servidor.Url("/nic/update"));
  e.Ajuste("Email", "PermitirSinTLS", "1");
  Abrir();
  RellenarCorreo(smtp.Port());
  Mostrar();
  struct Caso {
    const char* nombre;
    QPushButton* boton;
    QWidget* pestana;
  };
  const Caso casos[] = {{"Actualizar ahora", dlg->btnoip, dlg->tsConexion}, {"Probar", dlg->btTestEmail, dlg->tsEmail}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    dlg->edHttpPort->setText("8791");  // typed, not saved
    dlg->pcOtras->setCurrentWidget(c.pestana);
    c.boton->setFocus();
    for (int vez = 0; vez < 2; ++vez) {
      // Space on the focused control: the button the first time, whatever has the focus after.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
      EXPECT_NE(QApplication::focusWidget(), dlg->btnRefresh) << "while the call runs";
      ASSERT_TRUE(ProcesarHasta([&] { return c.boton->isEnabled(); }));
      EXPECT_EQ(QApplication::focusWidget(), c.boton);
    }
    EXPECT_EQ(dlg->edHttpPort->text(), "8791");
    EXPECT_TRUE(dlg->Cambiado());
  }
}

// "Recargar" with unsaved changes asks first; only Yes reads the file again.
TEST_F(Dialogo, ReloadAsksBeforeDiscardingChanges) {
  e.Ajuste("Server", "HttpPort", "8790");
  Abrir();
  dlg->edHttpPort->setText("8791");
  struct Caso {
    int respuesta;
    const char* puerto;
  };
  for (const Caso& c : {Caso{mrNo, "8791"}, Caso{mrYes, "8790"}}) {
    SCOPED_TRACE(c.respuesta);
    e.notificador.vistos.clear();
    e.notificador.respuestas = {c.respuesta};
    dlg->btnRefresh->click();
    ASSERT_EQ(e.notificador.vistos.size(), 1u);
    EXPECT_EQ(e.notificador.vistos[0].text, "¿Descartar los cambios sin guardar?");
    EXPECT_EQ(e.notificador.vistos[0].buttons, mbYesNo);
    EXPECT_EQ(dlg->edHttpPort->text().toStdString(), c.puerto);
  }
  e.notificador.vistos.clear();
  dlg->acRefresh->trigger();
  EXPECT_TRUE(e.notificador.vistos.empty()) << "nothing to lose, nothing asked";
}

// Every way of leaving without saving: with unsaved changes each asks the
// one question, whose buttons take no letter and whose default is No (Enter
// keeps the dialog and what was typed) and only Yes leaves; without changes
// each leaves at once. "Recargar" asks the same and reads the file again.
TEST_F(Dialogo, EveryWayOfLeavingAsksBeforeLosingChanges) {
  e.Ajuste("Server", "HttpPort", "8790");
  struct Salida {
    const char* nombre;
    std::function<void(TFConfiguracion&, const CajasQt&)> salir;
    bool cierra;  // false: the dialog stays, read again
  };
  const Salida salidas[] = {
      {"Escape in the first field",
       [](TFConfiguracion& d, const CajasQt&) {
         d.edHttpPort->setFocus();
         QTest::keyClick(d.edHttpPort, Qt::Key_Escape);
       },
       true},
      {"Escapes walking back from Actualizar ahora",
       [](TFConfiguracion& d, const CajasQt& cajas) {
         d.btnoip->setFocus();
         for (int i = 0; i < 10 && d.isVisible() && cajas.vistas.empty() && QApplication::focusWidget(); ++i)
           QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
       },
       true},
      {"Cerrar", [](TFConfiguracion& d, const CajasQt&) { QTest::mouseClick(d.btnClose, Qt::LeftButton); }, true},
      // Alt+F4 is the window manager's close, as the close box is.
      {"close box or Alt+F4", [](TFConfiguracion& d, const CajasQt&) { d.windowHandle()->close(); }, true},
      {"Recargar", [](TFConfiguracion& d, const CajasQt&) { QTest::mouseClick(d.btnRefresh, Qt::LeftButton); }, false},
  };
  enum Estado { SinCambios, CambiosYEnter, CambiosYSi };
  for (const Salida& s : salidas) {
    for (const Estado estado : {SinCambios, CambiosYEnter, CambiosYSi}) {
      SCOPED_TRACE(std::string(s.nombre) + " / " +
                   (estado == SinCambios      ? "no changes"
                    : estado == CambiosYEnter ? "changes, Enter"
                                              : "changes, Yes"));
      Abrir();
      Mostrar();
      dlg->pcOtras->setCurrentWidget(dlg->tsConexion);
      if (estado != SinCambios) dlg->edHttpPort->setText("8791");
      CajasQt cajas;
      if (estado == CambiosYSi) cajas.respuestas = {QMessageBox::Yes};
      s.salir(*dlg, cajas);
      QCoreApplication::processEvents();
      if (estado == SinCambios) {
        EXPECT_TRUE(cajas.vistas.empty());
        EXPECT_EQ(dlg->isVisible(), !s.cierra);
        continue;
      }
      ASSERT_EQ(cajas.vistas.size(), 1u);
      EXPECT_EQ(cajas.vistas[0].texto, "¿Descartar los cambios sin guardar?");
      EXPECT_EQ(cajas.vistas[0].botones.size(), 2);
      EXPECT_EQ(cajas.vistas[0].porDefecto, "No");
      EXPECT_FALSE(cajas.vistas[0].conAtajos) << "a letter would answer it";
      const bool kept = estado == CambiosYEnter;
      EXPECT_EQ(dlg->isVisible(), kept || !s.cierra);
      if (dlg->isVisible()) {
        EXPECT_EQ(dlg->edHttpPort->text(), kept ? "8791" : "8790");
      }
      EXPECT_EQ(Leer("Server", "HttpPort"), "8790") << "nothing written";
    }
  }
}

// What a person types is never lost: Tab from a page's last field reaches
// "Aceptar" (saving), never "Recargar"; End in a field goes to the end of its
// text; a field being typed in is a change at its first key (a database path
// too, before its editing ends), so leaving asks and Alt+A saves it; and on
// the question a letter answers nothing, Enter and Space answer its default, No.
TEST_F(Dialogo, TypingOnNeverDiscardsChanges) {
  const std::string ruta = e.CrearHotel(5);
  e.Ajuste("DB Access", "BD", "");
  e.Ajuste("Server", "HttpPort", "8790");
  Abrir();
  Mostrar();
  dlg->edHttpPort->setText("8791");
  for (int i = 0; i < dlg->pcOtras->count(); ++i) {
    if (!dlg->pcOtras->isTabVisible(i)) continue;
    SCOPED_TRACE(dlg->pcOtras->tabText(i).toStdString());
    QWidget* pagina = dlg->pcOtras->widget(i);
    dlg->pcOtras->setCurrentIndex(i);
    QWidget* ultimo = nullptr;
    for (QWidget* w = dlg->nextInFocusChain(); w != dlg.get(); w = w->nextInFocusChain())
      if (pagina->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()) ultimo = w;
    ASSERT_NE(ultimo, nullptr);
    ultimo->setFocus();
    QTest::keyClick(ultimo, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), dlg->btnOk) << "from " << ultimo->metaObject()->className();
  }

  dlg->pcOtras->setCurrentWidget(dlg->tsConexion);
  for (QLineEdit* campo : {dlg->edHttpPort, dlg->edBD}) {
    SCOPED_TRACE(campo->objectName().toStdString());
    const QString texto = campo->text();
    campo->setFocus();
    campo->setCursorPosition(0);
    QTest::keyClick(campo, Qt::Key_End);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(campo->text(), texto + " ");
    ASSERT_TRUE(dlg->isVisible());
    campo->setText(texto);
  }

  struct Caso {
    const char* nombre;
    QLineEdit* TFConfiguracion::*campo;  // typed in, key after key
    std::string tecleado;
    std::function<void(TFConfiguracion&)> despues;  // what the administrator does next
    const char* respuesta;                          // typed on the question; nullptr: none is asked
  };
  auto recargar = [](TFConfiguracion& d) { QTest::mouseClick(d.btnRefresh, Qt::LeftButton); };
  auto escape = [](TFConfiguracion& d) {
    d.edHttpPort->setFocus();
    QTest::keyClick(d.edHttpPort, Qt::Key_Escape);
  };
  // Alt+F4 is the window manager's close, as the close box is.
  auto cierre = [](TFConfiguracion& d) { d.windowHandle()->close(); };
  auto altA = [](TFConfiguracion& d) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier); };
  const Caso casos[] = {
      {"a port, Recargar, letters then Enter", &TFConfiguracion::edHttpPort, "8791", recargar, "sy\n"},
      {"a port, Recargar, letters then Space", &TFConfiguracion::edHttpPort, "8791", recargar, "sy "},
      {"a port, Escape in the first field, letters then Space", &TFConfiguracion::edHttpPort, "8791", escape, "SY "},
      {"a path being typed, the close box or Alt+F4, then Enter", &TFConfiguracion::edBD, ruta, cierre, "sy\n"},
      {"a path being typed, Recargar, then Space", &TFConfiguracion::edBD, ruta, recargar, "s "},
      {"a path being typed, Alt+A", &TFConfiguracion::edBD, ruta, altA, nullptr},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    dlg = std::make_unique<TFConfiguracion>();
    Mostrar();
    QLineEdit* campo = (*dlg).*c.campo;
    campo->setFocus();
    campo->selectAll();
    QTest::keyClicks(campo, QString::fromStdString(c.tecleado));
    EXPECT_TRUE(dlg->Cambiado()) << "a change at the first key";
    EXPECT_TRUE(dlg->btnOk->isEnabled());
    CajasQt cajas;
    cajas.tecleo = c.respuesta ? c.respuesta : "";  // "s" of "Sí" in Spanish, "y" of "Yes" in English
    c.despues(*dlg);
    QCoreApplication::processEvents();
    if (!c.respuesta) {
      EXPECT_TRUE(ProcesarHasta([&] { return !dlg->isVisible(); }, 2000)) << "saved and closed";
      EXPECT_TRUE(cajas.vistas.empty()) << cajas.vistas[0].texto.toStdString();
      EXPECT_EQ(Leer("DB Access", "BD"), ruta) << "what was typed, nothing appended";
      continue;
    }
    ASSERT_EQ(cajas.vistas.size(), 1u);
    EXPECT_EQ(cajas.vistas[0].texto, "¿Descartar los cambios sin guardar?");
    EXPECT_FALSE(cajas.vistas[0].abierta) << "Enter or Space answers";
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(campo->text().toStdString(), c.tecleado);
    EXPECT_TRUE(dlg->Cambiado());
    EXPECT_EQ(Leer("DB Access", "BD"), "");
    EXPECT_EQ(Leer("Server", "HttpPort"), "8790");
  }
}

// A path that cannot be opened: one question, its engine text under
// "Detalles"; saving it asks first (No by default); the dialog opened again
// asks nothing and says so beside the path.
TEST_F(Dialogo, UnreachableDatabasePath) {
  const std::string ruta = "/noexiste/HOTEL.FDB";
  Abrir();
  CajasQt cajas;
  cajas.respuestas = {QMessageBox::No, QMessageBox::No};  // the second only if asked twice
  Mostrar();
  dlg->edBD->setFocus();
  QTest::keyClicks(dlg->edBD, QString::fromStdString(ruta));
  QTest::keyClick(dlg->edBD, Qt::Key_Tab);  // leaving the field
  emit dlg->edBD->editingFinished();        // and Qt's own second signal of it
  QCoreApplication::processEvents();
  ASSERT_EQ(cajas.vistas.size(), 1u) << "one question";
  EXPECT_TRUE(cajas.vistas[0].texto.startsWith("No se puede abrir la base de datos"))
      << cajas.vistas[0].texto.toStdString();
  EXPECT_TRUE(cajas.vistas[0].texto.contains(QString::fromStdString(ruta)));
  EXPECT_TRUE(cajas.vistas[0].detalle.contains(QString::fromStdString(ruta))) << "the engine's text";
  EXPECT_EQ(cajas.vistas[0].botones.size(), 2);
  EXPECT_FALSE(datos->BDCorvana.Connected());

  cajas.respuestas.clear();
  const std::string antes = Contenido(e.IniServicio());
  EXPECT_FALSE(dlg->GuardarIni()) << "Enter answers No";
  ASSERT_EQ(cajas.vistas.size(), 2u);
  EXPECT_TRUE(cajas.vistas[1].texto.contains(QString::fromStdString(ruta)));
  EXPECT_EQ(cajas.vistas[1].porDefecto, "No");
  EXPECT_EQ(Contenido(e.IniServicio()), antes);
  cajas.respuestas = {QMessageBox::Yes};
  EXPECT_TRUE(dlg->GuardarIni());
  EXPECT_EQ(Leer("DB Access", "BD"), ruta);
  dlg.reset();

  TFConfiguracion otra;
  EXPECT_EQ(cajas.vistas.size(), 3u) << "no question before the dialog shows";
  auto* estado = otra.findChild<QLabel*>("lbEstadoBD");
  ASSERT_NE(estado, nullptr);
  EXPECT_FALSE(estado->isHidden());
  EXPECT_TRUE(estado->text().startsWith("No se puede abrir la base de datos")) << estado->text().toStdString();
}

// No database path is a path that cannot be opened: told beside it, and
// saved only when the administrator confirms it (No by default). Emptying
// the path of an older-schema database closes it: the "Reservas" tab, which
// reads the database, hides, and its keys stay as they were, save after save.
TEST_F(Dialogo, AnEmptyDatabasePathIsAPathThatCannotBeOpened) {
  e.CrearHotel(4, true);
  e.Ajuste("Reservas", "ClienteGenerico", "15");
  e.Ajuste("Reservas", "EstadoReserva", "Posible");
  e.Ajuste("Reservas", "AsignarHabitacion", "0");
  e.Ajuste("TiposHabitaciones", "DOB", "");
  Abrir();
  auto visible = [&](QWidget* tab) { return dlg->pcOtras->isTabVisible(dlg->pcOtras->indexOf(tab)); };
  EXPECT_TRUE(visible(dlg->tsHabitaciones));
  dlg->edBD->clear();
  emit dlg->edBD->editingFinished();
  EXPECT_FALSE(datos->BDCorvana.Connected());
  EXPECT_EQ(datos->VersionBD, 0);
  EXPECT_FALSE(visible(dlg->tsHabitaciones));
  EXPECT_TRUE(visible(dlg->tsEmail));
  EXPECT_FALSE(dlg->lbEstadoBD->isHidden());
  EXPECT_EQ(dlg->lbEstadoBD->text(), "No se ha indicado la base de datos del hotel.");

  const std::string antes = Contenido(e.IniServicio());
  e.notificador.vistos.clear();
  EXPECT_FALSE(dlg->GuardarIni()) << "No by default";
  ASSERT_EQ(e.notificador.vistos.size(), 1u);
  EXPECT_EQ(e.notificador.vistos[0].kind, MsgKind::Confirmation);
  EXPECT_EQ(e.notificador.vistos[0].buttons, mbYesNo);
  EXPECT_EQ(e.notificador.vistos[0].text.rfind("No se ha indicado la base de datos del hotel.", 0), 0u)
      << e.notificador.vistos[0].text;
  EXPECT_EQ(Contenido(e.IniServicio()), antes);
  e.notificador.respuestas = {mrYes};
  ASSERT_TRUE(dlg->GuardarIni());
  EXPECT_EQ(Leer("DB Access", "BD"), "");

  for (int vez = 0; vez < 2; ++vez) {
    SCOPED_TRACE("opened again, save " + std::to_string(vez + 1));
    e.notificador.vistos.clear();
    dlg = std::make_unique<TFConfiguracion>();
    EXPECT_TRUE(e.notificador.vistos.empty()) << "no question before the dialog shows";
    EXPECT_FALSE(visible(dlg->tsHabitaciones));
    EXPECT_FALSE(dlg->lbEstadoBD->isHidden());
    e.notificador.respuestas = {mrYes};
    ASSERT_TRUE(dlg->GuardarIni());
    EXPECT_EQ(e.notificador.vistos.size(), 1u);
  }
  EXPECT_EQ(Leer("Reservas", "ClienteGenerico"), "15");
  EXPECT_EQ(Leer("Reservas", "EstadoReserva"), "Posible");
  EXPECT_EQ(Leer("TiposHabitaciones", "DOB"), "");
}

// An address list that admits this machine without a user is what the
// service warns about at every start: saving it asks first (No by default),
// naming the list and the tab; with a user, or without this machine, nothing is asked.
TEST_F(Dialogo, AListAdmittingThisMachineWithoutAUserAsksBeforeSaving) {
  e.CrearHotel(5);
  Abrir();
  struct Caso {
    bool web;  // else [Pasarela]
    const char* lista;
    const char* usuario;
    const char* nombrada;  // nullptr: nothing asked
  };
  const Caso casos[] = {
      {true, "127.0.0.1", "", "IPs permitidas (web)"},
      {true, "203.0.113.10, ::1", "", "IPs permitidas (web)"},
      {false, "127.0.0.0/8", "", "IPs permitidas (pasarela)"},
      {true, "127.0.0.1", "reservas-web", nullptr},
      {true, "203.0.113.10", "", nullptr},
      {true, "", "", nullptr},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.web ? "[Web] " : "[Pasarela] ") + c.lista + " / " + c.usuario);
    for (const char* seccion : {"Web", "Pasarela"}) e.Ajuste(seccion, "IPsPermitidas", "");
    dlg->CargarIni();
    (c.web ? dlg->edWebIPs : dlg->edPasarelaIPs)->setText(c.lista);
    (c.web ? dlg->edWebUsuario : dlg->edPasarelaUsuario)->setText(c.usuario);
    e.notificador.vistos.clear();
    if (c.nombrada) {
      const std::string antes = Contenido(e.IniServicio());
      EXPECT_FALSE(dlg->GuardarIni());
      ASSERT_EQ(e.notificador.vistos.size(), 1u);
      const std::string& texto = e.notificador.vistos[0].text;
      EXPECT_NE(texto.find(std::string(c.nombrada) + " admite esta máquina sin Usuario"), std::string::npos) << texto;
      EXPECT_NE(texto.find("pestaña \"Acceso\""), std::string::npos) << texto;
      EXPECT_EQ(e.notificador.vistos[0].buttons, mbYesNo);
      EXPECT_EQ(Contenido(e.IniServicio()), antes);
      e.notificador.respuestas = {mrYes};
    }
    ASSERT_TRUE(dlg->GuardarIni());
    EXPECT_EQ(e.notificador.vistos.size(), c.nombrada ? 2u : 0u);
    EXPECT_EQ(Leer(c.web ? "Web" : "Pasarela", "IPsPermitidas"), c.lista);
  }
}

// A hidden tab is never reached: Ctrl+Tab and Ctrl+Shift+Tab go round the shown ones.
TEST_F(Dialogo, CtrlTabSkipsHiddenTabs) {
  struct Caso {
    int mayor;
    const char* oculta;
  };
  for (const Caso& c : {Caso{5, "Reservas"}, Caso{-1, "Reservas"}}) {  // -1: no database
    SCOPED_TRACE(c.mayor);
    Escritorio local;
    if (c.mayor >= 0) local.CrearHotel(c.mayor, c.mayor < 5);
    local.Ajuste("No-Ip", "URLIPPublica", "http://127.0.0.1:1/");
    auto d = local.Abrir();
    TFConfiguracion dialogo;
    dialogo.show();
    dialogo.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialogo));
    dialogo.edHttpPort->setFocus();
    std::set<QString> vistas;
    for (const Qt::KeyboardModifiers mods :
         {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::ControlModifier | Qt::ShiftModifier}) {
      for (int i = 0; i < 2 * dialogo.pcOtras->count(); ++i) {
        QWidget* foco = QApplication::focusWidget() ? QApplication::focusWidget() : dialogo.pcOtras;
        QTest::keyClick(foco, mods & Qt::ShiftModifier ? Qt::Key_Backtab : Qt::Key_Tab, mods);
        const int actual = dialogo.pcOtras->currentIndex();
        vistas.insert(dialogo.pcOtras->tabText(actual));
        EXPECT_TRUE(dialogo.pcOtras->isTabVisible(actual)) << dialogo.pcOtras->tabText(actual).toStdString();
      }
    }
    EXPECT_EQ(vistas.count(c.oculta), 0u);
    EXPECT_GE(vistas.size(), 3u) << "the shown tabs are reached";
  }
}

// A public-IP lookup that fails says so in the group's caption (whole in its
// tooltip); the last address known is named as such, never as current.
TEST_F(Dialogo, FailedPublicIpLookupSaysSo) {
  ServidorRespuesta fijo;
  e.Ajuste("Server", "FicheroCA", fijo.servidor.CaFile());
  e.Ajuste("No-Ip", "URLIPPublica", fijo.servidor.Url("/"));
  datos = e.Abrir();
  const std::string kTitulo = "Mantenimiento IP dinámica (no-ip) - IP Pública(";
  struct Caso {
    FakeHttpResponse r;
    const char* entre;  // what the parentheses hold
  };
  const Caso casos[] = {
      {{200, "OK", {}, "<html><body>Current IP Address: 1.2.3.4</body></html>"}, "1.2.3.4"},
      {{503, "Service Unavailable", {}, ""}, "El servidor ha respondido con un error (503). Última conocida: 1.2.3.4"},
      {{200, "OK", {}, "<html><body>mantenimiento</body></html>"},
       "La respuesta no contiene la IP pública. Última conocida: 1.2.3.4"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.entre);
    fijo.Responder(c.r);
    TFConfiguracion dialogo;
    const std::string esperado = kTitulo + c.entre + ")";
    EXPECT_TRUE(ProcesarHasta([&] { return dialogo.gbNoIp->toolTip().toStdString() == esperado; }))
        << dialogo.gbNoIp->toolTip().toStdString();
  }
}

// Mail security offers what servers use today: STARTTLS (587) or TLS (465),
// following the port; no protocol that no library speaks.
TEST_F(Dialogo, MailSecurityFollowsThePort) {
  struct Caso {
    const char* puerto;  // nullptr: absent
    const char* ssl;     // nullptr: absent
    const char* elegido;
  };
  const Caso casos[] = {{nullptr, nullptr, "SSL/TLS (465)"},
                        {"587", "0", "STARTTLS (587)"},
                        {"465", "2", "SSL/TLS (465)"},
                        {"25", "5", "STARTTLS (587)"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.puerto ? c.puerto : "absent");
    Escritorio local;
    if (c.puerto) local.Ajuste("Email", "PuertoSMTPEmail", c.puerto);
    if (c.ssl) local.Ajuste("Email", "SSLEmail", c.ssl);
    local.Ajuste("No-Ip", "URLIPPublica", "http://127.0.0.1:1/");
    auto d = local.Abrir();
    TFConfiguracion dialogo;
    QStringList opciones;
    for (int i = 0; i < dialogo.cbVersionSSL->count(); ++i) opciones << dialogo.cbVersionSSL->itemText(i);
    EXPECT_EQ(opciones, QStringList({"STARTTLS (587)", "SSL/TLS (465)"}));
    EXPECT_EQ(dialogo.cbVersionSSL->currentText().toStdString(), c.elegido);
    EXPECT_EQ(dialogo.edPuerto->text().toStdString(), c.puerto ? c.puerto : "465");
  }
  Abrir();
  e.notificador.resto = mrYes;  // saved without a hotel database: the administrator confirms it
  dlg->cbVersionSSL->setCurrentText("STARTTLS (587)");
  EXPECT_EQ(dlg->edPuerto->text(), "587");
  dlg->edPuerto->setText("465");
  EXPECT_EQ(dlg->cbVersionSSL->currentText(), "SSL/TLS (465)");
  ASSERT_TRUE(dlg->GuardarIni());
  EXPECT_EQ(Leer("Email", "PuertoSMTPEmail"), "465");
  EXPECT_EQ(Leer("Email", "SSLEmail"), "5") << "TLS 1.2, the least any connection speaks";
}

// Letters typed in a port are kept and refused at saving, as an empty port is.
TEST_F(Dialogo, LettersInAPortAreRefusedVisibly) {
  Abrir();
  Mostrar();
  for (QLineEdit* puerto : {dlg->edHttpPort, dlg->edBDPort, dlg->edPuerto}) {
    SCOPED_TRACE(puerto->objectName().toStdString());
    dlg->CargarIni();
    dlg->pcOtras->setCurrentWidget(puerto == dlg->edPuerto ? dlg->tsEmail : dlg->tsConexion);
    puerto->setFocus();
    puerto->selectAll();
    QTest::keyClicks(puerto, "8a7b9c");
    EXPECT_EQ(puerto->text(), "8a7b9c") << "nothing dropped silently";
    const std::string antes = Contenido(e.IniServicio());
    e.notificador.vistos.clear();
    EXPECT_FALSE(dlg->GuardarIni());
    ASSERT_EQ(e.notificador.vistos.size(), 1u);
    EXPECT_NE(e.notificador.vistos[0].text.find("el puerto debe ser un número entre 1 y 65535"), std::string::npos)
        << e.notificador.vistos[0].text;
    EXPECT_EQ(Contenido(e.IniServicio()), antes);
    if (puerto != dlg->edPuerto) continue;
    e.notificador.vistos.clear();
    dlg->btTestEmailClick();  // nor does the test mail go to another port
    ASSERT_EQ(e.notificador.vistos.size(), 1u);
    EXPECT_EQ(e.notificador.vistos[0].text, "Fallo al enviar: el puerto debe ser un número entre 1 y 65535.");
  }
}

// The access keys the service warns about at its start have their tab:
// loaded and saved (passwords scrambled), every address list checked first.
TEST_F(Dialogo, AccessSettingsOfTheirOwnTab) {
  e.Ajuste("Web", "IPsPermitidas", "203.0.113.10");
  e.Ajuste("Web", "Usuario", "reservas-web");
  e.Ajuste("Web", "Password", Cifrada("clave web"));
  e.Ajuste("Pasarela", "Password", Cifrada("clave pasarela"));
  e.Ajuste("Server", "ProxiesDeConfianza", "10.0.0.1");
  e.Ajuste("Escritorio", "LimiteRed", "12");
  Abrir();
  e.notificador.resto = mrYes;  // saved without a hotel database: the administrator confirms it
  auto* acceso = dlg->findChild<QWidget*>("tsAcceso");
  ASSERT_NE(acceso, nullptr);
  EXPECT_TRUE(dlg->pcOtras->isTabVisible(dlg->pcOtras->indexOf(acceso)));
  auto campo = [&](const char* nombre) {
    auto* c = dlg->findChild<QLineEdit*>(nombre);
    EXPECT_NE(c, nullptr) << nombre;
    return c;
  };
  QLineEdit* webIPs = campo("edWebIPs");
  QLineEdit* webUsuario = campo("edWebUsuario");
  QLineEdit* webPassword = campo("edWebPassword");
  QLineEdit* pasarelaIPs = campo("edPasarelaIPs");
  QLineEdit* pasarelaUsuario = campo("edPasarelaUsuario");
  QLineEdit* pasarelaPassword = campo("edPasarelaPassword");
  QLineEdit* proxies = campo("edProxies");
  auto* limite = dlg->findChild<QSpinBox*>("seLimiteRed");
  ASSERT_TRUE(webIPs && webUsuario && webPassword && pasarelaIPs && pasarelaUsuario && pasarelaPassword && proxies &&
              limite);
  EXPECT_EQ(webIPs->text(), "203.0.113.10");
  EXPECT_EQ(webUsuario->text(), "reservas-web");
  EXPECT_EQ(webPassword->text(), "clave web");
  EXPECT_EQ(webPassword->echoMode(), QLineEdit::Password);
  EXPECT_EQ(pasarelaPassword->text(), "clave pasarela");
  EXPECT_EQ(pasarelaPassword->echoMode(), QLineEdit::Password);
  EXPECT_EQ(proxies->text(), "10.0.0.1");
  EXPECT_EQ(limite->value(), 12);

  struct Caso {
    QLineEdit* campo;
    const char* valor;
    const char* error;  // nullptr: accepted
  };
  const Caso casos[] = {
      {webIPs, "203.0.113.10, 198.51.100.0/24", nullptr},
      {webIPs, "::1, 2001:db8::5", nullptr},
      {webIPs, "203.0.113.300", "IPs permitidas (web)"},
      {webIPs, "203.0.113.0/33", "IPs permitidas (web)"},
      {webIPs, "reservas.hotel.test", "IPs permitidas (web)"},
      {webIPs, "2001:db8::/32", nullptr},
      {webIPs, "2001:db8::/129", "IPs permitidas (web)"},
      {pasarelaIPs, "198.51.100.20; 198.51.100.21", nullptr},  // ";" separates as "," does
      {pasarelaIPs, "198.51.100.20 198.51.100.21", "IPs permitidas (pasarela)"},
      {proxies, "10.0.0.0/8, 2001:db8::/32, ::1", nullptr},
      {proxies, "10.0.0.0/8 192.168.1.1", "Proxies de confianza"},
      {proxies, "fe80::/129", "Proxies de confianza"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.campo->objectName().toStdString()) + "=" + c.valor);
    dlg->CargarIni();
    c.campo->setText(c.valor);
    const std::string antes = Contenido(e.IniServicio());
    e.notificador.vistos.clear();
    EXPECT_EQ(dlg->GuardarIni(), c.error == nullptr);
    if (c.error) {
      ASSERT_EQ(e.notificador.vistos.size(), 1u);
      EXPECT_NE(e.notificador.vistos[0].text.find(c.error), std::string::npos) << e.notificador.vistos[0].text;
      EXPECT_EQ(Contenido(e.IniServicio()), antes);
    }
  }
  dlg->CargarIni();
  pasarelaIPs->setText("198.51.100.20");
  pasarelaUsuario->setText("pasarela");
  pasarelaPassword->setText("otra clave");
  proxies->setText("");
  limite->setValue(20);
  ASSERT_TRUE(dlg->GuardarIni());
  EXPECT_EQ(Leer("Pasarela", "IPsPermitidas"), "198.51.100.20");
  EXPECT_EQ(Leer("Pasarela", "Usuario"), "pasarela");
  EXPECT_NE(Leer("Pasarela", "Password"), "otra clave");
  EXPECT_EQ(SinCifrar(Leer("Pasarela", "Password")), "otra clave");
  EXPECT_EQ(SinCifrar(Leer("Web", "Password")), "clave web");
  EXPECT_EQ(Leer("Server", "ProxiesDeConfianza"), "");
  EXPECT_EQ(Leer("Escritorio", "LimiteRed"), "20");
}

// A save checks, as it writes, that the service is stopped: the dialog
// opens only then, but a start from elsewhere (the tray, systemctl) may come
// meanwhile. With the service on its way or running nothing is written, and
// the administrator is told why.
TEST_F(Dialogo, ASaveWhileTheServiceRunsWritesNothingAndSaysSo) {
  e.Ajuste("Server", "HttpPort", "9304");
  Abrir();
  e.notificador.resto = mrYes;  // saved without a hotel database: the administrator confirms it
  struct Caso {
    const char* nombre;
    std::optional<ServiceState> estado;  // none: stopped, nothing published
  };
  const Caso casos[] = {
      {"starting", ServiceState::StartPending}, {"running", ServiceState::Running}, {"paused", ServiceState::Paused},
      {"stopping", ServiceState::StopPending},  {"stopped", std::nullopt},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    std::unique_ptr<ServiceStatePublisher> servicio;
    if (c.estado) {
      servicio = std::make_unique<ServiceStatePublisher>(ServiceRunFolder(e.producto));
      servicio->Publish(*c.estado);
    }
    dlg->edHttpPort->setText("9305");
    e.notificador.vistos.clear();
    const std::string antes = Contenido(e.IniServicio());
    EXPECT_EQ(dlg->GuardarIni(), !c.estado);
    if (!c.estado) {
      EXPECT_EQ(Leer("Server", "HttpPort"), "9305");
      continue;
    }
    EXPECT_EQ(Contenido(e.IniServicio()), antes);
    ASSERT_FALSE(e.notificador.vistos.empty());
    const auto& aviso = e.notificador.vistos.back();
    EXPECT_EQ(aviso.kind, MsgKind::Warning);
    EXPECT_NE(aviso.text.find("El servicio está en marcha"), std::string::npos) << aviso.text;
    EXPECT_TRUE(dlg->Cambiado()) << "what was typed stays";
  }
}

// A path of the older generation typed and saved at once (Alt+A keeps the
// focus in it) brings the "Reservas" tab the administrator has not seen:
// the save shows it and asks first; No writes nothing, Yes saves it as shown.
TEST_F(Dialogo, APathOfTheOtherGenerationShowsItsTabBeforeSaving) {
  const std::string ruta = e.CrearHotel(4, true);
  e.Ajuste("DB Access", "BD", "");
  Abrir();
  struct Caso {
    const char* nombre;
    int respuesta;
    bool guarda;
  };
  const Caso casos[] = {{"No, the default", mrNone, false}, {"Yes", mrYes, true}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    dlg->CargarIni();
    dlg->pcOtras->setCurrentWidget(dlg->tsConexion);
    dlg->edBD->setText(QString::fromStdString(ruta));  // typed, its editing not ended
    e.notificador.vistos.clear();
    e.notificador.respuestas = {c.respuesta};
    const std::string antes = Contenido(e.IniServicio());
    EXPECT_EQ(dlg->GuardarIni(), c.guarda);
    EXPECT_EQ(dlg->pcOtras->currentWidget(), dlg->tsHabitaciones) << "the tab in sight";
    ASSERT_EQ(e.notificador.vistos.size(), 1u);
    EXPECT_EQ(e.notificador.vistos[0].buttons, mbYesNo);
    EXPECT_NE(e.notificador.vistos[0].text.find("Reservas"), std::string::npos) << e.notificador.vistos[0].text;
    if (c.guarda) {
      EXPECT_EQ(Leer("DB Access", "BD"), ruta);
    } else {
      EXPECT_EQ(Contenido(e.IniServicio()), antes);
    }
  }
}

// The staff app's list, [Mobile] IPsPermitidas, which the service warns
// about at start, is on the tab "Acceso" beside [Web] and [Pasarela]'s,
// read, checked and written the same way.
TEST_F(Dialogo, TheStaffAppsAddressListIsOnTheAccessTab) {
  e.Ajuste("Mobile", "IPsPermitidas", "192.168.1.0/24");
  Abrir();
  e.notificador.resto = mrYes;  // saved without a hotel database: the administrator confirms it
  auto* moviles = dlg->findChild<QLineEdit*>("edMobileIPs");
  ASSERT_NE(moviles, nullptr);
  EXPECT_EQ(moviles->text(), "192.168.1.0/24");
  EXPECT_TRUE(dlg->findChild<QWidget*>("tsAcceso")->isAncestorOf(moviles));
  struct Caso {
    const char* valor;
    bool acepta;
    const char* guardado;
  };
  const Caso casos[] = {
      {"10.0.0.0/8, 2001:db8::/32", true, "10.0.0.0/8, 2001:db8::/32"},
      {"  192.168.1.7 ", true, "192.168.1.7"},
      {"", true, ""},
      {"192.168.1.300", false, nullptr},
      {"moviles.hotel.test", false, nullptr},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.valor);
    dlg->CargarIni();
    moviles->setText(c.valor);
    e.notificador.vistos.clear();
    const std::string antes = Contenido(e.IniServicio());
    EXPECT_EQ(dlg->GuardarIni(), c.acepta);
    if (c.acepta) {
      EXPECT_EQ(Leer("Mobile", "IPsPermitidas"), c.guardado);
      continue;
    }
    EXPECT_EQ(Contenido(e.IniServicio()), antes);
    ASSERT_EQ(e.notificador.vistos.size(), 1u);
    EXPECT_NE(e.notificador.vistos[0].text.find("IPs permitidas (app del personal)"), std::string::npos)
        << e.notificador.vistos[0].text;
  }
}

#ifdef CORVANA_MAKE_DEMO
// The older-generation demo lists its web rooms as the dialog shows them:
// each shows checked, and a save without a change keeps the lists.
TEST(DialogoDemo, SaveOnTheOlderGenerationDemoKeepsItsRoomLists) {
  Escritorio e;
  QProcess demo;
  demo.start(CORVANA_MAKE_DEMO, {"--anterior", QString::fromStdString(e.dir.path + "/comun")});
  ASSERT_TRUE(demo.waitForFinished(120000));
  ASSERT_EQ(demo.exitCode(), 0) << demo.readAllStandardError().toStdString();
  e.Ajuste("No-Ip", "URLIPPublica", "http://127.0.0.1:1/");
  auto secciones = [&] {
    const TIniFile ini(e.IniServicio());
    std::vector<std::string> out{"AsignarHabitacion=" + ini.ReadString("Reservas", "AsignarHabitacion", "")};
    for (const char* seccion : {"TiposHabitaciones", "NumerosHabitaciones"}) {
      TStringList lineas;
      ini.ReadSectionValues(seccion, lineas);
      for (int i = 0; i < lineas.Count(); ++i) out.push_back(std::string(seccion) + ": " + lineas[i]);
    }
    return out;
  };
  const std::vector<std::string> antes = secciones();
  ASSERT_GT(antes.size(), 2u);
  EXPECT_EQ(antes[1], "NumerosHabitaciones: 101  ( DBL )=");

  auto datos = e.Abrir();
  TFConfiguracion dlg;
  ASSERT_TRUE(dlg.cbAsignarHabitacion->isChecked());
  size_t marcadas = 0;  // a room withdrawn from service is listed, not offered
  for (int i = 0; i < dlg.clbHabitaciones->count(); ++i)
    marcadas += dlg.clbHabitaciones->item(i)->checkState() == Qt::Checked;
  EXPECT_EQ(marcadas, antes.size() - 1);
  ASSERT_TRUE(dlg.GuardarIni());
  EXPECT_EQ(secciones(), antes);
}
#endif
