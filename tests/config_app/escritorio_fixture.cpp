/*
 * Builds a throwaway installation for the window tests and answers the program's questions in
 * place of a person. The Escritorio constructor lays out folders, environment and settings;
 * CrearHotel and Ajuste add to them, and Abrir makes a data object over the result.
 * NotificadorGuion answers without showing anything, while CajasQt watches for real message boxes
 * from a timer. ProcesarHasta keeps events running while a test waits for a condition.
 */
#include "escritorio_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <filesystem>

#include "config_app/abrir.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/inifile.h"
#include "platform/servicelog.h"
#include "schema/fixture.h"

namespace fs = std::filesystem;

namespace escritorio_test {

// Goes through ShowDetalle so that vistos and detalles grow together and one index serves both.
int NotificadorGuion::Show(const std::string& caption, const std::string& text, MsgKind kind, int buttons) {
  return ShowDetalle(caption, text, "", kind, buttons);
}

int NotificadorGuion::ShowDetalle(const std::string& caption, const std::string& text, const std::string& detalle,
                                  MsgKind kind, int buttons) {
  vistos.push_back({caption, text, kind, buttons});
  detalles.push_back(detalle);
  // With one scripted answer and resto left at mrNone, the first notice gets that answer and the
  // second gets SafeAnswer for its buttons.
  if (!respuestas.empty()) {
    const int r = respuestas.front();
    respuestas.pop_front();
    return r;
  }
  return resto == mrNone ? SafeAnswer(buttons) : resto;
}

std::vector<std::string> NotificadorGuion::Textos() const {
  std::vector<std::string> out;
  for (const auto& v : vistos) out.push_back(v.text);
  return out;
}

Escritorio::Escritorio(bool conSistema) {
  const std::string comun = dir.path + "/comun";
  producto = comun + "/Tavero/Corvana";
  datos = dir.path + "/Datos";
  programa = dir.path + "/bin/";
  for (const std::string& d : {producto, datos, programa, dir.path + "/usuario"}) fs::create_directories(d);
  // The folder object reads the environment when it is made.
  setenv("CORVANA_COMMON_DATA", comun.c_str(), 1);
  // The final 1 replaces a value already in the environment, such as one set by an earlier fixture
  // in the same process.
  setenv("XDG_DATA_HOME", (dir.path + "/usuario").c_str(), 1);
  rutas = std::make_unique<TVistaPaths>();
  TIniFile qewa(producto + "/QEWA.ini");
  qewa.WriteString("Sistema", "IPServidor", "0.0.0.0");
  qewa.WriteString("Sistema", "RutaBD", datos);
  if (conSistema) schema::BuildDatabase(schema::Kind::Sistema, datos + "/CORVANA.SISTEMA.FDB", false);
  SetAbridor([this](const std::string& d) {
    abiertas.push_back(d);
    return abridorResponde;
  });
}

// The opener captured this object, so it is removed before abiertas is destroyed.
Escritorio::~Escritorio() { SetAbridor({}); }

void Escritorio::Ajuste(const std::string& seccion, const std::string& clave, const std::string& valor) const {
  TIniFile(IniServicio()).WriteString(seccion, clave, valor);
}

// APP_VERSION is emptied first, so it ends with at most one row: mayor 4 gives 4, 0, 0, 0 and
// mayor 0 leaves none. The path must be stored in hotel before EjecutarHotel, which opens the
// database by it.
std::string Escritorio::CrearHotel(int mayor, bool antiguo) {
  hotel = datos + "/HOTEL.FDB";
  schema::BuildDatabase(antiguo ? schema::Kind::HotelV4 : schema::Kind::Hotel, hotel, true);
  EjecutarHotel({"DELETE FROM APP_VERSION"});
  if (mayor > 0)
    EjecutarHotel({"INSERT INTO APP_VERSION (V_MAYOR, V_MENOR, V_RELEASE, V_COMPILACION) VALUES (" +
                   std::to_string(mayor) + ", 0, 0, 0)"});
  Ajuste("DB Access", "BD", hotel);
  return hotel;
}

void Escritorio::EjecutarHotel(std::initializer_list<std::string> sentencias) const {
  TIBDatabase db;
  db.DatabaseName = hotel;
  db.UserName = "SYSDBA";
  db.Password = "qubitplow";
  db.Open();
  {
    // The inner block destroys the statement and the transaction before the database is closed.
    TIBTransaction tr(db);
    TIBSQL sql(db, tr);
    tr.StartTransaction();
    for (const std::string& s : sentencias) ExecSQL(sql, {s});
    tr.Commit();
  }
  db.Close();
}

std::unique_ptr<TFDatosEscritorio> Escritorio::Abrir(int intentos) {
  TOpcionesDatosConfig o;
  o.rutas = rutas.get();
  o.carpetaPrograma = programa;
  o.intentosBDSistema = intentos;
  return std::make_unique<TFDatosEscritorio>(o);
}

// A modal box runs its own event loop, in which this timer keeps firing; that is how a box gets
// answered while the code that showed it is still waiting.
CajasQt::CajasQt() {
  QObject::connect(&reloj_, &QTimer::timeout, [this] { Responder(); });
  reloj_.start(10);
}

void CajasQt::Responder() {
  auto* caja = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  // Several ticks can meet the same box, so one already handled is skipped. The QPointer turns
  // null when its box is destroyed, so a later box at the same address still counts as new.
  if (!caja || caja == respondida_ || !caja->isVisible()) return;
  // Marked before any key or click, because Teclear processes events and the timer can enter here
  // again.
  respondida_ = caja;
  Vista v{caja->windowTitle(), caja->text(), caja->detailedText(), {}, {}, false, false};
  for (QAbstractButton* b : caja->buttons()) {
    if (caja->standardButton(b) != QMessageBox::NoButton) v.botones << b->text().remove('&');
    v.conAtajos = v.conAtajos || !b->shortcut().isEmpty();
  }
  if (caja->defaultButton()) v.porDefecto = caja->defaultButton()->text().remove('&');
  vistas.push_back(v);
  if (!tecleo.isEmpty()) return Teclear(caja);
  if (respuestas.empty()) {
    QTest::keyClick(caja, Qt::Key_Return);
    return;
  }
  const QMessageBox::StandardButton r = respuestas.front();
  respuestas.pop_front();
  if (QAbstractButton* b = caja->button(r)) b->click();
}

void CajasQt::Teclear(QMessageBox* caja) {
  // Typed once the box has the keyboard, as a person sees it first, on the
  // box's own focused control (the offscreen platform activates it late).
  caja->activateWindow();
  // If the box is not active within five seconds nothing is typed, and it is recorded as left
  // open.
  const bool activa = ProcesarHasta([&] { return QApplication::activeWindow() == caja; }, 5000);
  for (int i = 0; activa && i < tecleo.size() && caja->isVisible(); ++i) {
    // Looked up for each character, since the previous key may have moved the focus.
    QWidget* foco = caja->focusWidget() ? caja->focusWidget() : caja;
    if (tecleo[i] == '\n') QTest::keyClick(foco, Qt::Key_Return);
    else QTest::keyClicks(foco, QString(tecleo[i]));
    // A key that pressed a button answers once the press has shown.
    for (QAbstractButton* b : caja->buttons())
      if (b->isDown()) ProcesarHasta([&] { return !caja->isVisible(); }, 2000);
  }
  if (!caja->isVisible()) return;
  // Typing left it open: told, and closed by Escape so that the test goes on.
  vistas.back().abierta = true;
  QTest::keyClick(caja, Qt::Key_Escape);
}

std::vector<std::string> TextosLog(const std::string& ruta) {
  std::vector<std::string> out;
  for (const LogRecord& r : ReadLogRecords(ruta, 0, 1 << 20)) out.push_back(r.text);
  return out;
}

bool ProcesarHasta(const std::function<bool()>& listo, int ms) {
  QElapsedTimer reloj;
  reloj.start();
  while (!listo() && reloj.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  // Asked once more after the time is up, so that a result brought by the last round of events
  // still counts.
  return listo();
}

}  // namespace escritorio_test
