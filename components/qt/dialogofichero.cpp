/*
 * Shows Qt's own file dialog for opening or saving and returns the chosen path. Both public
 * functions go through Elegir, which differs between them only in the accept mode and the file
 * mode. Elegir puts a TFicherosEnLocal between the dialog's file system model and its views, so
 * that sizes and dates are rewritten as the views ask for them.
 */
#include "components/qt/dialogofichero.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>

namespace {

// Column 1 (size) and 3 (date modified) of the file list in the program's
// locale; everything else as the file system model gives it.
class TFicherosEnLocal : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  // Rewrites only the displayed text; other roles, such as icons and alignment, pass through. A
  // folder in the size column also falls through to the model's own text.
  QVariant data(const QModelIndex& indice, int rol) const override {
    const auto* ficheros = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (!ficheros || rol != Qt::DisplayRole) return QIdentityProxyModel::data(indice, rol);
    // The file system model understands only its own indexes, so the proxy's index is translated
    // before asking for size or date.
    const QModelIndex origen = mapToSource(indice);
    if (indice.column() == 1 && !ficheros->isDir(origen)) return QLocale().formattedDataSize(ficheros->size(origen));
    if (indice.column() == 3) return QLocale().toString(ficheros->lastModified(origen), QLocale::ShortFormat);
    return QIdentityProxyModel::data(indice, rol);
  }
};

QString Elegir(QWidget* padre, const QString& titulo, const QString& ruta, const QString& filtro, bool guardar) {
  QFileDialog dialogo(padre, titulo, ruta, filtro);
  // A native dialog would use neither the proxy model nor the tree view looked up below. Qt wants
  // this option set before the other properties.
  dialogo.setOption(QFileDialog::DontUseNativeDialog);
  // The dialog is the proxy's parent and frees it on return.
  dialogo.setProxyModel(new TFicherosEnLocal(&dialogo));
  dialogo.setAcceptMode(guardar ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // AnyFile accepts a name that does not exist yet, which saving needs.
  dialogo.setFileMode(guardar ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // Size, type and date whole in any font and at any width; the name takes what is left.
  if (auto* detalle = dialogo.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    QHeaderView& cabecera = *detalle->header();
    cabecera.setStretchLastSection(false);
    cabecera.setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < cabecera.count(); ++c) cabecera.setSectionResizeMode(c, QHeaderView::ResizeToContents);
  }
  if (dialogo.exec() != QDialog::Accepted) return {};
  return dialogo.selectedFiles().value(0);
}

}  // namespace

QString ElegirFicheroAbrir(QWidget* padre, const QString& titulo, const QString& inicial, const QString& filtro) {
  return Elegir(padre, titulo, inicial, filtro, false);
}

QString ElegirFicheroGuardar(QWidget* padre, const QString& titulo, const QString& sugerido, const QString& filtro) {
  return Elegir(padre, titulo, sugerido, filtro, true);
}
