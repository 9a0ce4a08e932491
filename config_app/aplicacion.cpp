#include "config_app/aplicacion.h"

#include <QKeyEvent>

#include "config_app/fdatosescritorio.h"
#include "platform/notifier.h"

TAplicacion::TAplicacion(int& argc, char** argv) : QApplication(argc, argv) {}

bool TAplicacion::notify(QObject* receptor, QEvent* evento) {
  // A held Escape closes the window it went down in, and only that one.
  if (EscapeRepetido(*evento)) return true;
  try {
    return QApplication::notify(receptor, evento);
  } catch (const std::exception& e) {
    Avisar(e.what());
  } catch (...) {
    Avisar("error desconocido");
  }
  return false;
}

bool TAplicacion::EscapeRepetido(const QEvent& evento) {
  if (evento.type() != QEvent::KeyPress && evento.type() != QEvent::KeyRelease) return false;
  const auto& tecla = static_cast<const QKeyEvent&>(evento);
  if (tecla.key() != Qt::Key_Escape) return false;
  // The server repeats a held key as a release and a press of the same time;
  // Qt marks the pair only when it has read both at once.
  if (evento.type() == QEvent::KeyRelease) {
    if (tecla.timestamp() != 0) sueltaEscape_ = tecla.timestamp();
    return false;
  }
  return tecla.isAutoRepeat() || (tecla.timestamp() != 0 && tecla.timestamp() == sueltaEscape_);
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
