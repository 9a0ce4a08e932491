/*
 * Finds a customer in CLIENTE and hands its code back to the caller. SeleccionarCliente builds the
 * window on the stack and Ejecutar runs it modally; FValor carries the starting code in and the
 * chosen one out, with FormShow and FormClose run by the base class in between. Buscar turns the
 * typed text into a parameterised statement, AbrirLista loads the grid from it, and
 * ColocarColumnas then sets titles, widths and visibility. kColumnas feeds both the select list
 * and that layout.
 */
#include "config_app/buscarcliente.h"

#include <QLabel>
#include <QLineEdit>

#include "config_app/datagrid.h"
#include "foundation/stringsutils.h"

namespace {

// The listed columns after the code: name, title, width (0: the grid's own), shown.
struct ColumnaCliente {
  const char* campo;
  const char* titulo;
  int ancho;
  bool visible;
};
constexpr ColumnaCliente kColumnas[] = {
    {"NIF", "NIF", 74, true},
    {"NOMBRE", "Nombre", 220, true},
    {"NOMCOMERCIAL", "Nombre Comercial", 0, false},
    {"DIRECCION", "Dirección", 200, true},
    {"CPOSTAL", "C.P.", 60, true},
    {"POBLACION", "Población", 90, true},
    {"PROVINCIA", "Provincia", 90, true},
    {"PAIS", "Pais", 0, false},
    {"TLFFIJO", "Teléfono", 0, false},
    {"TLFMOVIL", "Movil", 0, false},
    {"FAX", "Fax", 0, false},
    {"EMAIL", "Email", 0, false},
    {"WWW", "Web", 0, false},
    {"DTO", "Dto.", 0, false},
    {"SALDO", "Saldo", 0, false},
    {"OBSERVACIONES", "Observaciones", 0, false},
    {"CONRECARGO", "Con Recargo", 0, false},
    {"EXENTOIVA", "Exento de IVA", 0, false},
    {"ENTIDAD", "Entidad", 0, false},
    {"SUCURSAL", "Sucursal", 0, false},
    {"CUENTA_", "Cuenta", 0, false},
    {"RECFINANCIERO", "Recargo Financiero", 0, false},
    {"GRUPO", "Grupo", 0, false},
    {"RUTA_", "Ruta", 0, false},
    {"PORRETENCION", "% Retencion", 0, false},
};

// The twelve columns a word is looked for in, in the order they are tried.
constexpr const char* kExpresiones[] = {
    "UPPER(C.NOMBRE)",    "UPPER(C.nomcomercial)", "UPPER(C.NIF)",       "UPPER(C.direccion)",
    "UPPER(C.poblacion)", "UPPER(C.cpostal)",      "UPPER(C.provincia)", "UPPER(C.pais)",
    "UPPER(C.tlffijo)",   "UPPER(C.tlfmovil)",     "UPPER(C.fax)",       "UPPER(C.email)",
};

// "select c.CLIENTE_ AS CODIGO, <columns> from CLIENTE C".
std::string SentenciaBase() {
  std::string s = "select c.CLIENTE_ AS CODIGO";
  for (const ColumnaCliente& c : kColumnas) s += std::string(", ") + c.campo;
  return s + " from CLIENTE C";
}

// Runs after each load and finds columns by field name, so a result that lacks a field skips it. A
// width of 0 leaves the column's width untouched.
void ColocarColumnas(TDataGrid& rejilla) {
  TDataGridModel& m = rejilla.Modelo();
  m.SetTitulo("CODIGO", "Código");
  for (const ColumnaCliente& c : kColumnas) {
    const int columna = m.Columna(c.campo);
    if (columna < 0) continue;
    m.SetTitulo(c.campo, c.titulo);
    rejilla.setColumnHidden(columna, !c.visible);
    if (c.ancho) rejilla.setColumnWidth(columna, c.ancho);
  }
}

}  // namespace

TFBuscarCliente::TFBuscarCliente(TIBDatabase& db, TIBTransaction& tr, QWidget* parent)
    : TFBusquedaBaseForm(db, tr, parent) {
  setObjectName("FBuscarCliente");
  resize(819, 454);
  setWindowTitle("Buscar Cliente...");
  lbBaseCaption->setText("Búsqueda Cliente");
  FValor = -1;
  FSQLBase = SentenciaBase();
  // The base constructor has already reset the order, but a virtual call made there reaches only
  // the base version; this call sets the customer's own order field.
  ReiniciarOrden();
}

void TFBuscarCliente::ReiniciarOrden() {
  FAscendente = true;
  FCampoOrden = "CLIENTE_";
}

void TFBuscarCliente::EBusquedaChange() {
  ReiniciarOrden();
  Buscar("CLIENTE_");
}

// Reads FAscendente, so callers set the direction first. The row selected before the reload is
// remembered by its code and selected again afterwards; -1 means there was none, as on the first
// search.
void TFBuscarCliente::Buscar(const std::string& orden) {
  int actual = -1;
  if (QueryLista->Active()) {
    const QVariant v = ValorActual("CODIGO");
    if (v.isValid() && !v.isNull()) actual = v.toInt();
  }
  std::string condicion;
  TParametrosSQL parametros;
  const std::string criterio = EBusqueda->text().toStdString();
  if (!criterio.empty()) {
    // The code is compared with the whole text as one piece, while the other columns are searched
    // word by word: "23" finds code 1234 through the pattern "%23%".
    std::string grupo = "(CAST(C.CLIENTE_ AS VARCHAR(10)) LIKE " + ParametroTexto("BUSQUEDA") + " ESCAPE '\\' OR ";
    const std::string mayusculas = QString::fromStdString(criterio).toUpper().toStdString();
    parametros.emplace_back("BUSQUEDA", "%" + EscaparLike(mayusculas) + "%");
    for (const char* expresion : kExpresiones) {
      const TCondicionSQL c = CondicionContiene(expresion, criterio, "UPPER");
      // The group already ends in OR after the code's condition, so the first column adds none.
      if (expresion != kExpresiones[0]) grupo += " OR ";
      grupo += c.texto;
      // All the column conditions come from the same criterion, so the word parameters are taken
      // once, while BUSQUEDA is still the only entry.
      if (parametros.size() == 1) parametros.insert(parametros.end(), c.parametros.begin(), c.parametros.end());
    }
    condicion = "where (" + grupo + "))";
  }
  // Order names come from code or from the result's fields, never from the criterion.
  std::string columna = orden == "CLIENTE_" ? "C.CLIENTE_" : orden;
  // A name that is not a field of the loaded grid falls back to the code.
  if (columna != "C.CLIENTE_" && dbgBusqueda->Modelo().Columna(columna) < 0) columna = "C.CLIENTE_";
  AbrirLista(FSQLBase + " " + condicion + " ORDER BY " + columna + (FAscendente ? " ASC;" : " DESC;"), parametros);
  ColocarColumnas(*dbgBusqueda);
  if (actual >= 0) Localizar("CODIGO", actual);
}

void TFBuscarCliente::FormShow() {
  EBusquedaChange();
  dbgBusqueda->setSelectionMode(QAbstractItemView::SingleSelection);
  if (FValor.toInt() >= 0) Localizar("CODIGO", FValor);
  // Clearing a text left from an earlier showing fires textChanged and searches again; Buscar
  // keeps the row located just above.
  EBusqueda->clear();
  EBusqueda->setFocus();
}

void TFBuscarCliente::FormClose() {
  if (FResultado != 1) FValor = -1;
  else FValor = ValorActual("CODIGO").toInt();  // an empty list reads as 0
  QueryLista->Close();
}

int TFBuscarCliente::Ejecutar(int& codigo) {
  FValor = codigo;
  // By the time exec returns, done has run FormClose, so FValor already holds the outcome.
  const int resultado = exec();
  if (resultado == 1) codigo = FValor.toInt();
  return resultado;
}

bool SeleccionarCliente(int& codigo, TIBDatabase& db, TIBTransaction& tr, QWidget* parent) {
  TFBuscarCliente form(db, tr, parent);
  return form.Ejecutar(codigo) == 1;
}
