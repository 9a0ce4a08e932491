#pragma once
// TFActualizar: the update window. It asks the update service (T.O.L.U.,
// toluclient.h) for the newest version of an installed program, asks the
// administrator whether to download it, downloads the installer with a live
// progress row and records the search in "QXupdates.ini". Every step is a
// timed line of the status list. A silent check (ComprobarActualizaciones-
// Automatico) shows nothing unless a newer version exists, and asks only when
// `esperarTurno` lets it.
//
// "Cerrar" closes it (not while a search runs, as any other way of closing).
//
// A downloaded installer is never run: it is fetched over verified HTTPS
// only, saved without the execute bit (mode 0600) under
// <application data>/Tavero/QXupdates/<code>/; the window shows its path and
// SHA-256 and opens its folder, and the program keeps running.
//
// Whatever the service answers, nothing escapes the window's handlers: a
// failure, a malformed or oversized reply is a status line (the detail goes
// to `registrar`). A service that cannot be reached is told with why, in
// Spanish, and, when its address is set, logged, also by the silent check.
//
// Ownership: a Qt dialog; the settings file, the path place, the program
// entry, the customer record and the service client are the caller's and
// must outlive it. User-interface thread only; the requests and the download
// run on workers while the window keeps its events (trabajofondo.h), so
// Cancel stays usable; a search marks the window busy from its first step.
#include <QDialog>
#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "foundation/version.h"

class QAbstractItemView;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class TActualizacion;
class TIniFile;
class TVistaPaths;
class TdmTOLUClient;

// An installed program: its code, its version and, for a paired search, its
// own number at the service.
struct TProgramaInstalado {
  std::string codigo;
  TVersion version;
  int numero = 0;
};

// The customer the update service knows the installation by.
struct TClienteTolu {
  int numero = 0;
};

// Two programs updated together under a number of their own.
struct TConjuntoProgramas {
  std::string codigo;
  int numero = 0;
};

// "5.00  MB/s": the rate of `bytes` received in `segundos` whole seconds,
// in KB per second below one MB per second, else in MB per second, with the
// default locale's decimal sign ("5,00  MB/s" in Spanish); empty while no
// whole second has passed.
std::string TextoVelocidad(uint64_t bytes, int64_t segundos);

// What the window shows of a failed download's own text (the library's
// message, the server's status line, a file that cannot be saved): a
// Spanish text of this program's own; the text itself goes to the log.
std::string TextoFalloDescarga(const std::string& detalle);

class TFActualizar : public QDialog {
  Q_OBJECT
 public:
  TFActualizar(TIniFile& qxupdates, std::string& rutaDescarga, int numero, TProgramaInstalado* programa,
               TClienteTolu* cliente, TdmTOLUClient& tolu, QWidget* parent = nullptr);
  ~TFActualizar() override;

  QTreeWidget* lvStatus;
  QCheckBox* cbCheckOnStart;
  bool silencioso = false;
  TConjuntoProgramas* conjunto = nullptr;  // paired search
  TProgramaInstalado* segundo = nullptr;   // second program of an associated search
  std::string hostName, sistemaOperativo;  // sent with the download report
  TVistaPaths* carpetas = nullptr;         // download folders (none: the process's, GetVistaPaths)

  // Asks the administrator (the confirmation dialog by default): 6 yes.
  std::function<int(const TActualizacion&, const std::string& mensaje, const std::string& titulo)> confirmar;
  // Opens the folder of a downloaded file: by default the desktop's opener
  // (xdg-open), and when it cannot (no such program, no file manager) a
  // status line says so with the folder's path.
  std::function<void(const std::string& carpeta)> abrirCarpeta;
  // The status lines of a folder that could not be opened.
  void CarpetaNoAbierta(const std::string& carpeta);
  // The program's export of a list (its "Exportar", Ctrl+Alt+E), offered on
  // the status list while it has lines; none: the list offers nothing.
  std::function<void(QAbstractItemView& lista)> exportar;
  // Where the detail of a failure goes (the program's log); none by default.
  std::function<void(const std::string& detalle)> registrar;
  // The silent check's question waits for this (the program: until the
  // administrator has left the dialogs); false: it is not asked. None: at once.
  std::function<bool()> esperarTurno;

  // The search of the window's mode (what its activation runs).
  void Buscar();
  bool Ocupado() const { return ocupado_; }
  // The silent check: true when a newer version exists and the
  // administrator wants it. It looks only where the box "Comprobar la
  // próxima vez que se inicie la aplicación" would show ticked
  // (LeerComprobarAlIniciar): unticked, not within two days of the last search.
  bool ComprobarActualizacionesAutomatico(TClienteTolu* cliente, TProgramaInstalado* programa);
  void MostrarEstado(const std::string& texto, int imagen);
  // The status lines' texts, in order.
  std::vector<std::string> Estados() const;
  // [General] <codigo> of "QXupdates.ini" (true when absent), or two days
  // passed since [<codigo>] Lastcheck.
  bool LeerComprobarAlIniciar(const std::string& codigo);
  void cbCheckOnStartClick();
  void acCancelarExecute();
  // The speed shown in the progress row ("" while none).
  QString TextoVelocidadActual() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void done(int resultado) override;

 private:
  struct Modo;
  const Modo& ModoActual() const;
  void BuscarEn(const Modo& modo);
  void BuscarPasos(const Modo& modo);
  void MostrarFallo(const std::exception& e);
  void AbrirConEscritorio(const std::string& carpeta);
  // The log line of a service that cannot be reached (its address set), with why.
  void RegistrarSinServicio();
  int Numero(int cual) const;
  // Steps shared by the searches: the descriptor, then the first update
  // entry offered (none: nullptr), prepared for its download; with
  // `lineas`, the status line between them.
  std::unique_ptr<TActualizacion> PedirActualizacion(TPrograma& descriptor, const Modo& modo, bool lineas);
  bool DescargarYAvisar(TActualizacion& entrada, const Modo& modo);
  void ProgresoDescarga();
  void QuitarFilaProgreso();
  std::string Pregunta(const TPrograma& descriptor, const TVersion& ultima) const;
  void EscribirUltimaBusqueda();
  void ObtenerDatosEquipo();

  TIniFile& qxupdates_;
  std::string& rutaDescarga_;
  int numero_;
  TProgramaInstalado* programa_;
  TClienteTolu* cliente_;
  TdmTOLUClient& tolu_;
  bool ocupado_ = false;
  TActualizacion* descargando_ = nullptr;
  bool descargado_ = false;
  // Progress of the running download, written by its worker.
  std::atomic<uint64_t> bytesDescarga_{0}, totalDescarga_{0};
  double inicioDescarga_ = 0;
  QPointer<QProgressBar> barra_;
  QPointer<QLabel> velocidad_;
  QPointer<QPushButton> cancelar_;
  int filaProgreso_ = -1;
};
