#include "config_app/aplicacion.h"

#include "config_app/fdatosescritorio.h"
#include "platform/notifier.h"

TAplicacion::TAplicacion(int& argc, char** argv) : QApplication(argc, argv) {}

bool TAplicacion::notify(QObject* receptor, QEvent* evento) {
  try {
    return QApplication::notify(receptor, evento);
  } catch (const std::exception& e) {
    Avisar(e.what());
  } catch (...) {
    Avisar("error desconocido");
  }
  return false;
}

void TAplicacion::Avisar(const std::string& causa) noexcept {
  // Told, never rethrown: Qt's loop cannot carry an exception.
  if (avisando_) return;
  avisando_ = true;
  try {
    if (FDatosEscritorio) FDatosEscritorio->EscribirLog(2, "Error no controlado: " + causa);
    MessageBox("Se ha producido un error inesperado:\n\n" + causa, "Corvana Web Service", MsgKind::Error);
  } catch (...) {
    // Nothing more can be told; the program goes on.
  }
  avisando_ = false;
}
