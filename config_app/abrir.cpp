#include "config_app/abrir.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

TAbridor& Abridor() {
  static TAbridor abridor;
  return abridor;
}

}  // namespace

void SetAbridor(TAbridor abridor) { Abridor() = std::move(abridor); }

void AbrirDireccion(const std::string& direccion) {
  if (Abridor()) return Abridor()(direccion);
  const QString texto = QString::fromStdString(direccion);
  QDesktopServices::openUrl(texto.contains("://") ? QUrl(texto) : QUrl::fromLocalFile(texto));
}
