/*
 * Drives the program descriptor, the application colour table and the yes/no question dialog
 * through tables of cases, each traced by its name or input so that a failure says which row
 * broke. The dialog is used in two ways: Mostrar blocks until it is answered, so the answer must
 * be scheduled beforehand, while Preparar fills the window and returns, leaving the test to pump
 * events itself. Local fake servers stand in for the release notes page, so no outside network is
 * needed.
 */
#include "updater/programa.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include "foundation/actualizacion.h"
#include "platform/errors.h"
#include "platform/stringlist.h"
#include "support/fake_http_server.h"
#include "support/silent_server.h"
#include "updater/colorapp.h"
#include "updater/yesnodialog.h"

// The service's number of a program is kept in 16 bits: a number outside
// 0..65535 is refused as a value that does not convert, never kept wrapped
// (70000 would read as program 4464).
TEST(Programa, DescriptorFromItsList) {
  struct Case {
    const char* lista;
    bool valido;
    uint16_t codigo;
  } cases[] = {
      {"codigo=7,nombre=Zube,descripcion=\"Config del servicio\"", true, 7},
      {"codigo=0", true, 0},
      {"codigo=65535", true, 65535},
      {"codigo=65536", false, 0},
      {"codigo=70000", false, 0},
      {"codigo=-1", false, 0},
      {"nombre=x", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lista);
    TStringList l;
    l.SetCommaText(c.lista);
    TPrograma p;
    // No row of the table uses 9, so finding it after a refusal proves that nothing was assigned
    // before the throw.
    p.codigo = 9;
    if (c.valido) {
      p.CargarDeLista(l);
      EXPECT_EQ(p.codigo, c.codigo);
    } else {
      EXPECT_THROW(p.CargarDeLista(l), EConvertError);
      EXPECT_EQ(p.codigo, 9) << "a refused list leaves the number as it was";
    }
  }
}

TEST(Programa, ProductColours) {
  // Codes match by exact case: "zube" gets the same colour as an empty code, not that of "ZUBE".
  struct Case {
    const char* codigo;
    int color;
  } cases[] = {{"ZUBE", 11024143}, {"zube", 6266376}, {"", 6266376}, {"KRUP", 197628}, {"YADE", 12870037}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codigo);
    SetCodigoAplicacion(c.codigo);
    EXPECT_EQ(GetColorAplicacion(), c.color);
  }
  // The code set here outlives the test, so it is put back to empty for whatever runs next in the
  // same process.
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
    // Mostrar does not return until the question is answered. The zero timer fires inside its
    // event loop, once the dialog is up, and gives the answer from there.
    QTimer::singleShot(0, [&] { c.accion(d); });
    EXPECT_EQ(d.Mostrar(e, "¿Desea descargar la actualización?", "Actualizaciones"), c.respuesta);
    EXPECT_TRUE(d.lbNovedades->isHidden());
    EXPECT_EQ(d.windowTitle(), "Actualizaciones");
  }
}

// The notes come off the user-interface thread: the question shows at once
// with "…", then the page, or why it cannot be shown (a server that never
// answers included, within the time limit).
TEST(YesNoDialog, ReleaseNotesOnlyOverVerifiedHttps) {
  testing_support::FakeHttpServer notas(
      [](const testing_support::FakeHttpRequest&) {
        return testing_support::FakeHttpResponse{200, "OK", {}, "<h1>Novedades 1.2.3.4</h1>"};
      },
      testing_support::FakeHttpTransport::Tls);
  testing_support::SilentServer mudo;
  // Trusts the fake server's own certificate authority. The short limit lets the silent server's
  // row end long before the five seconds the wait below allows.
  HttpClientOptions confiable;
  confiable.caFile = notas.CaFile();
  confiable.timeoutMs = 700;
  const std::string kNo = "No se pueden mostrar las novedades: ";
  struct Case {
    const char* name;
    HttpClientOptions opciones;
    std::string url;
    bool enlace;
    std::string texto;  // what the browser ends up showing; empty: hidden
  } cases[] = {
      {"trusted page", confiable, notas.Url("/notas"), true, "Novedades 1.2.3.4"},
      {"untrusted certificate", HttpClientOptions{}, notas.Url("/notas"), true,
       kNo + "El certificado del servidor no es de confianza."},
      {"plain http", confiable, "http://127.0.0.1:" + std::to_string(notas.Port()) + "/notas", true,
       kNo + "La dirección no es https y la configuración no admite http."},
      {"server never answers", confiable, mudo.Url("/notas"), true, kNo + "El servidor no ha respondido a tiempo."},
      {"no address", confiable, "", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFYesNoDialog d(c.opciones);
    TActualizacion e;
    e.urlInstruccionesInstalacion = c.url;
    QElapsedTimer t;
    t.start();
    d.Preparar(e, "pregunta", "titulo");
    EXPECT_LT(t.elapsed(), 1000) << "the question does not wait for the page";
    EXPECT_EQ(!d.lbURLDocumento->isHidden(), c.enlace);
    EXPECT_EQ(d.WebBrowser1->isHidden(), c.texto.empty());
    if (c.texto.empty()) continue;
    // Read before any event is processed: a Preparar that had waited for the page would already
    // show the page or its error here.
    EXPECT_EQ(d.WebBrowser1->toPlainText(), "…");
    // The result reaches the browser through this thread's events, so they must be pumped. The
    // time limit turns a page that never comes into a failed comparison instead of a hang.
    while (d.WebBrowser1->toPlainText() == "…" && t.elapsed() < 5000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(d.WebBrowser1->toPlainText().toStdString(), c.texto);
  }
}

// The question (designed at 1018×671) opens inside the screen with both
// buttons in view, also on an 800×600 one; a question longer than the room
// left scrolls instead of pushing them out.
TEST(YesNoDialog, FitsTheScreenScrollingItsText) {
  // Sixty lines after the heading make a text taller than the room the screen leaves, with or
  // without the notes.
  std::string larga = "Se ha encontrado una nueva versión de la aplicación disponible para instalar.\n\n";
  for (int i = 0; i < 60; ++i) larga += "Novedad " + std::to_string(i) + " de la versión.\n";
  struct Case {
    const char* name;
    std::string mensaje;
    std::string notas;
    bool desplaza;  // the question scrolls
  } cases[] = {
      {"short question with notes", "¿Desea descargar la actualización?", "https://127.0.0.1:1/notas", false},
      {"long question with notes", larga, "https://127.0.0.1:1/notas", true},
      {"long question alone", larga, "", true},
  };
  const QRect pantalla = QGuiApplication::primaryScreen()->availableGeometry();
  // On a wider screen the dialog would fit without shrinking and the checks below would prove
  // nothing, so the test stops here.
  ASSERT_LE(pantalla.width(), 800);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFYesNoDialog d(HttpClientOptions{});
    TActualizacion e;
    // The page itself need not load: having an address is enough for the notes to take their share
    // of the height.
    e.urlInstruccionesInstalacion = c.notas;
    d.Preparar(e, c.mensaje, "Actualizaciones");
    d.show();
    // A few rounds let the show, the layout and any resize they cause settle before the geometry
    // is measured.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(pantalla.contains(d.frameGeometry())) << d.frameGeometry().width() << "x" << d.frameGeometry().height();
    for (QPushButton* b : {d.OKBtn, d.CancelBtn}) {
      SCOPED_TRACE(b->text().toStdString());
      // Moves the button's corner into the dialog's coordinates, since its own position is
      // relative to whatever widget holds it.
      EXPECT_TRUE(d.rect().contains(QRect(b->mapTo(&d, QPoint(0, 0)), b->size())));
      EXPECT_GE(b->height(), b->minimumSizeHint().height());
    }
    auto* area = d.findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    // A scroll bar's maximum above zero means that the content is taller than the visible area.
    EXPECT_EQ(area->verticalScrollBar()->maximum() > 0, c.desplaza);
    EXPECT_GE(d.lbMensaje->height(), d.lbMensaje->heightForWidth(d.lbMensaje->width())) << "the whole text, scrolled";
  }
}
