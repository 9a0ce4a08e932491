/*
 * Installs two translators over Qt, the program's short table above Qt's Spanish file, and undoes
 * it on destruction.
 */
#include "config_app/traducciones.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <cstring>

namespace {

struct TTextoPropio {
  const char* contexto;
  const char* texto;
  const char* espanol;
};

const TTextoPropio kPropios[] = {
    {"QAbstractFileIconProvider", "Folder", "Carpeta"},
    {"QAbstractFileIconProvider", "Drive", "Unidad"},
    {"QShortcut", "Ctrl", "Ctrl"},
};

}  // namespace

// Both context and text must match exactly; null pointers are tested before strcmp, which cannot
// take them.
QString TTraducciones::TPropias::translate(const char* contexto, const char* texto, const char*, int) const {
  for (const TTextoPropio& t : kPropios)
    if (contexto && texto && std::strcmp(contexto, t.contexto) == 0 && std::strcmp(texto, t.texto) == 0)
      return QString::fromUtf8(t.espanol);
  // A null string tells Qt to ask the next translator.
  return {};  // Qt's file, or the text as it stands
}

TTraducciones::TTraducciones() {
  // anterior_ was built before this body ran, so it already holds the locale to put back. This
  // must precede the load, whose QLocale() now means Spanish and leads to qtbase_es.
  QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
  cargadas_ = qt_.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
              QCoreApplication::installTranslator(&qt_);
  QCoreApplication::installTranslator(&propias_);  // the last installed is asked first
}

TTraducciones::~TTraducciones() {
  QCoreApplication::removeTranslator(&propias_);
  if (cargadas_) QCoreApplication::removeTranslator(&qt_);
  QLocale::setDefault(anterior_);
}
