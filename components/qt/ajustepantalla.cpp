#include "components/qt/ajustepantalla.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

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

}  // namespace

void AjustarAPantalla(QWidget& ventana) {
  const QRect area = AreaDisponible(ventana);
  if (area.isEmpty()) return;
  QRect lugar = ventana.geometry();
  lugar.setSize(lugar.size().boundedTo(area.size()));
  if (!area.contains(lugar)) lugar.moveCenter(area.center());
  ventana.setGeometry(lugar);
}
