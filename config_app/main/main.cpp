// CorvanaSvcConfig: the administrator's desktop program. One instance per
// user; a second start raises the first one's window and ends. Loads Qt's
// Spanish texts and locale, creates the resources, the data module, the main
// window and the about window, then runs minimised (in the tray when the
// desktop has one).
#include <fcntl.h>
#include <unistd.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QMessageBox>
#include <QSocketNotifier>

#include <cctype>
#include <csignal>
#include <memory>

#include "config_app/aplicacion.h"
#include "config_app/fdatosescritorio.h"
#include "config_app/fmain.h"
#include "config_app/fresources.h"
#include "config_app/fsplash.h"
#include "config_app/instanciaunica.h"
#include "config_app/notificadorqt.h"
#include "config_app/traducciones.h"
#include "platform/db/ibx.h"
#include "platform/inifile.h"
#include "platform/versioninfo.h"
#include "updater/actualizar.h"
#include "updater/colorapp.h"
#include "updater/toluclient.h"

namespace {

// The product code of the theme colour: the first four letters of this
// program's product name, upper-cased ("ZUBE" when it names none).
std::string CodigoProducto() {
  TAppVersionInfo vi;
  vi.SetEnabled(true);
  std::string codigo = vi.ProductName().substr(0, 4);
  for (char& c : codigo) c = char(std::toupper(static_cast<unsigned char>(c)));
  return codigo.empty() ? "ZUBE" : codigo;
}

// The update window on this program's entry: code and customer from
// "tolu.ini" [Programa] beside the program (Codigo "ZUBE", Cliente 0), the
// installed version this program's own.
std::string MostrarActualizador(TFDatosEscritorio& datos, bool silencioso, QWidget* padre) {
  if (!datos.IniActualizar) return {};
  const std::string rutaTolu = datos.RutaTolu();
  const TIniFile tolu(rutaTolu);
  TProgramaInstalado programa;
  programa.codigo = tolu.ReadString("Programa", "Codigo", "ZUBE");
  TVersion::Copiar(programa.version, datos.VersionPropia);
  TClienteTolu cliente{tolu.ReadInteger("Programa", "Cliente", 0)};
  TdmTOLUClient servicio(rutaTolu);
  std::string descarga;
  // Stacked on the window that asked (the about window), never under it.
  TFActualizar ventana(*datos.IniActualizar, descarga, cliente.numero, &programa, &cliente, servicio,
                       padre ? padre : FMain);
  ventana.silencioso = silencioso;
  ventana.registrar = [&datos](const std::string& detalle) { datos.EscribirLog(2, detalle); };
  // Its list exports as every list of the program, through the main window's export.
  ventana.exportar = [](QAbstractItemView& lista) {
    if (FMain) FMain->ExportListView(lista);
  };
  // The silent check's question never takes the keyboard from a dialog the administrator works in.
  ventana.esperarTurno = [] { return !FMain || FMain->EsperarInactiva(); };
  if (!silencioso || ventana.ComprobarActualizacionesAutomatico(&cliente, &programa)) ventana.exec();
  return descarga;
}

// Ends the program cleanly on SIGTERM, SIGINT or SIGHUP (log-out, kill). The
// database engine installs handlers of its own for the first two that shut the
// engine down and leave the program running; ours replace them once the data
// module is up. The handler only writes a byte to a pipe; the event loop reads
// it and leaves.
class TFinPorSenal {
 public:
  TFinPorSenal() {
    if (pipe2(tubo_, O_CLOEXEC | O_NONBLOCK) != 0) return;
    escritura_ = tubo_[1];
    aviso_ = std::make_unique<QSocketNotifier>(tubo_[0], QSocketNotifier::Read);
    // exit, not quit: quit asks the windows to close, and the main window
    // only minimises when there is no tray.
    QObject::connect(aviso_.get(), &QSocketNotifier::activated, qApp, [this] {
      char bytes[16];
      while (read(tubo_[0], bytes, sizeof bytes) > 0) {
      }
      QCoreApplication::exit(0);
    });
    struct sigaction accion {};
    accion.sa_handler = [](int) {
      const char byte = 1;
      [[maybe_unused]] const ssize_t n = write(escritura_, &byte, 1);
    };
    sigemptyset(&accion.sa_mask);
    accion.sa_flags = SA_RESTART;
    for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaction(s, &accion, nullptr);
  }
  ~TFinPorSenal() {
    for (int s : {SIGTERM, SIGINT, SIGHUP}) signal(s, SIG_DFL);
    aviso_.reset();
    if (escritura_ < 0) return;
    close(tubo_[0]);
    close(tubo_[1]);
    escritura_ = -1;
  }
  TFinPorSenal(const TFinPorSenal&) = delete;
  TFinPorSenal& operator=(const TFinPorSenal&) = delete;

 private:
  static inline volatile sig_atomic_t escritura_ = -1;
  int tubo_[2] = {-1, -1};
  std::unique_ptr<QSocketNotifier> aviso_;
};

// The program, its application object and windows; all of them gone when it returns.
int Ejecutar(int argc, char** argv) {
  TAplicacion app(argc, argv);
  TTraducciones traducciones;  // Qt's own texts, dates and numbers in Spanish
  QApplication::setApplicationName(QStringLiteral("Corvana Web Service"));
  QApplication::setQuitOnLastWindowClosed(false);  // the tray keeps it running
  TInstanciaUnica instancia(QStringLiteral("Corvana Web Service"));
  if (!instancia.Adquirir([] {
        if (FMain) FMain->JvTrayIcon1Click();
      }))
    return 0;

  TNotificadorQt notificador;
  ScopedNotifier instalado(notificador);
  try {
    TFResources recursos;
    TFDatosEscritorio datos;
    SetCodigoAplicacion(CodigoProducto());
    datos.mostrarActualizador = [&datos](bool silencioso, QWidget* padre) {
      return MostrarActualizador(datos, silencioso, padre);
    };
    TFMain principal;
    TFSplash acerca(datos.GetVersionServicio());
    principal.showMinimized();
    TFinPorSenal finPorSenal;
    return app.exec();
  } catch (const EFinPrograma&) {
    return 0;  // it cannot run, and the administrator has been told why
  } catch (const std::exception& e) {
    QMessageBox::critical(nullptr, QStringLiteral("Corvana Web Service"), QString::fromStdString(e.what()));
    return 0;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int codigo = Ejecutar(argc, argv);
  EndFirebirdClient();
  return codigo;
}
