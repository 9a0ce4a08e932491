/*
 * Loads, saves, copies and describes one variant of an article together with its child lists of
 * property values, stock rows and barcodes. Columnas() pairs DESGLOSE columns with members, and
 * reading, binding, clearing and copying run through it, with the columns that follow other rules
 * handled by hand beside it. CargarDeDataSet fills values and stock from joined rows, while
 * Insertar and Actualizar write the variant's own row first and then its children on the same
 * TIBSQL. The statements take the article's code from Articulo, so that pointer must be set before
 * any of them runs.
 */
#include "erp/articles/desglose.h"

#include <cmath>

#include "erp/articles/almacen.h"
#include "erp/articles/articulo.h"
#include "erp/articles/codigobarras.h"
#include "erp/articles/elementolista.h"
#include "erp/articles/eliminarausentes.h"
#include "erp/articles/stock.h"
#include "foundation/columnas.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/formats.h"

namespace {

using namespace columnas;
// A column with plain kValor is read, bound and copied, but keeps its value through Limpiar
// because kLimpiar is not part of the set.
constexpr unsigned kValor = kLeer | kGrabar | kCopiar;

// The DESGLOSE columns bound by name and read from the variant list's rows;
// the margins are what Limpiar clears. ARTICULO_, the fee, FECHACAD and
// VISIBLE have rules of their own.
const TColumnas<TDesglose>& Columnas() {
  // Built on the first call and shared by all variants. PORTASA and IMPTASA go without kGrabar
  // because EnlazarFila binds those two itself, once it has chosen which figure counts.
  static const TColumnas<TDesglose> columnas{
      {"DESGLOSE_", &TDesglose::Desglose, kValor},
      {"TARIFA1", &TDesglose::Tarifa1, kValor},
      {"TARIFA1S", &TDesglose::Tarifa1S, kValor},
      {"TARIFA2", &TDesglose::Tarifa2, kValor},
      {"TARIFA2S", &TDesglose::Tarifa2S, kValor},
      {"TARIFA3", &TDesglose::Tarifa3, kValor},
      {"TARIFA3S", &TDesglose::Tarifa3S, kValor},
      {"FACTOR", &TDesglose::Factor, kValor},
      {"FACTORCOMPRA", &TDesglose::FactorCompra, kValor},
      {"IMAGEN", &TDesglose::Imagen, kValor},
      {"PRECIOCOSTE", &TDesglose::PrecioCoste, kValor},
      {"PORTASA", &TDesglose::PorTasa, kLeer | kCopiar},
      {"IMPTASA", &TDesglose::ImpTasa, kLeer | kCopiar},
      {"DTO_COMPRA", &TDesglose::DtoCompra, kValor},
      {"COSTE_BRUTO", &TDesglose::CosteBruto, kValor},
      {"MARGENT1", &TDesglose::MargenT1, kValor | kLimpiar},
      {"MARGENT2", &TDesglose::MargenT2, kValor | kLimpiar},
      {"MARGENT3", &TDesglose::MargenT3, kValor | kLimpiar},
      {"MARGENT1S", &TDesglose::MargenT1S, kValor | kLimpiar},
      {"MARGENT2S", &TDesglose::MargenT2S, kValor | kLimpiar},
      {"MARGENT3S", &TDesglose::MargenT3S, kValor | kLimpiar},
      {"MARGENCOMT1", &TDesglose::MargenComT1, kValor | kLimpiar},
      {"MARGENCOMT2", &TDesglose::MargenComT2, kValor | kLimpiar},
      {"MARGENCOMT3", &TDesglose::MargenComT3, kValor | kLimpiar},
      {"MARGENCOMT1S", &TDesglose::MargenComT1S, kValor | kLimpiar},
      {"MARGENCOMT2S", &TDesglose::MargenComT2S, kValor | kLimpiar},
      {"MARGENCOMT3S", &TDesglose::MargenComT3S, kValor | kLimpiar},
  };
  return columnas;
}

}  // namespace

TDesglose::TDesglose() : TObjetoGestion(kSinFicha) {}

// Defaulted here, where TStock and TCodigoBarras are complete types: the header only declares
// them, and freeing the unique_ptr lists needs their destructors.
TDesglose::~TDesglose() = default;

void TDesglose::Limpiar() {
  LimpiarCodigosBarras();
  Columnas().Limpiar(*this);
  FechaCad = 0;
  Visible = true;
  MarcarNuevo();
}

// Expects the dataset on the variant's first row and appends to Valores and Stocks, so a reused
// object needs both emptied first. The rows combine each warehouse with each value: warehouses A
// and B with Color and Talla give four. A/Color adds a value and stock A, A/Talla adds the second
// value, B/Color adds only stock B, and B/Talla adds nothing.
void TDesglose::CargarDeDataSet(TDataSet& ds) {
  Columnas().Leer(ds, *this);
  // FECHACAD and VISIBLE are optional in the query; when a column is absent, the member keeps the
  // value it had.
  if (ds.FindField("FECHACAD")) FechaCad = ds.FieldByName("FECHACAD").AsDateTime();
  if (ds.FindField("VISIBLE")) Visible = ds.FieldByName("VISIBLE").AsInteger() != 0;
  const std::string primerAlmacen = ds.FieldByName("ALMACEN_").AsString();
  std::string ultimoAlmacen;
  bool sinAlmacen = false;
  // Eof is tested first because there is no row to compare at the end. Only the variant number is
  // compared, so the dataset should hold the rows of a single article.
  for (; !ds.Eof() && ds.FieldByName("DESGLOSE_").AsInteger() == Desglose; ds.Next()) {
    const TField& almacen = ds.FieldByName("ALMACEN_");
    if (almacen.AsString() == primerAlmacen) {
      TValorPropiedad& v = Valores.emplace_back();
      v.CargarDeDataSet(ds);
      v.Desglose = this;
      v.PropiedadPropia().SetCodigo(ds.FieldByName("PROPIEDAD_").AsString());
    }
    // A NULL warehouse marks a variant without stock rows; from then on its rows add values but no
    // stock.
    if (almacen.IsNull()) sinAlmacen = true;
    // Detects a change of warehouse against the last one added, which works only while the rows
    // are grouped by warehouse: the order A, B, A would add A twice.
    if (!sinAlmacen && almacen.AsString() != ultimoAlmacen) {
      TStock& s = NuevoStock();
      s.Almacen->SetCodigo(almacen.AsString());
      s.Stock = ds.FieldByName("STOCK").AsFloat();
      s.ExMin = ds.FieldByName("EXMIN").AsFloat();
      s.ExMax = ds.FieldByName("EXMAX").AsFloat();
      ultimoAlmacen = almacen.AsString();
    }
  }
  MarcarLeido();
}

bool TDesglose::Existe(TIBQuery& query) {
  OpenSQL(query, {"SELECT articulo_,desglose_ FROM DESGLOSE WHERE articulo_=:articulo_ and desglose_=:desglose_"},
          {{"articulo_", Articulo->GetCodigo()}, {"desglose_", Desglose}});
  // The answer is taken before Close, because the result set is gone afterwards.
  const bool existe = !query.IsEmpty();
  query.Close();
  return existe;
}

// Serves both the INSERT and the UPDATE, which name the same parameters. It has to run after
// SetSQL, and a column added to one statement must be added to the other and bound here or in
// Columnas().
void TDesglose::EnlazarFila(TIBSQL& sql) const {
  Columnas().Enlazar(sql, *this, true);
  // The article's fee decides which of the variant's fee figures is stored:
  // its percentage wins over its amount.
  const double imptasa = Articulo->imptasa != 0 && Articulo->portasa == 0 ? ImpTasa : 0;
  // With Articulo->portasa 5 and imptasa 2, PorTasa is stored and imptasa gets 0; with 0 and 2,
  // ImpTasa is stored and portasa gets 0; with 0 and 0 both columns get 0. The members keep their
  // figures in each case.
  const double portasa = Articulo->portasa != 0 ? PorTasa : 0;
  // The whole part of a TDateTime is the day, so a FechaCad such as 0.75, a time with no day, is
  // stored as NULL just like 0.
  BindParams(sql,
             {{"articulo_", Articulo->GetCodigo()},
              {"imptasa", imptasa},
              {"portasa", portasa},
              std::trunc(FechaCad.Val) != 0 ? SqlParam("FECHACAD", SqlDate{FechaCad}) : SqlParam("FECHACAD", SqlNull),
              {"VISIBLE", int32_t(Visible ? 1 : 0)}});
}

// Returns the count of the DESGLOSE statement alone. A variant with a variable-values property
// issues no statement and returns 0, but its state mark changes all the same.
int TDesglose::Insertar(TIBSQL& sql) {
  int filas = 0;
  if (SinValoresVariables()) {
    SetSQL(sql, {"INSERT INTO DESGLOSE (desglose_, articulo_, tarifa1, tarifa1s, tarifa2, tarifa2s, tarifa3, tarifa3s, "
                 "factor, factorcompra, imagen, preciocoste, portasa, imptasa, dto_compra, coste_bruto",
                 ",MARGENT1,MARGENT2,MARGENT3,MARGENT1S,MARGENT2S,MARGENT3S,MARGENCOMT1,MARGENCOMT2,MARGENCOMT3,"
                 "MARGENCOMT1S,MARGENCOMT2S,MARGENCOMT3S,FECHACAD,VISIBLE)",
                 "VALUES (:desglose_, :articulo_, :tarifa1, :tarifa1s, :tarifa2, :tarifa2s, :tarifa3, :tarifa3s, "
                 ":factor, :factorcompra, :imagen, :preciocoste, :portasa, :imptasa, :dto_compra, :coste_bruto",
                 ",:MARGENT1,:MARGENT2,:MARGENT3,:MARGENT1S,:MARGENT2S,:MARGENT3S,:MARGENCOMT1,:MARGENCOMT2,"
                 ":MARGENCOMT3,:MARGENCOMT1S,:MARGENCOMT2S,:MARGENCOMT3S,:FECHACAD,:VISIBLE)"});
    EnlazarFila(sql);
    filas = ExecSQL(sql);
    // The children reuse the statement object, so the row's own count is put in filas before they
    // replace its text.
    InsertarValores(sql);
    InsertarStock(sql);
    InsertarCodigosBarras(sql);
  }
  MarcarEliminado();
  return filas;
}

int TDesglose::Eliminar(TIBSQL&) { return 0; }

// The result counts only the DESGLOSE row, so 0 means that no stored row has this key. Stock and
// barcodes are brought into line with the lists whatever that count is, which is why both lists
// must be complete beforehand.
int TDesglose::Actualizar(TIBSQL& sql) {
  SetSQL(sql, {"UPDATE DESGLOSE SET tarifa1=:tarifa1, tarifa1s=:tarifa1s, tarifa2=:tarifa2, tarifa2s=:tarifa2s, "
               "tarifa3=:tarifa3, tarifa3s=:tarifa3s, factor=:factor, factorcompra=:factorcompra, Imagen=:Imagen, "
               "preciocoste=:preciocoste, portasa=:portasa, imptasa=:imptasa, dto_compra=:dto_compra, "
               "coste_bruto=:coste_bruto",
               ",MARGENT1=:MARGENT1,MARGENT2=:MARGENT2,MARGENT3=:MARGENT3,MARGENT1S=:MARGENT1S,MARGENT2S=:MARGENT2S,"
               "MARGENT3S=:MARGENT3S,MARGENCOMT1=:MARGENCOMT1,MARGENCOMT2=:MARGENCOMT2,MARGENCOMT3=:MARGENCOMT3,"
               "MARGENCOMT1S=:MARGENCOMT1S,MARGENCOMT2S=:MARGENCOMT2S,MARGENCOMT3S=:MARGENCOMT3S,FECHACAD=:FECHACAD,"
               "VISIBLE=:VISIBLE",
               "WHERE (desglose_=:desglose_ AND articulo_=:articulo_)"});
  EnlazarFila(sql);
  const int filas = ExecSQL(sql);
  ActualizarStock(sql);
  ActualizarCodigosBarras(sql);
  MarcarLeido();
  return filas;
}

// Binds its own parameters instead of calling EnlazarFila, because this statement names only the
// six prices and the key. Stock and barcodes are not touched.
int TDesglose::ActualizarPrecios(TIBSQL& sql) {
  const int filas = ExecSQL(sql,
                            {"UPDATE DESGLOSE SET tarifa1=:tarifa1, tarifa1s=:tarifa1s, tarifa2=:tarifa2, "
                             "tarifa2s=:tarifa2s, tarifa3=:tarifa3, tarifa3s=:tarifa3s WHERE (desglose_=:desglose_ AND "
                             "articulo_=:articulo_)"},
                            {{"tarifa1", Tarifa1},
                             {"tarifa1s", Tarifa1S},
                             {"tarifa2", Tarifa2},
                             {"tarifa2s", Tarifa2S},
                             {"tarifa3", Tarifa3},
                             {"tarifa3s", Tarifa3S},
                             {"desglose_", Desglose},
                             {"articulo_", Articulo->GetCodigo()}});
  MarcarLeido();
  return filas;
}

// The source must be another object, since the lists here are emptied before they are filled from
// it.
void TDesglose::Copiar(const TDesglose& otro) {
  Columnas().Copiar(*this, otro);
  Generado = otro.Generado;
  Seleccionado = otro.Seleccionado;
  Articulo = otro.Articulo;
  Cantidad = otro.Cantidad;
  FechaCad = otro.FechaCad;
  Visible = otro.Visible;
  CopiarEstado(otro);
  Valores.clear();
  // The owner is set after the value's own Copiar, so that the copy points at this variant and not
  // at the source.
  for (const TValorPropiedad& v : otro.Valores) Valores.emplace_back().Copiar(v).Desglose = this;
  LimpiarStock();
  for (const auto& s : otro.Stocks) {
    TStock& copia = NuevoStock();
    copia.Copiar(*s);
    // Set again although NuevoStock did so already, so that the owner is right whatever Copiar
    // took over from the source row.
    copia.DesglosePadre = this;
  }
}

void TDesglose::LimpiarStock() { Stocks.clear(); }
void TDesglose::LimpiarCodigosBarras() { CodigosBarras.clear(); }

TStock& TDesglose::NuevoStock() { return AgregarNuevo(Stocks, &TStock::DesglosePadre, this); }

// The barcode takes the article as it is at this moment: set Articulo before adding barcodes, as a
// later change does not reach them.
TCodigoBarras& TDesglose::NuevoCodigoBarras() {
  TCodigoBarras& codigo = AgregarNuevo(CodigosBarras, &TCodigoBarras::desglose, this);
  codigo.articulo = Articulo;
  return codigo;
}

// Replaces the stock list with what is stored, whereas CargarDeDataSet appends to it.
int TDesglose::CargarStock(TIBQuery& query) {
  LimpiarStock();
  OpenSQL(query,
          {"SELECT almacen_, stock, exmin, exmax FROM DESG_ALMACEN WHERE articulo_=:articulo_ AND "
           "desglose_=:desglose_"},
          {{"articulo_", Articulo->GetCodigo()}, {"desglose_", Desglose}});
  const int filas = query.RecordCount();
  for (; !query.Eof(); query.Next()) {
    TStock& s = NuevoStock();
    s.Almacen->SetCodigo(query.FieldByName("ALMACEN_").AsString());
    s.Stock = query.FieldByName("STOCK").AsFloat();
    s.ExMin = query.FieldByName("EXMIN").AsFloat();
    s.ExMax = query.FieldByName("EXMAX").AsFloat();
  }
  query.Close();
  return filas;
}

// Asks the database and not Stocks, which is what lets ActualizarStock tell a row to update from
// one to insert.
bool TDesglose::ExisteEnAlmacen(TIBQuery& query, const TAlmacen& almacen) {
  OpenSQL(query,
          {"SELECT articulo_,desglose_ FROM DESG_ALMACEN WHERE articulo_=:articulo_ AND desglose_=:desglose_ AND "
           "almacen_=:almacen_"},
          {{"articulo_", Articulo->GetCodigo()}, {"desglose_", Desglose}, {"almacen_", almacen.GetCodigo()}});
  const bool existe = !query.IsEmpty();
  query.Close();
  return existe;
}

// Compares codes and not pointers, so any TAlmacen object with the right code finds the row; the
// first match wins.
int TDesglose::BuscarStock(const TAlmacen& almacen) const {
  for (size_t i = 0; i < Stocks.size(); ++i)
    if (Stocks[i]->Almacen->GetCodigo() == almacen.GetCodigo()) return int(i);
  return -1;
}

// A variant without values, or whose values have no property attached, counts as having no
// variable values.
bool TDesglose::SinValoresVariables() const {
  for (const TValorPropiedad& v : Valores)
    if (v.Propiedad && v.Propiedad->ValoresVariables) return false;
  return true;
}

// Insertar writes no DESG_ALMACEN rows for variable-values variants, so their movements go to the
// article's own warehouse row instead.
bool TDesglose::DescontarStock(TIBSQL& sql, TAlmacen& almacen, double cantidad) {
  if (!Articulo->GetAfectaStock()) return true;
  if (SinValoresVariables()) {
    // Searches the rows in memory, so the stock must have been loaded before; an empty list gives
    // false even when the database has the row.
    const int i = BuscarStock(almacen);
    if (i < 0) return false;
    Stocks[size_t(i)]->DescontarStock(sql, cantidad);
    return true;
  }
  TIBQuery query(sql.Database(), sql.Transaction());
  if (!Articulo->ExisteEnAlmacen(query, almacen.GetCodigo())) return false;
  // The caller's warehouse is lent the article for this one call. Both ways out, normal and by
  // exception, set the pointer to null and do not restore an earlier value.
  almacen.Articulo = Articulo;
  try {
    almacen.DescontarStock(sql, cantidad * GetFactorUnidades());
  } catch (...) {
    almacen.Articulo = nullptr;
    throw;
  }
  almacen.Articulo = nullptr;
  return true;
}

std::string TDesglose::Describir(bool conPropiedades) const {
  std::string texto;
  for (size_t i = 0; i < Valores.size(); ++i) {
    const TValorPropiedad& v = Valores[i];
    if (i > 0) texto += ", ";
    std::string nombre;
    if (conPropiedades) {
      // The article's property at the same position is preferred, and the value's own serves when
      // there is no article or it has fewer properties. Valores must therefore follow the order of
      // the article's properties, or a value would appear under another's name.
      const TPropiedad* p = Articulo && size_t(Articulo->Propiedades.GetNumElementos()) > i
                                ? Articulo->Propiedades.GetPropiedad(int32_t(i))
                                : v.Propiedad;
      nombre = p ? p->Nombre : std::string();
    }
    // A value whose property is missing or unnamed appears as its bare description, without the
    // colon.
    texto += nombre.empty() ? v.Descripcion : nombre + ": " + v.Descripcion;
  }
  // The date is added only after at least one value, so a variant with no values gives an empty
  // text even when it has an expiry date.
  if (!Valores.empty() && std::trunc(FechaCad.Val) > 0)
    texto.append(" ").append(FormatDateTime("dd/mm/yyyy", FechaCad));
  return texto;
}

std::string TDesglose::GetDescripcionPropiedades() const { return Describir(true); }
std::string TDesglose::GetDescripcionValores() const { return Describir(false); }

// Writes the values from last to first and returns the count of the last INSERT, not a sum: three
// values stored one row each give 1, and an empty list gives 0.
int TDesglose::InsertarValores(TIBSQL& sql) {
  int filas = 0;
  for (auto v = Valores.rbegin(); v != Valores.rend(); ++v)
    filas = ExecSQL(sql,
                    {"INSERT INTO DESG_PROP_VAL (propiedad_, valor_, desglose_, articulo_) VALUES (:propiedad_, "
                     ":valor_, :desglose_, :articulo_)"},
                    {{"propiedad_", v->CodigoPropiedad()},
                     {"valor_", v->Valor},
                     {"desglose_", Desglose},
                     {"articulo_", Articulo->GetCodigo()}});
  return filas;
}

// The result is that of the last row inserted, or 0 for an empty list.
int TDesglose::InsertarStock(TIBSQL& sql) {
  int filas = 0;
  for (const auto& s : Stocks) filas = s->Insertar(sql);
  return filas;
}

int TDesglose::InsertarCodigosBarras(TIBSQL& sql) {
  int filas = 0;
  // Opened on the statement's own transaction, so that the look-up also sees barcodes this save
  // has written but not yet committed.
  TIBQuery query(sql.Database(), sql.Transaction());
  for (const auto& c : CodigosBarras)
    if (!c->BuscarPorCodigo(query, c->GetCodigo())) filas = c->Insertar(sql);
  return filas;
}

// Ends with the stored warehouses equal to the list: with A and B stored and B and C listed, A is
// deleted, B updated and C inserted.
void TDesglose::ActualizarStock(TIBSQL& sql) {
  EliminarStockSobrante(sql);
  TIBQuery query(sql.Database(), sql.Transaction());
  for (const auto& s : Stocks) {
    if (ExisteEnAlmacen(query, *s->Almacen)) s->Actualizar(sql);
    else s->Insertar(sql);
  }
}

// An empty Stocks deletes all the variant's stored stock rows.
int TDesglose::EliminarStockSobrante(TIBSQL& sql) {
  std::vector<std::string> almacenes;
  for (const auto& s : Stocks) almacenes.push_back(s->Almacen->GetCodigo());
  return EliminarAusentes(
      sql, {"SELECT ALMACEN_ FROM DESG_ALMACEN WHERE ARTICULO_=:ARTICULO_ AND DESGLOSE_=:DESGLOSE_"},
      {"DELETE FROM DESG_ALMACEN WHERE ARTICULO_=:ARTICULO_ AND DESGLOSE_=:DESGLOSE_ AND ALMACEN_=:ALMACEN_"},
      {{"ARTICULO_", Articulo->GetCodigo()}, {"DESGLOSE_", Desglose}}, "ALMACEN_", almacenes);
}

// Surplus codes go first, then the missing ones are added; codes already stored are left as they
// are. The result counts neither the deletions nor the skipped codes.
int TDesglose::ActualizarCodigosBarras(TIBSQL& sql) {
  EliminarCodigosBarrasSobrantes(sql);
  return InsertarCodigosBarras(sql);
}

// An empty list deletes all the variant's stored barcodes. Neither CargarDeDataSet nor Copiar
// fills CodigosBarras, so it has to be loaded before Actualizar is called.
int TDesglose::EliminarCodigosBarrasSobrantes(TIBSQL& sql) {
  std::vector<std::string> codigos;
  for (const auto& c : CodigosBarras) codigos.push_back(c->GetCodigo());
  return EliminarAusentes(
      sql, {"SELECT CODIGO_ FROM CODIGOBARRAS WHERE ARTICULO_=:ARTICULO_ AND DESGLOSE_=:DESGLOSE_"},
      {"DELETE FROM CODIGOBARRAS WHERE ARTICULO_=:ARTICULO_ AND DESGLOSE_=:DESGLOSE_ AND CODIGO_=:CODIGO_"},
      {{"ARTICULO_", Articulo->GetCodigo()}, {"DESGLOSE_", Desglose}}, "CODIGO_", codigos);
}
