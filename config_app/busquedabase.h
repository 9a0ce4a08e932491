#pragma once
// TFBusquedaBaseForm: the generic search window: a criterion edit over a
// read-only result grid fed by a query on the hotel database. Every change
// of the criterion searches again (ascending on the key column); a click on
// a column title orders by that column, a second click reverses the order.
// Shown modally, it hands the chosen row's key back in FValor.
//
// A derived window sets FSQLBase, FCampoClave and FCamposBusqueda (column
// names written in code, comma-separated) after construction, or replaces
// Buscar. The criterion's words are those of PalabrasBusqueda
// (foundation/stringsutils.h), the rule every search window splits by; a
// row is listed when every word occurs in one of the searched columns,
// whatever the case. Every value of the criterion reaches the database as a
// bound parameter; column and order names come only from code and from the
// result's own fields.
//
// Ownership: a Qt widget; the connection and transaction are the caller's
// (the data module's) and must outlive the window, which owns its query.
// Threads: user-interface thread only.
#include <QVariant>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "config_app/basefrm.h"

class QLineEdit;
class TDataGrid;
class TIBDatabase;
class TIBQuery;
class TIBTransaction;

// Named values of a statement: parameter name (without ':') and text.
using TParametrosSQL = std::vector<std::pair<std::string, std::string>>;

// `texto` for a LIKE pattern with the escape character '\': the pattern's
// own characters (%, _ and \) stand for themselves.
std::string EscaparLike(const std::string& texto);

class TFBusquedaBaseForm : public TFBaseForm {
  Q_OBJECT
 public:
  TFBusquedaBaseForm(TIBDatabase& db, TIBTransaction& tr, QWidget* parent = nullptr);
  ~TFBusquedaBaseForm() override;

  QLineEdit* EBusqueda;
  TDataGrid* dbgBusqueda;
  std::unique_ptr<TIBQuery> QueryLista;

  bool FAscendente = true;
  std::string FCampoOrden;
  std::string FCamposBusqueda;
  QVariant FValor = QString();
  std::string FSQLBase;
  std::string FCampoClave;
  int FDecimales = 2;  // decimal places of float cells

  virtual void Buscar(const std::string& orden);
  virtual void ReiniciarOrden();
  virtual void EBusquedaChange();
  // A click on the title of a result field.
  void dbgBusquedaTitleBtnClick(const std::string& campo);
  // Makes the row whose `campo` equals `valor` current; false (first row
  // current) when none does.
  bool Localizar(const std::string& campo, const QVariant& valor);
  // The current row's value of a field (null without rows or field).
  QVariant ValorActual(const std::string& campo) const;
  // The cell text as the grid draws it (numbers rounded to FDecimales,
  // dates of day 0 blank).
  QString TextoCelda(int fila, int columna) const;

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int resultado) override;
  virtual void FormShow();
  virtual void FormClose();
  // Runs the statement with its values into the grid. A statement the
  // database rejects empties the list and goes to ErrorBusqueda.
  void AbrirLista(const std::string& sentencia, const TParametrosSQL& parametros);
  // The generic window shows the error; a derived one may stay silent.
  virtual void ErrorBusqueda(const std::exception& error);
};
