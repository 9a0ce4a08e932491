#include "config_app/traducciones.h"

#include <QCoreApplication>
#include <QLibraryInfo>

TTraducciones::TTraducciones() {
  QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
  cargadas_ = qt_.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
              QCoreApplication::installTranslator(&qt_);
}

TTraducciones::~TTraducciones() {
  if (cargadas_) QCoreApplication::removeTranslator(&qt_);
  QLocale::setDefault(anterior_);
}
