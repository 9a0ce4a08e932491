/*
 * Drives the base window as a user would and checks its keyboard rules, its result and saved
 * state, the export action and the place where it opens. FormaPrueba builds one window with the
 * kinds of control the key rules tell apart, and the tests send keys to it and look at focus, text
 * or clicks. The export dialog is modal, so its tests inspect it from a timer that fires inside
 * the dialog's own event loop. Several tests need an active window before focus can be relied on.
 */
#include "config_app/basefrm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "config_app/numericedit.h"
#include "config_app/traducciones.h"

namespace {

// A window of the shapes the keyboard rules tell apart, shown and active.
struct FormaPrueba {
  // The controls are put in a layout on pnBaseMain, so the form owns them and the pointers below
  // are valid as long as it lives.
  TFBaseForm form;
  QLineEdit* primero;  // tab order 0
  QLineEdit* segundo;
  QLineEdit* conTeclas;    // handles its keys itself
  TNumericEdit* importe;   // two decimals
  TNumericEdit* unidades;  // no decimals
  QPlainTextEdit* memo;
  QTreeView* lista;
  QCheckBox* casilla;
  QPushButton* boton;
  QLineEdit* criterio;
  QPushButton* buscar;  // shows the search image
  int pulsaciones = 0, busquedas = 0;

  // Creates the controls in tab order, which is what the Enter and Escape rules walk through: a
  // control moved here changes what comes next and what comes first. The form is then shown and
  // made active, since the rows start by giving focus to a control.
  FormaPrueba() {
    auto* lay = new QVBoxLayout(form.pnBaseMain);
    // Returns the widget with its own type, so the result can be assigned to the typed members.
    auto add = [&](auto* w, const char* name) {
      w->setObjectName(name);
      lay->addWidget(w);
      return w;
    };
    primero = add(new QLineEdit("uno"), "primero");
    segundo = add(new QLineEdit("dos"), "segundo");
    conTeclas = add(new QLineEdit, "conTeclas");
    SetManejaTeclas(conTeclas);
    importe = add(new TNumericEdit, "importe");
    importe->SetDecimales(2);
    unidades = add(new TNumericEdit, "unidades");
    memo = add(new QPlainTextEdit, "memo");
    lista = add(new QTreeView, "lista");
    casilla = add(new QCheckBox("c"), "casilla");
    boton = add(new QPushButton("b"), "boton");
    criterio = add(new QLineEdit, "criterio");
    buscar = add(new QPushButton("..."), "buscar");
    // F3 recognises the button by this image and not by its name; "boton" has none.
    SetIndiceImagen(buscar, kImagenBuscar);
    QObject::connect(boton, &QPushButton::clicked, [this] { ++pulsaciones; });
    QObject::connect(buscar, &QPushButton::clicked, [this] { ++busquedas; });
    form.show();
    form.activateWindow();
    // An ASSERT macro returns from the function, which a constructor does not allow, so this one
    // only records the failure.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
  }
  QWidget* Foco() const { return form.focusWidget(); }
};

}  // namespace

TEST(BaseForm, KeyRules) {
  // start prepares the form and returns the control that gets the focus; the key goes there, and
  // check then looks at the same form.
  struct Case {
    const char* name;
    std::function<QWidget*(FormaPrueba&)> start;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    std::function<void(FormaPrueba&)> check;
  } cases[] = {
      {"Enter in a plain edit moves on", [](auto& f) { return f.primero; }, Qt::Key_Return, Qt::NoModifier,
       [](auto& f) { EXPECT_EQ(f.Foco(), f.segundo); }},
      {"Enter in an edit that handles keys stays", [](auto& f) { return f.conTeclas; }, Qt::Key_Return, Qt::NoModifier,
       [](auto& f) { EXPECT_EQ(f.Foco(), f.conTeclas); }},
      {"Enter in a memo is a line break", [](auto& f) { return f.memo; }, Qt::Key_Return, Qt::NoModifier,
       [](auto& f) {
         EXPECT_EQ(f.Foco(), f.memo);
         // The memo starts empty, so the line break is all it holds.
         EXPECT_EQ(f.memo->toPlainText(), "\n");
       }},
      {"Enter on a button clicks it", [](auto& f) { return f.boton; }, Qt::Key_Return, Qt::NoModifier,
       [](auto& f) {
         EXPECT_EQ(f.pulsaciones, 1);
         EXPECT_EQ(f.Foco(), f.boton);
       }},
      {"Enter on a list without its own keys is swallowed", [](auto& f) { return f.lista; }, Qt::Key_Enter,
       Qt::KeypadModifier, [](auto& f) { EXPECT_EQ(f.Foco(), f.lista); }},
      {"Escape steps back and selects the edit left", [](auto& f) { return f.segundo; }, Qt::Key_Escape, Qt::NoModifier,
       [](auto& f) {
         EXPECT_EQ(f.Foco(), f.primero);
         // The whole text of the field being left is selected, not that of the field reached.
         EXPECT_EQ(f.segundo->selectedText(), "dos");
         EXPECT_TRUE(f.form.isVisible());
       }},
      {"Escape on the first control closes cancelled", [](auto& f) { return f.primero; }, Qt::Key_Escape,
       Qt::NoModifier,
       [](auto& f) {
         EXPECT_FALSE(f.form.isVisible());
         // 2 is the cancelled result, the same that acCloseExecute leaves; OK leaves 1.
         EXPECT_EQ(f.form.result(), 2);
       }},
      {"Escape on the first field the keyboard reaches closes, one disabled before it",
       [](auto& f) {
         // segundo is second in tab order but the first one reachable now, so Escape has to close
         // the window and not step back to a disabled field.
         f.primero->setEnabled(false);
         return f.segundo;
       },
       Qt::Key_Escape, Qt::NoModifier, [](auto& f) { EXPECT_FALSE(f.form.isVisible()); }},
      {"Escape on the first field the keyboard reaches closes, one hidden before it",
       [](auto& f) {
         // The same rule with a hidden field, which the keyboard cannot reach either.
         f.primero->hide();
         return f.segundo;
       },
       Qt::Key_Escape, Qt::NoModifier, [](auto& f) { EXPECT_FALSE(f.form.isVisible()); }},
      {"End in an edit goes to the end of its text",
       [](auto& f) {
         // Starting at 0 makes the move visible: the end of "dos" is position 3.
         f.segundo->setCursorPosition(0);
         return f.segundo;
       },
       Qt::Key_End, Qt::NoModifier,
       [](auto& f) {
         EXPECT_EQ(f.Foco(), f.segundo);
         EXPECT_EQ(f.segundo->cursorPosition(), 3);
       }},
      {"End in an amount stays in it", [](auto& f) { return f.importe; }, Qt::Key_End, Qt::NoModifier,
       [](auto& f) { EXPECT_EQ(f.Foco(), f.importe); }},
      {"End in a memo stays in it", [](auto& f) { return f.memo; }, Qt::Key_End, Qt::NoModifier,
       [](auto& f) { EXPECT_EQ(f.Foco(), f.memo); }},
      {"End on a check box goes to OK", [](auto& f) { return f.casilla; }, Qt::Key_End, Qt::NoModifier,
       [](auto& f) { EXPECT_EQ(f.Foco(), f.form.btnOk); }},
      {"F3 runs the search button after the edit", [](auto& f) { return f.criterio; }, Qt::Key_F3, Qt::NoModifier,
       [](auto& f) { EXPECT_EQ(f.busquedas, 1); }},
      {"F3 elsewhere runs nothing", [](auto& f) { return f.segundo; }, Qt::Key_F3, Qt::NoModifier,
       [](auto& f) { EXPECT_EQ(f.busquedas, 0); }},
      {"Point in an amount is the comma", [](auto& f) { return f.importe; }, Qt::Key_Period, Qt::NoModifier,
       [](auto& f) { EXPECT_EQ(f.importe->text(), ","); }},
      {"Keypad decimal in an amount is the comma", [](auto& f) { return f.importe; }, Qt::Key_Period,
       Qt::KeypadModifier, [](auto& f) { EXPECT_EQ(f.importe->text(), ","); }},
      {"Point in a whole number stays", [](auto& f) { return f.unidades; }, Qt::Key_Period, Qt::NoModifier,
       [](auto& f) { EXPECT_EQ(f.unidades->text(), "."); }},
      {"S ticks a check box", [](auto& f) { return f.casilla; }, Qt::Key_S, Qt::NoModifier,
       [](auto& f) { EXPECT_TRUE(f.casilla->isChecked()); }},
      {"N clears a check box",
       [](auto& f) {
         // Ticked beforehand, or N would have nothing to clear.
         f.casilla->setChecked(true);
         return f.casilla;
       },
       Qt::Key_N, Qt::NoModifier, [](auto& f) { EXPECT_FALSE(f.casilla->isChecked()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row gets its own window, because the keys move focus, change texts and may close it.
    FormaPrueba f;
    QWidget* w = c.start(f);
    w->setFocus();
    // Without the focus in place the key rules would be judged from the wrong control, so the test
    // stops here.
    ASSERT_EQ(f.Foco(), w);
    QTest::keyClick(w, c.key, c.mods);
    c.check(f);
  }
}

TEST(BaseForm, KeyboardRulesFollowTheLastShownWindowAndComeBack) {
  FormaPrueba opener;
  // Showing a window is enough to take the keyboard; the constructor of FormaPrueba has just done
  // so.
  EXPECT_EQ(TFBaseForm::PropietarioTeclado(), &opener.form);
  {
    // On the heap because the test deletes it itself, before its owner goes.
    auto* hija = new TFBaseForm(&opener.form);
    hija->show();
    EXPECT_EQ(TFBaseForm::PropietarioTeclado(), hija);
    // Closing does not destroy the window, so it can be shown again below and takes the keyboard a
    // second time.
    hija->acCloseExecute();
    EXPECT_EQ(TFBaseForm::PropietarioTeclado(), &opener.form);
    EXPECT_EQ(hija->result(), 2);
    hija->show();
    EXPECT_EQ(TFBaseForm::PropietarioTeclado(), hija);
    // Deleted while still shown, so the keys have to go back on destruction and not only on
    // closing.
    delete hija;  // an owned window gives the keys back to its owner
  }
  EXPECT_EQ(TFBaseForm::PropietarioTeclado(), &opener.form);
}

TEST(BaseForm, OkReportsAcceptedAndTheStateIsKeptUntilErased) {
  TFBaseForm form;
  form.setObjectName("FBuscarCliente_1");
  // The storage path drops the "_1" from the object name, so another FBuscarCliente_ instance
  // numbered in the same way would use the same path.
  EXPECT_EQ(form.StoragePath(), "FBuscarCliente\\");
  form.show();
  form.acOkExecute();
  EXPECT_EQ(form.result(), 1);
  // Accepting the window has saved its state, which the erase action then removes, disabling
  // itself once nothing is left.
  EXPECT_FALSE(form.EstadoGuardado().isEmpty());
  form.acEraseFSSectionsExecute();
  EXPECT_TRUE(form.EstadoGuardado().isEmpty());
  EXPECT_FALSE(form.acEraseFSSections->isEnabled());
}

TEST(BaseForm, ExportIsOfferedOnListsAndEnabledOnlyWithData) {
  TFBaseForm form;
  auto* lay = new QVBoxLayout(form.pnBaseMain);
  auto* vacia = new QPlainTextEdit("   ");
  auto* notas = new QPlainTextEdit("nota");
  auto* propia = new QAction("Copiar", notas);
  // This memo already has a context menu made of its actions, so the export entry has to join that
  // menu and leave the existing one first.
  notas->setContextMenuPolicy(Qt::ActionsContextMenu);
  notas->addAction(propia);
  auto* lista = new QTreeView;
  auto* edit = new QLineEdit("x");
  // The casts give the list a single element type; the loop needs only QWidget.
  for (QWidget* w : {static_cast<QWidget*>(vacia), static_cast<QWidget*>(notas), static_cast<QWidget*>(lista),
                     static_cast<QWidget*>(edit)})
    lay->addWidget(w);
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  // With no actions of its own, the memo gets the export entry alone, without a separator.
  EXPECT_EQ(vacia->actions(), QList<QAction*>{form.acExport});
  ASSERT_EQ(notas->actions().size(), 3);
  EXPECT_EQ(notas->actions()[0], propia);
  EXPECT_TRUE(notas->actions()[1]->isSeparator());
  EXPECT_EQ(notas->actions()[2], form.acExport);
  EXPECT_TRUE(edit->actions().isEmpty());
  // The answer depends on the control that has the focus. Three spaces count as no data, as does a
  // list with no model; a line edit is not offered the export even with text in it.
  struct Case {
    const char* name;
    QWidget* foco;
    bool activa;
  } cases[] = {{"blank memo", vacia, false},
               {"memo", notas, true},
               {"list without model rows", lista, false},
               {"edit box", edit, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.foco->setFocus();
    EXPECT_EQ(form.acExportUpdate(), c.activa);
  }
}

namespace {

// A file of 1,600,000 bytes at `ruta`.
bool FicheroGrande(const QString& ruta) {
  // True only if the file opened and all the bytes were accepted. Leaving the function closes the
  // file, so its full size is on disk when the dialog lists it.
  QFile f(ruta);
  return f.open(QIODevice::WriteOnly) && f.write(QByteArray(1600000, 'x')) == 1600000;
}

// The export's file dialog opened on `carpeta`: `sondear` looks at it every
// 10 ms until it says it has seen enough (or 5 s have passed); then it is cancelled.
void SondearDialogoExportacion(const QString& carpeta, const std::function<bool(QFileDialog&)>& sondear) {
  int vueltas = 0;
  QTimer sondeo;
  QObject::connect(&sondeo, &QTimer::timeout, [&] {
    // Null until the dialog is up, or when another kind of modal window is active; such rounds are
    // not counted.
    auto* dialogo = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialogo) return;
    // The folder is set on the first round only, as setting it again would restart the listing
    // that the later rounds wait for.
    if (vueltas++ == 0) dialogo->setDirectory(carpeta);
    if (sondear(*dialogo) || vueltas > 500) dialogo->reject();
  });
  sondeo.start(10);
  TFBaseForm form;
  QStandardItemModel datos(1, 1);
  form.ExportGrid(datos, "prueba");
}

}  // namespace

// The export's file dialog is Qt's own, in the program's locale: a file's
// size and date read in Spanish even where the system has another locale
// ("1.53 MiB" and "16 Dec 2026" otherwise), and a folder's type is "Carpeta"
// (Qt's Spanish texts leave it "Folder").
TEST(BaseForm, ExportFileDialogInTheProgramsLocale) {
  TTraducciones traducciones;
  QTemporaryDir carpeta;
  const QString ruta = carpeta.filePath("grande.xlsx");
  ASSERT_TRUE(FicheroGrande(ruta));
  ASSERT_TRUE(QDir(carpeta.path()).mkdir("facturas"));
  // Filled from inside the dialog and compared after it has closed, when its model can no longer
  // be asked.
  QString tamano, fecha, tipoCarpeta;
  bool propio = false;
  SondearDialogoExportacion(carpeta.path(), [&](QFileDialog& dialogo) {
    propio = dialogo.testOption(QFileDialog::DontUseNativeDialog);
    // "treeView" is the name Qt gives the detail list of its own dialog. Its columns are name,
    // size, type and date, 0 to 3.
    const auto* vista = dialogo.findChild<QTreeView*>("treeView");
    const QAbstractItemModel* modelo = vista ? vista->model() : nullptr;
    // Qt fills the file list in the background, so the first rounds may find no rows or only some
    // of them.
    for (int fila = 0; modelo && fila < modelo->rowCount(vista->rootIndex()); ++fila) {
      const QString nombre = modelo->index(fila, 0, vista->rootIndex()).data().toString();
      if (nombre == "facturas") tipoCarpeta = modelo->index(fila, 2, vista->rootIndex()).data().toString();
      if (nombre != "grande.xlsx") continue;
      tamano = modelo->index(fila, 1, vista->rootIndex()).data().toString();
      fecha = modelo->index(fila, 3, vista->rootIndex()).data().toString();
    }
    // Polling goes on until both the file and the folder have been read.
    return !fecha.isEmpty() && !tipoCarpeta.isEmpty();
  });
  EXPECT_TRUE(propio) << "Qt's own dialog";
  EXPECT_EQ(tipoCarpeta.toStdString(), "Carpeta");
  // On a Spanish system the size and date would read in Spanish whatever the program did, so
  // comparing them would prove nothing. The folder type has been checked by then.
  if (QLocale::system().language() == QLocale::Spanish) GTEST_SKIP() << "the system's own locale is Spanish";
  const QLocale espanol(QLocale::Spanish, QLocale::Spain);
  // 1600000 / 1048576 is about 1.53, written "1,53 MiB" with the Spanish comma.
  EXPECT_EQ(tamano.toStdString(), espanol.formattedDataSize(1600000).toStdString());
  EXPECT_EQ(fecha.toStdString(), espanol.toString(QFileInfo(ruta).lastModified(), QLocale::ShortFormat).toStdString());
}

// At 606 px, the file dialog's width on an 800×600 screen, its detail list
// shows each file's size and date whole in the desktop's font, the name
// taking what is left.
TEST(BaseForm, FileDialogShowsSizesAndDatesWholeWhenNarrow) {
  TTraducciones traducciones;
  QTemporaryDir carpeta;
  ASSERT_TRUE(FicheroGrande(carpeta.filePath("un nombre de fichero bastante largo para la lista.xlsx")));
  // Keeps the texts that were cut, with their column widths, so that a failure shows what did not
  // fit.
  std::vector<std::string> cortadas;
  bool preparado = false, visto = false;
  SondearDialogoExportacion(carpeta.path(), [&](QFileDialog& dialogo) {
    // The first round only changes view, font and size. Returning false leaves the measuring to a
    // later round, after the dialog has had time to lay itself out.
    if (!preparado) {
      preparado = true;
      dialogo.setViewMode(QFileDialog::Detail);
      // The desktop's font is larger than the offscreen one: half as large again.
      QFont letra = dialogo.font();
      letra.setPointSizeF(letra.pointSizeF() * 1.5);
      dialogo.setFont(letra);
      dialogo.resize(606, 420);
      return false;
    }
    const auto* vista = dialogo.findChild<QTreeView*>("treeView");
    const QAbstractItemModel* modelo = vista ? vista->model() : nullptr;
    if (!modelo || modelo->rowCount(vista->rootIndex()) == 0) return false;
    for (const int columna : {1, 3}) {
      const QString texto = modelo->index(0, columna, vista->rootIndex()).data().toString();
      // The room a cell needs: the text in the list's font plus the style's margin on both sides.
      const int hace =
          vista->fontMetrics().horizontalAdvance(texto) + 2 * vista->style()->pixelMetric(QStyle::PM_FocusFrameHMargin);
      // A hidden column counts as cut, since its text is not shown at all.
      if (vista->header()->sectionSize(columna) < hace || vista->header()->isSectionHidden(columna))
        cortadas.push_back(texto.toStdString() + " in " + std::to_string(vista->header()->sectionSize(columna)) +
                           " px");
    }
    visto = true;
    return true;
  });
  // Needed because an empty list of cut texts would also result if the dialog had never been
  // measured.
  EXPECT_TRUE(visto);
  EXPECT_EQ(cortadas, std::vector<std::string>{});
}

// A window opens within the screen with its buttons in view, a design size
// larger than the screen bounded by it (also run on an 800×600 screen, where
// the base form's own 719×656 is too tall); a window placed within the
// screen opens where it was put.
TEST(BaseForm, WindowsOpenWithinTheScreen) {
  const QRect pantalla = QGuiApplication::primaryScreen()->availableGeometry();
  struct Caso {
    const char* nombre;
    QRect geometria;  // as set before it is shown; null: the base form's own size
    bool quieta;      // it opens exactly there
  } casos[] = {
      {"the base form's own size", {}, false},
      {"wider than the screen", {0, 0, 819, 454}, false},
      {"placed within the screen", {100, 80, 400, 300}, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TFBaseForm form;
    // A null rectangle leaves the form at its own size; otherwise the geometry is set before the
    // first show.
    if (!c.geometria.isNull()) form.setGeometry(c.geometria);
    for (int vez = 0; vez < 2; ++vez) {  // shown, closed and shown again
      form.show();
      // Lets any move or resize that follows the show take effect before the measuring.
      QApplication::processEvents();
      // The frame is included, so a title bar or border outside the screen fails too.
      EXPECT_TRUE(pantalla.contains(form.frameGeometry()))
          << form.frameGeometry().x() << "," << form.frameGeometry().y() << " " << form.frameGeometry().width() << "x"
          << form.frameGeometry().height();
      // The button's rectangle is taken into the form's coordinates: a window made smaller to fit
      // the screen must still contain its close button whole.
      EXPECT_TRUE(form.rect().contains(QRect(form.btnClose->mapTo(&form, QPoint(0, 0)), form.btnClose->size())));
      if (c.quieta) {
        // Compared without the frame, just as it was set, and on the second showing as well, so
        // closing and reopening must not shift the window.
        EXPECT_EQ(form.geometry(), c.geometria);
      }
      form.close();
    }
  }
}
