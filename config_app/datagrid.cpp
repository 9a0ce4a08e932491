/*
 * Copies a dataset into plain vectors and serves them to a Qt table view. Cargar fills three
 * per-column lists and the rows together, so one column number indexes them alike. The view then
 * reads through rowCount, data and headerData without touching the dataset again.
 */
#include "config_app/datagrid.h"

#include <QDateTime>
#include <QHeaderView>

namespace {

// Nulls become an invalid QVariant, so callers can tell them from zero or empty text. Booleans
// travel as qint64.
QVariant ValorCampo(TField& f) {
  if (f.IsNull()) return {};
  switch (f.DataType()) {
    case TFieldType::SmallInt:
    case TFieldType::Integer:
    case TFieldType::BigInt:
    case TFieldType::Boolean: return QVariant::fromValue<qint64>(f.AsInt64());
    case TFieldType::Float:
    case TFieldType::Double:
    case TFieldType::Numeric: return f.AsFloat();
    case TFieldType::Date:
    case TFieldType::Time:
    case TFieldType::TimeStamp: {
      // Days since 30/12/1899 with the time of day as the fraction.
      const double dias = f.AsDateTime().Val;
      QDateTime base(QDate(1899, 12, 30), QTime(0, 0));
      // The half millisecond carries the sign of the value because the cast truncates towards
      // zero. For example 1.5 days gives 129600000 ms, which is 31/12/1899 12:00.
      return base.addMSecs(qint64(dias * 86400000.0 + (dias >= 0 ? 0.5 : -0.5)));
    }
    default: return QString::fromStdString(f.AsString());
  }
}

}  // namespace

bool EsCampoDecimal(TFieldType tipo) {
  return tipo == TFieldType::Float || tipo == TFieldType::Double || tipo == TFieldType::Numeric;
}

void TDataGridModel::Cargar(TDataSet& datos) {
  // The reset pair tells attached views to drop their indexes, so the vectors may change size only
  // between begin and end.
  beginResetModel();
  campos_.clear();
  tipos_.clear();
  titulos_.clear();
  filas_.clear();
  if (datos.Active()) {
    for (int i = 0; i < datos.FieldCount(); ++i) {
      campos_.push_back(datos.Fields(i).FieldName());
      tipos_.push_back(datos.Fields(i).DataType());
      titulos_.push_back(QString::fromStdString(campos_.back()));
    }
    for (datos.First(); !datos.Eof(); datos.Next()) {
      std::vector<QVariant> fila;
      fila.reserve(campos_.size());
      for (int i = 0; i < datos.FieldCount(); ++i) fila.push_back(ValorCampo(datos.Fields(i)));
      filas_.push_back(std::move(fila));
    }
  }
  endResetModel();
}

// Only the rows go; columns, types and titles stay, so the headers remain visible over an empty
// list.
void TDataGridModel::Vaciar() {
  beginResetModel();
  filas_.clear();
  endResetModel();
}

// A valid parent means a cell, and cells of a flat table have no children.
int TDataGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(filas_.size()); }

int TDataGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(campos_.size()); }

QVariant TDataGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || role != Qt::DisplayRole) return {};
  return Valor(index.row(), index.column());
}

QVariant TDataGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= int(titulos_.size()))
    return QAbstractTableModel::headerData(section, orientation, role);
  return titulos_[size_t(section)];
}

// Names are compared exactly, case included; with duplicate names the first column wins.
int TDataGridModel::Columna(const std::string& campo) const {
  for (size_t i = 0; i < campos_.size(); ++i)
    if (campos_[i] == campo) return int(i);
  return -1;
}

void TDataGridModel::SetTitulo(const std::string& campo, const QString& titulo) {
  const int c = Columna(campo);
  if (c < 0) return;
  titulos_[size_t(c)] = titulo;
  emit headerDataChanged(Qt::Horizontal, c, c);
}

TDataGrid::TDataGrid(QWidget* parent) : QTableView(parent), modelo_(new TDataGridModel(this)) {
  setModel(modelo_);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setAlternatingRowColors(true);
  horizontalHeader()->setSectionsMovable(true);
  verticalHeader()->setDefaultSectionSize(17);
}

TFieldType TDataGrid::TipoCampoActual() const {
  const QModelIndex i = currentIndex();
  // Checked first because Tipo indexes its vector without a bounds check.
  if (!i.isValid() || i.column() >= modelo_->columnCount()) return TFieldType::Unknown;
  return modelo_->Tipo(i.column());
}
