#include "config_app/fconfiguracion.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "components/erroresred.h"
#include "components/qt/dialogofichero.h"
#include "components/qt/trabajofondo.h"
#include "config_app/buscarcliente.h"
#include "config_app/fdatosescritorio.h"
#include "foundation/ajustesservicio.h"
#include "foundation/datosservicio.h"
#include "platform/datetime.h"
#include "platform/formats.h"
#include "platform/http.h"
#include "platform/inifile.h"
#include "platform/notifier.h"

TFConfiguracion* FConfiguracion = nullptr;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

QLineEdit* Campo(QFormLayout* f, const char* etiqueta, const char* nombre) {
  auto* e = new QLineEdit;
  e->setObjectName(nombre);
  f->addRow(QString::fromUtf8(etiqueta), e);
  return e;
}

QCheckBox* Casilla(QLayout* lay, const char* texto, const char* nombre) {
  auto* c = new QCheckBox(QString::fromUtf8(texto));
  c->setObjectName(nombre);
  lay->addWidget(c);
  return c;
}

// A field whose value is refused: its colours say so, its size stays (a
// border of a style sheet of its own would change its height and move the
// fields below), and its tooltip says why.
void MarcarCampo(QLineEdit& campo, const QString& error) {
  QPalette colores;  // empty: the inherited colours again
  if (!error.isEmpty()) {
    colores = campo.palette();
    colores.setColor(QPalette::Base, QColor(255, 228, 228));
    colores.setColor(QPalette::Text, QColor(176, 0, 0));
  }
  campo.setPalette(colores);
  campo.setToolTip(error);
}

bool EsPuerto(const QString& texto) {
  bool ok = false;
  const int p = texto.trimmed().toInt(&ok);
  return ok && p >= 1 && p <= 65535;
}

// A port: whatever is typed stays in sight (nothing is dropped), and a text
// that is not a port is marked at once and refused when saving.
QLineEdit* CampoPuerto(QFormLayout* f, const char* etiqueta, const char* nombre, bool vacioValido, int maxLen = 0) {
  QLineEdit* e = Campo(f, etiqueta, nombre);
  if (maxLen > 0) e->setMaxLength(maxLen);
  QObject::connect(e, &QLineEdit::textChanged, e, [e, vacioValido](const QString& texto) {
    const bool valido = EsPuerto(texto) || (vacioValido && texto.trimmed().isEmpty());
    MarcarCampo(*e, valido ? QString() : QStringLiteral("El puerto debe ser un número entre 1 y 65535."));
  });
  return e;
}

// The mail security's two choices, and the port each goes with.
const char* const kSeguridadCorreo[] = {"STARTTLS (587)", "SSL/TLS (465)"};
constexpr int kStartTls = 0, kTlsImplicito = 1;
// What [Email] SSLEmail is written as: TLSv1_2 of its list, the least any connection speaks.
constexpr int kSSLEmailTls12 = 5;

TDateTime DeQDate(const QDate& d) { return EncodeDate(d.year(), d.month(), d.day()); }

QDate AQDate(TDateTime t) {
  const DateParts p = DecodeDate(t);
  return QDate(p.year, p.month, p.day);
}

const TIniFile& Ini() { return *FDatosEscritorio->IniFile; }
TIniFile& IniEscritura() { return *FDatosEscritorio->IniFile; }

constexpr LectorAjuste kDlg = LectorAjuste::Dialogo;

// A scroll area that asks for what it holds (Qt's own asks for a share of
// the font), within a limit: it scrolls only on a screen smaller than that.
class TAreaAjustada : public QScrollArea {
 public:
  explicit TAreaAjustada(QWidget* padre) : QScrollArea(padre) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
  }
  QSize limite{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
  QSize minimumSizeHint() const override {
    return widget() ? Dentro(widget()->minimumSizeHint()) : QScrollArea::minimumSizeHint();
  }
  QSize sizeHint() const override {
    return widget() ? Dentro(widget()->sizeHint().expandedTo(widget()->minimumSizeHint())) : QScrollArea::sizeHint();
  }

 private:
  // `s` within the limit; cut in height, it scrolls, and its scroll bar
  // takes room of its own beside what it holds.
  QSize Dentro(QSize s) const {
    QSize r = s.boundedTo(limite);
    if (s.height() > limite.height())
      r.setWidth(std::min(limite.width(), s.width() + verticalScrollBar()->sizeHint().width()));
    return r;
  }

 protected:
  // What it holds has grown (a longer title): the window is asked to grow with it.
  bool viewportEvent(QEvent* event) override {
    if (event->type() == QEvent::LayoutRequest) updateGeometry();
    return QScrollArea::viewportEvent(event);
  }
};

// A group box whose caption is cut to the box's width, the whole caption in
// its tooltip: a long caption (a failure's reason) never widens the window.
class TGrupoRecortado : public QGroupBox {
 public:
  using QGroupBox::QGroupBox;
  void PonerTitulo(const QString& titulo) {
    completo_ = titulo;
    setToolTip(titulo);
    Recortar();
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QGroupBox::resizeEvent(event);
    Recortar();
  }

 private:
  void Recortar() {
    // What the box's frame takes beside its caption, as the style measures it.
    QStyleOptionGroupBox opcion;
    initStyleOption(&opcion);
    const int marco = style()->sizeFromContents(QStyle::CT_GroupBox, &opcion, QSize(0, 0), this).width() +
                      fontMetrics().horizontalAdvance(QLatin1Char(' '));
    const QString corto = fontMetrics().elidedText(completo_, Qt::ElideRight, std::max(0, width() - marco));
    if (corto != title()) setTitle(corto);
  }
  QString completo_;
};

}  // namespace

TFConfiguracion::TFConfiguracion(QWidget* parent) : TFBaseForm(parent) {
  setObjectName(QStringLiteral("FConfiguracion"));
  setWindowTitle(QStringLiteral("Configuración"));
  lbBaseCaption->setText(QStringLiteral("Configuración"));
  // One tab per area, each as large as its controls ask: the dialog can
  // grow, and never shrinks below what shows every label and value unless
  // the screen is smaller, where the tabs scroll above the button row.
  auto* raiz = new QVBoxLayout(pnBaseMain);
  auto* area = new TAreaAjustada(pnBaseMain);
  pcOtras = new QTabWidget;
  tsConexion = new QWidget;
  tsHabitaciones = new QWidget;
  tsPasarela = new QWidget;
  tsEmail = new QWidget;
  tsConfigAdicional = new QWidget;
  tsAcceso = new QWidget;
  tsAcceso->setObjectName(QStringLiteral("tsAcceso"));
  pcOtras->addTab(tsConexion, QStringLiteral("Conexión"));
  pcOtras->addTab(tsHabitaciones, QStringLiteral("Reservas"));
  pcOtras->addTab(tsPasarela, QStringLiteral("Pasarela de Pago"));
  pcOtras->addTab(tsEmail, QStringLiteral("E-mail"));
  pcOtras->addTab(tsConfigAdicional, QStringLiteral("Configuración adicional"));
  pcOtras->addTab(tsAcceso, QStringLiteral("Acceso"));
  auto* conexion = new QVBoxLayout(tsConexion);
  CrearConexion(tsConexion);
  CrearNoIp(tsConexion);
  conexion->addStretch();
  CrearReservas(tsHabitaciones);
  CrearPasarela(tsPasarela);
  CrearEmail(tsEmail);
  CrearAdicional(tsConfigAdicional);
  CrearAcceso(tsAcceso);
  // On a screen smaller than the tabs ask, they scroll and the button row stays in sight.
  area->setWidget(pcOtras);
  raiz->addWidget(area, 1);

  acRefresh = new QAction(QStringLiteral("&Recargar"), this);
  btnRefresh = new QPushButton(QStringLiteral("&Recargar"), btnOk->parentWidget());
  btnRefresh->setMinimumSize(btnOk->minimumSize());
  // As "Cerrar": no tab stop, so that Tab from a page's last field reaches
  // "Aceptar" and never a button that discards what was typed.
  btnRefresh->setFocusPolicy(Qt::ClickFocus);
  static_cast<QHBoxLayout*>(btnOk->parentWidget()->layout())->insertWidget(0, btnRefresh);
  connect(btnRefresh, &QPushButton::clicked, acRefresh, &QAction::trigger);
  connect(acRefresh, &QAction::triggered, this, [this] { acRefreshExecute(); });
  disconnect(acOk, &QAction::triggered, this, nullptr);
  connect(acOk, &QAction::triggered, this, [this] {
    if (GuardarIni()) acOkExecute();
  });
  ConectarCambios();
  SeleccionarCliente = [this](int& codigo) {
    return ::SeleccionarCliente(codigo, FDatosEscritorio->BDCorvana, FDatosEscritorio->IBTransaction1, this);
  };
  FConfiguracion = this;
  CargarIni();
  // What the tabs ask for, within an 800 x 600 screen (and a smaller one once shown).
  resize(sizeHint().expandedTo(QSize(640, 0)).boundedTo(QSize(800, 600)));
}

void TFConfiguracion::LimitarAPantalla(const QSize& sitio) {
  // The tabs scroll in what the rest of the window leaves of the screen.
  auto* area = static_cast<TAreaAjustada*>(pcOtras->parentWidget()->parentWidget());
  area->limite = sitio - (size() - area->size());
  area->updateGeometry();
  // The window's least size follows the new limit now, not at the next event.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  layout()->activate();
}

TFConfiguracion::~TFConfiguracion() {
  if (FConfiguracion == this) FConfiguracion = nullptr;
}

void TFConfiguracion::CrearConexion(QWidget* padre) {
  auto* grupo = new QGroupBox(QStringLiteral("Conexión"), padre);
  auto* f = new QFormLayout(grupo);
  edHttpPort = CampoPuerto(f, "Puerto servidor http:", "edHttpPort", false);
  edBDPort = CampoPuerto(f, "Puerto BD Firebird:", "edBDPort", false);
  edBD = new QLineEdit;
  edBD->setObjectName(QStringLiteral("edBD"));
  auto* examinar = new QPushButton(QStringLiteral("..."));
  auto* fila = new QHBoxLayout;
  fila->addWidget(edBD, 1);
  fila->addWidget(examinar);
  f->addRow(QStringLiteral("Ruta de la base de datos:"), fila);
  // In the status bar, so that the tab does not grow when it shows.
  lbEstadoBD = new QLabel(sbBaseMain);
  lbEstadoBD->setObjectName(QStringLiteral("lbEstadoBD"));
  lbEstadoBD->setStyleSheet(QStringLiteral("color: #b00000"));
  sbBaseMain->addWidget(lbEstadoBD, 1);
  lbEstadoBD->hide();
  // The path opens its database when its editing ends, not at every key (a key marks a change).
  connect(edBD, &QLineEdit::editingFinished, this, &TFConfiguracion::edBDEditingFinished);
  connect(examinar, &QPushButton::clicked, this, [this] {
    const QString f = ElegirFicheroAbrir(this, QStringLiteral("Base de datos"), edBD->text());
    if (f.isEmpty()) return;
    edBD->setText(f);
    edBDEditingFinished();
  });
  padre->layout()->addWidget(grupo);
}

void TFConfiguracion::CrearNoIp(QWidget* padre) {
  auto* grupo = new TGrupoRecortado(padre);
  grupo->PonerTitulo(QStringLiteral("Mantenimiento IP dinámica (no-ip)"));
  gbNoIp = grupo;
  auto* f = new QFormLayout(gbNoIp);
  cbnoip = new QCheckBox(QStringLiteral("Habilitar IP dinámica"));
  cbnoip->setObjectName(QStringLiteral("cbnoip"));
  f->addRow(cbnoip);
  ednoipHost = Campo(f, "Host:", "ednoipHost");
  ednoipUsuario = Campo(f, "Usuario:", "ednoipUsuario");
  ednoipPassword = Campo(f, "Password:", "ednoipPassword");
  ednoipPassword->setEchoMode(QLineEdit::Password);
  btnoip = new QPushButton(QStringLiteral("Actualizar ahora"));
  f->addRow(btnoip);
  connect(btnoip, &QPushButton::clicked, this, &TFConfiguracion::btnoipClick);
  padre->layout()->addWidget(gbNoIp);
}

void TFConfiguracion::CrearReservas(QWidget* tab) {
  auto* lay = new QVBoxLayout(tab);
  auto* f = new QFormLayout;
  lay->addLayout(f);
  cbEstadoReserva = new QComboBox;
  cbEstadoReserva->setEditable(true);
  cbEstadoReserva->addItems({QStringLiteral("Confirmada"), QStringLiteral("No Confirmada"), QStringLiteral("Posible")});
  f->addRow(QStringLiteral("Estado de la reserva:"), cbEstadoReserva);
  edCliente = new QLineEdit;
  edCliente->setValidator(new QIntValidator(0, 2147483647, edCliente));
  bbCrearCliente = new QPushButton(QStringLiteral("+"));
  bbBuscarCliente = new QPushButton(QStringLiteral("?"));
  bbCrearCliente->setToolTip(QStringLiteral("Crear el cliente genérico RESERVA WEB"));
  bbBuscarCliente->setToolTip(QStringLiteral("Buscar un cliente"));
  lbNombreCliente = new QLabel;
  auto* fila = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{edCliente, bbCrearCliente, bbBuscarCliente, lbNombreCliente})
    fila->addWidget(w);
  f->addRow(QStringLiteral("Cliente por defecto:"), fila);
  cbAsignarHabitacion = Casilla(lay, "Asignar habitación", "cbAsignarHabitacion");
  clbTiposHab = new QListWidget;
  clbHabitaciones = new QListWidget;
  clbHabitaciones->hide();
  lay->addWidget(clbTiposHab, 1);
  lay->addWidget(clbHabitaciones, 1);
  bDesmarcarHabs = new QPushButton(QStringLiteral("Desmarcar"));
  bMarcarHabs = new QPushButton(QStringLiteral("Marcar"));
  auto* botones = new QHBoxLayout;
  botones->addWidget(bMarcarHabs);
  botones->addWidget(bDesmarcarHabs);
  lay->addLayout(botones);
  connect(cbAsignarHabitacion, &QCheckBox::clicked, this, &TFConfiguracion::cbAsignarHabitacionClick);
  connect(edCliente, &QLineEdit::editingFinished, this, &TFConfiguracion::edClienteExit);
  connect(bbBuscarCliente, &QPushButton::clicked, this, &TFConfiguracion::bbBuscarClienteClick);
  connect(bbCrearCliente, &QPushButton::clicked, this, &TFConfiguracion::bbCrearClienteClick);
  connect(bMarcarHabs, &QPushButton::clicked, this, [this] { MarcarHabitaciones(true); });
  connect(bDesmarcarHabs, &QPushButton::clicked, this, [this] { MarcarHabitaciones(false); });
}

void TFConfiguracion::CrearPasarela(QWidget* tab) {
  auto* lay = new QVBoxLayout(tab);
  cbAnularReservasNoPagadasV4 =
      Casilla(lay, "Anular las reservas web no pagadas automáticamente.", "cbAnularReservasNoPagadasV4");
  auto* f = new QFormLayout;
  lay->addLayout(f);
  dpFechaMinimaV4 = new QDateEdit;
  dpFechaMinimaV4->setCalendarPopup(true);
  dpFechaMinimaV4->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  f->addRow(QStringLiteral("A partir de la fecha: "), dpFechaMinimaV4);
  cbIntervaloTiempoV4 = new QComboBox;
  for (int m = 10; m <= 60; m += 5) cbIntervaloTiempoV4->addItem(QString::number(m));
  f->addRow(QStringLiteral("Intervalo de tiempo:"), cbIntervaloTiempoV4);
  edMotivoAnulacionV4 = Campo(f, "Motivo anulación:", "edMotivoAnulacionV4");
  edMotivoAnulacionV4->setMaxLength(150);
  cbAnularSinIntentoPagoV4 =
      Casilla(lay, "Anular únicamente reservas sin intento de pago.", "cbAnularSinIntentoPagoV4");
  cbAumentarDispV4 =
      Casilla(lay, "Aumentar disponibilidad en Channel Manager de reservas web anuladas.", "cbAumentarDispV4");
  cbAvisoEmailAnulacion =
      Casilla(lay, "Aviso e-mail al hotel de reservas anuladas automáticamente", "cbAvisoEmailAnulacion");
  lay->addStretch();
  connect(cbAnularReservasNoPagadasV4, &QCheckBox::toggled, this, &TFConfiguracion::cbAnularReservasNoPagadasV4Click);
}

void TFConfiguracion::CrearEmail(QWidget* tab) {
  auto* lay = new QVBoxLayout(tab);
  auto* f = new QFormLayout;
  lay->addLayout(f);
  edDestinatarios = Campo(f, "Emails destinatarios:", "edDestinatarios");
  edRemitente = Campo(f, "Nombre del remitente:", "edRemitente");
  edDirRemitente = Campo(f, "Dirección del remitente:", "edDirRemitente");
  edSMTP = Campo(f, "Nombre servidor SMTP:", "edSMTP");
  edPuerto = CampoPuerto(f, "Puerto:", "edPuerto", true, 6);
  edPuerto->setAlignment(Qt::AlignRight);
  edUsuario = Campo(f, "Usuario:", "edUsuario");
  edPassword = Campo(f, "Password:", "edPassword");
  edPassword->setEchoMode(QLineEdit::Password);
  cbTLS = new QCheckBox(QStringLiteral("Usar TLS:"));
  cbVersionSSL = new QComboBox;
  for (const char* seguridad : kSeguridadCorreo) cbVersionSSL->addItem(QString::fromUtf8(seguridad));
  auto* tls = new QHBoxLayout;
  tls->addWidget(cbTLS);
  tls->addWidget(cbVersionSSL);
  tls->addStretch();
  f->addRow(tls);
  cbAutenticacion = new QCheckBox(QStringLiteral("Usar autenticación:"));
  f->addRow(cbAutenticacion);
  // Lines broken by hand: a label that wraps by itself asks for its height
  // too late for the tab to make room for it.
  lbAvisoSinTLS = new QLabel(
      QStringLiteral("Atención: [Email] PermitirSinTLS permite enviar sin cifrar, con la contraseña a la vista,\n"
                     "cuando el puerto no es 465 y \"Usar TLS\" no está marcado."));
  lbAvisoSinTLS->setStyleSheet(QStringLiteral("color: #b00000"));
  lay->addWidget(lbAvisoSinTLS);
  lbSMTPEstado = new QLabel;
  lbSMTPEstado->setObjectName(QStringLiteral("lbSMTPEstado"));
  lbSMTPEstado->hide();
  lay->addWidget(lbSMTPEstado);
  btSMTPAutoconfig = new QPushButton(QStringLiteral("Autoconfigurar SMTP"));
  btTestEmail = new QPushButton(QStringLiteral("Probar"));
  auto* botones = new QHBoxLayout;
  botones->addWidget(btSMTPAutoconfig);
  botones->addWidget(btTestEmail);
  lay->addLayout(botones);
  lay->addStretch();
  connect(btTestEmail, &QPushButton::clicked, this, &TFConfiguracion::btTestEmailClick);
  connect(btSMTPAutoconfig, &QPushButton::clicked, this, &TFConfiguracion::btSMTPAutoconfigClick);
  connect(edPuerto, &QLineEdit::textChanged, this, &TFConfiguracion::SeguridadDesdePuerto);
  connect(cbVersionSSL, &QComboBox::currentIndexChanged, this, &TFConfiguracion::PuertoDesdeSeguridad);
}

void TFConfiguracion::CrearAdicional(QWidget* tab) {
  auto* lay = new QVBoxLayout(tab);
  cbCheckSvc = Casilla(lay, "Aviso e-mail en caso de servicio web no iniciado/parado", "cbCheckSvc");
  auto* f = new QFormLayout;
  lay->addLayout(f);
  seLimiteRed = new QSpinBox;
  seLimiteRed->setObjectName(QStringLiteral("seLimiteRed"));
  seLimiteRed->setRange(1, 300);
  seLimiteRed->setSuffix(QStringLiteral(" s"));
  seLimiteRed->setToolTip(
      QStringLiteral("Tiempo máximo de cada consulta de red de este programa (IP pública, IP dinámica, e-mail)"));
  f->addRow(QStringLiteral("Límite de las consultas de red:"), seLimiteRed);
  lay->addStretch();
}

// The port says which security the mail goes with: 465 TLS from the start, any other STARTTLS.
void TFConfiguracion::SeguridadDesdePuerto() {
  if (sincronizandoSeguridad_) return;
  sincronizandoSeguridad_ = true;
  const QString puerto = edPuerto->text().trimmed();
  cbVersionSSL->setCurrentIndex(puerto.isEmpty() || puerto == "465" ? kTlsImplicito : kStartTls);
  sincronizandoSeguridad_ = false;
}

// A security chosen takes its usual port; a port of its own (25, 2525) stays with STARTTLS.
void TFConfiguracion::PuertoDesdeSeguridad() {
  if (sincronizandoSeguridad_) return;
  sincronizandoSeguridad_ = true;
  const QString puerto = edPuerto->text().trimmed();
  const bool tls = cbVersionSSL->currentIndex() == kTlsImplicito;
  if (tls && puerto != "465") edPuerto->setText(QStringLiteral("465"));
  if (!tls && (puerto.isEmpty() || puerto == "465")) edPuerto->setText(QStringLiteral("587"));
  sincronizandoSeguridad_ = false;
}

void TFConfiguracion::ConectarCambios() {
  // Every field's text, the database path's too: a path being typed is a change at its first key.
  for (QLineEdit* e : findChildren<QLineEdit*>())
    connect(e, &QLineEdit::textChanged, this, &TFConfiguracion::MarcarCambiado);
  for (QCheckBox* c : findChildren<QCheckBox*>())
    connect(c, &QCheckBox::toggled, this, &TFConfiguracion::MarcarCambiado);
  for (QComboBox* c : findChildren<QComboBox*>()) {
    connect(c, &QComboBox::currentIndexChanged, this, &TFConfiguracion::MarcarCambiado);
    connect(c, &QComboBox::editTextChanged, this, &TFConfiguracion::MarcarCambiado);
  }
  connect(dpFechaMinimaV4, &QDateEdit::dateChanged, this, &TFConfiguracion::MarcarCambiado);
  connect(seLimiteRed, &QSpinBox::valueChanged, this, &TFConfiguracion::MarcarCambiado);
  for (QListWidget* l : {clbTiposHab, clbHabitaciones})
    connect(l, &QListWidget::itemChanged, this, &TFConfiguracion::MarcarCambiado);
}

void TFConfiguracion::MarcarCambiado() {
  if (cargando_) return;
  cambiado_ = true;
  acOk->setEnabled(true);
  btnOk->setEnabled(true);
  acRefresh->setEnabled(true);
  btnRefresh->setEnabled(true);
}

// ---------------------------------------------------------------- loading

void TFConfiguracion::acRefreshExecute() {
  if (DescartarCambios()) CargarIni();
}

bool TFConfiguracion::DescartarCambios() {
  if (!cambiado_) return true;
  if (MessageBox("¿Descartar los cambios sin guardar?", FDatosEscritorio->ProductTitle, MsgKind::Confirmation,
                 mbYesNo) != mrYes)
    return false;
  // Given up: the close that follows (the dialog's own reject) asks no more.
  cambiado_ = false;
  return true;
}

// Escape in the first field, "Cerrar", the close box and Alt+F4 close the
// window; Escape with no control focused rejects it.
void TFConfiguracion::closeEvent(QCloseEvent* event) {
  if (!DescartarCambios()) {
    event->ignore();
    return;
  }
  TFBaseForm::closeEvent(event);
}

void TFConfiguracion::reject() {
  if (DescartarCambios()) TFBaseForm::reject();
}

void TFConfiguracion::CargarIni() {
  cargando_ = true;
  FDatosEscritorio->CerrarBDHotel();
  edHttpPort->setText(QString::number(LeerAjusteEntero(Ini(), "Server", "HttpPort", kDlg)));
  edBDPort->setText(QString::number(LeerAjusteEntero(Ini(), "Server", "BDPort", kDlg)));
  rutaIntentada_ = LeerAjusteTexto(Ini(), "DB Access", "BD", kDlg);
  edBD->setText(Q(rutaIntentada_));
  if (!rutaIntentada_.empty()) {
    // No question before the dialog shows: a path that cannot be opened is told beside it.
    const int puerto = edBDPort->text().isEmpty() ? 3050 : edBDPort->text().toInt();
    FDatosEscritorio->AbrirBDHotelLocal(puerto, rutaIntentada_, false);
  }
  CambioEsquema();
  MostrarEstadoBD();
  CargarNoIp();
  CargarPasarela();
  CargarEmail();
  cbCheckSvc->setChecked(LeerAjusteBool(Ini(), "Email", "CheckSvc", kDlg));
  seLimiteRed->setValue(LeerAjusteEntero(Ini(), "Escritorio", "LimiteRed", kDlg));
  CargarAcceso();
  cargando_ = false;
  cambiado_ = false;
  for (QAction* a : {acOk, acRefresh}) a->setEnabled(false);
  btnOk->setEnabled(false);
  btnRefresh->setEnabled(false);
}

// The older schema's "Reservas" tab reads its lists and customer from the
// database: without one open it is hidden, and its keys are kept as they are.
// The mail account is on every generation: both notices the dialog can
// switch on (cancelled bookings, service down) go through it.
void TFConfiguracion::CambioEsquema() {
  const bool abierta = FDatosEscritorio->BDCorvana.Connected();
  const bool antigua = abierta && FDatosEscritorio->VersionBD <= 4;
  MostrarPestana(tsHabitaciones, antigua);
  if (antigua) CargarHabitacionesIni();
}

bool TFConfiguracion::ReservasAntiguas() const { return pcOtras->isTabEnabled(pcOtras->indexOf(tsHabitaciones)); }

void TFConfiguracion::MostrarPestana(QWidget* tab, bool visible) {
  // The tab widget's Ctrl+Tab skips only disabled tabs: a hidden one is disabled too.
  const int i = pcOtras->indexOf(tab);
  pcOtras->setTabEnabled(i, visible);
  pcOtras->setTabVisible(i, visible);
}

void TFConfiguracion::MostrarEstadoBD() {
  const bool falla = !FDatosEscritorio->BDCorvana.Connected();
  lbEstadoBD->setText(edBD->text().isEmpty()
                          ? QStringLiteral("No se ha indicado la base de datos del hotel.")
                          : QStringLiteral("No se puede abrir la base de datos de la ruta indicada."));
  lbEstadoBD->setToolTip(Q(FDatosEscritorio->ErrorBDHotel));
  lbEstadoBD->setVisible(falla);
  MarcarCampo(*edBD, falla ? lbEstadoBD->text() : QString());
}

void TFConfiguracion::CargarHabitacionesIni() {
  const bool previo = cargando_;
  cargando_ = true;
  cbAsignarHabitacion->setChecked(LeerAjusteBool(Ini(), "Reservas", "AsignarHabitacion", kDlg));
  cbAsignarHabitacionClick();
  const QString estado = Q(LeerAjusteTexto(Ini(), "Reservas", "EstadoReserva", kDlg));
  cbEstadoReserva->setCurrentIndex(cbEstadoReserva->findText(estado));
  if (cbEstadoReserva->currentIndex() < 0) cbEstadoReserva->setEditText(QString());
  edCliente->setText(QString::number(LeerAjusteEntero(Ini(), "Reservas", "ClienteGenerico", kDlg)));
  lbNombreCliente->setText(Q(LeerAjusteTexto(Ini(), "Reservas", "NombreClienteGenerico", kDlg)));
  cargando_ = previo;
}

void TFConfiguracion::CargarNoIp() {
  cbnoip->setChecked(LeerAjusteBool(Ini(), "No-Ip", "HabilitarNoIp", kDlg));
  ednoipHost->setText(Q(LeerAjusteTexto(Ini(), "No-Ip", "Host", kDlg)));
  ednoipUsuario->setText(Q(LeerAjusteTexto(Ini(), "No-Ip", "Usuario", kDlg)));
  try {
    ednoipPassword->setText(Q(LeerAjusteSecreto(Ini(), "No-Ip", "Password", kDlg)));
  } catch (...) {
    // A password that does not unscramble leaves the edit as it was.
  }
  BuscarIPPublica();
}

void TFConfiguracion::BuscarIPPublica() {
  // The echo page answers off this thread; meanwhile the caption says so.
  const std::string titulo = "Mantenimiento IP dinámica (no-ip) - IP Pública(";
  auto* grupo = static_cast<TGrupoRecortado*>(gbNoIp);
  grupo->PonerTitulo(Q(titulo + "…)"));
  HttpRequest peticion = PeticionIPPublica(Ini());
  FDatosEscritorio->LimitarRed(peticion);
  EnFondo<HttpResponse>(
      this, [peticion] { return HttpFetch(peticion); },
      [this, grupo, titulo](HttpResponse r) {
        const std::optional<std::string> leida = LeerIPPublica(r);
        if (leida && !leida->empty()) {
          FDatosEscritorio->UltimaIPPublica = *leida;
          grupo->PonerTitulo(Q(titulo + *leida + ")"));
          return;
        }
        // A failure says so; an address known from before is named as such, never as current.
        std::string fallo = TextoErrorRed(r.error), detalle = r.error;
        if (leida && r.status != 200) {
          fallo = TextoEstadoHttp(r.status);
          detalle = r.statusLine;
        } else if (leida) {
          fallo = "La respuesta no contiene la IP pública.";
          detalle = "la página no dice \"Current IP Address: \"";
        }
        FDatosEscritorio->EscribirLog(2, "Error consultando la IP pública: " + detalle);
        const std::string& anterior = FDatosEscritorio->UltimaIPPublica;
        grupo->PonerTitulo(Q(titulo + fallo + (anterior.empty() ? "" : " Última conocida: " + anterior) + ")"));
      });
}

void TFConfiguracion::CargarPasarela() {
  cbAnularReservasNoPagadasV4->setChecked(LeerAjusteBool(Ini(), "Reservas", "AnularReservasNoPagadas", kDlg));
  cbAnularReservasNoPagadasV4Click();
  dpFechaMinimaV4->setDate(AQDate(LeerAjusteFecha(Ini(), "Reservas", "FechaAnularReservas")));
  cbIntervaloTiempoV4->setCurrentIndex(cbIntervaloTiempoV4->findText(
      QString::number(LeerAjusteEntero(Ini(), "Reservas", "IntervaloAnularReservas", kDlg))));
  edMotivoAnulacionV4->setText(Q(LeerAjusteTexto(Ini(), "Reservas", "MotivoAnulacion", kDlg)));
  cbAnularSinIntentoPagoV4->setChecked(LeerAjusteBool(Ini(), "Reservas", "AnularReservasSinIntentoPago", kDlg));
  cbAumentarDispV4->setChecked(LeerAjusteBool(Ini(), "Reservas", "AumentarDispChannel", kDlg));
  cbAvisoEmailAnulacion->setChecked(LeerAjusteBool(Ini(), "Reservas", "AvisoEmailAnulaciones", kDlg));
}

void TFConfiguracion::CargarEmail() {
  edDestinatarios->setText(Q(LeerAjusteTexto(Ini(), "Email", "DestinatarioEmail", kDlg)));
  edRemitente->setText(Q(LeerAjusteTexto(Ini(), "Email", "RemitenteEmail", kDlg)));
  edDirRemitente->setText(Q(LeerAjusteTexto(Ini(), "Email", "DirRemitenteEmail", kDlg)));
  edSMTP->setText(Q(LeerAjusteTexto(Ini(), "Email", "HostSMTPEmail", kDlg)));
  edPuerto->setText(QString::number(LeerAjusteEntero(Ini(), "Email", "PuertoSMTPEmail", kDlg)));
  SeguridadDesdePuerto();
  edUsuario->setText(Q(LeerAjusteTexto(Ini(), "Email", "UsuarioSMTPEmail", kDlg)));
  try {
    edPassword->setText(Q(LeerAjusteSecreto(Ini(), "Email", "PassSMTPEmail", kDlg)));
  } catch (...) {
    // A password that does not unscramble leaves the edit as it was.
  }
  cbTLS->setChecked(LeerAjusteBool(Ini(), "Email", "TLSEmail", kDlg));
  cbAutenticacion->setChecked(LeerAjusteBool(Ini(), "Email", "AutentificacionEmail", kDlg));
  lbAvisoSinTLS->setVisible(LeerAjusteBool(Ini(), "Email", "PermitirSinTLS", kDlg));
  // The lookup has no built-in address: without [Email] URLAutoconfiguracion it is off.
  btSMTPAutoconfig->setEnabled(!LeerAjusteTexto(Ini(), "Email", "URLAutoconfiguracion", kDlg).empty());
}

void TFConfiguracion::cbAnularReservasNoPagadasV4Click() {
  const bool activa = cbAnularReservasNoPagadasV4->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{dpFechaMinimaV4, cbIntervaloTiempoV4, edMotivoAnulacionV4,
                                                    cbAnularSinIntentoPagoV4})
    w->setEnabled(activa);
  MarcarCambiado();
}

// ---------------------------------------------------------------- saving

std::string TFConfiguracion::ErroresValidacion() const {
  std::string errores;
  auto puerto = [&](const QLineEdit* e, const char* nombre, bool vacioValido) {
    if (!EsPuerto(e->text()) && !(vacioValido && e->text().trimmed().isEmpty()))
      errores += std::string(nombre) + ": el puerto debe ser un número entre 1 y 65535.\n";
  };
  puerto(edHttpPort, "Puerto servidor http", false);
  puerto(edBDPort, "Puerto BD Firebird", false);
  puerto(edPuerto, "Puerto del servidor SMTP", true);  // empty: 465
  if (cbIntervaloTiempoV4->currentIndex() < 0) errores += "Intervalo de tiempo: elija uno de la lista.\n";
  return errores + ErroresAcceso();
}

bool TFConfiguracion::GuardarIni() {
  const std::string errores = ErroresValidacion();
  if (!errores.empty()) {
    MessageBox("No se ha guardado la configuración:\n\n" + errores, FDatosEscritorio->ProductTitle, MsgKind::Warning);
    return false;
  }
  const bool reservasVistas = ReservasAntiguas();
  if (!ConfirmarRutaSinAbrir() || !ConfirmarAccesoSinUsuario()) return false;
  if (!reservasVistas && ReservasAntiguas() && !ConfirmarReservasNuevas()) return false;
  if (ServicioEnMarcha()) return false;
  TIniFile& ini = IniEscritura();
  EscribirAjusteEntero(ini, "Server", "HttpPort", edHttpPort->text().trimmed().toInt());
  EscribirAjusteEntero(ini, "Server", "BDPort", edBDPort->text().trimmed().toInt());
  EscribirAjusteTexto(ini, "DB Access", "BD", S(edBD->text()));
  GuardarNoIp();
  if (ReservasAntiguas()) GuardarHabitaciones();
  GuardarPasarela();
  EscribirAjusteBool(ini, "Reservas", "AvisoEmailAnulaciones", cbAvisoEmailAnulacion->isChecked());
  GuardarEmail();
  EscribirAjusteBool(ini, "Email", "CheckSvc", cbCheckSvc->isChecked());
  EscribirAjusteEntero(ini, "Escritorio", "LimiteRed", seLimiteRed->value());
  GuardarAcceso();
  cambiado_ = false;
  return true;
}

bool TFConfiguracion::ConfirmarReservasNuevas() {
  pcOtras->setCurrentWidget(tsHabitaciones);
  return MessageBox("La base de datos indicada es de la generación anterior: se guardará también la pestaña "
                    "\"Reservas\" (estado de la reserva, cliente por defecto y habitaciones), que ahora se muestra. "
                    "¿Desea guardar la configuración sin revisarla?",
                    FDatosEscritorio->ProductTitle, MsgKind::Confirmation, mbYesNo) == mrYes;
}

bool TFConfiguracion::ServicioEnMarcha() {
  // The dialog opens only while the service is stopped, but it may be
  // started from elsewhere (systemctl, another session) meanwhile.
  const int estado = FDatosEscritorio->GetEstadoServicio();
  if (estado < 2) return false;
  MessageBox("El servicio está en marcha: no se ha guardado la configuración, que el servicio solo lee al "
             "arrancar. Detenga el servicio y vuelva a pulsar \"Aceptar\"; lo escrito se conserva.",
             FDatosEscritorio->ProductTitle, MsgKind::Warning);
  return true;
}

bool TFConfiguracion::ConfirmarRutaSinAbrir() {
  // A path typed and saved at once (Alt+A keeps the focus in it) is tried first.
  if (S(edBD->text()) != rutaIntentada_) edBDEditingFinished();
  const std::string ruta = S(edBD->text());
  if (FDatosEscritorio->BDCorvana.Connected()) return true;
  const std::string problema =
      ruta.empty() ? "No se ha indicado la base de datos del hotel.\n\nEl servicio arrancará sin ella y fallarán "
                     "todas las llamadas que la necesitan."
                   : "No se puede abrir la base de datos\n" + ruta + "\n\nEl servicio no podrá arrancar con ella.";
  return MessageBox(problema + " ¿Desea guardar la configuración de todos modos?", FDatosEscritorio->ProductTitle,
                    MsgKind::Confirmation, mbYesNo) == mrYes;
}

void TFConfiguracion::GuardarNoIp() {
  TIniFile& ini = IniEscritura();
  EscribirAjusteBool(ini, "No-Ip", "HabilitarNoIp", cbnoip->isChecked());
  EscribirAjusteTexto(ini, "No-Ip", "Host", S(ednoipHost->text()));
  EscribirAjusteTexto(ini, "No-Ip", "Usuario", S(ednoipUsuario->text()));
  EscribirAjusteSecreto(ini, "No-Ip", "Password", S(ednoipPassword->text()));
}

void TFConfiguracion::GuardarPasarela() {
  TIniFile& ini = IniEscritura();
  EscribirAjusteBool(ini, "Reservas", "AnularReservasNoPagadas", cbAnularReservasNoPagadasV4->isChecked());
  EscribirAjusteFecha(ini, "Reservas", "FechaAnularReservas", DeQDate(dpFechaMinimaV4->date()));
  EscribirAjusteEntero(ini, "Reservas", "IntervaloAnularReservas", cbIntervaloTiempoV4->currentText().toInt());
  EscribirAjusteTexto(ini, "Reservas", "MotivoAnulacion", S(edMotivoAnulacionV4->text()));
  EscribirAjusteBool(ini, "Reservas", "AnularReservasSinIntentoPago", cbAnularSinIntentoPagoV4->isChecked());
  EscribirAjusteBool(ini, "Reservas", "AumentarDispChannel", cbAumentarDispV4->isChecked());
}

void TFConfiguracion::GuardarEmail() {
  TIniFile& ini = IniEscritura();
  EscribirAjusteTexto(ini, "Email", "DestinatarioEmail", S(edDestinatarios->text()));
  EscribirAjusteTexto(ini, "Email", "RemitenteEmail", S(edRemitente->text()));
  EscribirAjusteTexto(ini, "Email", "DirRemitenteEmail", S(edDirRemitente->text()));
  EscribirAjusteTexto(ini, "Email", "HostSMTPEmail", S(edSMTP->text()));
  bool ok = false;
  const int puerto = edPuerto->text().toInt(&ok);
  EscribirAjusteEntero(ini, "Email", "PuertoSMTPEmail", ok ? puerto : 465);
  EscribirAjusteTexto(ini, "Email", "UsuarioSMTPEmail", S(edUsuario->text()));
  EscribirAjusteSecreto(ini, "Email", "PassSMTPEmail", S(edPassword->text()));
  EscribirAjusteBool(ini, "Email", "TLSEmail", cbTLS->isChecked());
  EscribirAjusteEntero(ini, "Email", "SSLEmail", kSSLEmailTls12);
  EscribirAjusteBool(ini, "Email", "AutentificacionEmail", cbAutenticacion->isChecked());
}
