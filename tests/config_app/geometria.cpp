/*
 * Walks the widgets below a window and returns one line of text per layout fault, so an empty
 * result means the rules held. ProblemasGeometria filters the widgets, lets the size and
 * containment checks append to one shared vector, then compares the surviving controls pairwise.
 * Geometry and visibility are read as they stand at the call, so the window must already be shown
 * and its pending layout events processed. Capturar works apart from these checks.
 */
#include "geometria.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTabBar>
#include <QToolBar>
#include <QWidget>
#include <cstdlib>

namespace escritorio_test {

namespace {

// The controls the rules look at: parts of a composite control (the edit
// of a combo box or a date edit) are the composite's.
bool Controla(const QWidget* w) {
  if (!(qobject_cast<const QLabel*>(w) || qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
        qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractButton*>(w) ||
        qobject_cast<const QTabBar*>(w)))
    return false;
  // Starts at the parent, so a combo box itself counts while the line edit inside it does not.
  for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
    if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
        qobject_cast<const QTabBar*>(p))
      return false;
  return true;
}

std::string Nombre(const QWidget* w) {
  QString texto;
  if (auto* l = qobject_cast<const QLabel*>(w)) texto = l->text();
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) texto = b->text();
  return std::string(w->metaObject()->className()) + " '" + w->objectName().toStdString() + "' \"" +
         texto.left(40).toStdString() + "\"";
}

std::string Texto(const QRect& r) {
  return std::string("(").append(std::to_string(r.x())) + "," + std::to_string(r.y()) + " " +
         std::to_string(r.width()) + "x" + std::to_string(r.height()) + ")";
}

void Tamano(const QWidget* w, std::vector<std::string>& problemas) {
  const QSize pide = w->sizeHint();
  const auto* etiqueta = qobject_cast<const QLabel*>(w);
  // A wrapped label can trade width for height, so only its height at the present width is judged
  // and the size hint is skipped.
  if (etiqueta && etiqueta->wordWrap()) {
    if (w->height() < etiqueta->heightForWidth(w->width()))
      problemas.push_back(Nombre(w) + " is shorter than its wrapped text");
    return;
  }
  if (w->width() < pide.width() || w->height() < pide.height())
    problemas.push_back(Nombre(w) + " " + Texto(w->rect()) + " is smaller than its size hint " +
                        std::to_string(pide.width()) + "x" + std::to_string(pide.height()));
}

void Dentro(const QWidget* w, const QWidget& raiz, std::vector<std::string>& problemas) {
  // Climbs to `raiz` because a control may fit its direct parent while an outer ancestor cuts it;
  // one control can therefore add several lines.
  for (const QWidget* p = w; p != &raiz && p->parentWidget(); p = p->parentWidget()) {
    const QRect enPadre(w->mapTo(p->parentWidget(), QPoint(0, 0)), w->size());
    if (!p->parentWidget()->rect().contains(enPadre))
      problemas.push_back(Nombre(w) + " " + Texto(enPadre) + " sticks out of " + Nombre(p->parentWidget()) + " " +
                          Texto(p->parentWidget()->rect()));
  }
}

}  // namespace

std::vector<std::string> ProblemasGeometria(QWidget& raiz) {
  std::vector<std::string> problemas;
  std::vector<const QWidget*> vistos;
  for (const QWidget* w : raiz.findChildren<QWidget*>()) {
    if (auto* barra = qobject_cast<const QToolBar*>(w)) {
      // Qt's overflow button is found by its object name and shows only when some actions do not
      // fit.
      if (auto* ext = barra->findChild<QWidget*>(QStringLiteral("qt_toolbar_ext_button")); ext && ext->isVisible())
        problemas.push_back("tool bar '" + barra->objectName().toStdString() + "' hides actions behind its »");
    }
    if (!w->isVisible() || !Controla(w)) continue;
    Tamano(w, problemas);
    Dentro(w, raiz, problemas);
    vistos.push_back(w);
  }
  for (size_t i = 0; i < vistos.size(); ++i)
    for (size_t j = i + 1; j < vistos.size(); ++j) {
      const QWidget* a = vistos[i];
      const QWidget* b = vistos[j];
      // A child naturally lies over its ancestor, so such a pair is no overlap.
      if (a->isAncestorOf(b) || b->isAncestorOf(a)) continue;
      // Controls with different parents are comparable only in the coordinates of `raiz`. Touching
      // edges pass: 100 wide at x 0 ends at pixel 99, clear of a neighbour at x 100.
      const QRect ra(a->mapTo(&raiz, QPoint(0, 0)), a->size()), rb(b->mapTo(&raiz, QPoint(0, 0)), b->size());
      if (ra.intersects(rb))
        problemas.push_back(Nombre(a) + " " + Texto(ra) + " overlaps " + Nombre(b) + " " + Texto(rb));
    }
  return problemas;
}

void Capturar(QWidget& ventana, const QString& nombre) {
  const char* carpeta = std::getenv("CORVANA_CAPTURAS");
  // An empty value counts as unset; otherwise the path would begin at the root, as
  // "/principal.png".
  if (!carpeta || !*carpeta) return;
  ventana.grab().save(QString::fromLocal8Bit(carpeta) + "/" + nombre + ".png");
}

}  // namespace escritorio_test
