/*
 * Maps a warehouse onto its ALMACEN row and onto the linked article's ARTALMACEN row. One column
 * table drives the reading, clearing, copying and binding of the plain columns; province and
 * country are handled apart, since each exists both as a stored text and as an object. The
 * ARTALMACEN operations build their own statements from `Codigo`, the stock fields here and the
 * classification of `Articulo`. `Articulo` must be set before any of them is called, except
 * DescontarStock, which does nothing without it.
 */
#include "erp/articles/almacen.h"

#include <string_view>

#include "erp/articles/articulo.h"
#include "erp/articles/familia.h"
#include "erp/articles/magnitud.h"
#include "foundation/columnas.h"
#include "foundation/dbfields.h"
#include "foundation/iva.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

namespace {

// An empty code is bound as NULL, so that a column without a link does not hold an empty string.
SqlParam TextoONulo(std::string_view nombre, const std::string& v) {
  return v.empty() ? SqlParam(nombre, SqlNull) : SqlParam(nombre, v);
}

// The linked article's classification columns and the row's own figures
// (stock only when its statement names it).
void EnlazarClasificacion(TIBSQL& sql, const TArticulo& a) {
  // The family comes through the subfamily, as in the article's own row, so that both tables store
  // the same one. A VAT code of 0 or less is stored NULL.
  const int32_t iva = a.GetIvaVenta().GetCodigo();
  BindParams(sql, {TextoONulo("magnitud_", a.GetMagnitud().GetCodigo()),
                   iva > 0 ? SqlParam("iva_", iva) : SqlParam("iva_", SqlNull),
                   TextoONulo("subfamilia_", a.GetSubFamilia().GetCodigo()),
                   TextoONulo("familia_", a.GetSubFamilia().GetFamilia().GetCodigo()),
                   {"articulo_", a.GetCodigo()}});
}

using namespace columnas;
using A = TAlmacen;

constexpr unsigned kCampo = kFila | kRequerida;
// No kGrabar here: the two texts are bound in EnlazarAparte, where the object's name can replace
// them.
constexpr unsigned kTexto = kLeer | kCopiar | kLimpiar | kRequerida;
// No kLeer either, so loading a warehouse leaves the stock figures as they were;
// TArticulo::CargarAlmacenes fills them through the setters.
constexpr unsigned kEnlace = kCopiar | kLimpiar | kUnida;
// The ALMACEN columns in the order of the insert; the province and country
// texts and codes are bound by hand. The stock figures of the linked
// article's ARTALMACEN row are only cleared and copied here.
const TColumnas<A> kColumnas{
    {"ALMACEN_", &A::Codigo, kCampo | kClave},
    {"NOMBRE", &A::Nombre, kCampo},
    {"DIRECCION", &A::Direccion, kCampo},
    {"POBLACION", &A::Poblacion, kCampo},
    {"CPOSTAL", &A::CPostal, kCampo},
    {"PROVINCIA", &A::TextoProvincia, kTexto},
    {"PAIS", &A::TextoPais, kTexto},
    {"TELEFONO1", &A::Telefono1, kCampo},
    {"TELEFONO2", &A::Telefono2, kCampo},
    {"FAX", &A::Fax, kCampo},
    {"EMAIL", &A::Email, kCampo},
    {"PROVINCIA_"},
    {"PAIS_"},
    {"TALVESK", &A::Talvesk, kCampo},
    {"IDDISPOSITIVO", &A::IdDispositivo, kCampo},
    {"STOCK", &A::Stock, kEnlace},
    {"EXMIN", &A::ExMin, kEnlace},
    {"EXMAX", &A::ExMax, kEnlace},
    {"UBICART", &A::Ubicacion, kEnlace},
    {"SINCRONIZADO_ARTALM", &A::Sincronizado, kEnlace},
};

// Fifteen columns and fifteen parameters in the same order. A new column goes into both halves,
// into kCambio and into kColumnas.
constexpr std::string_view kAlta[] = {
    "INSERT INTO ALMACEN (almacen_, nombre, direccion, poblacion, cpostal, provincia, pais, telefono1, "
    "telefono2, fax, email, provincia_, pais_, TALVESK, IDDISPOSITIVO)",
    "VALUES (:almacen_, :nombre, :direccion, :poblacion, :cpostal, :provincia, :pais, :telefono1, "
    ":telefono2, :fax, :email, :provincia_, :pais_, :TALVESK, :IDDISPOSITIVO)"};
// The code appears only in the WHERE, so an update cannot rename a warehouse: with `Codigo`
// changed it addresses another row.
constexpr std::string_view kCambio[] = {
    "UPDATE ALMACEN SET nombre = :nombre, direccion = :direccion, poblacion = :poblacion, cpostal = "
    ":cpostal, provincia = :provincia, pais = :pais, telefono1 = :telefono1, telefono2 = :telefono2, fax = "
    ":fax, email = :email, provincia_=:provincia_, pais_=:pais_, talvesk=:talvesk, "
    "iddispositivo=:iddispositivo WHERE almacen_ = :almacen_"};

}  // namespace

TAlmacen::TAlmacen()
    : TMaestroCodigo(&TAlmacen::Codigo, &TAlmacen::Nombre,
                     {"ALMACEN", "ALMACEN_", "\xC3\x81lmac\xC3\xA9n", "ALMA", 3, {{}, {}, kAlta, kCambio}}) {}

TAlmacen::~TAlmacen() = default;

const TColumnasBase* TAlmacen::TablaColumnas() const { return &kColumnas; }

// The column table does not reach the `Provincia` and `Pais` objects, so they are emptied by hand.
void TAlmacen::Limpiar() {
  LimpiarColumnas();
  Provincia.Limpiar();
  Pais.Limpiar();
  MarcarNuevo();
}

void TAlmacen::CargarDeDataSet(TDataSet& ds) {
  CargarColumnas(ds);
  Provincia.SetCodigo(ds.FieldByName("PROVINCIA_").AsInteger());
  const int32_t pais = ds.FieldByName("PAIS_").AsInteger();
  // The country code goes both to the province's country and to `Pais`; EnlazarAparte writes PAIS_
  // from `Pais`.
  Provincia.GetPais().SetCodigo(pais);
  Pais.SetCodigo(pais);
  MarcarLeido();
}

int TAlmacen::Consultar(TIBQuery& query) { return ConsultarConFiltro(query, true); }

int TAlmacen::Eliminar(TIBSQL& sql) { return TObjetoGestion::Eliminar(sql); }

int TAlmacen::ConsultarConFiltro(TIBQuery& query, bool incluirTalvesk) {
  // The NULL test is needed: in SQL `Talvesk != 'S'` is not true for a NULL, and those warehouses
  // would be dropped.
  SetSQL(query, {"SELECT * FROM ALMACEN WHERE almacen_ = :almacen_",
                 incluirTalvesk ? "" : "AND (Talvesk is null or Talvesk != 'S')"});
  BindParams(query, {{"almacen_", Codigo}});
  query.Open();
  return CargarFilaConsultada(query);
}

// The insert and the update name the same four parameters, so the flag that tells them apart is
// not used.
void TAlmacen::EnlazarAparte(TIBSQL& sql, bool) const {
  const int32_t provincia = Provincia.GetCodigo(), pais = Pais.GetCodigo();
  // A province or country loaded by code only carries no name: the stored
  // text stays.
  const std::string& nombreProvincia = Provincia.GetNombre().empty() ? TextoProvincia : Provincia.GetNombre();
  const std::string& nombrePais = Pais.GetNombre().empty() ? TextoPais : Pais.GetNombre();
  BindParams(sql, {{"provincia", nombreProvincia},
                   {"pais", nombrePais},
                   provincia != 0 ? SqlParam("provincia_", provincia) : SqlParam("provincia_", SqlNull),
                   pais != 0 ? SqlParam("pais_", pais) : SqlParam("pais_", SqlNull)});
}

TAlmacen& TAlmacen::Copiar(const TAlmacen& otro) {
  CopiarColumnas(otro);
  Provincia.Copiar(otro.Provincia);
  Pais.Copiar(otro.Pais);
  // Only contents are copied, never the pointer: with either `Articulo` null, or both the same,
  // the copy ends without touching an article.
  if (Articulo && otro.Articulo && Articulo != otro.Articulo) Articulo->Copiar(*otro.Articulo);
  return *this;
}

// TArticulo::ReescribirAlmacenes asks this to choose between update and insert. The query is
// closed before returning, so the caller can use it for the next warehouse.
bool TAlmacen::ExisteArtAlmacen(TIBQuery& query) {
  OpenSQL(query, {"SELECT * FROM ARTALMACEN WHERE (almacen_ = :almacen_ AND articulo_ = :articulo_);"},
          {{"almacen_", Codigo}, {"articulo_", Articulo->GetCodigo()}});
  const bool existe = query.RecordCount() > 0;
  query.Close();
  return existe;
}

// Binds what the insert and the update have in common. The stock is left to the callers, because
// the update names `:stock` only on request.
void TAlmacen::EnlazarArtAlmacen(TIBSQL& sql) const {
  EnlazarClasificacion(sql, *Articulo);
  BindParams(sql, {{"almacen_", Codigo},
                   {"exmax", ExMax},
                   {"exmin", ExMin},
                   {"ubicart", Ubicacion},
                   {"sincronizado", YesNo(Sincronizado)}});
}

int TAlmacen::InsertarArtAlmacen(TIBSQL& sql) {
  SetSQL(sql, {"INSERT INTO ARTALMACEN (articulo_, almacen_, subfamilia_, familia_, iva_, stock, exmax, exmin, "
               "magnitud_, ubicart, SINCRONIZADO_ARTALM) VALUES (:articulo_, :almacen_, :subfamilia_, :familia_, "
               ":iva_, :stock, :exmax, :exmin, :magnitud_, :ubicart, :sincronizado)"});
  EnlazarArtAlmacen(sql);
  // A new row always takes the stock held here; there is no stored figure to keep.
  BindParams(sql, {{"stock", Stock}});
  return ExecSQL(sql);
}

// Without conStock the stored figure survives. If 10 was loaded and DescontarStock then took 3,
// the row holds 7; a rewrite with conStock would put it back to 10.
int TAlmacen::ActualizarArtAlmacen(TIBSQL& sql, bool conStock) {
  SetSQL(sql, {std::string("UPDATE ARTALMACEN SET subfamilia_ = :subfamilia_, familia_ = :familia_, iva_ = :iva_, "
                           "exmax = :exmax, exmin = :exmin, ") +
               (conStock ? "stock = :stock, " : "") +
               "magnitud_ = :magnitud_, ubicart=:ubicart, sincronizado_artalm=:sincronizado WHERE (almacen_ = "
               ":almacen_ AND articulo_ = :articulo_);"});
  EnlazarArtAlmacen(sql);
  if (conStock) BindParams(sql, {{"stock", Stock}});
  return ExecSQL(sql);
}

int TAlmacen::DescontarStock(TIBSQL& sql, double cantidad) {
  if (!Articulo || !Articulo->GetAfectaStock()) return 0;
  // The database does the subtraction, so `Stock` in this object does not change. With 10 stored,
  // a `cantidad` of 3 leaves 7 and one of -3 leaves 13.
  return ExecSQL(sql,
                 {"UPDATE ARTALMACEN SET stock = stock - :cantidad, sincronizado_artalm=:sincronizado WHERE "
                  "(almacen_ = :almacen_ AND articulo_ = :articulo_);"},
                 {{"cantidad", cantidad},
                  {"sincronizado", YesNo(Sincronizado)},
                  {"almacen_", Codigo},
                  {"articulo_", Articulo->GetCodigo()}});
}
