/*
 * Builds the about dialog once, filling its labels from the program's version information, the
 * data module's paths and the service version handed in. The support link is a plain label made
 * clickable by an event filter, and the update button passes its request to the data module.
 * Closing only hides the dialog, so the same object, reachable through FSplash, can be shown again
 * with its contents kept.
 */
#include "config_app/fsplash.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "config_app/abrir.h"
#include "config_app/fdatosescritorio.h"
#include "platform/versioninfo.h"

TFSplash* FSplash = nullptr;

namespace {

// The parent owns the label, while the layout only places it.
QLabel* Etiqueta(QWidget* padre, QLayout* lay, const QString& texto) {
  auto* l = new QLabel(texto, padre);
  lay->addWidget(l);
  return l;
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Used for the title when the version information gives an empty product name.
constexpr const char* kNombrePrograma = "Corvana Web Service";

}  // namespace

TFSplash::TFSplash(const std::string& servicioVersion, QWidget* parent) : QDialog(parent) {
  // A window of its own: it can be moved, and the update window it opens
  // stacks above it.
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  resize(500, 417);
  auto* raiz = new QVBoxLayout(this);
  TAppVersionInfo vi;
  vi.SetEnabled(true);
  // The program's version file may name no product: the program's own name then.
  setWindowTitle(Q("Acerca de " + (vi.ProductName().empty() ? std::string(kNombrePrograma) : vi.ProductName())));
  // Each version with its label: the program's, then the service's.
  auto* versiones = new QGridLayout;
  raiz->addLayout(versiones);
  lbVersion = new QLabel(QStringLiteral("Versión:"), this);
  lbProductVersion = new QLabel(QStringLiteral("%1.%2.%3")
                                    .arg(vi.ProductVersionMajor())
                                    .arg(vi.ProductVersionMinor())
                                    .arg(vi.ProductVersionRelease()),
                                this);
  lbBuildVersion = new QLabel(QStringLiteral("build %1").arg(vi.FileVersionBuild()), this);
  lbSVCVersion = new QLabel(QStringLiteral("Versión SVC:"), this);
  lbProductSvcVersion = new QLabel(this);
  lbBuildSvcVersion = new QLabel(QStringLiteral("build"), this);
  // Table of row and column positions: the program's labels fill grid row 0 and the service's row
  // 1.
  QLabel* const filas[2][3] = {{lbVersion, lbProductVersion, lbBuildVersion},
                               {lbSVCVersion, lbProductSvcVersion, lbBuildSvcVersion}};
  for (int f = 0; f < 2; ++f)
    for (int c = 0; c < 3; ++c) versiones->addWidget(filas[f][c], f, c);
  // The empty fourth column takes the spare width, which keeps the three version labels close
  // together.
  versiones->setColumnStretch(3, 1);
  // Where the program works: what support asks for first.
  if (FDatosEscritorio) {
    const std::pair<const char*, std::string> rutas[] = {{"Carpeta de datos:", FDatosEscritorio->CommonProductFolder},
                                                         {"Registro:", FDatosEscritorio->LogPath()}};
    // Rows 0 and 1 already hold the versions, so the paths start at row 2.
    int fila = 2;
    for (const auto& [etiqueta, ruta] : rutas) {
      auto* valor = new QLabel(Q(ruta), this);
      // Lets the path be selected with the mouse and copied.
      valor->setTextInteractionFlags(Qt::TextSelectableByMouse);
      valor->setWordWrap(true);
      versiones->addWidget(new QLabel(QString::fromUtf8(etiqueta), this), fila, 0);
      // The value spans columns 1 to 3, so a long path gets the stretching column too; the row
      // number advances here, after the caption has used it.
      versiones->addWidget(valor, fila++, 1, 1, 3);
    }
  }
  auto* arriba = new QVBoxLayout;
  raiz->addLayout(arriba, 1);
  LabelLegalCopyright = Etiqueta(this, arriba, Q(vi.LegalCopyright()));
  LabelTelefono = Etiqueta(this, arriba, Q(vi.QueryStringValue("Telefono")));
  LabelWWW = Etiqueta(this, arriba, QStringLiteral("Página Soporte"));
  LabelWWW->setAlignment(Qt::AlignRight);
  LabelWWW->setCursor(Qt::PointingHandCursor);
  LabelWWW->setToolTip(QStringLiteral("Visitar la página web..."));
  LabelWWW->setStyleSheet(QStringLiteral("color: blue"));
  // A label with plain text emits no click signal, so its mouse events are taken in eventFilter.
  LabelWWW->installEventFilter(this);
  // This call and the next write to labels, so they must follow the creation of LabelWWW and of
  // the service version labels.
  MostrarSoporte(vi.QueryStringValue("WWW"));
  MostrarVersionServicio(servicioVersion);

  auto* abajo = new QHBoxLayout;
  raiz->addLayout(abajo);
  bActualizar = new QPushButton(QStringLiteral("&Actualizar"), this);
  bCerrar = new QPushButton(QStringLiteral("&Cerrar"), this);  // closes this window, never the program
  // Both buttons start hidden; whoever shows the dialog with its buttons must make them visible.
  bCerrar->hide();
  bActualizar->hide();
  abajo->addStretch();
  abajo->addWidget(bActualizar);
  abajo->addWidget(bCerrar);
  connect(bActualizar, &QPushButton::clicked, this, [this] { bActualizarClick(); });
  connect(bCerrar, &QPushButton::clicked, this, [this] { reject(); });
  FSplash = this;
}

void TFSplash::MostrarSoporte(const std::string& direccion) {
  // A link that leads nowhere is not offered.
  DireccionSoporte = direccion;
  // The address is stored even when empty, so a later call can withdraw a link shown before.
  LabelWWW->setVisible(!direccion.empty());
}

TFSplash::~TFSplash() {
  // Cleared only while it still points here, so destroying an older instance does not erase a
  // newer one's registration.
  if (FSplash == this) FSplash = nullptr;
}

void TFSplash::MostrarVersionServicio(const std::string& version) {
  const size_t punto = version.rfind('.');
  if (punto == std::string::npos) {
    lbProductSvcVersion->setText(Q(version));
    return;
  }
  lbProductSvcVersion->setText(Q(version.substr(0, punto)));
  lbBuildSvcVersion->setText(Q("build " + version.substr(punto + 1)));
}

void TFSplash::bActualizarClick() {
  // Passing this dialog as the parent is what lets the update window stack above it. Without a
  // data module the click does nothing.
  if (FDatosEscritorio) FDatosEscritorio->ComprobarActualizaciones(false, this);
}

bool TFSplash::eventFilter(QObject* watched, QEvent* event) {
  if (watched == LabelWWW && event->type() == QEvent::MouseButtonPress) {
    LabelWWW->setStyleSheet(QStringLiteral("color: red"));
  } else if (watched == LabelWWW && event->type() == QEvent::MouseButtonRelease) {
    LabelWWW->setStyleSheet(QStringLiteral("color: blue"));
    const auto* raton = static_cast<QMouseEvent*>(event);
    // Qt sends the release to the label that took the press even if the pointer has moved off it,
    // so the position is checked: dragging away before releasing cancels the visit.
    if (LabelWWW->rect().contains(raton->position().toPoint()) && !DireccionSoporte.empty())
      AbrirDireccion(DireccionSoporte);
  }
  // The event is passed on after the colour change, so the label still gets its normal handling.
  return QDialog::eventFilter(watched, event);
}

void TFSplash::closeEvent(QCloseEvent* event) {
  // Kept for every about request: closing hides it.
  event->ignore();
  // Hiding also ends a running exec(), so a modal caller gets control back while the object stays
  // alive.
  hide();
}
