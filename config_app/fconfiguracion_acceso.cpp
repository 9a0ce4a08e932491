// The settings dialog's tab "Acceso": who may call the booking site's and
// the payment gateway's methods ([Web] and [Pasarela]: addresses, user and
// password, kept scrambled), the staff app's calls before its log-in
// ([Mobile]: addresses only) and which proxies the service trusts ([Server]
// ProxiesDeConfianza). Every address list is checked before anything is saved.
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include "config_app/fconfiguracion.h"
#include "config_app/fdatosescritorio.h"
#include "foundation/ajustesservicio.h"
#include "platform/addresslist.h"
#include "platform/inifile.h"
#include "platform/notifier.h"

namespace {

struct TSeccionAcceso {
  const char* seccion;  // of CorvanaSvc.ini
  const char* titulo;
  const char* prefijo;  // of the controls' names
  const char* nombreIps;
  QLineEdit* TFConfiguracion::*ips;
  QLineEdit* TFConfiguracion::*usuario;   // nullptr: the section has no user
  QLineEdit* TFConfiguracion::*password;  // nullptr: nor a password
  const char* ayuda;                      // who the list lets in
};

const char* const kAyudaConUsuario = "Sin IPs ni usuario solo se atiende a los clientes de esta máquina.";

const TSeccionAcceso kSecciones[] = {
    {"Web", "Web de reservas [Web]", "Web", "IPs permitidas (web)", &TFConfiguracion::edWebIPs,
     &TFConfiguracion::edWebUsuario, &TFConfiguracion::edWebPassword, kAyudaConUsuario},
    {"Pasarela", "Pasarela de pago [Pasarela]", "Pasarela", "IPs permitidas (pasarela)",
     &TFConfiguracion::edPasarelaIPs, &TFConfiguracion::edPasarelaUsuario, &TFConfiguracion::edPasarelaPassword,
     kAyudaConUsuario},
    {"Mobile", "App del personal [Mobile]", "Mobile", "IPs permitidas (app del personal)",
     &TFConfiguracion::edMobileIPs, nullptr, nullptr,
     "La lista de empresas y los nombres del personal antes de su inicio de sesión.\n"
     "Vacía: se atiende a cualquier cliente."},
};

constexpr LectorAjuste kDlg = LectorAjuste::Dialogo;

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// What is wrong with a comma list of addresses and ranges, as "<name>: <what>.\n"; empty when
// nothing. The service reads the list with the same matcher, so what passes here it takes.
std::string ErrorLista(const QLineEdit& lista, const char* nombre) {
  const AddressList direcciones(S(lista.text()));
  if (direcciones.Unread().empty()) return {};
  return std::string(nombre) + ": \"" + direcciones.Unread().front() +
         "\" no es una direcci\xC3\xB3n IP ni un rango de direcciones v\xC3\xA1lido.\n";
}

}  // namespace

void TFConfiguracion::CrearAcceso(QWidget* tab) {
  auto* lay = new QVBoxLayout(tab);
  auto campo = [](QFormLayout* f, const QString& etiqueta, const QString& nombre) {
    auto* e = new QLineEdit;
    e->setObjectName(nombre);
    f->addRow(etiqueta, e);
    return e;
  };
  // What each list takes is shown in the empty field and in its tip: the tab fits a 640 x 548 screen.
  for (const TSeccionAcceso& s : kSecciones) {
    auto* grupo = new QGroupBox(QString::fromUtf8(s.titulo), tab);
    auto* f = new QFormLayout(grupo);
    const QString prefijo = QStringLiteral("ed") + s.prefijo;
    this->*s.ips = campo(f, QStringLiteral("IPs permitidas:"), prefijo + "IPs");
    (this->*s.ips)->setPlaceholderText(QStringLiteral("203.0.113.10, 198.51.100.0/24"));
    (this->*s.ips)
        ->setToolTip(QStringLiteral("Direcciones IPv4 o IPv6 y rangos (IPv4 o IPv6), separados por comas.\n") +
                     QString::fromUtf8(s.ayuda));
    if (s.usuario) this->*s.usuario = campo(f, QStringLiteral("Usuario:"), prefijo + "Usuario");
    if (s.password) {
      this->*s.password = campo(f, QStringLiteral("Password:"), prefijo + "Password");
      (this->*s.password)->setEchoMode(QLineEdit::Password);
    }
    lay->addWidget(grupo);
  }
  auto* f = new QFormLayout;
  lay->addLayout(f);
  edProxies = campo(f, QStringLiteral("Proxies de confianza:"), QStringLiteral("edProxies"));
  edProxies->setPlaceholderText(QStringLiteral("127.0.0.1, 10.0.0.0/8, fd00::/8"));
  edProxies->setToolTip(QStringLiteral("[Server] ProxiesDeConfianza: los proxies cuyas cabeceras nombran al cliente.\n"
                                       "Direcciones IPv4 o IPv6 y rangos (IPv4 o IPv6), separados por comas."));
  lay->addStretch();
}

void TFConfiguracion::CargarAcceso() {
  const TIniFile& ini = *FDatosEscritorio->IniFile;
  for (const TSeccionAcceso& s : kSecciones) {
    (this->*s.ips)->setText(Q(LeerAjusteTexto(ini, s.seccion, "IPsPermitidas", kDlg)));
    if (!s.usuario) continue;
    (this->*s.usuario)->setText(Q(LeerAjusteTexto(ini, s.seccion, "Usuario", kDlg)));
    try {
      (this->*s.password)->setText(Q(LeerAjusteSecreto(ini, s.seccion, "Password", kDlg)));
    } catch (...) {
      // A password that does not unscramble leaves the edit as it was.
    }
  }
  edProxies->setText(Q(LeerAjusteTexto(ini, "Server", "ProxiesDeConfianza", kDlg)));
}

bool TFConfiguracion::ConfirmarAccesoSinUsuario() {
  // The service warns at every start of a list that admits this machine
  // without a user: behind a proxy every caller comes from it.
  std::string avisos;
  for (const TSeccionAcceso& s : kSecciones) {
    if (!s.usuario) continue;
    const AddressList ips(S((this->*s.ips)->text().trimmed()));
    if ((this->*s.usuario)->text().isEmpty() && (ips.Contains("127.0.0.1") || ips.Contains("::1")))
      avisos += std::string(s.nombreIps) + " admite esta m\xC3\xA1quina sin Usuario.\n";
  }
  if (avisos.empty()) return true;
  return MessageBox(avisos + "\nDetr\xC3\xA1s de un proxy todos los clientes llegan desde esta m\xC3\xA1quina: indique "
                             "Usuario y Password en la pesta\xC3\xB1"
                             "a \"Acceso\". \xC2\xBF"
                             "Desea guardar la configuraci\xC3\xB3n de todos modos?",
                    FDatosEscritorio->ProductTitle, MsgKind::Warning, mbYesNo) == mrYes;
}

std::string TFConfiguracion::ErroresAcceso() const {
  std::string errores;
  for (const TSeccionAcceso& s : kSecciones) errores += ErrorLista(*(this->*s.ips), s.nombreIps);
  return errores + ErrorLista(*edProxies, "Proxies de confianza");
}

void TFConfiguracion::GuardarAcceso() {
  TIniFile& ini = *FDatosEscritorio->IniFile;
  for (const TSeccionAcceso& s : kSecciones) {
    EscribirAjusteTexto(ini, s.seccion, "IPsPermitidas", S((this->*s.ips)->text().trimmed()));
    if (!s.usuario) continue;
    EscribirAjusteTexto(ini, s.seccion, "Usuario", S((this->*s.usuario)->text()));
    EscribirAjusteSecreto(ini, s.seccion, "Password", S((this->*s.password)->text()));
  }
  EscribirAjusteTexto(ini, "Server", "ProxiesDeConfianza", S(edProxies->text().trimmed()));
}
