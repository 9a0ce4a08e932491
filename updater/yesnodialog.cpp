/*
 * Builds and runs the modal question about a newer version. Preparar fills in the texts and starts
 * fetching the release notes, whose reply reaches MostrarNotas later through the event loop.
 * Mostrar calls it, runs the dialog and returns the answer that the buttons or Escape stored
 * before closing. The answer does not depend on the notes having arrived.
 */
#include "updater/yesnodialog.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "components/erroresred.h"
#include "components/qt/ajustepantalla.h"
#include "components/qt/trabajofondo.h"
#include "foundation/actualizacion.h"
#include "updater/colorapp.h"

namespace {

constexpr uint64_t kNotasMaximo = 4 * 1024 * 1024;

}  // namespace

TFYesNoDialog::TFYesNoDialog(const HttpClientOptions& opciones, QWidget* parent)
    : QDialog(parent), opciones_(opciones) {
  setWindowTitle("Dialog");
  resize(1018, 671);
  setStyleSheet("QDialog { background: white; }");
  auto* lay = new QVBoxLayout(this);
  lbMensaje = new QLabel(this);
  lbMensaje->setStyleSheet("font-weight: bold");
  lbMensaje->setWordWrap(true);
  lbMensaje->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // A question longer than the screen allows scrolls: the buttons stay in view.
  auto* areaMensaje = new QScrollArea(this);
  areaMensaje->setObjectName("areaMensaje");
  areaMensaje->setFrameShape(QFrame::NoFrame);
  // The label follows the width of the area, so its text wraps and only vertical scrolling is
  // needed.
  areaMensaje->setWidgetResizable(true);
  areaMensaje->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  areaMensaje->setStyleSheet("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }");
  areaMensaje->setWidget(lbMensaje);
  lbNovedades = new QLabel("Novedades de la versión:", this);
  lbURLDocumento = new QLabel(this);
  lbURLDocumento->setStyleSheet("color: blue; text-decoration: underline");
  lbURLDocumento->setCursor(Qt::PointingHandCursor);
  WebBrowser1 = new QTextBrowser(this);
  // A click on a link inside the notes must not replace them with another page.
  WebBrowser1->setOpenLinks(false);
  WebBrowser1->setVisible(false);
  auto* pnBottom = new QWidget(this);
  pnBottom->setFixedHeight(41);
  pnBottom->setAutoFillBackground(true);
  const int c = GetColorAplicacion();
  // Red is the low byte of the colour, so 6266376 unpacks to rgb(8,158,95).
  pnBottom->setStyleSheet(QString("background: rgb(%1,%2,%3)").arg(c & 255).arg((c >> 8) & 255).arg((c >> 16) & 255));
  auto* botones = new QHBoxLayout(pnBottom);
  CancelBtn = new QPushButton("Cancelar", pnBottom);
  OKBtn = new QPushButton("&Actualizar", pnBottom);
  OKBtn->setDefault(true);
  botones->addWidget(CancelBtn);
  botones->addStretch();
  botones->addWidget(OKBtn);
  lay->addWidget(areaMensaje);
  lay->addWidget(lbNovedades);
  lay->addWidget(lbURLDocumento);
  lay->addWidget(WebBrowser1, 1);
  lay->addWidget(pnBottom);
  abrirEnlace = [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); };
  connect(OKBtn, &QPushButton::clicked, this, [this] {
    // Stored before accept ends the modal loop, because Mostrar reads it as soon as exec returns.
    respuesta = 6;
    accept();
  });
  connect(CancelBtn, &QPushButton::clicked, this, [this] {
    respuesta = 7;
    reject();
  });
  // The member is read at the click, so a function assigned after construction takes effect.
  connect(lbURLDocumento, &QLabel::linkActivated, this, [this](const QString& url) { abrirEnlace(url); });
}

void TFYesNoDialog::keyPressEvent(QKeyEvent* event) {
  // QDialog's own Escape handling would close the dialog with the answer still 0; handling it here
  // makes it count as Cancel.
  if (event->key() == Qt::Key_Escape) {
    respuesta = 7;
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TFYesNoDialog::Preparar(const TActualizacion& entrada, const std::string& mensaje, const std::string& titulo) {
  setWindowTitle(QString::fromStdString(titulo));
  lbMensaje->setText(QString::fromStdString(mensaje));
  const std::string& url = entrada.urlInstruccionesInstalacion;
  const bool hayNotas = !url.empty();
  lbNovedades->setVisible(hayNotas);
  lbURLDocumento->setVisible(hayNotas);
  // Hides notes left by an earlier call, since an entry without an address returns before the
  // browser is filled.
  WebBrowser1->setVisible(false);
  AjustarAPantalla(*this);
  if (!hayNotas) return;
  // The address goes into an attribute and into visible text; unescaped, a quote in it would end
  // the href early.
  const QString enlace = QString::fromStdString(url).toHtmlEscaped();
  lbURLDocumento->setText("<a href=\"" + enlace + "\">" + enlace + "</a>");
  // The notes come over verified HTTPS or not at all, off this thread: the
  // question can be answered while they come.
  HttpRequest req;
  static_cast<HttpClientOptions&>(req) = opciones_;
  req.url = url;
  // Stops the transfer once more than 4194304 bytes have arrived; MostrarNotas then sees a
  // cancelled response.
  req.progress = [](uint64_t recibido, uint64_t) { return recibido <= kNotasMaximo; };
  WebBrowser1->setPlainText(QStringLiteral("…"));
  WebBrowser1->setVisible(true);
  // The request is captured by copy because this function returns while the worker still uses it;
  // the widgets are touched only in the second function.
  EnFondo<HttpResponse>(
      this, [req] { return HttpFetch(req); }, [this](HttpResponse resp) { MostrarNotas(resp); });
}

void TFYesNoDialog::MostrarNotas(const HttpResponse& resp) {
  if (resp.Ok()) {
    WebBrowser1->setHtml(QString::fromUtf8(resp.body.data(), qsizetype(resp.body.size())));
    return;
  }
  // The size limit is tested first, so a stopped transfer gets its own wording; without a
  // transport error, the server's status line is the cause.
  const std::string causa = resp.cancelled       ? "la página es demasiado grande."
                            : resp.error.empty() ? resp.statusLine
                                                 : TextoErrorRed(resp.error);
  WebBrowser1->setPlainText(QString::fromStdString("No se pueden mostrar las novedades: " + causa));
}

int TFYesNoDialog::Mostrar(const TActualizacion& entrada, const std::string& mensaje, const std::string& titulo) {
  Preparar(entrada, mensaje, titulo);
  // Reset on each showing, so closing by the window frame returns 0 and not the answer of an
  // earlier question.
  respuesta = 0;
  exec();
  return respuesta;
}
