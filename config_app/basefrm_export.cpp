// The base form's export operations: each copies its list into a table
// model of typed cells, with progress in the status bar, and hands it to
// ExportGrid, which writes the file the administrator picks.
#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStandardItemModel>
#include <QTableWidget>
#include <set>

#include "components/qt/dialogofichero.h"
#include "config_app/basefrm.h"
#include "config_app/exportgrid.h"
#include "platform/formats.h"
#include "platform/notifier.h"

namespace {

// Trimmed caption, "Campo" when empty, with "1" appended while taken.
QString UniqueFieldName(std::set<QString>& usados, const QString& titulo) {
  QString nombre = titulo.trimmed();
  if (nombre.isEmpty()) nombre = "Campo";
  while (usados.count(nombre)) nombre += "1";
  usados.insert(nombre);
  return nombre;
}

QString SinEuro(QString texto) { return texto.remove(QChar(0x20AC)); }

// Name of an exported list: its object name less the prefix, lower case;
// empty when the name is short, names the kind of control or lacks the prefix.
std::string NombreLista(const QWidget& w, const QString& clase, const QString& prefijo) {
  const QString nombre = w.objectName();
  if (nombre.size() < 3 || nombre.contains(clase, Qt::CaseInsensitive) ||
      !nombre.startsWith(prefijo, Qt::CaseInsensitive))
    return {};
  return nombre.mid(prefijo.size()).toLower().toStdString();
}

}  // namespace

void TFBaseForm::ExportGrid(const QAbstractItemModel& datos, const std::string& nombre) {
  const QString sugerido = QString::fromStdString(nombre.empty() ? "exportacion" : nombre) + ".xlsx";
  const QString fichero =
      elegirFicheroExport ? elegirFicheroExport(sugerido)
                          : ElegirFicheroGuardar(this, "Exportar", sugerido, "Libro de Excel (*.xlsx);;CSV (*.csv)");
  if (fichero.isEmpty()) return;
  try {
    ExportarFichero(datos, fichero.toStdString(), nombre);
  } catch (const std::exception& e) {
    MessageBox(e.what(), windowTitle().toStdString(), MsgKind::Error);
  }
}

// Copies `filas` rows into `tabla` from the last to the first, with the
// export's progress display around it.
template <class Fila>
static void CopiarConProgreso(TFBaseForm& form, QStandardItemModel& tabla, int filas, Fila fila) {
  form.pbProgreso->setRange(0, filas);
  form.pbProgreso->setValue(0);
  form.pbProgreso->setVisible(true);
  form.lbEstado->setText("Recorriendo lista de datos ...");
  QCoreApplication::processEvents();
  tabla.setRowCount(filas);
  for (int i = filas - 1, hechas = 1; i >= 0; --i, ++hechas) {
    fila(i);
    form.FOnExportProgress("Recorriendo lista de datos ...", hechas);
  }
  form.lbEstado->clear();
  form.pbProgreso->setValue(0);
  form.pbProgreso->setVisible(false);
}

void TFBaseForm::ExportListView(QAbstractItemView& lista) {
  const QAbstractItemModel* origen = lista.model();
  if (!origen) return;
  const int columnas = origen->columnCount();
  const int filas = origen->rowCount();
  // A cell shown by its icon only (the log's level) is written by its accessible text.
  auto celda = [&](int f, int c) {
    const QModelIndex i = origen->index(f, c);
    const QString texto = origen->data(i, Qt::DisplayRole).toString();
    return texto.isEmpty() ? origen->data(i, Qt::AccessibleTextRole).toString() : texto;
  };
  auto titulo = [&](int c) {
    const QString texto = origen->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    return texto.isEmpty() ? origen->headerData(c, Qt::Horizontal, Qt::AccessibleTextRole).toString() : texto;
  };
  QStandardItemModel tabla(0, columnas);
  std::set<QString> usados;
  std::vector<bool> numerica(size_t(columnas), true);
  for (int c = 0; c < columnas; ++c) {
    tabla.setHorizontalHeaderItem(c, new QStandardItem(UniqueFieldName(usados, titulo(c))));
    for (int f = filas - 1; f >= 0 && numerica[size_t(c)]; --f)
      numerica[size_t(c)] = IsNumericText(celda(f, c).toStdString());
  }
  lista.setUpdatesEnabled(false);
  CopiarConProgreso(*this, tabla, filas, [&](int f) {
    for (int c = 0; c < columnas; ++c) {
      auto* item = new QStandardItem;
      double valor = 0;
      if (numerica[size_t(c)] && IsNumericText(celda(f, c).toStdString(), &valor)) {
        item->setData(valor, Qt::DisplayRole);
      } else {
        item->setData(SinEuro(celda(f, c)), Qt::DisplayRole);
      }
      tabla.setItem(f, c, item);
    }
  });
  lista.setUpdatesEnabled(true);
  ExportGrid(tabla, NombreLista(lista, "LISTVIEW", "lv"));
}

void TFBaseForm::ExportStrings(const QStringList& lineas, const std::string& clase, const std::string& componente,
                               const std::string& prefijo, const std::vector<bool>& marcadas) {
  // A list whose lines are ticked says which, in a column of its own.
  const bool conMarcas = !marcadas.empty();
  QStandardItemModel tabla(0, conMarcas ? 2 : 1);
  tabla.setHorizontalHeaderItem(0, new QStandardItem("Columna1"));
  if (conMarcas) tabla.setHorizontalHeaderItem(1, new QStandardItem("Marcada"));
  CopiarConProgreso(*this, tabla, int(lineas.size()), [&](int f) {
    tabla.setItem(f, 0, new QStandardItem(lineas[f]));
    if (conMarcas) tabla.setItem(f, 1, new QStandardItem(marcadas[size_t(f)] ? "Sí" : "No"));
  });
  QWidget nombrado;
  nombrado.setObjectName(QString::fromStdString(componente));
  ExportGrid(tabla, NombreLista(nombrado, QString::fromStdString(clase).toUpper(), QString::fromStdString(prefijo)));
}

void TFBaseForm::ExportListBox(QListWidget& lista) {
  QStringList lineas;
  std::vector<bool> marcadas;
  bool marcable = false;
  for (int i = 0; i < lista.count(); ++i) {
    const QListWidgetItem& item = *lista.item(i);
    lineas << item.text();
    marcadas.push_back(item.checkState() == Qt::Checked);
    marcable = marcable || item.data(Qt::CheckStateRole).isValid();  // a tick shown, not merely allowed
  }
  ExportStrings(lineas, lista.metaObject()->className(), lista.objectName().toStdString(), "lb",
                marcable ? marcadas : std::vector<bool>());
}

void TFBaseForm::ExportMemo(QPlainTextEdit& memo) {
  ExportStrings(memo.toPlainText().split('\n'), memo.metaObject()->className(), memo.objectName().toStdString(), "mem");
}

void TFBaseForm::ExportStringGrid(QTableWidget& rejilla) {
  const int columnas = rejilla.columnCount();
  QStandardItemModel tabla(0, columnas);
  std::set<QString> usados;
  for (int c = 0; c < columnas; ++c) {
    const QTableWidgetItem* titulo = rejilla.horizontalHeaderItem(c);
    tabla.setHorizontalHeaderItem(c, new QStandardItem(UniqueFieldName(usados, titulo ? titulo->text() : "")));
  }
  CopiarConProgreso(*this, tabla, rejilla.rowCount(), [&](int f) {
    for (int c = 0; c < columnas; ++c) {
      const QTableWidgetItem* item = rejilla.item(f, c);
      const QString texto = item ? item->text() : QString();
      double valor = 0;
      // A number is kept as its shortest text; anything else as it stands.
      const QString celda = IsNumericText(texto.toStdString(), &valor)
                                ? QString::fromStdString(FloatToStr(valor, SpanishFormat()))
                                : texto;
      tabla.setItem(f, c, new QStandardItem(celda));
    }
  });
  ExportGrid(tabla, NombreLista(rejilla, "GRID", "sg"));
}
