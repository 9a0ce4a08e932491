#pragma once
// TDataGrid: the read-only result grid of the configuration program's
// windows, over a TDataGridModel that holds a copy of a query's rows with the
// type of each column. The model is filled from a dataset in one go
// (Cargar) and keeps no link to it, so the query may be closed afterwards.
//
// Ownership: the grid is a Qt widget owned by its parent and owns its model.
// User-interface thread only.
#include <QAbstractTableModel>
#include <QTableView>
#include <QVariant>
#include <string>
#include <vector>

#include "platform/db/ibx.h"

class TDataGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit TDataGridModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  // Every row of the dataset, from its first, in its column order; the
  // dataset is left on its last row. A closed dataset empties the model.
  void Cargar(TDataSet& datos);
  void Vaciar();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  const std::string& Campo(int column) const { return campos_[size_t(column)]; }
  TFieldType Tipo(int column) const { return tipos_[size_t(column)]; }
  int Columna(const std::string& campo) const;  // -1 when the model has no such field
  // Title shown for a field (the field name until one is set).
  void SetTitulo(const std::string& campo, const QString& titulo);
  // The stored value: null, qint64, double, QDateTime or QString.
  const QVariant& Valor(int row, int column) const { return filas_[size_t(row)][size_t(column)]; }

 private:
  std::vector<std::string> campos_;
  std::vector<TFieldType> tipos_;
  std::vector<QString> titulos_;
  std::vector<std::vector<QVariant>> filas_;
};

// True for the column types that hold a number with decimals.
bool EsCampoDecimal(TFieldType tipo);

class TDataGrid : public QTableView {
  Q_OBJECT
 public:
  explicit TDataGrid(QWidget* parent = nullptr);
  TDataGridModel& Modelo() { return *modelo_; }
  const TDataGridModel& Modelo() const { return *modelo_; }
  // Type of the field of the current cell's column (Unknown without one).
  TFieldType TipoCampoActual() const;

 private:
  TDataGridModel* modelo_;
};
