#include "updater/programa.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "foundation/actualizacion.h"
#include "platform/errors.h"
#include "platform/stringlist.h"
#include "updater/colorapp.h"
#include "updater/yesnodialog.h"

TEST(Programa, DescriptorFromItsList) {
  struct Case {
    const char* lista;
    uint16_t codigo;
  } cases[] = {{"codigo=7,nombre=Zube,descripcion=\"Config del servicio\"", 7}, {"codigo=70000", 4464}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lista);
    TStringList l;
    l.SetCommaText(c.lista);
    TPrograma p;
    p.CargarDeLista(l);
    EXPECT_EQ(p.codigo, c.codigo);
  }
  TStringList sinCodigo;
  sinCodigo.SetCommaText("nombre=x");
  TPrograma p;
  EXPECT_THROW(p.CargarDeLista(sinCodigo), EConvertError);
}

TEST(Programa, ProductColours) {
  struct Case {
    const char* codigo;
    int color;
  } cases[] = {{"ZUBE", 11024143}, {"zube", 6266376}, {"", 6266376}, {"KRUP", 197628}, {"YADE", 12870037}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codigo);
    SetCodigoAplicacion(c.codigo);
    EXPECT_EQ(GetColorAplicacion(), c.color);
  }
  SetCodigoAplicacion("");
}

TEST(YesNoDialog, AnswersByButtonKeyAndCloseBox) {
  struct Case {
    const char* name;
    std::function<void(TFYesNoDialog&)> accion;
    int respuesta;
  } cases[] = {
      {"update", [](TFYesNoDialog& d) { d.OKBtn->click(); }, 6},
      {"cancel", [](TFYesNoDialog& d) { d.CancelBtn->click(); }, 7},
      {"escape", [](TFYesNoDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, 7},
      {"close box", [](TFYesNoDialog& d) { d.close(); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFYesNoDialog d(HttpClientOptions{});
    TActualizacion e;
    e.urlInstruccionesInstalacion = "";
    QTimer::singleShot(0, [&] { c.accion(d); });
    EXPECT_EQ(d.Mostrar(e, "¿Desea descargar la actualización?", "Actualizaciones"), c.respuesta);
    EXPECT_TRUE(d.lbNovedades->isHidden());
    EXPECT_EQ(d.windowTitle(), "Actualizaciones");
  }
}
