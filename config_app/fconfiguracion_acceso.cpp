// The settings dialog's tab "Acceso": who may call the booking site's and
// the payment gateway's methods ([Web] and [Pasarela]: addresses, user and
// password, kept scrambled) and which proxies the service trusts ([Server]
// ProxiesDeConfianza). Every address list is checked before anything is saved.
#include <QFormLayout>
#include <QGroupBox>
#include <QHostAddress>
#include <QLineEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "config_app/fconfiguracion.h"
#include "config_app/fcorvanasvcdata.h"
#include "foundation/ajustesservicio.h"
#include "platform/inifile.h"

namespace {

struct TSeccionAcceso {
  const char* seccion;  // of CorvanaSvc.ini
  const char* titulo;
  const char* prefijo;  // of the controls' names
  const char* nombreIps;
  QLineEdit* TFConfiguracion::*ips;
  QLineEdit* TFConfiguracion::*usuario;
  QLineEdit* TFConfiguracion::*password;
};

const TSeccionAcceso kSecciones[] = {
    {"Web", "Web de reservas [Web]", "Web", "IPs permitidas (web)", &TFConfiguracion::edWebIPs,
     &TFConfiguracion::edWebUsuario, &TFConfiguracion::edWebPassword},
    {"Pasarela", "Pasarela de pago [Pasarela]", "Pasarela", "IPs permitidas (pasarela)",
     &TFConfiguracion::edPasarelaIPs, &TFConfiguracion::edPasarelaUsuario, &TFConfiguracion::edPasarelaPassword},
};

constexpr LectorAjuste kDlg = LectorAjuste::Dialogo;

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// a.b.c.d, every part 0 to 255: what the service reads as an IPv4 address.
bool EsIpv4(const QString& texto) {
  static const QRegularExpression forma(QStringLiteral("^([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})$"));
  const QRegularExpressionMatch m = forma.match(texto);
  if (!m.hasMatch()) return false;
  for (int i = 1; i <= 4; ++i)
    if (m.captured(i).toInt() > 255) return false;
  return true;
}

bool EsIpv6(const QString& texto) {
  QHostAddress a;
  return texto.contains(':') && !texto.contains('%') && a.setAddress(texto) &&
         a.protocol() == QAbstractSocket::IPv6Protocol;
}

// What is wrong with one entry; empty for an address, or a range the list takes.
QString ErrorEntrada(const QString& entrada, bool rangosIpv6) {
  const qsizetype barra = entrada.indexOf('/');
  if (barra < 0) return EsIpv4(entrada) || EsIpv6(entrada) ? QString() : "\"" + entrada + "\" no es una dirección IP";
  const QString red = entrada.left(barra), bits = entrada.mid(barra + 1);
  static const QRegularExpression digitos(QStringLiteral("^[0-9]{1,3}$"));
  const bool numero = digitos.match(bits).hasMatch();
  if (EsIpv4(red) && numero && bits.toInt() <= 32) return {};
  if (EsIpv6(red) && numero && bits.toInt() <= 128)
    return rangosIpv6 ? QString() : "\"" + entrada + "\": aquí los rangos son solo IPv4 (a.b.c.d/n)";
  return "\"" + entrada + "\" no es un rango de direcciones válido";
}

// What is wrong with a comma list of addresses and ranges, as "<name>: <what>.\n"; empty when nothing.
std::string ErrorLista(const QLineEdit& lista, const char* nombre, bool rangosIpv6) {
  for (const QString& parte : lista.text().split(',')) {
    const QString entrada = parte.trimmed();
    if (entrada.isEmpty()) continue;
    const QString error = ErrorEntrada(entrada, rangosIpv6);
    if (!error.isEmpty()) return std::string(nombre) + ": " + S(error) + ".\n";
  }
  return {};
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
        ->setToolTip(QStringLiteral("Direcciones IPv4 o IPv6 y rangos a.b.c.d/n, separados por comas.\n"
                                    "Sin IPs ni usuario solo se atiende a los clientes de esta máquina."));
    this->*s.usuario = campo(f, QStringLiteral("Usuario:"), prefijo + "Usuario");
    this->*s.password = campo(f, QStringLiteral("Password:"), prefijo + "Password");
    (this->*s.password)->setEchoMode(QLineEdit::Password);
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
  const TIniFile& ini = *FCorvanaSvcData->IniFile;
  for (const TSeccionAcceso& s : kSecciones) {
    (this->*s.ips)->setText(Q(LeerAjusteTexto(ini, s.seccion, "IPsPermitidas", kDlg)));
    (this->*s.usuario)->setText(Q(LeerAjusteTexto(ini, s.seccion, "Usuario", kDlg)));
    try {
      (this->*s.password)->setText(Q(LeerAjusteSecreto(ini, s.seccion, "Password", kDlg)));
    } catch (...) {
      // A password that does not unscramble leaves the edit as it was.
    }
  }
  edProxies->setText(Q(LeerAjusteTexto(ini, "Server", "ProxiesDeConfianza", kDlg)));
}

std::string TFConfiguracion::ErroresAcceso() const {
  std::string errores;
  // The service compares an IPv6 address of these lists whole: no IPv6 ranges there.
  for (const TSeccionAcceso& s : kSecciones) errores += ErrorLista(*(this->*s.ips), s.nombreIps, false);
  return errores + ErrorLista(*edProxies, "Proxies de confianza", true);
}

void TFConfiguracion::GuardarAcceso() {
  TIniFile& ini = *FCorvanaSvcData->IniFile;
  for (const TSeccionAcceso& s : kSecciones) {
    EscribirAjusteTexto(ini, s.seccion, "IPsPermitidas", S((this->*s.ips)->text().trimmed()));
    EscribirAjusteTexto(ini, s.seccion, "Usuario", S((this->*s.usuario)->text()));
    EscribirAjusteSecreto(ini, s.seccion, "Password", S((this->*s.password)->text()));
  }
  EscribirAjusteTexto(ini, "Server", "ProxiesDeConfianza", S(edProxies->text().trimmed()));
}
