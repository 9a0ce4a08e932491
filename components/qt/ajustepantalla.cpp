#include "components/qt/ajustepantalla.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {

// Room kept for the window manager's frame before the window has one: the
// borders at each side and the title bar.
constexpr int kMarcoLado = 8;
constexpr int kMarcoTitulo = 32;

// The area the window's client part may take, frame allowance taken off.
QRect AreaDisponible(const QWidget& ventana) {
  const QScreen* pantalla = ventana.screen() ? ventana.screen() : QGuiApplication::primaryScreen();
  if (!pantalla) return {};
  const QRect area = pantalla->availableGeometry();
  // The frame the window has now, or the allowance when it has none yet.
  const QRect marco = ventana.frameGeometry(), cliente = ventana.geometry();
  const bool conMarco = ventana.isVisible() && marco != cliente;
  const int izquierda = conMarco ? cliente.left() - marco.left() : kMarcoLado;
  const int arriba = conMarco ? cliente.top() - marco.top() : kMarcoTitulo;
  const int derecha = conMarco ? marco.right() - cliente.right() : kMarcoLado;
  const int abajo = conMarco ? marco.bottom() - cliente.bottom() : kMarcoLado;
  return area.adjusted(izquierda, arriba, -derecha, -abajo);
}

// `desde` moved the least that puts [desde, desde + largo) within [inicio, fin];
// at `inicio` when it is longer than that.
int Dentro(int desde, int largo, int inicio, int fin) {
  return std::clamp(desde, inicio, std::max(inicio, fin - largo));
}

}  // namespace

void AjustarAPantalla(QWidget& ventana, const std::function<void(const QSize& sitio)>& limitar) {
  if (ventana.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) return;
  const QRect area = AreaDisponible(ventana);
  if (area.isEmpty()) return;
  if (limitar) limitar(area.size());
  QRect lugar = ventana.geometry();
  lugar.setSize(lugar.size().boundedTo(area.size()).expandedTo(ventana.minimumSize()));
  lugar.moveTo(Dentro(lugar.x(), lugar.width(), area.left(), area.right() + 1),
               Dentro(lugar.y(), lugar.height(), area.top(), area.bottom() + 1));
  if (lugar != ventana.geometry()) ventana.setGeometry(lugar);
}
