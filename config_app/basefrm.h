#pragma once
// TFBaseForm: the frame every window of the configuration program shares: a
// header with a picture, a caption and the product's colour bar; OK and
// Close buttons; a status bar with a progress bar; the dialog result
// (FResultado: 1 accepted, 2 cancelled); the keyboard rules; the window
// state kept in memory, and the window kept within the screen's available
// area (ajustepantalla.h) when shown or restored, once the window manager has
// framed it, and whenever its size changes; and the
// Export action offered by every list, grid and memo of the window
// (exportgrid.h writes the file).
//
// Ownership: a Qt widget; its parent (or the caller, for a dialog on the
// stack) owns it. Threads: user-interface thread only.
// Keyboard rules: one application-wide event filter slot, owned by the base
// form last shown or activated; a form hands it back to the owner it
// displaced when it is deactivated or closed, and a form whose parent is a
// base form gives the slot back to that parent when destroyed.
// Controls the rules look at by exact class: QLineEdit, QPushButton,
// QTreeView, TNumericEdit, TDataGrid; by family: line edits, buttons, check
// boxes, QPlainTextEdit / QTextEdit (memos). A control that handles its keys
// itself says so with SetManejaTeclas; a button that runs the search of the
// edit before it carries the image index kImagenBuscar (SetIndiceImagen).
#include <QAction>
#include <QByteArray>
#include <QDialog>
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

class QAbstractItemModel;
class QAbstractItemView;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
#include <QStringList>
class QTableWidget;
class QListWidget;
class QWidget;
class TDataGrid;

// Image index of the buttons that F3 in the edit box before them clicks.
inline constexpr int kImagenBuscar = 97;

// The control handles Enter itself (it gets the key, the focus stays).
void SetManejaTeclas(QWidget* control, bool maneja = true);
// The image index a button shows.
void SetIndiceImagen(QWidget* boton, int indice);

class TFBaseForm : public QDialog {
  Q_OBJECT
 public:
  explicit TFBaseForm(QWidget* parent = nullptr);
  ~TFBaseForm() override;

  int FResultado = 2;
  bool FTabbed = false;
  bool FShowInTaskbar = true;

  // Designed parts that derived windows fill or use.
  QLabel* imgBaseMain;
  QLabel* lbBaseCaption;
  QWidget* pnAPPColor;
  QWidget* pnBaseMain;
  QPushButton* btnOk;
  QPushButton* btnClose;
  QStatusBar* sbBaseMain;
  QLabel* lbPanel0;  // status panel 0 (120 px)
  QProgressBar* pbProgreso;
  QLabel* lbEstado;  // status panel 2: progress texts
  QAction* acOk;
  QAction* acClose;
  QAction* acExport;
  QAction* acEraseFSSections;
  QMenu* pmExport;

  // Path under which the window state is kept: the form's name up to its
  // last "_" (instances named "Form_1", "Form_2" share "Form\").
  std::string StoragePath() const;
  bool StorageActive() const { return storageActive_; }
  // Window state kept for this window (empty until it was first hidden).
  const QByteArray& EstadoGuardado() const { return estado_; }

  // Export of a list (exportgrid.h writes it); overridable by a window.
  virtual void ExportGrid(const QAbstractItemModel& datos, const std::string& nombre);
  // Any list or table view: the texts its model shows (a cell shown by its
  // icon only, by its accessible text), a column of numbers as numbers.
  virtual void ExportListView(QAbstractItemView& lista);
  // Lines in one column; with `marcadas` (one per line), whether each is ticked beside it ("Marcada": Sí/No).
  virtual void ExportStrings(const QStringList& lineas, const std::string& clase, const std::string& componente,
                             const std::string& prefijo, const std::vector<bool>& marcadas = {});
  // A list's lines; a list whose lines can be ticked with its ticks.
  virtual void ExportListBox(QListWidget& lista);
  virtual void ExportMemo(QPlainTextEdit& memo);
  virtual void ExportStringGrid(QTableWidget& rejilla);
  // Progress of an export: bar position and "<texto> (<pos>/<max>)" in panel 2.
  void FOnExportProgress(const QString& texto, int posicion);

  // The file an export writes to; by default the administrator picks it
  // (a .xlsx or .csv name). Empty: the export is abandoned.
  std::function<QString(const QString& nombreSugerido)> elegirFicheroExport;

  // Handlers of the actions (also run by the keyboard rules and tests).
  void acOkExecute();
  void acCloseExecute();
  void acExportExecute();
  bool acExportUpdate() const;
  void acEraseFSSectionsExecute();
  // Adds the Export entry to every list, grid and memo of the window; run
  // once shown for the first time, so the derived window's controls exist.
  virtual void AttachExportMenus();

  // The base form that owns the keyboard rules now (none: no rules).
  static TFBaseForm* PropietarioTeclado();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void done(int resultado) override;
  // A window that bounds a part of its layout by the screen (scrolling what
  // does not fit) does it here, given the room for its client part.
  virtual void LimitarAPantalla(const QSize& sitio) {}
  // The window within the screen (ajustepantalla.h).
  void AjustarVentana();
  // The window within the screen again at its next exposure, by the frame
  // the window manager has given it by then.
  void EncajarAlEnmarcar();
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The keyboard rules for one key press on the focused control; true when
  // the key is consumed.
  virtual bool AppMessage(QWidget* foco, QKeyEvent& tecla);
  void FormActivate();

 private:
  bool TeclaEnter(QWidget* foco);
  bool TeclaEscape(QWidget* foco);
  void EnfocarSiguiente(QWidget* desde, bool adelante);
  int OrdenTabulacion(QWidget* control) const;
  void RestaurarGancho();
  void GuardarEstado();

  QPointer<TFBaseForm> FOldOnMessage;
  bool storageActive_ = true;
  bool menusAdjuntos_ = false;
  bool ajustePendiente_ = false;
  bool encajePendiente_ = false;  // fitted again at the next exposure
  QByteArray estado_;
};
