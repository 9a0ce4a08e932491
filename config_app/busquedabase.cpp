/*
 * Runs a search window: text typed in EBusqueda becomes a parameterised statement, whose rows fill
 * dbgBusqueda, and the accepted row's key ends up in FValor. Each text change resets the order and
 * calls Buscar, a header click calls it with another field, and AbrirLista does the loading for
 * both. Derived windows supply FSQLBase and may override the steps; the default Buscar also needs
 * FCampoClave and FCamposBusqueda set before the window is shown. Showing runs FormShow, and done
 * runs FormClose.
 */
#include "config_app/busquedabase.h"

#include <QApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "config_app/datagrid.h"
#include "foundation/stringsutils.h"
#include "platform/db/ibx.h"
#include "platform/formats.h"
#include "platform/notifier.h"
#include "platform/stringlist.h"

namespace {

// Numbers right-aligned with the window's decimal places; day-0 dates blank.
class DelegadoCeldas : public QStyledItemDelegate {
 public:
  // The form is the parent and deletes the delegate; a Qt view does not take ownership of the one
  // it is given.
  explicit DelegadoCeldas(TFBusquedaBaseForm& form) : QStyledItemDelegate(&form), form_(form) {}
  void initStyleOption(QStyleOptionViewItem* opcion, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(opcion, index);
    const QVariant v = index.data();
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::QDateTime) {
      // Replaces the text the base class has just set, so it must come after that call.
      opcion->text = form_.TextoCelda(index.row(), index.column());
      opcion->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    }
  }

 private:
  TFBusquedaBaseForm& form_;
};

std::vector<std::string> ListaComas(const std::string& texto) {
  TStringList l;
  l.SetCommaText(texto);
  return l.Lines();
}

// Goes through QString so that accented letters are raised too, "ñ" to "Ñ", which a byte-by-byte
// conversion of UTF-8 would miss.
std::string Mayusculas(const std::string& texto) { return QString::fromStdString(texto).toUpper().toStdString(); }

}  // namespace

// Makes typed wildcards literal: "a_5%" becomes "a\_5\%". Callers add their own % signs
// afterwards, so those still match anything, and the statement must declare the backslash with
// ESCAPE. Working by bytes suits UTF-8, where these three characters never occur inside a longer
// sequence.
std::string EscaparLike(const std::string& texto) {
  std::string out;
  for (char c : texto) {
    if (c == '%' || c == '_' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

TFBusquedaBaseForm::TFBusquedaBaseForm(TIBDatabase& db, TIBTransaction& tr, QWidget* parent)
    : TFBaseForm(parent), QueryLista(std::make_unique<TIBQuery>(db, tr)) {
  setWindowTitle("FBusquedaBaseForm");
  lbBaseCaption->setText("Búsqueda <objeto>");
  resize(734, 530);
  auto* lay = new QVBoxLayout(pnBaseMain);
  auto* criterio = new QLabel("Criterio de búsqueda:", pnBaseMain);
  EBusqueda = new QLineEdit(pnBaseMain);
  EBusqueda->setObjectName("EBusqueda");
  auto* resultados = new QLabel("<b>Resultados de la búsqueda:</b>", pnBaseMain);
  dbgBusqueda = new TDataGrid(pnBaseMain);
  dbgBusqueda->setObjectName("dbgBusqueda");
  dbgBusqueda->setItemDelegate(new DelegadoCeldas(*this));
  lay->addWidget(criterio);
  lay->addWidget(EBusqueda);
  lay->addWidget(resultados);
  lay->addWidget(dbgBusqueda, 1);
  // textChanged also fires when code alters the text, so clear() on a non-empty box starts a
  // search. The lambda calls the virtual method at that moment and so reaches a derived window's
  // version.
  connect(EBusqueda, &QLineEdit::textChanged, this, [this] { EBusquedaChange(); });
  connect(dbgBusqueda->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int columna) {
    if (columna < dbgBusqueda->Modelo().columnCount()) dbgBusquedaTitleBtnClick(dbgBusqueda->Modelo().Campo(columna));
  });
  connect(dbgBusqueda, &QAbstractItemView::doubleClicked, this, [this] { acOkExecute(); });
  ReiniciarOrden();
}

TFBusquedaBaseForm::~TFBusquedaBaseForm() = default;

void TFBusquedaBaseForm::ReiniciarOrden() {
  FAscendente = true;
  FCampoOrden = FCampoClave;
}

void TFBusquedaBaseForm::EBusquedaChange() {
  ReiniciarOrden();
  Buscar("");
}

// Clicking the current order field flips the direction; another field starts ascending. The
// direction is set before Buscar because Buscar reads it: NOMBRE clicked three times in a row
// gives ascending, descending, ascending.
void TFBusquedaBaseForm::dbgBusquedaTitleBtnClick(const std::string& campo) {
  FAscendente = campo == FCampoOrden ? !FAscendente : true;
  Buscar(campo);
  FCampoOrden = campo;
}

// A row matches when at least one search column contains all the words. With columns A,B and two
// words the condition is (A like P1 and A like P2) or (B like P1 and B like P2), so two parameters
// serve however many columns there are.
void TFBusquedaBaseForm::Buscar(const std::string& ordenPedido) {
  const std::string orden = ordenPedido.empty() ? FCampoClave : ordenPedido;
  std::string condicion;
  TParametrosSQL parametros;
  const std::string criterio = EBusqueda->text().toStdString();
  if (!criterio.empty()) {
    const std::vector<std::string> palabras = PalabrasBusqueda(criterio);
    for (size_t j = 0; j < palabras.size(); ++j)
      parametros.emplace_back("P" + std::to_string(j + 1), "%" + EscaparLike(Mayusculas(palabras[j])) + "%");
    // A base statement that already filters is extended with "and"; a second "where" would be
    // invalid SQL.
    condicion = Mayusculas(FSQLBase).find("WHERE") == std::string::npos ? "where (" : "and (";
    const std::vector<std::string> columnas = ListaComas(FCamposBusqueda);
    for (size_t i = 0; i < columnas.size(); ++i) {
      condicion += i ? " or (" : " (";
      for (size_t j = 0; j < palabras.size(); ++j)
        condicion += std::string(j ? " and" : "") + " UPPER(" + columnas[i] + ") like " +
                     ParametroTexto('P' + std::to_string(j + 1)) + " ESCAPE '\\'";
      condicion += ")";
    }
    condicion += ")";
  }
  AbrirLista(FSQLBase + " " + condicion + " ORDER BY " + orden + (FAscendente ? " ASC;" : " DESC;"), parametros);
}

// Repainting is off while the rows are replaced and is turned on again on both ways out. On
// success the first row becomes current, so accepting at once has a row to return.
void TFBusquedaBaseForm::AbrirLista(const std::string& sentencia, const TParametrosSQL& parametros) {
  dbgBusqueda->setUpdatesEnabled(false);
  try {
    QueryLista->Close();
    QueryLista->SQL.Clear();
    QueryLista->SQL.Add(sentencia);
    for (const auto& [nombre, valor] : parametros) QueryLista->ParamByName(nombre).SetString(valor);
    QueryLista->Open();
    dbgBusqueda->Modelo().Cargar(*QueryLista);
    if (dbgBusqueda->Modelo().rowCount() > 0) dbgBusqueda->setCurrentIndex(dbgBusqueda->Modelo().index(0, 0));
  } catch (const std::exception& e) {
    // After a failure the grid is reloaded from the closed query, so rows of the previous search
    // do not stay on view. Painting resumes before ErrorBusqueda, which may open a message box
    // over the window.
    QueryLista->Close();
    dbgBusqueda->Modelo().Cargar(*QueryLista);
    dbgBusqueda->setUpdatesEnabled(true);
    ErrorBusqueda(e);
    return;
  }
  dbgBusqueda->setUpdatesEnabled(true);
}

void TFBusquedaBaseForm::ErrorBusqueda(const std::exception& error) {
  MessageBox(error.what(), QApplication::applicationName().toStdString(), MsgKind::Error);
}

// Compares as text, so the number 5 matches "5"; nulls are skipped and the first match wins.
// Without a match the first row becomes current and the result is false; an unknown field or an
// empty grid leaves the selection alone.
bool TFBusquedaBaseForm::Localizar(const std::string& campo, const QVariant& valor) {
  const TDataGridModel& m = dbgBusqueda->Modelo();
  const int columna = m.Columna(campo);
  if (columna < 0 || m.rowCount() == 0) return false;
  for (int f = 0; f < m.rowCount(); ++f) {
    const QVariant& v = m.Valor(f, columna);
    if (!v.isNull() && v.toString() == valor.toString()) {
      dbgBusqueda->setCurrentIndex(m.index(f, columna));
      return true;
    }
  }
  dbgBusqueda->setCurrentIndex(m.index(0, 0));
  return false;
}

// Gives an invalid QVariant when the field is unknown or no row is current; toInt on that yields
// 0.
QVariant TFBusquedaBaseForm::ValorActual(const std::string& campo) const {
  const TDataGridModel& m = dbgBusqueda->Modelo();
  const int columna = m.Columna(campo);
  const int fila = dbgBusqueda->currentIndex().row();
  if (columna < 0 || fila < 0 || fila >= m.rowCount()) return {};
  return m.Valor(fila, columna);
}

QString TFBusquedaBaseForm::TextoCelda(int fila, int columna) const {
  const QVariant& v = dbgBusqueda->Modelo().Valor(fila, columna);
  if (v.typeId() == QMetaType::Double)
    return QString::fromStdString(FloatToStr(Redondear(FDecimales, v.toDouble()), SpanishFormat()));
  if (v.typeId() == QMetaType::QDateTime) {
    const QDateTime t = v.toDateTime();
    if (t.date() == QDate(1899, 12, 30)) return {};
    // Midnight counts as a date without time: 5 March 2024 at 00:00 shows "05/03/2024", at 14:30
    // "05/03/2024 14:30:00".
    return t.time() == QTime(0, 0) ? t.toString("dd/MM/yyyy") : t.toString("dd/MM/yyyy HH:mm:ss");
  }
  return v.toString();
}

void TFBusquedaBaseForm::showEvent(QShowEvent* event) {
  TFBaseForm::showEvent(event);
  // Spontaneous events come from the window system, for instance on restoring a minimised window;
  // running FormShow then would wipe the typed text.
  if (!event->spontaneous()) FormShow();
}

void TFBusquedaBaseForm::FormShow() {
  EBusquedaChange();
  Localizar(FCampoClave, FValor);
  EBusqueda->clear();
  EBusqueda->setFocus();
}

// Depends on FResultado, which must be set before done is called. Cancelling, or accepting an
// empty list, leaves a null string in FValor.
void TFBusquedaBaseForm::FormClose() {
  if (FResultado == 1 && dbgBusqueda->Modelo().rowCount() > 0) FValor = ValorActual(FCampoClave);
  else FValor = QString();
  QueryLista->Close();
}

void TFBusquedaBaseForm::done(int resultado) {
  FormClose();
  TFBaseForm::done(resultado);
}
