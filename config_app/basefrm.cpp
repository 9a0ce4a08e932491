/*
 * Base dialog that builds a common frame, routes the keyboard and exports the focused control. One
 * form at a time holds the application event filter: showing or activating a form takes it,
 * closing or deactivating gives it back to the form noted in FOldOnMessage. Key presses reach
 * AppMessage through eventFilter, and its result tells whether the key is swallowed. Geometry is
 * restored and fitted to the screen on show, and saved on close while storage is active.
 */
#include "config_app/basefrm.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include "components/qt/ajustepantalla.h"
#include "config_app/datagrid.h"
#include "config_app/numericedit.h"

namespace {

// Names of dynamic properties set on controls; a control without the property reads as false or 0.
constexpr char kManejaTeclas[] = "corvanaManejaTeclas";
constexpr char kIndiceImagen[] = "corvanaIndiceImagen";

// The base form that holds the application-wide keyboard slot.
QPointer<TFBaseForm> g_propietario;

// The old filter is removed before the new one goes in, so two forms do not both handle the same
// key. A null form leaves the slot empty.
void InstalarGancho(TFBaseForm* form) {
  if (g_propietario == form) return;
  if (g_propietario) qApp->removeEventFilter(g_propietario);
  g_propietario = form;
  if (form) qApp->installEventFilter(form);
}

// Exact class match: a class derived from T with its own meta-object fails here, though
// qobject_cast would accept it. A null widget gives false, so callers may cast after the test.
template <class T>
bool EsClase(const QWidget* w) {
  return w && w->metaObject() == &T::staticMetaObject;
}

bool ManejaTeclas(const QWidget* w) { return w->property(kManejaTeclas).toBool(); }

bool EsMemo(QWidget* w) { return qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w); }

// A control whose End key moves to the end of the text typed in it.
bool EditaTexto(QWidget* w) {
  if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) || EsMemo(w)) return true;
  auto* combo = qobject_cast<QComboBox*>(w);
  return combo && combo->isEditable();
}

// A control the keyboard may move to: it takes the focus by Tab, is shown
// and enabled.
bool EsParadaTab(const QWidget* w) { return (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled(); }

// Compares the leading bytes, ignoring case; a text shorter than the prefix fails.
bool EmpiezaPor(const std::string& texto, const std::string& prefijo) {
  return texto.size() >= prefijo.size() && QString::fromStdString(texto.substr(0, prefijo.size()))
                                                   .compare(QString::fromStdString(prefijo), Qt::CaseInsensitive) == 0;
}

bool Contiene(const std::string& texto, const std::string& parte) {
  return QString::fromStdString(texto).contains(QString::fromStdString(parte), Qt::CaseInsensitive);
}

// Short name of an exported control: its name less the prefix, in lower
// case, unless the name is too short, names its kind or lacks the prefix.
std::string NombreExport(const std::string& componente, const std::string& clase, const std::string& prefijo) {
  // With class "GRID" and prefix "dbg", "dbgClientes" gives "clientes", while "dbgGrid1" gives an
  // empty name because it contains the class.
  if (componente.size() < 3 || Contiene(componente, clase) || !EmpiezaPor(componente, prefijo)) return {};
  return QString::fromStdString(componente.substr(prefijo.size())).toLower().toStdString();
}

}  // namespace

void SetManejaTeclas(QWidget* control, bool maneja) { control->setProperty(kManejaTeclas, maneja); }

void SetIndiceImagen(QWidget* boton, int indice) { boton->setProperty(kIndiceImagen, indice); }

TFBaseForm* TFBaseForm::PropietarioTeclado() { return g_propietario; }

// Buttons trigger actions, and the actions call the Execute methods, so a click and a triggered
// action run the same code. Derived forms put their controls in pnBaseMain, the part of the layout
// that stretches.
TFBaseForm::TFBaseForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Form Title");
  resize(719, 656);
  QFont fuente("Arial");
  fuente.setPixelSize(13);
  setFont(fuente);
  if (FShowInTaskbar) setWindowFlag(Qt::Window, true);

  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);

  auto* pnBaseTop = new QWidget(this);
  pnBaseTop->setFixedHeight(63);
  imgBaseMain = new QLabel(pnBaseTop);
  imgBaseMain->setFixedSize(48, 48);
  lbBaseCaption = new QLabel("Form Title", pnBaseTop);
  QFont titulo("Arial Black");
  titulo.setPixelSize(20);
  lbBaseCaption->setFont(titulo);
  lbBaseCaption->setStyleSheet("color: #626262");
  auto* cabecera = new QHBoxLayout(pnBaseTop);
  cabecera->setContentsMargins(5, 5, 5, 5);
  cabecera->setSpacing(12);
  cabecera->addWidget(imgBaseMain);
  cabecera->addWidget(lbBaseCaption);
  cabecera->addStretch();
  pnAPPColor = new QWidget(this);
  pnAPPColor->setFixedHeight(5);
  pnAPPColor->setAutoFillBackground(true);
  QPalette paleta = pnAPPColor->palette();
  paleta.setColor(QPalette::Window, QColor(15, 55, 168));  // the product colour of this program
  pnAPPColor->setPalette(paleta);

  pnBaseMain = new QWidget(this);

  auto* pnBaseBottom = new QWidget(this);
  pnBaseBottom->setFixedHeight(41);
  auto* abajo = new QHBoxLayout(pnBaseBottom);
  abajo->setContentsMargins(8, 5, 8, 5);
  abajo->addStretch();
  btnOk = new QPushButton("&Aceptar", pnBaseBottom);
  btnClose = new QPushButton("Cerrar", pnBaseBottom);
  btnOk->setMinimumSize(100, 30);
  btnClose->setMinimumSize(100, 30);
  btnClose->setFocusPolicy(Qt::ClickFocus);  // not a tab stop
  // QDialog would otherwise let Enter press one of these buttons from another field; here
  // TeclaEnter decides what Enter does.
  btnOk->setAutoDefault(false);
  btnClose->setAutoDefault(false);
  abajo->addWidget(btnOk);
  abajo->addWidget(btnClose);

  sbBaseMain = new QStatusBar(this);
  sbBaseMain->setSizeGripEnabled(false);
  lbPanel0 = new QLabel(sbBaseMain);
  lbPanel0->setFixedWidth(120);
  pbProgreso = new QProgressBar(sbBaseMain);
  pbProgreso->setFixedWidth(100);
  pbProgreso->setVisible(false);
  lbEstado = new QLabel(sbBaseMain);
  sbBaseMain->addWidget(lbPanel0);
  sbBaseMain->addWidget(pbProgreso);
  sbBaseMain->addWidget(lbEstado, 1);

  raiz->addWidget(pnBaseTop);
  raiz->addWidget(pnAPPColor);
  raiz->addWidget(pnBaseMain, 1);
  raiz->addWidget(pnBaseBottom);
  raiz->addWidget(sbBaseMain);

  acOk = new QAction("&Aceptar", this);
  acClose = new QAction("Cerrar", this);
  acExport = new QAction("Exportar", this);
  acExport->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_E));
  acExport->setShortcutContext(Qt::WindowShortcut);
  // A window shortcut works only while its action belongs to a widget of that window, so the
  // action is added to the form itself.
  addAction(acExport);
  acEraseFSSections = new QAction("Restaurar configuración de ventana", this);
  acEraseFSSections->setToolTip("Elimina la configuración personalizada de esta ventana");
  connect(acOk, &QAction::triggered, this, [this] { acOkExecute(); });
  connect(acClose, &QAction::triggered, this, [this] { acCloseExecute(); });
  // The check runs at the moment of use, because what can be exported depends on the focus then.
  connect(acExport, &QAction::triggered, this, [this] {
    if (acExportUpdate()) acExportExecute();
  });
  connect(acEraseFSSections, &QAction::triggered, this, [this] { acEraseFSSectionsExecute(); });
  connect(btnOk, &QPushButton::clicked, acOk, &QAction::trigger);
  connect(btnClose, &QPushButton::clicked, acClose, &QAction::trigger);

  pmExport = new QMenu(this);
  pmExport->addAction(acExport);
  // A right click on the header or the button bar offers the reset of the window's settings.
  pnBaseTop->setContextMenuPolicy(Qt::ActionsContextMenu);
  pnBaseTop->addAction(acEraseFSSections);
  pnBaseBottom->setContextMenuPolicy(Qt::ActionsContextMenu);
  pnBaseBottom->addAction(acEraseFSSections);
}

TFBaseForm::~TFBaseForm() {
  // Qt drops a destroyed filter by itself, but the slot must be emptied too, so that the next form
  // installs cleanly.
  if (g_propietario == this) InstalarGancho(nullptr);
  // A parent that is a base form takes the keyboard back, whatever FOldOnMessage says.
  if (auto* dueno = qobject_cast<TFBaseForm*>(parentWidget())) dueno->FormActivate();
}

std::string TFBaseForm::StoragePath() const {
  std::string nombre = objectName().toStdString();
  // Cuts at the last underscore, so numbered instances share one path: "FClientes_2" gives
  // "FClientes\".
  if (size_t guion = nombre.rfind('_'); guion != std::string::npos) nombre.resize(guion);
  return nombre + "\\";
}

void TFBaseForm::acOkExecute() {
  // Set before closing, because closeEvent and done hand this value on as the dialog's result.
  FResultado = 1;
  close();
}

void TFBaseForm::acCloseExecute() {
  FResultado = 2;
  // A form embedded as a tab has no window of its own to close, so it just gives up the keyboard.
  if (FTabbed && parentWidget() && !isWindow()) {
    RestaurarGancho();
    return;
  }
  close();
}

void TFBaseForm::acEraseFSSectionsExecute() {
  estado_.clear();
  // Without this, GuardarEstado would store the geometry again when the window closes.
  storageActive_ = false;
  acEraseFSSections->setEnabled(false);
}

void TFBaseForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Done on the first show, not in the constructor, because controls made by derived constructors
  // do not exist yet at that point.
  if (!menusAdjuntos_) {
    menusAdjuntos_ = true;
    AttachExportMenus();
  }
  imgBaseMain->setVisible(!imgBaseMain->pixmap().isNull());  // the caption takes its place
  // Restored before the fitting, which then corrects a size kept from a larger screen.
  if (storageActive_ && !estado_.isEmpty()) restoreGeometry(estado_);
  AjustarVentana();  // a design or kept size larger than this screen
  EncajarAlEnmarcar();
  // The previous holder is noted only when it is another form; noting itself would make
  // RestaurarGancho hand the slot back to this form.
  if (g_propietario != this) {
    FOldOnMessage = g_propietario;
    InstalarGancho(this);
  }
}

void TFBaseForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // Grown while shown (a longer text): within the screen again, once the resize is through.
  if (!isVisible() || ajustePendiente_) return;
  // Several resizes in one turn of the event loop share a single fitting. The flag is cleared
  // before the fitting, so a resize made by it can queue another.
  ajustePendiente_ = true;
  QTimer::singleShot(0, this, [this] {
    ajustePendiente_ = false;
    if (isVisible()) AjustarVentana();
  });
}

void TFBaseForm::AjustarVentana() {
  AjustarAPantalla(*this, [this](const QSize& sitio) { LimitarAPantalla(sitio); });
}

void TFBaseForm::EncajarAlEnmarcar() {
  // Until the window manager has framed the window, its frame is a guess (a
  // title bar may be taller): once the window is on the screen, within it
  // again by the frame it has.
  encajePendiente_ = true;
  // The native window, not the widget, receives the Expose event. Installing the same filter again
  // does not double it.
  if (QWindow* ventana = windowHandle()) ventana->installEventFilter(this);
}

void TFBaseForm::FormActivate() { InstalarGancho(this); }

void TFBaseForm::RestaurarGancho() {
  // When another form has taken the slot meanwhile, it is left alone; this also makes repeated
  // calls harmless.
  if (g_propietario == this) InstalarGancho(FOldOnMessage);
}

void TFBaseForm::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange) {
    // Restored from the task bar: a window minimised when first shown was
    // never fitted, and the screen may have changed meanwhile.
    const Qt::WindowStates antes = static_cast<QWindowStateChangeEvent*>(event)->oldState();
    // Acts when the window returns to its normal state, not when it goes from minimised to
    // maximised, for example.
    if ((antes & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) && isVisible() &&
        !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))) {
      EncajarAlEnmarcar();
      // Waits for the event loop, so the state change is finished before the window is measured.
      QTimer::singleShot(0, this, [this] {
        if (isVisible()) AjustarVentana();
      });
    }
    return;
  }
  // Gaining activation takes the keyboard slot, losing it hands the slot to the previous form.
  if (event->type() != QEvent::ActivationChange) return;
  if (isActiveWindow()) FormActivate();
  else RestaurarGancho();
}

void TFBaseForm::GuardarEstado() {
  // An inactive storage leaves estado_ as it was, so a reset stays in effect.
  if (storageActive_) estado_ = saveGeometry();
}

// QDialog's own handler may go on to call done, so saving and restoring can run twice; the second
// run finds the slot already given back and changes nothing.
void TFBaseForm::closeEvent(QCloseEvent* event) {
  GuardarEstado();
  RestaurarGancho();
  setResult(FResultado);
  QDialog::closeEvent(event);
}

void TFBaseForm::done(int) {
  // Whatever closes the window (Escape, the title bar, the buttons), the
  // caller reads FResultado.
  GuardarEstado();
  RestaurarGancho();
  QDialog::done(FResultado);
}

// Serves two installations: on the native window it waits for the first Expose after a fit was
// asked for, on the application it picks key presses. Returning false lets the event continue to
// its target.
bool TFBaseForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Expose && encajePendiente_ && watched == windowHandle() && windowHandle()->isExposed()) {
    encajePendiente_ = false;
    QTimer::singleShot(0, this, [this] {
      if (isVisible()) AjustarVentana();
    });
    return false;
  }
  // The same key also passes through the native window object first; taking widgets only avoids
  // handling it there.
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  if (!isActiveWindow() && !FTabbed) return false;
  // An embedded form asks the application for the focus, a separate window asks itself.
  QWidget* foco = FTabbed ? QApplication::focusWidget() : focusWidget();
  // Key events travel up the parents; the rules run once, on the control itself.
  if (!foco || watched != foco) return false;
  return AppMessage(foco, static_cast<QKeyEvent&>(*event));
}

// Walks the focus chain to the next control the keyboard can stop at. The chain is a ring, so
// coming back to the start ends the search with the focus unchanged.
void TFBaseForm::EnfocarSiguiente(QWidget* desde, bool adelante) {
  QWidget* w = desde;
  for (;;) {
    w = adelante ? w->nextInFocusChain() : w->previousInFocusChain();
    if (!w || w == desde) return;
    if (w->window() == this && w != this && EsParadaTab(w)) {
      w->setFocus(adelante ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      return;
    }
  }
}

// Counts the focusable siblings under the same parent that come before the control: with two
// usable fields ahead the result is 2, and 0 means it is the first. TeclaEscape closes the form on
// 0.
int TFBaseForm::OrdenTabulacion(QWidget* control) const {
  int orden = 0;
  for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
    if (w == control) return orden;
    // A control the keyboard cannot reach (hidden, disabled) is no field before it.
    if (w->parentWidget() == control->parentWidget() && w->focusPolicy() != Qt::NoFocus && w->isVisible() &&
        w->isEnabled())
      ++orden;
  }
  return orden;
}

// Two flags decide the outcome: manejada means the key is used up, seguir allows moving on to the
// next field. With manejada false and seguir false, the key goes to the control itself.
bool TFBaseForm::TeclaEnter(QWidget* foco) {
  bool seguir = true;
  bool manejada = false;
  auto* herramienta = qobject_cast<QToolButton*>(foco);
  // A tool button without a default action falls through to the move to the next control.
  if (herramienta && herramienta->defaultAction()) {
    herramienta->defaultAction()->trigger();
    manejada = true;
  } else if (EsClase<QPushButton>(foco)) {
    static_cast<QPushButton*>(foco)->click();
    manejada = true;
  } else if (EsClase<QTreeView>(foco)) {
    // A marked tree receives Enter itself; an unmarked one has it swallowed and the focus stays.
    manejada = !ManejaTeclas(foco);
    seguir = manejada;
  } else if ((EsClase<QLineEdit>(foco) || EsClase<TNumericEdit>(foco)) && ManejaTeclas(foco)) {
    // An edit marked with SetManejaTeclas keeps Enter for its own handler; an unmarked one moves
    // on.
    seguir = false;
  } else if (EsMemo(foco)) {
    // Enter must reach a multi-line text so that it starts a new line.
    seguir = false;
  }
  if (!manejada && seguir) {
    EnfocarSiguiente(foco, true);
    manejada = true;
  }
  return manejada;
}

bool TFBaseForm::TeclaEscape(QWidget* foco) {
  // Escape steps back through the fields and closes the form from the first one.
  if (OrdenTabulacion(foco) == 0) {
    close();
    return true;
  }
  EnfocarSiguiente(foco, false);
  if (EsClase<QLineEdit>(foco)) static_cast<QLineEdit*>(foco)->selectAll();
  return true;
}

bool TFBaseForm::AppMessage(QWidget* foco, QKeyEvent& tecla) {
  const int key = tecla.key();
  const bool teclado = tecla.modifiers() & Qt::KeypadModifier;
  // A key replaced by another: the new one goes to the same control.
  auto sustituir = [&](int nueva, const QString& texto, Qt::KeyboardModifiers mods) {
    // Sending it passes through this same filter again, so a replacement must not match its own
    // rule, or it would recurse without end.
    QKeyEvent otra(QEvent::KeyPress, nueva, mods, texto);
    QCoreApplication::sendEvent(foco, &otra);
    return true;
  };
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return TeclaEnter(foco);
    case Qt::Key_Escape: return TeclaEscape(foco);
    case Qt::Key_End:
      // In a text field End keeps its usual meaning. Elsewhere it jumps to Accept, or to Close
      // when Accept cannot be used, and the key still goes on.
      if (EditaTexto(foco)) return false;
      if (btnOk->isVisible() && btnOk->isEnabled()) btnOk->setFocus();
      else if (btnClose->isVisible() && btnClose->isEnabled()) btnClose->setFocus();
      return false;
    case Qt::Key_F3: {
      if (!qobject_cast<QLineEdit*>(foco)) return false;
      // Looks for the next control that can take the focus; if that is a button carrying the
      // search image, F3 in the edit clicks it.
      QWidget* sig = foco->nextInFocusChain();
      while (sig && sig != foco && sig->focusPolicy() == Qt::NoFocus) sig = sig->nextInFocusChain();
      auto* boton = qobject_cast<QAbstractButton*>(sig);
      if (boton && boton->property(kIndiceImagen).toInt() == kImagenBuscar) boton->click();
      return false;
    }
    case Qt::Key_Period:
    case Qt::Key_Comma:
      // A period becomes a comma in a numeric edit with decimals, so typing 3.5 enters 3,5. The
      // comma sent does not match this test on its second pass.
      if ((key == Qt::Key_Period || teclado) && EsClase<TNumericEdit>(foco) &&
          static_cast<TNumericEdit*>(foco)->Decimales() > 0 && key != Qt::Key_Comma)
        return sustituir(Qt::Key_Comma, ",", tecla.modifiers() & ~Qt::KeypadModifier);
      return false;
    case Qt::Key_Plus:
      // The added keypad flag ends the replacement: on its second pass the key counts as a keypad
      // plus and goes through.
      if (!teclado) return sustituir(Qt::Key_Plus, "+", tecla.modifiers() | Qt::KeypadModifier);
      return false;
    default: break;
  }
  // S ticks the box and N clears it, whatever its state was; the key is not swallowed here.
  if (auto* casilla = qobject_cast<QCheckBox*>(foco)) {
    if (key == Qt::Key_S) casilla->setChecked(true);
    if (key == Qt::Key_N) casilla->setChecked(false);
  }
  QWidget* activo = QApplication::focusWidget();
  // Letters are swallowed while the grid's current column is of a type EsCampoDecimal accepts, so
  // they do not reach the cell.
  if (key >= Qt::Key_A && key <= Qt::Key_Z && EsClase<TDataGrid>(activo) &&
      EsCampoDecimal(static_cast<TDataGrid*>(activo)->TipoCampoActual()))
    return true;
  return false;
}

// ---- export ----

void TFBaseForm::AttachExportMenus() {
  // Searches the whole tree of children, so controls nested in panels are covered too.
  const auto controles = findChildren<QWidget*>();
  for (QWidget* w : controles) {
    // A header's columns are its view's: the view offers them.
    const bool exportable = (qobject_cast<QAbstractItemView*>(w) && !qobject_cast<QHeaderView*>(w)) || EsMemo(w);
    if (!exportable) continue;
    // A control without an action menu is switched to one, which replaces its standard context
    // menu.
    if (w->contextMenuPolicy() != Qt::ActionsContextMenu) {
      w->setContextMenuPolicy(Qt::ActionsContextMenu);
      w->addAction(acExport);
    } else if (!w->actions().contains(acExport)) {
      // A control that already has its own actions keeps them, with export added below a
      // separator; the test above prevents a second copy.
      auto* separador = new QAction("-", w);
      separador->setSeparator(true);
      w->addAction(separador);
      w->addAction(acExport);
    }
  }
}

bool TFBaseForm::acExportUpdate() const {
  QWidget* w = QApplication::focusWidget();
  // A view needs at least one row, and a text needs something other than blanks.
  if (auto* vista = qobject_cast<QAbstractItemView*>(w)) return vista->model() && vista->model()->rowCount() > 0;
  if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) return !memo->toPlainText().trimmed().isEmpty();
  if (auto* texto = qobject_cast<QTextEdit*>(w)) return !texto->toPlainText().trimmed().isEmpty();
  return false;
}

void TFBaseForm::acExportExecute() {
  QWidget* w = QApplication::focusWidget();
  const std::string nombre = w ? w->objectName().toStdString() : std::string();
  // The order of the tests matters: QTableWidget and QListWidget are also QAbstractItemViews, so
  // the general case has to come after them.
  if (auto* rejilla = qobject_cast<TDataGrid*>(w)) {
    // Without the "dbg" prefix, the first two characters are taken as one: "grVentas" gives
    // "ventas".
    ExportGrid(rejilla->Modelo(),
               NombreExport(nombre, "GRID", EmpiezaPor(nombre, "dbg") ? "dbg" : nombre.substr(0, 2)));
  } else if (auto* tabla = qobject_cast<QTableWidget*>(w)) {
    ExportStringGrid(*tabla);
  } else if (auto* caja = qobject_cast<QListWidget*>(w)) {
    ExportListBox(*caja);
  } else if (auto* lista = qobject_cast<QAbstractItemView*>(w)) {
    ExportListView(*lista);  // tree views, tables (the log), lists
  } else if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
    ExportMemo(*memo);
  } else if (auto* texto = qobject_cast<QTextEdit*>(w)) {
    ExportStrings(texto->toPlainText().split('\n'), texto->metaObject()->className(), nombre, "mem");
  }
}

void TFBaseForm::FOnExportProgress(const QString& texto, int posicion) {
  pbProgreso->setValue(posicion);
  // Text "Filas" at position 3 of 10 shows as "Filas (3/10)".
  lbEstado->setText(QString("%1 (%2/%3)").arg(texto).arg(posicion).arg(pbProgreso->maximum()));
  // Lets the bar repaint during a long export. Pending input is delivered as well, so other
  // handlers can run before this returns.
  QCoreApplication::processEvents();
}
