/*
 * Opens an address through a replaceable function, falling back to the desktop when none is set,
 * and warns the user when opening fails.
 */
#include "config_app/abrir.h"

#include <QDesktopServices>
#include <QUrl>

#include "platform/notifier.h"

namespace {

// Built on first use, so it exists whichever caller comes first.
TAbridor& Abridor() {
  static TAbridor abridor;
  return abridor;
}

bool AbrirEnEscritorio(const std::string& direccion) {
  const QString texto = QString::fromStdString(direccion);
  // Text with "://" is taken as a URL; the rest, such as "/tmp/a.pdf", as a local path.
  return QDesktopServices::openUrl(texto.contains("://") ? QUrl(texto) : QUrl::fromLocalFile(texto));
}

}  // namespace

void SetAbridor(TAbridor abridor) { Abridor() = std::move(abridor); }

bool AbrirDireccion(const std::string& direccion) {
  if (Abridor() ? Abridor()(direccion) : AbrirEnEscritorio(direccion)) return true;
  MessageBox("No se puede abrir\n" + direccion +
                 "\n\nEste escritorio no tiene ningún programa con el que abrirlo (un navegador o un explorador de "
                 "archivos): ábralo a mano.",
             "Advertencia", MsgKind::Warning);
  return false;
}
