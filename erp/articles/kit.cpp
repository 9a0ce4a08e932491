/*
 * Reads, writes, copies and costs an article made of other articles, with tables and statements
 * taken from the concrete class's TDescripcionKit. Insertar and Actualizar meet in Grabar, which
 * works out the cost, brings the own article up to date, writes header and component rows and ends
 * with the GuardarDetalle hook. Consultar loads the own article, then walks one joined read for
 * header and components. Code, name and price live both in the kit and in articulo_, so the
 * setters write the two.
 */
#include "erp/articles/kit.h"

#include "erp/articles/articulo.h"
#include "erp/articles/elementolista.h"
#include "erp/articles/familia.h"
#include "erp/articles/magnitud.h"
#include "foundation/cargarlista.h"
#include "foundation/columnas.h"
#include "foundation/iva.h"
#include "platform/db/ibx.h"
#include "platform/formats.h"

// The columns carry the aliases A and I, so the FROM of a read that uses this list must name
// ARTICULO as A and IVA as I. The list neither starts nor ends with a comma: the text put before
// it must end in one.
const char* const TKit::kColumnasComponente =
    "A.ARTICULO_, A.MAGNITUD_, A.IVA_, A.IVACOMPRA_, A.SUBFAMILIA_, A.FAMILIA_, A.NOMBRE, A.TARIFA1, A.TARIFA1S, "
    "A.TARIFA2, A.TARIFA2S, A.TARIFA3, A.TARIFA3S, A.PTP, A.PRECIOCOSTE, A.PUNTOVERDE, A.FACTOR, A.FACTORCOMPRA, "
    "A.IMPTASA, A.portasa,A.desc_tasa,A.tasa_inc,A.ctacontasaven,A.ctacontasacom,A.DESCRIPCION2N, A.TIPO2N, A.TEXTO, "
    "A.CTACONVEN, A.CTACONCOM, A.ULTPROVEEDOR, A.REFPROVEEDOR, A.IMAGEN, A.PROVEEDOR_, A.GRUPO_, A.POSICION, I.IVA, "
    "I.REC, A.COLORBOTON, A.FONTNAME, A.FONTCOLOR, A.FONTSIZE, A.FONTSTYLE, A.FECHAALTA, "
    "A.FECHABAJA,A.textoampliado,A.peso,A.portes,A.fianza,A.art_asociado_,A.sincronizado,A.timeupdate,A.intst_cn8,"
    "A.dto_compra,A.coste_bruto,A.pordto_maximo,A.litros,A.ordart,A.extrasauto,A.tasa_,A.marca_,A.AFECTA_STOCK,"
    "A.CANJEABLE,A.PUNTOS_CANJE,A.ARTWEB,A.MARGENT1, A.MARGENT2, A.MARGENT3, A.MARGENT1S, A.MARGENT2S, A.MARGENT3S, "
    "A.MARGENCOMT1, A.MARGENCOMT2, A.MARGENCOMT3, A.MARGENCOMT1S, A.MARGENCOMT2S, A.MARGENCOMT3S, A.MARGENFIJO";

namespace {

// One component row: the kit's code, the component's code and quantity.
struct FilaComponente {
  std::string kit;
  std::string articulo;
  double factor = 0;
};

// Built for each write and not kept static, because the key column's name changes with the kind of
// kit.
TColumnas<FilaComponente> ColumnasComponente(const char* clave) {
  using namespace columnas;
  return {{clave, &FilaComponente::kit, kGrabar | kClave},
          {"ARTICULO_", &FilaComponente::articulo, kGrabar},
          {"FACTOR", &FilaComponente::factor, kGrabar}};
}

// The key column also names the parameter: with table ARTPACK and key PACK_ the text ends in
// "ARTPACK WHERE PACK_ = :PACK_", so callers bind the value under d.clave.
std::string PorClave(const char* inicio, const TDescripcionKit& d, const char* tabla) {
  return std::string(inicio) + tabla + " WHERE " + d.clave + " = :" + d.clave;
}

}  // namespace

// Only the address of the description is kept, so it must outlive the kit; a temporary would leave
// descripcion_ dangling.
TKit::TKit(const TDescripcionKit& descripcion)
    : TMaestroCodigo(&TKit::Codigo, &TKit::Nombre,
                     {descripcion.tabla, descripcion.clave, descripcion.nombreEntidad, descripcion.tag, 14}),
      descripcion_(&descripcion),
      articulo_(std::make_unique<TArticulo>()) {
  PonerValoresPorDefecto();
}

// Defined here because the header only forward-declares TArticulo, and unique_ptr needs the full
// type to delete it.
TKit::~TKit() = default;

void TKit::PonerValoresPorDefecto() {
  const TDescripcionKit& d = *descripcion_;
  articulo_->GetFamilia().SetCodigo(d.familia);
  articulo_->GetSubFamilia().GetFamilia().SetCodigo(d.familia);
  articulo_->GetSubFamilia().SetCodigo(d.subfamilia);
  articulo_->GetIvaVenta().SetCodigo(d.iva);
  articulo_->GetIvaCompra().SetCodigo(d.iva);
  articulo_->GetMagnitud().SetCodigo(d.magnitud);
}

// The defaults go in after the article has been cleared, so that the clearing cannot undo them.
void TKit::Limpiar() {
  articulo_->Limpiar();
  articulo_->SetCodigo("");
  articulo_->SetNombre("");
  PonerValoresPorDefecto();
  LimpiarComponentes();
  Codigo.clear();
  Nombre.clear();
  Precio = 0;
  MarcarNuevo();
}

void TKit::SetCodigo(const std::string& v) {
  Codigo = v;
  articulo_->SetCodigo(v);
}

void TKit::SetNombre(const std::string& v) {
  Nombre = v;
  articulo_->SetNombre(v);
}

// GetPrecio reads the article's tarifa1, so assigning Precio directly would not change what
// GetPrecio returns.
void TKit::SetPrecio(double v) {
  Precio = v;
  articulo_->SetTarifa1(v);
}

double TKit::GetPrecio() const { return articulo_->tarifa1; }

TArticulo& TKit::GetComponente(int32_t indice) const { return ElementoDe(Componentes, indice); }

// The reference is to the article on the heap, not to the vector's slot: it survives later
// additions but not LimpiarComponentes.
TArticulo& TKit::NuevoComponente() { return *Componentes.emplace_back(std::make_unique<TArticulo>()); }

// Two components costing 3 and 5 with factors 2 and 1 give 3 * 2 + 5 * 1 = 11. No components give
// 0, which also replaces the article's cost.
double TKit::CalcularPrecioCoste() {
  double coste = 0;
  for (const auto& c : Componentes)
    if (c) coste += c->preciocoste * c->factor;
  articulo_->SetPrecioCoste(coste);
  return coste;
}

bool TKit::Existe(TIBQuery& query) {
  const TDescripcionKit& d = *descripcion_;
  OpenSQL(query, {std::string("SELECT ") + d.clave + " FROM " + d.tabla + " WHERE " + d.clave + " = :codigo_"},
          {{"codigo_", Codigo}});
  const bool existe = query.RecordCount() > 0;
  query.Close();
  return existe;
}

// An insert whose article is already in the catalogue leaves that row untouched, so the cost just
// worked out stays in memory only.
void TKit::PasoArticuloPropio(TIBSQL& sql, TIBQuery& query, bool existe, bool alta) {
  if (!existe) articulo_->Insertar(sql);
  else if (!alta) articulo_->ActualizarCompleto(sql, query, false);
}

int TKit::Grabar(TIBSQL& sql, bool alta) {
  const TDescripcionKit& d = *descripcion_;
  {
    TIBQuery query(sql.Database(), sql.Transaction());
    // Comes before PasoArticuloPropio so that the article is written with the new cost. The call
    // is virtual: a menu works its cost out from its groups.
    CalcularPrecioCoste();
    // A separate article is used for the look-up, so articulo_ keeps the values about to be
    // written.
    TArticulo registrado;
    registrado.SetCodigo(articulo_->GetCodigo());
    PasoArticuloPropio(sql, query, registrado.Existe(query), alta);
  }
  const int filas = GrabarColumnas(sql, alta);
  // An update drops the old rows and writes the list again: with three stored and two left in
  // Componentes, three go and two come back. Without the delete, removed components would stay
  // stored.
  if (!alta) ExecSQL(sql, {PorClave("DELETE FROM ", d, d.componentes)}, {{d.clave, Codigo}});
  const TColumnas<FilaComponente> columnas = ColumnasComponente(d.clave);
  const std::string insertar = columnas.TextoAlta(d.componentes);
  for (const auto& c : Componentes) {
    SetSQL(sql, {insertar});
    columnas.Enlazar(sql, FilaComponente{Codigo, c->GetCodigo(), c->factor}, true);
    ExecSQL(sql);
  }
  MarcarEscrito(alta);
  // Runs after the delete above, which for a menu has already emptied its ARTMENU rows, so the
  // hook can simply insert them again.
  GuardarDetalle(sql);
  return filas;
}

void TKit::GuardarDetalle(TIBSQL&) {}

const TColumnasBase* TKit::TablaColumnas() const { return descripcion_->cabecera; }

int TKit::Insertar(TIBSQL& sql) { return Grabar(sql, true); }

int TKit::Actualizar(TIBSQL& sql) { return Grabar(sql, false); }

// Component rows go first so that none is left naming a deleted header. The own article's
// catalogue row is not deleted.
int TKit::Eliminar(TIBSQL& sql) {
  const TDescripcionKit& d = *descripcion_;
  ExecSQL(sql, {PorClave("DELETE FROM ", d, d.componentes)}, {{d.clave, Codigo}});
  const int filas = ExecSQL(sql, {PorClave("DELETE FROM ", d, d.tabla)}, {{d.clave, Codigo}});
  LimpiarComponentes();
  MarcarLeido();
  return filas;
}

int TKit::Consultar(TIBQuery& query) {
  const TDescripcionKit& d = *descripcion_;
  LimpiarComponentes();
  articulo_->Consultar(query);
  articulo_->CargarAlmacenes(query);
  return LeerKitConComponentes(query, {std::string(d.seleccion) + " " + kColumnasComponente, d.desde, d.donde},
                               {{d.clave, Codigo}}, d.columnaComponente, d.columnaFactor);
}

// The result counts rows, not components: three components give 3, but a kit without any gives 1
// and an empty list. The caller clears Componentes beforehand, since rows are only appended here.
int TKit::LeerKitConComponentes(TIBQuery& query, SqlLines lineas, SqlParams params, const char* columnaCodigo,
                                const char* columnaFactor, const std::function<void(TDataSet&, TArticulo*)>& porFila) {
  return cargar_lista::Recorrer(query, lineas, params, [&](TDataSet& fila, int indice) {
    // The header's columns repeat on every row.
    if (indice == 0) CargarDeDataSet(fila);
    TArticulo* componente = nullptr;
    // A kit without components gives one row without a component.
    if (!fila.FieldByName(columnaCodigo).IsNull()) {
      componente = &NuevoComponente();
      componente->CargarDeDataSet(fila);
      componente->SetFactor(fila.FieldByName(columnaFactor).AsFloat());
    }
    if (porFila) porFila(fila, componente);
  });
}

int TKit::CargarComponentes(TIBQuery& query) {
  const TDescripcionKit& d = *descripcion_;
  LimpiarComponentes();
  // A kind of kit without this statement, such as the menu, ends with an empty list and no
  // database access.
  if (!d.lecturaComponentes) return 0;
  cargar_lista::Recorrer(query, {d.lecturaComponentes}, {{d.clave, Codigo}}, [this](TDataSet& fila, int indice) {
    LeerCabeceraComponentes(fila, indice);
    TArticulo& c = NuevoComponente();
    c.SetCodigo(fila.FieldByName("articulo_").AsString());
    c.SetFactor(fila.FieldByName("factor").AsFloat());
    c.SetAfectaStock(IsYes(fila.FieldByName("AFECTA_STOCK").AsString()));
  });
  return 0;
}

void TKit::LeerCabeceraComponentes(TDataSet&, int) {}

// Writes the fields and not the setters, so the own article keeps its code and name.
void TKit::CargarCabeceraDeDataSet(TDataSet& ds) {
  Codigo = ds.FieldByName(LowerCase(descripcion_->clave)).AsString();
  Nombre = ds.FieldByName("nombre").AsString();
}

// The alias is tried first because a joined row also carries the component's NOMBRE, which would
// otherwise be taken for the kit's name.
void TKit::LeerCodigoYNombre(TDataSet& ds, const char* aliasCodigo, const char* aliasNombre) {
  std::string v;
  if (ReadIfPresent(ds, aliasCodigo, v) || ReadIfPresent(ds, descripcion_->clave, v)) SetCodigo(v);
  if (ReadIfPresent(ds, aliasNombre, v) || ReadIfPresent(ds, "nombre", v)) SetNombre(v);
}

TKit& TKit::Copiar(const TKit& otro) {
  // Without this check a self-copy would empty Componentes before the loop could read them.
  if (&otro == this) return *this;
  SetCodigo(otro.Codigo);
  SetNombre(otro.Nombre);
  SetPrecio(otro.GetPrecio());
  articulo_->Copiar(*otro.articulo_);
  LimpiarComponentes();
  for (const auto& c : otro.Componentes) NuevoComponente().Copiar(*c);
  return *this;
}
