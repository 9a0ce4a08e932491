#include "config_app/fmain.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindow>
#include <QWindowStateChangeEvent>
#include <system_error>

#include "config_app/abrir.h"
#include "config_app/fconfiguracion.h"
#include "config_app/fdatosescritorio.h"
#include "config_app/fresources.h"
#include "config_app/fsplash.h"
#include "config_app/logmodel.h"
#include "config_app/motivoservicio.h"
#include "foundation/ajustesservicio.h"
#include "platform/formats.h"
#include "platform/inifile.h"
#include "platform/notifier.h"
#include "platform/servicecontrol.h"

TFMain* FMain = nullptr;

namespace {

// How often the silent update check looks again whether the administrator has left the dialogs.
constexpr int kEsperaSinDialogoMs = 2000;
// How long after a dialog closes the administrator still counts as working in it.
constexpr std::chrono::seconds kTrasDialogo{30};
// How often a wait for that looks again.
constexpr int kSondeoInactividadMs = 250;
const char* const kPreguntaSalir =
    "Los avisos por e-mail de servicio detenido solo se envían mientras este programa está abierto. ¿Desea salir?";

const char* const kAsuntoAviso = "Corvana Web Service: Servicio detenido";
const char* const kCuerpoAviso =
    "El servicio CorvanaSvc se encuentra detenido. Si no deseas recibir estos avisos desactiva las notificaciones "
    "en las opciones de configuración.";

QString TextoEstado(int estado) {
  static const char* const textos[] = {"",
                                       "Servicio Parado",
                                       "Servicio Pendiente de Arrancar",
                                       "Servicio Pendiente de Parar",
                                       "Servicio Arrancado",
                                       "Servicio Pendiente de Continuar",
                                       "Servicio Pendiente de Pausa",
                                       "Servicio en Pausa"};
  return estado >= 1 && estado <= 7 ? QString::fromUtf8(textos[estado]) : QString();
}

// A state as a line of the log names it: "arrancado", "en pausa".
std::string NombreEstado(int estado) {
  return TextoEstado(estado).remove(QStringLiteral("Servicio ")).toLower().toStdString();
}

// The icon of a state: running or on its way, paused or on its way, stopped
// or on its way; none while the state cannot be read.
int ImagenEstado(int estado) {
  switch (estado) {
    case 2:
    case 4:
    case 5: return kImgArrancar;
    case 6:
    case 7: return kImgPausar;
    case 1:
    case 3: return kImgParar;
  }
  return -1;
}

QIcon Icono(int indice) { return FResources ? FResources->Icono16(indice) : QIcon(); }

// How long a start or stop asked from here is followed at most.
constexpr std::chrono::seconds kEsperaCambio{30};

// Watches the program's dialogs but `propia` (the main window): tells each
// that closes (is hidden); makes each modal to `propia` only, so that the
// tray icon, a window of its own, still takes clicks while one is open; and
// brings back at once one that is minimised, which would leave `propia`
// taking no click with nothing in sight to answer.
class TVigiaDialogos : public QObject {
 public:
  TVigiaDialogos(QWidget* propia, std::function<void()> alCerrar)
      : QObject(propia), propia_(propia), alCerrar_(std::move(alCerrar)) {}

 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override {
    auto* dialogo = qobject_cast<QDialog*>(objeto);
    if (!dialogo || objeto == propia_ || !dialogo->isWindow()) return false;
    switch (evento->type()) {
      case QEvent::Hide: alCerrar_(); break;
      case QEvent::Show: ModalSobrePropia(*dialogo); break;
      case QEvent::WindowStateChange:
        if (dialogo->isModal() && dialogo->isMinimized())
          QTimer::singleShot(0, dialogo, [dialogo] {
            if (dialogo->isMinimized()) dialogo->showNormal();
          });
        break;
      default: break;
    }
    return false;
  }

 private:
  // Sent before its window is mapped: the modality set now is the one it shows with.
  void ModalSobrePropia(QDialog& dialogo) const {
    if (dialogo.windowModality() != Qt::ApplicationModal) return;
    dialogo.setWindowModality(Qt::WindowModal);
    // The widget passes a modality on to its window only when it turns modal: its window is told here.
    QWindow* ventana = dialogo.windowHandle();
    if (!ventana) return;
    ventana->setModality(Qt::WindowModal);
    if (!dialogo.parentWidget() && !ventana->transientParent()) ventana->setTransientParent(propia_->windowHandle());
  }

  QWidget* propia_;
  std::function<void()> alCerrar_;
};

}  // namespace

TFMain::TFMain(QWidget* parent) : TFBaseForm(parent) {
  setObjectName(QStringLiteral("FMain"));
  setWindowTitle(QStringLiteral("Corvana Web Service"));
  lbBaseCaption->setText(QStringLiteral("Corvana Web Service"));
  resize(800, 500);  // bounded by the screen, frame included, when shown
  btnOk->hide();
  control_ = std::make_unique<ServiceController>(FDatosEscritorio->CarpetaRun(), FDatosEscritorio->ProgramaServicio());
  CrearAcciones();
  CrearLista();
  // As narrow as every action of the tool bar allows (none behind "»"): on an
  // 800-pixel screen the window manager's frame still fits beside it.
  setMinimumSize(ActionToolBar1->sizeHint().width(), 500);
  CrearBandeja();
  CrearTemporizadores();
  // A dialog closing hands the keyboard back: the update question waits.
  qApp->installEventFilter(new TVigiaDialogos(this, [this] { ultimoDialogo_ = reloj(); }));
  FMain = this;
}

TFMain::~TFMain() {
  EsperarReinicio();
  if (FMain == this) FMain = nullptr;
}

void TFMain::CrearAcciones() {
  auto accion = [this](const char* texto, int imagen, void (TFMain::*metodo)()) {
    auto* a = new QAction(Icono(imagen), QString::fromUtf8(texto), this);
    connect(a, &QAction::triggered, this, metodo);
    return a;
  };
  acConfig = accion("Configuración", kImgConfiguracion, &TFMain::acConfigExecute);
  acStartService = accion("Arrancar Servicio", kImgArrancar, &TFMain::acStartServiceExecute);
  acPauseService = accion("Pausar Servicio", kImgPausar, &TFMain::acPauseServiceExecute);
  acStopService = accion("Detener Servicio", kImgParar, &TFMain::acStopServiceExecute);
  acReiniciarServer = accion("Reiniciar Servicio", kImgReiniciar, &TFMain::acReiniciarServerExecute);
  acSalir = accion("Salir", kImgSalir, &TFMain::acSalirExecute);
  acComprobarURL = accion("Comprobar URL", kImgURL, &TFMain::acComprobarURLExecute);
  acAyudaAcerca = accion("&Acerca", -1, &TFMain::acAyudaAcercaExecute);
  // "Cerrar" is the base form's: it closes the window, which goes to the tray.
  ActualizarAcciones();
}

void TFMain::CrearLista() {
  auto* lay = new QVBoxLayout(pnBaseMain);
  lay->setContentsMargins(0, 0, 0, 0);
  ActionToolBar1 = new QToolBar(pnBaseMain);
  ActionToolBar1->setObjectName(QStringLiteral("ActionToolBar1"));
  // Captions under the icons: every action fits at 800 px, none behind "»".
  ActionToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  for (QAction* a : {acConfig, acStartService, acPauseService, acStopService, acReiniciarServer, acComprobarURL})
    ActionToolBar1->addAction(a);
  ActionToolBar1->addAction(acAyudaAcerca);
  lay->addWidget(ActionToolBar1);

  ModeloLog = new TModeloLog(FDatosEscritorio->LogPath(), Icono, this);
  lvLog = new QTableView(pnBaseMain);
  lvLog->setObjectName(QStringLiteral("lvLog"));
  lvLog->verticalHeader()->hide();
  lvLog->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);  // only the rows in view are read
  lvLog->setShowGrid(false);
  lvLog->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvLog->setModel(ModeloLog);
  lvLog->setColumnWidth(0, 20);
  lvLog->setColumnWidth(1, 150);
  lvLog->horizontalHeader()->setStretchLastSection(true);
  lay->addWidget(lvLog, 1);

  // Two rows: the state and the address, then the time since the start (the
  // three side by side need some 1250 px).
  lbPanel0->hide();
  auto* estado = new QWidget(sbBaseMain);
  auto* filas = new QGridLayout(estado);
  filas->setContentsMargins(2, 0, 2, 0);
  filas->setVerticalSpacing(0);
  imgSvcStatus = new QLabel(estado);
  imgSvcStatus->setFixedSize(16, 15);
  panelEstado = new QLabel(estado);
  panelEstado->setMinimumWidth(180);
  panelUrl = new QLabel(estado);
  panelUrl->setTextInteractionFlags(Qt::TextSelectableByMouse);
  panelTiempo = new QLabel(estado);
  filas->addWidget(imgSvcStatus, 0, 0);
  filas->addWidget(panelEstado, 0, 1);
  filas->addWidget(panelUrl, 0, 2);
  filas->addWidget(panelTiempo, 1, 1, 1, 2);
  filas->setColumnStretch(2, 1);
  sbBaseMain->removeWidget(lbEstado);  // the export's progress text after, taking no room meanwhile
  sbBaseMain->addWidget(estado, 1);
  sbBaseMain->addWidget(lbEstado);
  lbEstado->show();

  changeNotify = new QFileSystemWatcher(this);
  changeNotify->addPath(QString::fromStdString(FDatosEscritorio->CommonProductFolder));
  if (QFileInfo::exists(QString::fromStdString(FDatosEscritorio->LogPath())))
    changeNotify->addPath(QString::fromStdString(FDatosEscritorio->LogPath()));
  auto alCambiar = [this] {
    if (isVisible()) ActualizarListaLog();
  };
  connect(changeNotify, &QFileSystemWatcher::directoryChanged, this, alCambiar);
  connect(changeNotify, &QFileSystemWatcher::fileChanged, this, alCambiar);
}

void TFMain::CrearBandeja() {
  hayBandeja = [this] { return JvTrayIcon1 && JvTrayIcon1->isVisible(); };
  JvTrayIcon1 = nullptr;
  menuBandeja = new QMenu(this);
  for (QAction* a : {acStartService, acPauseService, acStopService}) menuBandeja->addAction(a);
  menuBandeja->addSeparator();
  menuBandeja->addAction(acConfig);
  menuBandeja->addSeparator();
  menuBandeja->addAction(acSalir);
  // Closed with a dialog of the program's open, as a click on the icon: the window and the dialog in front.
  connect(menuBandeja, &QMenu::aboutToHide, this, [this] {
    if (TapadaPorDialogo()) QTimer::singleShot(0, this, [this] { JvTrayIcon1Click(); });
  });
  if (!QSystemTrayIcon::isSystemTrayAvailable()) {
    // No tray menu: its "Salir" beside "Cerrar".
    auto* salir = new QPushButton(acSalir->text(), btnClose->parentWidget());
    salir->setObjectName(QStringLiteral("btnSalir"));
    salir->setMinimumSize(btnClose->minimumSize());
    salir->setFocusPolicy(Qt::ClickFocus);
    salir->setAutoDefault(false);
    auto* fila = static_cast<QBoxLayout*>(btnClose->parentWidget()->layout());
    fila->insertWidget(fila->indexOf(btnClose), salir);
    connect(salir, &QPushButton::clicked, acSalir, &QAction::trigger);
    return;
  }
  JvTrayIcon1 = new QSystemTrayIcon(Icono(imagenBandeja_), this);
  JvTrayIcon1->setToolTip(textoBandeja_);
  JvTrayIcon1->setContextMenu(menuBandeja);
  connect(JvTrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
    if (r == QSystemTrayIcon::Trigger) JvTrayIcon1Click();
  });
  JvTrayIcon1->show();
}

void TFMain::JvTrayIcon1Click() {
  // Hidden in the tray, minimised, or behind other windows: in front, and a
  // dialog of its own open above it, since it takes the keys.
  showNormal();
  raise();
  activateWindow();
  if (QWidget* dialogo = QApplication::activeModalWidget(); dialogo && dialogo != this) {
    dialogo->showNormal();
    dialogo->raise();
    dialogo->activateWindow();
  }
  MostrarLogReciente();
}

void TFMain::CrearTemporizadores() {
  timLog = new QTimer(this);
  timLog->setInterval(1000);
  connect(timLog, &QTimer::timeout, this, &TFMain::timLogTimer);
  TimerCheckSvc = new QTimer(this);
  TimerCheckSvc->setInterval(1800000);
  connect(TimerCheckSvc, &QTimer::timeout, this, &TFMain::TimerCheckSvcTimer);
  TimerActualizacion = new QTimer(this);
  TimerActualizacion->setInterval(20000);
  TimerActualizacion->setSingleShot(true);
  connect(TimerActualizacion, &QTimer::timeout, this, &TFMain::TimerActualizacionTimer);
  timLog->start();
  TimerCheckSvc->start();
  TimerActualizacion->start();
}

// ---------------------------------------------------------------- status

void TFMain::timLogTimer() {
  ServiceStatus publicado;
  try {
    publicado = control_->Query();
    EstadoServicio = int(publicado.state);
  } catch (...) {
    EstadoServicio = 0;  // no state could be read
  }
  if (EstadoServicio == 1) ComprobarFinInesperado();
  if (EstadoServicio != 1 && EstadoServicio != 0) aviso_.clear();  // what it says is of an earlier run
  FinReinicio();
  SeguirArranque();
  SeguirParada();
  panelEstado->setText(QStringLiteral("       ") + TextoEstado(EstadoServicio));
  int imagen = ImagenEstado(EstadoServicio);
  urlServicio_.clear();
  if (EstadoServicio == 4) {
    // Running without its REST server: a warning, not the running icon.
    if (!MostrarTiempo(publicado.startTime)) imagen = kImgLogAviso;
  } else {
    panelUrl->clear();
    panelTiempo->setText(EstadoServicio == 1 ? aviso_ : QString());
  }
  imgSvcStatus->setPixmap(imagen < 0 ? QPixmap() : Icono(imagen).pixmap(16, 15));
  MostrarEnBandeja(imagen);
  ActualizarAcciones();
}

void TFMain::MostrarEnBandeja(int imagen) {
  // What the status bar says, in a word: the state, and that it does not answer.
  const QString estado = EstadoServicio == 0 ? QStringLiteral("estado desconocido") : TextoEstado(EstadoServicio);
  textoBandeja_ = QStringLiteral("CorvanaSvc: ") + estado;
  if (imagen == kImgLogAviso) textoBandeja_ += QStringLiteral(", sin responder: vea el registro");
  imagenBandeja_ = imagen < 0 ? kImgArrancar : imagen;
  if (!JvTrayIcon1) return;
  JvTrayIcon1->setToolTip(textoBandeja_);
  JvTrayIcon1->setIcon(Icono(imagenBandeja_));
}

void TFMain::SeguirArranque() {
  if (!arranque_.pendiente) return;
  if (EstadoServicio != 1 && EstadoServicio != 0) {
    arranque_.visto = true;
    if (EstadoServicio == 4) arranque_.pendiente = false;
    return;
  }
  // Stopped: not started yet, unless it has logged an error since (it
  // publishes its start before anything else), was seen on its way, or the
  // wait is over.
  const std::optional<std::string> error = PrimerErrorDesde(FDatosEscritorio->LogPath(), arranque_.registros);
  if (!error && !arranque_.visto && reloj() - arranque_.desde < kEsperaCambio) return;
  arranque_.pendiente = false;
  const std::string motivo = error ? MotivoFalloServicio(*error) : std::string();
  aviso_ = QString::fromStdString(motivo.empty()
                                      ? "El servicio no ha podido arrancar: vea el registro."
                                      : "El servicio no ha podido arrancar: " + motivo + " (detalle en el registro).");
}

void TFMain::SeguirParada() {
  if (parada_ && (EstadoServicio == 1 || EstadoServicio == 0 || reloj() - *parada_ >= kEsperaCambio)) parada_.reset();
}

void TFMain::FinReinicio() {
  if (reiniciando_) return;
  EsperarReinicio();
  // The service it started is followed as a start from here is.
  if (reinicioArranco_.exchange(false)) arranque_ = {true, false, registrosReinicio_, reloj()};
}

bool TFMain::Ocupado() const { return reiniciando_ || reinicioArranco_ || arranque_.pendiente || parada_; }

void TFMain::ComprobarFinInesperado() {
  const std::optional<ServiceStatus> abandonado = CorrectAbandonedState(FDatosEscritorio->CarpetaRun());
  // Told once per instance, also where this user may not correct the file.
  if (!abandonado || abandonado->pid == pidTerminado_) return;
  pidTerminado_ = abandonado->pid;
  const std::string cuando = DateTimeToStr(Now());
  FDatosEscritorio->EscribirLog(2, "El servicio CorvanaSvc (pid " + std::to_string(abandonado->pid) +
                                       ") ha terminado de forma inesperada: su último estado publicado era " +
                                       NombreEstado(int(abandonado->state)));
  aviso_ = QString::fromStdString("El servicio ha terminado de forma inesperada (" + cuando + "): vea el registro.");
  arranque_.pendiente = false;
}

bool TFMain::MostrarTiempo(TDateTime inicio) {
  // The service publishes its start only once its REST server answers; a
  // start that failed (the port taken) shows no address and no time.
  if (inicio.Val == 0) {
    panelUrl->clear();
    const std::optional<std::string> fallo = UltimoFalloServidorREST(FDatosEscritorio->LogPath());
    const std::string motivo = fallo ? MotivoFalloServicio(*fallo) : std::string();
    panelTiempo->setText(
        QString::fromStdString(motivo.empty() ? "Servidor REST no iniciado: vea el registro"
                                              : "Servidor REST no iniciado: " + motivo + " (detalle en el registro)."));
    return false;
  }
  urlServicio_ = LeerAjusteTexto(*FDatosEscritorio->IniFile, "Server", "URL DS", LectorAjuste::Dialogo);
  long long s = (long long)((Now().Val - inicio.Val) * 86400.0 + 1e-6);
  if (s < 0) s = 0;
  panelUrl->setText(QString::fromStdString(urlServicio_));
  panelTiempo->setText(QStringLiteral("Servidor activo desde    %1    -    Tiempo transcurrido:    %2 : %3 : %4 : %5")
                           .arg(QString::fromStdString(DateTimeToStr(inicio)))
                           .arg(s / 86400)
                           .arg((s / 3600) % 24)
                           .arg((s / 60) % 60)
                           .arg(s % 60));
  // It answers, but every call that needs the hotel's database fails.
  if (LeerAjusteTexto(*FDatosEscritorio->IniFile, "DB Access", "BD", LectorAjuste::Dialogo).empty()) {
    panelTiempo->setText(QStringLiteral(
        "Servidor activo sin base de datos del hotel: indíquela en Configuración, pestaña \"Conexión\"."));
    return false;
  }
  return true;
}

void TFMain::ActualizarAcciones() {
  const int e = EstadoServicio;
  // Nothing changes the service while a change asked from here runs, nor
  // starts it behind the settings dialog.
  const bool libre = !Ocupado();
  acConfig->setEnabled(e == 1 && libre && !configurando_);
  acStartService->setEnabled(e == 1 && libre && !configurando_);
  acPauseService->setEnabled((e == 4 || e == 7) && libre);
  acPauseService->setText(e == 7 ? QStringLiteral("Reanudar Servicio") : QStringLiteral("Pausar Servicio"));
  acStopService->setEnabled((e == 4 || e == 7) && libre);
  acReiniciarServer->setEnabled(e == 4 && libre);
  acComprobarURL->setEnabled(!urlServicio_.empty());
}

void TFMain::ActualizarListaLog() {
  // New records are followed only by a view at the end with no row
  // selected: a place the administrator scrolled to or chose is kept.
  const QScrollBar& barra = *lvLog->verticalScrollBar();
  RefrescarLog(barra.value() == barra.maximum() && !lvLog->selectionModel()->hasSelection());
}

void TFMain::MostrarLogReciente() {
  // A row chosen long ago would keep the list from following the new records.
  lvLog->clearSelection();
  RefrescarLog(true);
  // The keys to the list, the window's first field, where Escape sends it
  // away: not to "Cerrar", where a click that sent it away left them.
  lvLog->setFocus(Qt::OtherFocusReason);
}

void TFMain::RefrescarLog(bool alFinal) {
  ModeloLog->Actualizar();
  // Once the view has its rows laid out: the newest record in view.
  if (alFinal) QTimer::singleShot(0, lvLog, [this] { lvLog->scrollToBottom(); });
  const QString ruta = QString::fromStdString(FDatosEscritorio->LogPath());
  if (!changeNotify->files().contains(ruta) && QFileInfo::exists(ruta)) changeNotify->addPath(ruta);
}

// ---------------------------------------------------------------- service actions

void TFMain::AvisarSiRechazo(bool rechazo) {
  if (rechazo) MessageBox("Se requieren privilegios de Administrador", "Advertencia", MsgKind::Warning);
}

void TFMain::acStartServiceExecute() {
  arranque_ = {true, false, RegistrosLog(FDatosEscritorio->LogPath()), reloj()};
  aviso_.clear();
  FDatosEscritorio->EscribirLog(0, "Iniciando servicio CorvanaSvc desde la aplicación...");
  bool rechazo = false;
  const std::string error = control_->Start(&rechazo);
  ActualizarAcciones();
  if (error.empty()) return;
  arranque_.pendiente = false;
  ActualizarAcciones();
  if (rechazo) return AvisarSiRechazo(true);
  FDatosEscritorio->EscribirLog(2, "No se ha podido arrancar el servicio: " + error);
  aviso_ = QStringLiteral("No se ha podido arrancar el servicio: vea el registro.");
}

void TFMain::acPauseServiceExecute() {
  const int estado = FDatosEscritorio->GetEstadoServicio();
  bool rechazo = false;
  if (estado == 7) {
    FDatosEscritorio->EscribirLog(0, "Reanudando servicio CorvanaSvc desde la aplicación ...");
    control_->Continue(&rechazo);
  } else if (estado == 4) {
    FDatosEscritorio->EscribirLog(0, "Pausando servicio CorvanaSvc desde la aplicación ...");
    control_->Pause(&rechazo);
  }
  EstadoServicio = estado;
  AvisarSiRechazo(rechazo);
}

void TFMain::acStopServiceExecute() {
  FDatosEscritorio->EscribirLog(0, "Parando servicio CorvanaSvc desde la aplicación ...");
  bool rechazo = false;
  parada_ = reloj();
  control_->Stop(&rechazo);
  if (rechazo) parada_.reset();
  EstadoServicio = FDatosEscritorio->GetEstadoServicio();
  ActualizarAcciones();
  AvisarSiRechazo(rechazo);
}

void TFMain::acReiniciarServerExecute() {
  if (reiniciando_.exchange(true)) return;  // one restart at a time
  EsperarReinicio();
  reinicioArranco_ = false;
  registrosReinicio_ = RegistrosLog(FDatosEscritorio->LogPath());
  try {
    hilo_ = std::thread([this] { HiloReiniciarServicio(); });
  } catch (const std::system_error& e) {
    reiniciando_ = false;
    MessageBox(std::string("No se puede reiniciar el servicio: ") + e.what(), FDatosEscritorio->ProductTitle,
               MsgKind::Error);
  }
  ActualizarAcciones();
}

void TFMain::HiloReiniciarServicio() {
  try {
    FDatosEscritorio->EscribirLog(0, "Reiniciando servicio CorvanaSvc desde la aplicación...");
    bool rechazo = false;
    control_->Stop(&rechazo);
    if (rechazo) {
      // No box: this is not the user-interface thread.
      FDatosEscritorio->EscribirLog(0, "Se requieren privilegios de administrador");
    } else {
      int estado = 0;
      for (int sondeo = 0; sondeo < 30; ++sondeo) {
        estado = FDatosEscritorio->GetEstadoServicio();
        if (estado == 1) break;
        std::this_thread::sleep_for(EsperaSondeo);
      }
      if (estado == 1) {
        const std::string error = control_->Start();
        if (error.empty()) reinicioArranco_ = true;
        else FDatosEscritorio->EscribirLog(2, "No se ha podido arrancar el servicio: " + error);
      }
    }
  } catch (...) {
    // The restart is best effort: the next status tick shows where the service stands.
  }
  reiniciando_ = false;
}

void TFMain::EsperarReinicio() {
  if (hilo_.joinable()) hilo_.join();
}

void TFMain::acConfigExecute() {
  if (Ocupado() || configurando_) return;
  // While it is open the service is not started from here (the tray's menu).
  struct TAbierto {
    TFMain& v;
    explicit TAbierto(TFMain& ventana) : v(ventana) {
      v.configurando_ = true;
      v.ActualizarAcciones();
    }
    ~TAbierto() {
      v.configurando_ = false;
      v.ActualizarAcciones();
    }
  } abierto(*this);
  FDatosEscritorio->EscribirLog(0, "Configurando aplicación ...");
  TFConfiguracion dialogo(this);
  dialogo.exec();
}

void TFMain::acComprobarURLExecute() {
  // The address of the status bar: none while the REST server does not answer.
  if (!urlServicio_.empty()) AbrirDireccion(urlServicio_ + "Conectado");
}

void TFMain::acAyudaAcercaExecute() {
  if (!FSplash) return;
  FSplash->bCerrar->show();
  FSplash->bActualizar->show();
  FSplash->exec();
  FSplash->bCerrar->hide();
  FSplash->bActualizar->hide();
}

void TFMain::acSalirExecute() {
  // The service-down notices go out only while the program runs.
  if (LeerAjusteBool(*FDatosEscritorio->IniFile, "Email", "CheckSvc", LectorAjuste::Dialogo) &&
      MessageBox(kPreguntaSalir, FDatosEscritorio->ProductTitle, MsgKind::Confirmation, mbYesNo) != mrYes)
    return;
  saliendo_ = true;
  timLog->stop();
  close();
  QApplication::quit();
}

// ---------------------------------------------------------------- background

void TFMain::TimerCheckSvcTimer() {
  if (!LeerAjusteBool(*FDatosEscritorio->IniFile, "Email", "CheckSvc", LectorAjuste::Dialogo)) return;
  if (FDatosEscritorio->GetEstadoServicio() == 4) return;
  FDatosEscritorio->EnviarEmail(kAsuntoAviso, kCuerpoAviso, this);
}

bool TFMain::Inactiva() const {
  if (QApplication::activeModalWidget()) return false;
  return !ultimoDialogo_ || reloj() - *ultimoDialogo_ >= kTrasDialogo;
}

bool TFMain::EsperarInactiva() {
  if (Inactiva()) return !saliendo_;
  QEventLoop espera;
  QTimer sondeo;
  bool llegada = false;
  connect(&sondeo, &QTimer::timeout, &espera, [&] {
    llegada = Inactiva();
    if (llegada || saliendo_) espera.quit();
  });
  sondeo.start(kSondeoInactividadMs);
  espera.exec();  // also left when the program ends
  return llegada && !saliendo_;
}

void TFMain::TimerActualizacionTimer() {
  TimerActualizacion->stop();
  // Never in front of a dialog the administrator is working in, nor just
  // after one: again once the administrator has left them.
  if (!Inactiva()) {
    TimerActualizacion->start(kEsperaSinDialogoMs);
    return;
  }
  try {
    FDatosEscritorio->ComprobarActualizaciones(true);
  } catch (...) {
    // The silent check at start never reaches the administrator.
  }
}

bool TFMain::TapadaPorDialogo() const {
  const QWidget* dialogo = QApplication::activeModalWidget();
  return dialogo && dialogo != this;
}

void TFMain::AlBandeja() {
  // An Escape or a close sent as an event reaches the window past a dialog
  // of its own: the window stays, as it does for the keyboard.
  if (TapadaPorDialogo()) return;
  if (BandejaUtil()) hide();
  else showMinimized();  // without a tray the window stays reachable in the task bar
}

void TFMain::showEvent(QShowEvent* event) {
  TFBaseForm::showEvent(event);
  MostrarLogReciente();
}

void TFMain::changeEvent(QEvent* event) {
  TFBaseForm::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange || saliendo_) return;
  if (!isMinimized()) {
    // Restored: what was written meanwhile.
    if (static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized) MostrarLogReciente();
  } else if (BandejaUtil()) {
    // Minimising sends the window to the tray; hidden after the state change is through.
    QTimer::singleShot(0, this, [this] {
      if (isMinimized() && BandejaUtil()) hide();
    });
  }
}

void TFMain::closeEvent(QCloseEvent* event) {
  if (saliendo_) return TFBaseForm::closeEvent(event);
  event->ignore();
  AlBandeja();
}

void TFMain::reject() {
  if (saliendo_) return TFBaseForm::reject();
  AlBandeja();
}
