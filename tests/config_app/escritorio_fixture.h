#pragma once
// An installation of the configuration program in a temporary folder: the
// common and user data folders (read from the environment by a folder object
// of its own), "QEWA.ini" naming a local "Datos" folder with the suite's
// system database, optionally a hotel database named in "CorvanaSvc.ini";
// questions answered by a scripted notifier; addresses handed to a fake opener.
// Where a test looks at the boxes themselves, CajasQt shows them as the
// program does and answers them as they appear.
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config_app/fdatosescritorio.h"
#include "config_app/notificadorqt.h"
#include "foundation/vistapaths.h"
#include "platform/notifier.h"
#include "support/testdb.h"

namespace escritorio_test {

// Records every notice (with its detail apart, "" when none); answers the
// scripted answers in order, then `resto`.
class NotificadorGuion : public INotifier, public INotificadorDetalle {
 public:
  int Show(const std::string& caption, const std::string& text, MsgKind kind, int buttons) override;
  int ShowDetalle(const std::string& caption, const std::string& text, const std::string& detalle, MsgKind kind,
                  int buttons) override;
  std::deque<int> respuestas;
  int resto = mrNone;  // mrNone: SafeAnswer
  std::vector<CapturingNotifier::Shown> vistos;
  std::vector<std::string> detalles;  // one per notice
  std::vector<std::string> Textos() const;
};

struct Escritorio {
  explicit Escritorio(bool conSistema = true);
  ~Escritorio();

  TempDir dir;
  std::string producto;  // common data + "/Tavero/Corvana"
  std::string datos;     // the system databases' folder
  std::string programa;  // folder of the programs, with its closing "/"
  std::unique_ptr<TVistaPaths> rutas;
  NotificadorGuion notificador;
  ScopedNotifier instalado{notificador};
  std::vector<std::string> abiertas;  // what the fake opener was given
  bool abridorResponde = true;        // false: the desktop has no program to open them with

  std::string IniServicio() const { return producto + "/CorvanaSvc.ini"; }
  void Ajuste(const std::string& seccion, const std::string& clave, const std::string& valor) const;
  // Builds "HOTEL.FDB" in Datos (the older generation when `antiguo`) with
  // APP_VERSION's major `mayor` (0: no row), names it in [DB Access] BD.
  std::string CrearHotel(int mayor, bool antiguo = false);
  std::unique_ptr<TFDatosEscritorio> Abrir(int intentos = 3);
  // Runs statements on the hotel database in one committed transaction.
  void EjecutarHotel(std::initializer_list<std::string> sentencias) const;
  std::string hotel;  // path of the hotel database once made
};

// The program's own notifier for the life of the object: real message
// boxes, each answered as it shows by the next scripted button (none left:
// Enter, which presses the box's default button); what each showed is kept.
// With `tecleo` set, each box is answered by typing it instead, key after key
// on whatever has the focus ("\n" is Enter), as a person would.
class CajasQt {
 public:
  struct Vista {
    QString titulo, texto, detalle;
    QStringList botones;  // the standard buttons' texts without the "&"
    QString porDefecto;   // the default button's text, empty when none
    bool conAtajos;       // some button answers a letter (its text underlines one)
    bool abierta;         // what `tecleo` typed left it unanswered
  };
  CajasQt();
  std::deque<QMessageBox::StandardButton> respuestas;
  QString tecleo;
  std::vector<Vista> vistas;

 private:
  void Responder();
  void Teclear(QMessageBox* caja);
  TNotificadorQt notificador_;
  ScopedNotifier instalado_{notificador_};
  QTimer reloj_;
  QPointer<QMessageBox> respondida_;
};

// The records of a log file.
std::vector<std::string> TextosLog(const std::string& ruta);

// Processes events until `listo` (what a window does off its thread comes
// back through them) or the time is up; whether it came.
bool ProcesarHasta(const std::function<bool()>& listo, int ms = 10000);

}  // namespace escritorio_test
