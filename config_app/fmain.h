#pragma once
// TFMain: the configuration program's main window: the service's actions
// (start, pause/continue, stop, restart, settings while stopped, test
// address), a status bar refreshed every second (state, address, time since
// start), the live log list, the tray icon and the two background timers
// (service-down notice every 30 minutes, one silent update check 20 s after
// start, which looks, and asks, only once the administrator has left the
// dialogs for 30 s). The tray icon's tooltip and icon follow the status bar's
// state (the warning icon while the REST server does not answer). Closing the window (its close box, "Cerrar", Escape)
// or minimising it never ends the program: it goes to the tray, or stays minimised when the desktop has no tray or
// while a dialog of its own is open (what the tray could not bring back past the dialog); a click on the tray icon (or
// a second start, or the tray's menu closing while a dialog of its own is open) brings it back in front, with its open
// dialog above it, its log refreshed and scrolled to the newest record, any old selection dropped. "Salir" (the tray
// menu's, or a button beside "Cerrar" on a desktop without a tray) ends it, asking first while the service-down notices
// are on. While it is shown the log list takes new records as they are written, following them only while it is at its
// end: a place scrolled to or a selected row stays. The status bar shows what the service publishes: an address and a
// start time only while its REST server answers (in place of the time, that it runs without a hotel database when none
// is named), else why it does not (read from the log); the last two beside a warning icon instead of the running one;
// why a start from here failed; and that the service ended unexpectedly (killed, crashed), which is logged once and its
// published state corrected.
//
// A start, stop or restart asked from here runs from the click until the
// service stands where it was sent (or the attempt gives up): meanwhile the
// actions that change the service's state and "Configuración" are disabled,
// and while the settings dialog is open, starting the service from the tray
// is too. A dialog of the program's is modal to this window only, so that
// the tray still takes its clicks, and is never minimised on its own (it
// comes back at once): the window it covers would take no click.
//
// Ownership: made by the program's entry after the data module
// (FDatosEscritorio), which must outlive it; FMain points at it while it
// lives. User-interface thread, except the restart worker, which only reads
// the service state and writes the log through the data module; the window
// joins it when destroyed.
#include <QPointer>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "config_app/basefrm.h"
#include "config_app/fresources.h"
#include "platform/datetime.h"

class QFileSystemWatcher;
class QLabel;
class QMenu;
class QSystemTrayIcon;
class QTimer;
class QToolBar;
class QTableView;
class TModeloLog;
class ServiceController;

class TFMain : public TFBaseForm {
  Q_OBJECT
 public:
  explicit TFMain(QWidget* parent = nullptr);
  ~TFMain() override;

  // Service actions, their state follows EstadoServicio after each tick.
  QAction* acConfig;
  QAction* acStartService;
  QAction* acPauseService;
  QAction* acStopService;
  QAction* acReiniciarServer;
  QAction* acSalir;
  QAction* acComprobarURL;
  QAction* acAyudaAcerca;
  QToolBar* ActionToolBar1;
  QTableView* lvLog;  // a table: its cost does not grow with the records
  TModeloLog* ModeloLog;
  QLabel* imgSvcStatus;
  QLabel* panelEstado;  // panel 0: state text
  QLabel* panelUrl;     // panel 2: the service's address
  QLabel* panelTiempo;  // panel 3: running since (a second row)
  QTimer* timLog;
  QTimer* TimerCheckSvc;
  QTimer* TimerActualizacion;
  QFileSystemWatcher* changeNotify;
  QSystemTrayIcon* JvTrayIcon1;  // nullptr when the desktop has no tray
  QMenu* menuBandeja = nullptr;  // the tray icon's menu

  int EstadoServicio = -1;  // last state read; -1 before the first tick
  // Pause between two state polls of the restart (tests shorten it).
  std::chrono::milliseconds EsperaSondeo{1000};
  // Whether the desktop shows a tray icon (tests pretend either way).
  std::function<bool()> hayBandeja;

  // Handlers (also run by tests).
  void acStartServiceExecute();
  void acPauseServiceExecute();
  void acStopServiceExecute();
  void acReiniciarServerExecute();
  void acConfigExecute();
  void acComprobarURLExecute();
  void acAyudaAcercaExecute();
  void acSalirExecute();
  void timLogTimer();
  void TimerCheckSvcTimer();
  void TimerActualizacionTimer();
  // Whether the administrator has left the dialogs: none is open and none
  // has closed within the last 30 s (what is typed next goes elsewhere).
  bool Inactiva() const;
  // Waits, the events turning, until Inactiva; false when the program ends first.
  bool EsperarInactiva();
  // The clock of the 30 s (tests move it).
  std::function<std::chrono::steady_clock::time_point()> reloj = std::chrono::steady_clock::now;
  // The log's file changed: its new records appended to the list, followed
  // only while the list is at its end with no row selected.
  void ActualizarListaLog();
  // The window shown or restored: the list current, the newest record in
  // view and followed again (an old selection dropped), the focus in it.
  void MostrarLogReciente();
  void ActualizarAcciones();
  // The tray icon's click, and a second start of the program: the window
  // shown, in front and active, whatever state it was in.
  void JvTrayIcon1Click();
  // What the tray icon shows: its tooltip and its icon's image index.
  QString TextoBandeja() const { return textoBandeja_; }
  int ImagenBandeja() const { return imagenBandeja_; }
  bool Reiniciando() const { return reiniciando_; }
  // A start, stop or restart asked from here has not yet come to its end.
  bool Ocupado() const;
  // Waits for a running restart worker to end.
  void EsperarReinicio();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void CrearAcciones();
  void CrearLista();
  void CrearBandeja();
  void CrearTemporizadores();
  // The address and the time since `inicio`; false, and why, when the
  // service has published no start (its REST server does not answer).
  bool MostrarTiempo(TDateTime inicio);
  void HiloReiniciarServicio();
  // The restart worker has ended: joined, and the start it made followed.
  void FinReinicio();
  void SeguirArranque();
  void SeguirParada();
  // The tray's tooltip and icon after a status tick (`imagen`: the status bar's).
  void MostrarEnBandeja(int imagen);
  void ComprobarFinInesperado();
  void AvisarSiRechazo(bool rechazo);
  void AlBandeja();
  // A dialog of the program's is open over the window: keys and closing do
  // not reach the window then, and it stays where the tray can reach it.
  bool TapadaPorDialogo() const;
  bool BandejaUtil() const { return hayBandeja && hayBandeja() && !TapadaPorDialogo(); }
  void RefrescarLog(bool alFinal);

  std::unique_ptr<ServiceController> control_;
  std::thread hilo_;
  std::atomic<bool> reiniciando_{false};
  std::atomic<bool> reinicioArranco_{false};  // the worker asked the service to start
  int64_t registrosReinicio_ = 0;             // the log's records when the restart was asked
  bool configurando_ = false;                 // the settings dialog is open
  QString textoBandeja_ = QStringLiteral("CorvanaSvc");
  int imagenBandeja_ = kImgArrancar;
  bool saliendo_ = false;
  std::string urlServicio_;  // the address the running service answers on; empty: none
  // A start asked from here, followed until the service runs or ends.
  struct TArranque {
    bool pendiente = false;
    bool visto = false;     // it published a state other than Stopped
    int64_t registros = 0;  // the log's records when it was asked
    std::chrono::steady_clock::time_point desde{};
  } arranque_;
  // A stop asked from here, followed until the service stops or the wait ends.
  std::optional<std::chrono::steady_clock::time_point> parada_;
  QString aviso_;         // shown while stopped: why the last start failed, or that it ended unexpectedly
  int pidTerminado_ = 0;  // the instance last told of as ended unexpectedly
  // When a dialog of the program's last closed; none yet.
  std::optional<std::chrono::steady_clock::time_point> ultimoDialogo_;
};

extern TFMain* FMain;
