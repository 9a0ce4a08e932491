#include "config_app/basefrm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "config_app/numericedit.h"

namespace {

// A window of the shapes the keyboard rules tell apart, shown and active.
struct FormaPrueba {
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

  FormaPrueba() {
    auto* lay = new QVBoxLayout(form.pnBaseMain);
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
    SetIndiceImagen(buscar, kImagenBuscar);
    QObject::connect(boton, &QPushButton::clicked, [this] { ++pulsaciones; });
    QObject::connect(buscar, &QPushButton::clicked, [this] { ++busquedas; });
    form.show();
    form.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
  }
  QWidget* Foco() const { return form.focusWidget(); }
};

}  // namespace

TEST(BaseForm, KeyRules) {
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
         EXPECT_EQ(f.segundo->selectedText(), "dos");
         EXPECT_TRUE(f.form.isVisible());
       }},
      {"Escape on the first control closes cancelled", [](auto& f) { return f.primero; }, Qt::Key_Escape,
       Qt::NoModifier,
       [](auto& f) {
         EXPECT_FALSE(f.form.isVisible());
         EXPECT_EQ(f.form.result(), 2);
       }},
      {"End in an edit goes to the end of its text",
       [](auto& f) {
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
         f.casilla->setChecked(true);
         return f.casilla;
       },
       Qt::Key_N, Qt::NoModifier, [](auto& f) { EXPECT_FALSE(f.casilla->isChecked()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormaPrueba f;
    QWidget* w = c.start(f);
    w->setFocus();
    ASSERT_EQ(f.Foco(), w);
    QTest::keyClick(w, c.key, c.mods);
    c.check(f);
  }
}

TEST(BaseForm, KeyboardRulesFollowTheLastShownWindowAndComeBack) {
  FormaPrueba opener;
  EXPECT_EQ(TFBaseForm::PropietarioTeclado(), &opener.form);
  {
    auto* hija = new TFBaseForm(&opener.form);
    hija->show();
    EXPECT_EQ(TFBaseForm::PropietarioTeclado(), hija);
    hija->acCloseExecute();
    EXPECT_EQ(TFBaseForm::PropietarioTeclado(), &opener.form);
    EXPECT_EQ(hija->result(), 2);
    hija->show();
    EXPECT_EQ(TFBaseForm::PropietarioTeclado(), hija);
    delete hija;  // an owned window gives the keys back to its owner
  }
  EXPECT_EQ(TFBaseForm::PropietarioTeclado(), &opener.form);
}

TEST(BaseForm, OkReportsAcceptedAndTheStateIsKeptUntilErased) {
  TFBaseForm form;
  form.setObjectName("FBuscarCliente_1");
  EXPECT_EQ(form.StoragePath(), "FBuscarCliente\\");
  form.show();
  form.acOkExecute();
  EXPECT_EQ(form.result(), 1);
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
  notas->setContextMenuPolicy(Qt::ActionsContextMenu);
  notas->addAction(propia);
  auto* lista = new QTreeView;
  auto* edit = new QLineEdit("x");
  for (QWidget* w : {static_cast<QWidget*>(vacia), static_cast<QWidget*>(notas), static_cast<QWidget*>(lista),
                     static_cast<QWidget*>(edit)})
    lay->addWidget(w);
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  EXPECT_EQ(vacia->actions(), QList<QAction*>{form.acExport});
  ASSERT_EQ(notas->actions().size(), 3);
  EXPECT_EQ(notas->actions()[0], propia);
  EXPECT_TRUE(notas->actions()[1]->isSeparator());
  EXPECT_EQ(notas->actions()[2], form.acExport);
  EXPECT_TRUE(edit->actions().isEmpty());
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
