// Qt's own texts, dates and numbers in Spanish once the program loads Qt's
// Spanish translations and locale; the program's questions with them.
#include "config_app/traducciones.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDateEdit>
#include <QKeySequence>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "config_app/basefrm.h"
#include "config_app/fconfiguracion.h"
#include "escritorio_fixture.h"

using namespace escritorio_test;

namespace {

constexpr const char* kSinTraducciones =
    "Qt's Spanish translations (qtbase_es.qm, Debian package qt6-translations-l10n) are not installed here; "
    "scripts/install-deps.sh installs them";

}  // namespace

TEST(Traducciones, StandardButtonsDatesAndNumbersInSpanish) {
  TTraducciones traducciones;
  if (!traducciones.Cargadas()) GTEST_SKIP() << kSinTraducciones;
  QMessageBox caja;
  caja.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  EXPECT_EQ(caja.button(QMessageBox::Yes)->text().remove('&'), "Sí");
  EXPECT_EQ(caja.button(QMessageBox::No)->text().remove('&'), "No");
  EXPECT_EQ(caja.button(QMessageBox::Cancel)->text().remove('&'), "Cancelar");
  EXPECT_EQ(QLocale().toString(1234.5, 'f', 2), "1234,50");
  EXPECT_EQ(QLocale().toString(QDate(2026, 12, 16), "d MMMM yyyy"), "16 diciembre 2026");
}

// A shortcut reads as a Spanish keyboard labels its keys, in the export's
// context menu too (Qt's Spanish texts write "Control").
TEST(Traducciones, ShortcutsAsTheKeyboardLabelsThem) {
  TTraducciones traducciones;
  if (!traducciones.Cargadas()) GTEST_SKIP() << kSinTraducciones;
  TFBaseForm form;
  EXPECT_EQ(form.acExport->shortcut().toString(QKeySequence::NativeText).toStdString(), "Ctrl+Alt+E");
}

// The settings dialog under them: its date reads day/month/year, and the
// question before a reload answers "Sí" or "No", No by default (Enter keeps
// the changes).
TEST(Traducciones, SettingsDialogInSpanish) {
  Escritorio e;
  TTraducciones traducciones;
  if (!traducciones.Cargadas()) GTEST_SKIP() << kSinTraducciones;
  e.Ajuste("Server", "HttpPort", "8790");
  e.Ajuste("Reservas", "FechaAnularReservas", "16/12/2026");
  e.Ajuste("No-Ip", "URLIPPublica", "http://127.0.0.1:1/");
  auto datos = e.Abrir();
  TFConfiguracion dialogo;
  EXPECT_EQ(dialogo.dpFechaMinimaV4->text(), "16/12/2026");
  CajasQt cajas;
  dialogo.edHttpPort->setText("8791");
  dialogo.btnRefresh->click();
  ASSERT_EQ(cajas.vistas.size(), 1u);
  EXPECT_EQ(cajas.vistas[0].texto, "¿Descartar los cambios sin guardar?");
  EXPECT_TRUE(cajas.vistas[0].botones.contains("Sí"));
  EXPECT_EQ(cajas.vistas[0].porDefecto, "No");
  EXPECT_EQ(dialogo.edHttpPort->text(), "8791");
}
