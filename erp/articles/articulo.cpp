/*
 * Loads, stores, copies and clears an article with what hangs from it: related objects,
 * warehouses, barcodes, supplier references, variants, files and plain links. Columnas() covers
 * the columns that follow a common rule; the rest are read in CargarDeDataSet and bound in
 * EnlazarAparte, so a change in one usually needs its match in the other, in Limpiar and in
 * Copiar. A look-up fills the row, the properties, the variants and the files, while warehouses
 * and extra groups have loaders of their own. Storing writes the article's row first and its
 * dependants after it. An update deletes stored dependants that are not in memory, so the lists
 * must be loaded before it is called.
 */
#include "erp/articles/articulo.h"

#include <algorithm>

#include "erp/articles/almacen.h"
#include "erp/articles/codigobarras.h"
#include "erp/articles/conjuntodesgloses.h"
#include "erp/articles/desglose.h"
#include "erp/articles/elementolista.h"
#include "erp/articles/eliminarausentes.h"
#include "erp/articles/familia.h"
#include "erp/articles/grupoextra.h"
#include "erp/articles/magnitud.h"
#include "erp/articles/marca.h"
#include "erp/articles/proveedor.h"
#include "erp/articles/tasa.h"
#include "foundation/cargarlista.h"
#include "foundation/conjuntolista.h"
#include "foundation/dbfields.h"
#include "foundation/ficherosobjeto.h"
#include "foundation/iva.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/formats.h"

const char* const ModosMonitorCocina[4] = {"Modo Restaurante", "Modo Fastfood", "Modo Comanda sin Orden",
                                           "Modo Comanda con Orden"};

namespace {

// Colour of a stored button without one.
constexpr int32_t kColorBotonSinColor = 11024143;
// Look-ups use at most this many characters of the code and of the name.
constexpr size_t kCaracteresCodigo = 14;
constexpr size_t kCaracteresNombre = 60;
// The same cut is applied when reading and when writing ART_PERFIL, so a longer profile finds
// again the row it stored.
constexpr size_t kCaracteresPerfil = 10;

// The first `n` characters (not bytes) of UTF-8 text.
std::string_view Primeros(std::string_view s, size_t n) {
  // `i` counts bytes and `caracteres` characters. For "\xC3\xB1u" and n = 1, `i` moves to 1, skips
  // the continuation byte to 2, and both bytes of the first character are returned. Text with
  // fewer characters comes back whole. The result points into the caller's text, which must
  // outlive it.
  size_t i = 0;
  for (size_t caracteres = 0; i < s.size() && caracteres < n; ++caracteres) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  }
  return s.substr(0, i);
}

// For codes of linked tables: with no code the column is stored NULL, not as an empty string.
SqlParam TextoONulo(std::string_view nombre, const std::string& v) {
  return v.empty() ? SqlParam(nombre, SqlNull) : SqlParam(nombre, v);
}

// Zero and negative numbers mean no value here and are stored NULL.
SqlParam CodigoONulo(std::string_view nombre, int32_t v) {
  return v > 0 ? SqlParam(nombre, v) : SqlParam(nombre, SqlNull);
}

// The caller decides what counts as empty, because it differs by column: 0 for the fee's amounts,
// -1 for the maximum discount.
SqlParam DobleONulo(std::string_view nombre, double v, bool nulo) {
  return nulo ? SqlParam(nombre, SqlNull) : SqlParam(nombre, v);
}

// FONTSTYLE numbers one style: 0 bold, 1 italic, 2 underline, 3 strikeout.
constexpr TFuente::Estilo kEstilos[] = {TFuente::kNegrita, TFuente::kCursiva, TFuente::kSubrayado, TFuente::kTachado};

// One row per code of a link table.
int InsertarCodigos(TIBSQL& sql, std::string_view insert, const char* columna, const std::string& articulo,
                    const std::vector<std::string>& codigos) {
  // `columna` must be the name of the second parameter in `insert`; the first is the article's.
  // One statement runs per code, so a repeated code is sent twice. The result is the number of
  // codes, not the rows the database reports.
  for (const std::string& codigo : codigos) ExecSQL(sql, {insert}, {{"ARTICULO_", articulo}, {columna, codigo}});
  return int(codigos.size());
}

}  // namespace

// The table is built on the first call and shared by all articles. It holds pointers to members
// and no values, so it serves any instance.
const TColumnas<TArticulo>& TArticulo::Columnas() {
  using namespace columnas;
  constexpr unsigned R = kFila | kRequerida;
  // Read from the row, copied and cleared, bound by hand.
  constexpr unsigned kSinGrabar = kLeer | kRequerida | kCopiar | kLimpiar;
  // The columns in the insert's order. Entries without a member are read and
  // bound by hand: the related objects' codes, the 1/0 flags, the font, the
  // fee and the columns always stored NULL.
  static const TColumnas<TArticulo> columnas{
      {"ARTICULO_", &TArticulo::articulo_, R | kClave},
      {"MAGNITUD_"},
      {"IVA_"},
      {"IVACOMPRA_"},
      {"SUBFAMILIA_"},
      {"FAMILIA_"},
      {"NOMBRE", &TArticulo::nombre, R},
      {"ARTALIAS", &TArticulo::ARTALIAS, kFila},
      {"FECHAALTA", &TArticulo::fechaalta, R | kHora, kAhora},
      {"FECHABAJA", &TArticulo::fechabaja, R | kNulo},
      {"TARIFA1", &TArticulo::tarifa1, R},
      {"TARIFA1S", &TArticulo::tarifa1s, R},
      {"TARIFA2", &TArticulo::tarifa2, R},
      {"TARIFA2S", &TArticulo::tarifa2s, R},
      {"TARIFA3", &TArticulo::tarifa3, R},
      {"TARIFA3S", &TArticulo::tarifa3s, R},
      {"PTP", &TArticulo::ptp, R},
      {"PRECIOCOSTE", &TArticulo::preciocoste, R},
      {"PUNTOVERDE", &TArticulo::puntoverde, R},
      {"MARGENFIJO"},
      {"MARGENT1", &TArticulo::MARGENT1, R},
      {"MARGENT2", &TArticulo::MARGENT2, R},
      {"MARGENT3", &TArticulo::MARGENT3, R},
      {"MARGENT1S", &TArticulo::MARGENT1S, R},
      {"MARGENT2S", &TArticulo::MARGENT2S, R},
      {"MARGENT3S", &TArticulo::MARGENT3S, R},
      {"MARGENCOMT1", &TArticulo::MARGENCOMT1, R},
      {"MARGENCOMT2", &TArticulo::MARGENCOMT2, R},
      {"MARGENCOMT3", &TArticulo::MARGENCOMT3, R},
      {"MARGENCOMT1S", &TArticulo::MARGENCOMT1S, R},
      {"MARGENCOMT2S", &TArticulo::MARGENCOMT2S, R},
      {"MARGENCOMT3S", &TArticulo::MARGENCOMT3S, R},
      {"FACTOR", &TArticulo::factor, R, 1.0},
      {"FACTORCOMPRA", &TArticulo::factorcompra, R, 1.0},
      {"DESCRIPCION2N"},
      {"TIPO2N"},
      {"TEXTO", &TArticulo::texto, R},
      {"CTACONVEN", &TArticulo::ctaconven, R},
      {"CTACONCOM", &TArticulo::ctaconcom, R},
      {"ULTPROVEEDOR"},
      {"REFPROVEEDOR", &TArticulo::refproveedor, R},
      {"GRUPO_", &TArticulo::grupo_, R | kNulo},
      {"POSICION", &TArticulo::posicion, R},
      {"POSICIONGAMV", &TArticulo::PosicionGAMV, kFila},
      {"IMAGEN", &TArticulo::imagen, R},
      {"PROVEEDOR_"},
      {"COLORBOTON", &TArticulo::colorboton, kGrabar | kCopiar},
      {"FONTNAME"},
      {"FONTCOLOR"},
      {"FONTSIZE"},
      {"FONTSTYLE"},
      {"TASA_"},
      {"PORTASA", &TArticulo::portasa, kSinGrabar},
      {"IMPTASA", &TArticulo::imptasa, kSinGrabar},
      {"CTACONTASAVEN", &TArticulo::ctacontasaven, kSinGrabar},
      {"CTACONTASACOM", &TArticulo::ctacontasacom, kSinGrabar},
      {"TEXTOAMPLIADO", &TArticulo::textoampliado, R},
      {"PESO", &TArticulo::peso, R},
      {"PORTES", &TArticulo::portes, R},
      {"FIANZA", &TArticulo::fianza, R},
      {"ART_ASOCIADO_", &TArticulo::art_asociado_, R},
      {"SINCRONIZADO", &TArticulo::sincronizado, R},
      {"TIMEUPDATE", &TArticulo::timeupdate, R | kHora, kAhora},
      {"INTST_CN8", &TArticulo::intst_cn8, R | kNulo},
      {"DTO_COMPRA", &TArticulo::dto_compra, R},
      {"COSTE_BRUTO", &TArticulo::coste_bruto, R},
      {"DTO_MATERIALREP", &TArticulo::DTO_MATERIALREP, kFila},
      {"LITROS", &TArticulo::litros, R},
      {"PORDTO_MAXIMO", &TArticulo::pordto_maximo, kCopiar | kLimpiar, -1.0},
      {"ORDART", &TArticulo::ordart, kFila, 1.0},
      {"EXTRASAUTO"},
      {"AFECTA_STOCK", &TArticulo::AFECTA_STOCK, kFila, 1.0},
      {"CANJEABLE", &TArticulo::CANJEABLE, kFila},
      {"PUNTOS_CANJE", &TArticulo::puntos_canje, kFila},
      {"MARCA_"},
      {"FORMULASTOCK", &TArticulo::formulastock, kFila},
      {"ARTWEB"},
      {"ART_GASTOHOTEL", &TArticulo::art_gastohotel, kFila},
      {"FACTURABLE", &TArticulo::facturable, kFila, double('S')},
      {"REGISTRO_MAPA", &TArticulo::REGISTRO_MAPA, kFila},
      {"IMPPARALELA", &TArticulo::IMPPARALELA, kFila},
      {"DENOMCOMUN", &TArticulo::DENOMCOMUN, kFila},
      {"TIEMPOPREPARACION", &TArticulo::TIEMPOPREPARACION, kFila},
  };
  return columnas;
}

// The related objects are created here and kept for the article's life; Limpiar empties them
// instead of replacing them, and the other methods use them without a test. The fee is the
// exception: a null `tasa_` means that the article has none.
TArticulo::TArticulo()
    : TMaestroCodigo(&TArticulo::articulo_, &TArticulo::nombre,
                     {"ARTICULO", "ARTICULO_",
                      "Art\xC3\xAD"
                      "culo",
                      "ARTIC", 14}),
      subfamilia_(std::make_unique<TSubFamilia>()),
      familia_(std::make_unique<TFamilia>()),
      magnitud_(std::make_unique<TMagnitud>()),
      iva_(std::make_unique<TIva>()),
      proveedor_(std::make_unique<TProveedor>()),
      ivacompra_(std::make_unique<TIva>()),
      marca_(std::make_unique<TMarca>()),
      desgloses_(std::make_unique<TConjuntoDesgloses>()) {
  Ficheros = std::make_unique<TConjuntoFicherosObjeto>(this, "FICHERO_ARTICULO", "ARTICULO_");
  // The variant list needs its way back to the article. Copiar restores this same link after
  // copying a list.
  desgloses_->Articulo = this;
  Columnas().Limpiar(*this);
  // Set after the clear, which would otherwise leave the table's kAhora default in it.
  timeupdate = 0;
}

TArticulo::~TArticulo() = default;

const TColumnasBase* TArticulo::TablaColumnas() const { return &Columnas(); }

// Takes the article back to a new one. What has no entry in Columnas() is reset by hand, so a
// field added outside the table needs its own line here.
void TArticulo::Limpiar() {
  Columnas().Limpiar(*this);
  MARGENFIJO = 0;
  extrasauto = 1;
  artweb = 0;
  // The fee is removed, not emptied, because an existing fee object would still be stored as a
  // fee.
  QuitarTasa();
  Comentario.clear();
  ImporteExtras = 0;
  PosComensal = 0;
  NumLinComanda = -1;
  UdsConsumidas = 0;
  subfamilia_->Limpiar();
  familia_->Limpiar();
  iva_->Limpiar();
  ivacompra_->Limpiar();
  magnitud_->Limpiar();
  proveedor_->Limpiar();
  marca_->Limpiar();
  Propiedades.Limpiar();
  desgloses_->Limpiar();
  LimpiarAlmacenes();
  LimpiarCodigosBarras();
  LimpiarRefsProveedor();
  LimpiarGruposExtras();
  LimpiarImpresoras();
  LimpiarMonitores();
  LimpiarAlergenos();
  MarcarNuevo();
}

void TArticulo::LeerFuente(TDataSet& ds) {
  const std::string nombreFuente = ds.FieldByName("FONTNAME").AsString();
  if (nombreFuente.empty()) {
    // Without a font name the article has no font of its own; colour, size and style left from an
    // earlier row are dropped too.
    Fuente = TFuente{};
    return;
  }
  Fuente.Nombre = nombreFuente;
  Fuente.Color = ds.FieldByName("FONTCOLOR").AsInteger();
  Fuente.Tamano = int16_t(ds.FieldByName("FONTSIZE").AsInteger());
  const TField& estilo = ds.FieldByName("FONTSTYLE");
  // NULL becomes -1 because 0 already means bold. A stored 2 gives underline; NULL or a 7 gives no
  // style.
  const int n = estilo.IsNull() ? -1 : estilo.AsInteger();
  Fuente.Estilos = n >= 0 && n < 4 ? kEstilos[n] : 0;
}

void TArticulo::LeerTasa(TDataSet& ds) {
  // The previous fee goes first: an article object loaded again with a row without a fee must not
  // keep the old one.
  QuitarTasa();
  if (ds.FieldByName("TASA_").IsNull()) return;
  // The fee reads its own columns of the row (TASAS and its VAT types when
  // joined).
  tasa_ = std::make_unique<TTasa>();
  tasa_->CargarDeDataSet(ds);
}

// Expects the joined row that ConsultarPorCodigoONombre selects: the magnitude, the VAT types and
// the fee read their columns from the same dataset. It loads no lists, and the article ends marked
// as stored.
void TArticulo::CargarDeDataSet(TDataSet& ds) {
  Columnas().Leer(ds, *this);
  magnitud_->CargarDeDataSet(ds);
  iva_->CargarDeDataSet(ds);
  // The purchase VAT has a reader of its own, since the row also carries the sale VAT.
  ivacompra_->CargarIvaCompra(ds);
  subfamilia_->SetCodigo(ds.FieldByName("SUBFAMILIA_").AsString());
  const std::string familia = ds.FieldByName("FAMILIA_").AsString();
  familia_->SetCodigo(familia);
  // The subfamily's family must get the code as well: EnlazarAparte writes FAMILIA_ from there,
  // and a code set only in `familia_` would not be saved.
  subfamilia_->GetFamilia().SetCodigo(familia);
  MARGENFIJO = ds.FieldByName("MARGENFIJO").AsInteger() != 0 ? 1 : 0;
  // Only ULTPROVEEDOR is read; on saving, the same code goes to both ULTPROVEEDOR and PROVEEDOR_.
  proveedor_->SetCodigo(ds.FieldByName("ULTPROVEEDOR").AsString());
  const TField& color = ds.FieldByName("COLORBOTON");
  // A NULL colour is replaced by the default, and the next full save stores that default in the
  // row.
  colorboton = color.IsNull() ? kColorBotonSinColor : color.AsInteger();
  LeerFuente(ds);
  LeerTasa(ds);
  const TField& dtoMaximo = ds.FieldByName("PORDTO_MAXIMO");
  // NULL becomes -1 so that it stays apart from a real maximum of 0. EnlazarAparte turns the -1
  // back into NULL.
  pordto_maximo = dtoMaximo.IsNull() ? -1 : dtoMaximo.AsFloat();
  // This column is optional: a dataset without it leaves the value the article already had, which
  // is 1 after Limpiar.
  if (TField* f = ds.FindField("EXTRASAUTO")) extrasauto = f->AsInteger() != 0 ? 1 : 0;
  marca_->SetCodigo(ds.FieldByName("MARCA_").AsString());
  artweb = ds.FieldByName("ARTWEB").AsInteger() != 0 ? 1 : 0;
  MarcarGuardado();
}

int TArticulo::Consultar(TIBQuery& query) { return ConsultarPorCodigoONombre(query, false); }

// Searches by code if there is one and by name only when the code is empty and the name is not;
// with both empty it searches by the empty code. Returns the rows found. With none the article is
// unchanged; with several of the same name the first is loaded, and the result tells the caller
// that there were more.
int TArticulo::ConsultarPorCodigoONombre(TIBQuery& query, bool soloGuardados) {
  const bool porCodigo = !articulo_.empty() || nombre.empty();
  // The profile's group and position win over the article's own, which are used when the profile
  // has no row. Both must stay ahead of A.*, which brings columns of the same names. The outer
  // joins keep an article that has no VAT, magnitude or fee.
  SetSQL(
      query,
      {"SELECT COALESCE(AP.GRUPO_,A.GRUPO_) AS GRUPO_,COALESCE(AP.POSICION,A.POSICION) AS POSICION, "
       "A.*,I.*,IC.*,M.*,T.*,ICT.*,IVT.*",
       "FROM ARTICULO A", "LEFT OUTER JOIN IVA I ON A.IVA_=I.IVA_ ", "LEFT OUTER JOIN IVA IC ON A.IVACOMPRA_=IC.IVA_ ",
       "LEFT OUTER JOIN magnitud m on a.magnitud_ = m. magnitud_ ", "LEFT OUTER JOIN TASAS T ON T.TASA_=A.TASA_ ",
       "LEFT OUTER JOIN IVA ICT ON ICT.IVA_=T.IVACOMPRA_TASA_ ",
       "LEFT OUTER JOIN IVA IVT ON IVT.IVA_=T.IVAVENTA_TASA_ ",
       "LEFT OUTER JOIN ART_PERFIL AP ON A.ARTICULO_=AP.ARTICULO_ AND AP.PERFIL_=:PERFIL_",
       porCodigo ? "WHERE A.articulo_ = :articulo_" : "WHERE UPPER(nombre) = UPPER(:nombre)"});
  BindParams(query, {{"PERFIL_", Primeros(Perfil, kCaracteresPerfil)}});
  if (porCodigo) BindParams(query, {{"articulo_", Primeros(articulo_, kCaracteresCodigo)}});
  else BindParams(query, {{"nombre", Primeros(nombre, kCaracteresNombre)}});
  query.Open();
  const int filas = query.RecordCount();
  if (filas == 0) {
    query.Close();
    return 0;
  }
  query.First();
  CargarDeDataSet(query);
  // The row must be fully read by now: properties, variants and files are loaded below with this
  // same query object.
  query.Close();
  CargarPropiedades(query);
  try {
    desgloses_->Cargar(query, soloGuardados);
  } catch (const Exception&) {
    // An article whose variants cannot be read is still read: its variant
    // list stays as far as it got.
    query.Close();
  }
  Ficheros->Cargar(query);
  MarcarGuardado();
  return filas;
}

// On a hit, the code and the name are replaced by the stored ones and nothing else is loaded. With
// no such article both stay as they were.
bool TArticulo::Existe(TIBQuery& query) {
  OpenSQL(query, {"SELECT articulo_,nombre FROM ARTICULO WHERE articulo_ = :articulo_"}, {{"articulo_", articulo_}});
  const bool existe = !query.IsEmpty();
  if (existe) {
    articulo_ = query.FieldByName("ARTICULO_").AsString();
    nombre = query.FieldByName("NOMBRE").AsString();
  }
  query.Close();
  return existe;
}

int TArticulo::Eliminar(TIBSQL& sql) {
  // These rows refer to the article, so they go before it. The result counts only the article's
  // own row.
  for (const char* tabla : {"ARTALMACEN", "CODIGOBARRAS", "REFSPROVEEDOR"})
    ExecSQL(sql, {std::string("DELETE FROM ") + tabla + " WHERE articulo_ = :articulo_"}, {{"articulo_", articulo_}});
  return TObjetoGestion::Eliminar(sql);
}

void TArticulo::EnlazarAparte(TIBSQL& sql, bool) const {
  uint8_t estilo = 0;
  bool conEstilo = false;
  // The column holds one number, so the last style in the order of kEstilos wins: bold with
  // underline stores 2. `conEstilo` is needed because 0 is bold, and no style at all must be
  // stored as NULL.
  for (uint8_t i = 0; i < 4; ++i)
    if (Fuente.Tiene(kEstilos[i])) estilo = i, conEstilo = true;
  // Binds the columns that Columnas() leaves out. The fee's percentage and amount are NULL without
  // a fee or when 0; its two accounts are NULL only without a fee. Each parameter set here must
  // exist in both the insert and the update.
  BindParams(sql, {TextoONulo("MAGNITUD_", magnitud_->GetCodigo()),
                   CodigoONulo("IVA_", iva_->GetCodigo()),
                   CodigoONulo("IVACOMPRA_", ivacompra_->GetCodigo()),
                   TextoONulo("SUBFAMILIA_", subfamilia_->GetCodigo()),
                   TextoONulo("FAMILIA_", subfamilia_->GetFamilia().GetCodigo()),
                   {"MARGENFIJO", int32_t(MARGENFIJO)},
                   {"DESCRIPCION2N", SqlNull},
                   {"TIPO2N", SqlNull},
                   {"ULTPROVEEDOR", proveedor_->GetCodigo()},
                   {"PROVEEDOR_", proveedor_->GetCodigo()},
                   {"FONTNAME", Fuente.Nombre},
                   {"FONTCOLOR", Fuente.Color},
                   {"FONTSIZE", int32_t(Fuente.Tamano)},
                   conEstilo ? SqlParam("FONTSTYLE", int32_t(estilo)) : SqlParam("FONTSTYLE", SqlNull),
                   tasa_ ? SqlParam("TASA_", tasa_->Codigo) : SqlParam("TASA_", SqlNull),
                   DobleONulo("PORTASA", portasa, !tasa_ || portasa == 0),
                   DobleONulo("IMPTASA", imptasa, !tasa_ || imptasa == 0),
                   tasa_ ? SqlParam("CTACONTASAVEN", ctacontasaven) : SqlParam("CTACONTASAVEN", SqlNull),
                   tasa_ ? SqlParam("CTACONTASACOM", ctacontasacom) : SqlParam("CTACONTASACOM", SqlNull),
                   DobleONulo("PORDTO_MAXIMO", pordto_maximo, pordto_maximo == -1),
                   {"EXTRASAUTO", int32_t(extrasauto)},
                   TextoONulo("MARCA_", marca_->GetCodigo()),
                   {"ARTWEB", int32_t(artweb)}});
}

// The article's row goes in first because every dependant is stored under its code. The result is
// that of this first insert; the dependants are not counted.
int TArticulo::Insertar(TIBSQL& sql) {
  const int filas = GrabarColumnas(sql, true);
  GuardarPosicion(sql);
  GuardarSatelitesNuevos(sql);
  // While the article is still new its variant list stores nothing.
  desgloses_->InsertarTodos(sql);
  Ficheros->Guardar(sql);
  MarcarGuardado();
  return filas;
}

// Plain inserts with no look at what is stored, so this is only for an article just inserted;
// ActualizarCompleto uses the Reescribir methods instead.
void TArticulo::GuardarSatelitesNuevos(TIBSQL& sql) {
  for (const auto& a : almacenes_) a->InsertarArtAlmacen(sql);
  for (const auto& c : codigosBarras_) c->Insertar(sql);
  for (TRefProveedor& r : RefsProveedor) {
    // The references are held by value and may come from another article's list through Copiar, so
    // each is tied to this article just before it is written.
    r.SetArticulo(*this);
    r.Insertar(sql);
  }
  InsertarGruposExtras(sql);
  InsertarImpresoras(sql);
  InsertarMonitores(sql);
  InsertarAlergenos(sql);
  InsertarPropiedades(sql);
}

int TArticulo::Actualizar(TIBSQL& sql) {
  // The query shares the statement's transaction, so its existence checks see the changes made by
  // this same update.
  TIBQuery query(sql.Database(), sql.Transaction());
  // The stock of warehouses already stored is left alone; only a call to ActualizarCompleto with
  // conStock rewrites it.
  return ActualizarCompleto(sql, query, false);
}

// Warehouses, barcodes and supplier references are compared with the stored rows one by one, so
// that rows which remain keep what is not being rewritten, such as the stock. The simple links are
// deleted and inserted again, as all their contents are in memory.
int TArticulo::ActualizarCompleto(TIBSQL& sql, TIBQuery& query, bool conStock) {
  const int filas = GrabarColumnas(sql, false);
  // No stored article of this code: nothing of it is written.
  if (filas == 0) return 0;
  GuardarPosicion(sql);
  ReescribirAlmacenes(sql, query, conStock);
  ReescribirCodigosBarras(sql, query);
  ReescribirRefsProveedor(sql, query);
  ReescribirEnlaces(sql);
  desgloses_->GuardarCambios(sql);
  // The stored files are removed before the current ones are written; in the other order the new
  // ones would be lost.
  Ficheros->Eliminar(sql);
  Ficheros->Guardar(sql);
  MarcarGuardado();
  return filas;
}

// Brings ARTALMACEN into line with the list. With A and B stored and B and C in memory, A is
// deleted, B updated and C inserted. A warehouse missing from the list therefore loses its row,
// stock included.
void TArticulo::ReescribirAlmacenes(TIBSQL& sql, TIBQuery& query, bool conStock) {
  std::vector<std::string> codigos;
  for (const auto& a : almacenes_) codigos.push_back(a->GetCodigo());
  EliminarAusentes(sql, {"SELECT ALMACEN_ FROM ARTALMACEN WHERE ARTICULO_=:ARTICULO_"},
                   {"DELETE FROM ARTALMACEN WHERE ARTICULO_=:ARTICULO_ AND ALMACEN_=:ALMACEN_"},
                   {{"ARTICULO_", articulo_}}, "ALMACEN_", codigos);
  for (const auto& a : almacenes_) {
    // conStock matters only for a row that already exists; an inserted one always carries its
    // stock.
    if (a->ExisteArtAlmacen(query)) a->ActualizarArtAlmacen(sql, conStock);
    else a->InsertarArtAlmacen(sql);
  }
}

void TArticulo::ReescribirCodigosBarras(TIBSQL& sql, TIBQuery& query) {
  std::vector<std::string> codigos;
  for (const auto& c : codigosBarras_) codigos.push_back(c->GetCodigo());
  // DESGLOSE_=0 limits both statements to the article's own barcodes. Without it, those of the
  // variants would count as absent from this list and be deleted.
  EliminarAusentes(sql, {"SELECT CODIGO_ FROM CODIGOBARRAS WHERE ARTICULO_=:ARTICULO_ AND DESGLOSE_=0"},
                   {"DELETE FROM CODIGOBARRAS WHERE ARTICULO_=:ARTICULO_ AND DESGLOSE_=0 AND CODIGO_=:CODIGO_"},
                   {{"ARTICULO_", articulo_}}, "CODIGO_", codigos);
  for (const auto& c : codigosBarras_) {
    if (c->Existe(query)) c->Actualizar(sql);
    else c->Insertar(sql);
  }
}

void TArticulo::ReescribirRefsProveedor(TIBSQL& sql, TIBQuery& query) {
  std::vector<std::string> claves;
  // Reference and supplier together identify a row, so both are joined into one key: "R1" from
  // "P2" gives "R1-#-P2". The separator must match the one in the two SQL texts, or stored rows
  // would look absent.
  for (const TRefProveedor& r : RefsProveedor) claves.push_back(r.Referencia + "-#-" + r.Proveedor);
  EliminarAusentes(sql, {"SELECT REFARTICULO_||'-#-'||PROVEEDOR_ FROM REFSPROVEEDOR WHERE ARTICULO_=:ARTICULO_"},
                   {"DELETE FROM REFSPROVEEDOR WHERE ARTICULO_=:ARTICULO_ AND REFARTICULO_||'-#-'||PROVEEDOR_=:CLAVE_"},
                   {{"ARTICULO_", articulo_}}, "CLAVE_", claves);
  // Those already stored are not rewritten.
  for (TRefProveedor& r : RefsProveedor) {
    r.SetArticulo(*this);
    if (!r.Existe(query)) r.Insertar(sql);
  }
}

// Each delete must come before its own insert; the reverse would remove the rows just written. A
// list that is empty in memory ends up empty in the database.
void TArticulo::ReescribirEnlaces(TIBSQL& sql) {
  EliminarGruposExtras(sql);
  InsertarGruposExtras(sql);
  EliminarImpresoras(sql);
  InsertarImpresoras(sql);
  EliminarMonitores(sql);
  InsertarMonitores(sql);
  EliminarAlergenos(sql);
  InsertarAlergenos(sql);
  EliminarPropiedades(sql);
  InsertarPropiedades(sql);
}

// Writes the six tariff columns and nothing else: no other field, position or dependant is stored.
// It returns 0 when no article has this code.
int TArticulo::ActualizarPrecios(TIBSQL& sql) {
  const int filas = ExecSQL(sql,
                            {"UPDATE ARTICULO SET tarifa1=:tarifa1, tarifa1s=:tarifa1s, tarifa2=:tarifa2, "
                             "tarifa2s=:tarifa2s, tarifa3=:tarifa3, tarifa3s=:tarifa3s WHERE articulo_=:articulo_"},
                            {{"tarifa1", tarifa1},
                             {"tarifa1s", tarifa1s},
                             {"tarifa2", tarifa2},
                             {"tarifa2s", tarifa2s},
                             {"tarifa3", tarifa3},
                             {"tarifa3s", tarifa3s},
                             {"articulo_", articulo_}});
  MarcarGuardado();
  return filas;
}

// Stores the group and position where the look-up will read them: in the article's row without a
// profile, or in ART_PERFIL with one, so that each profile can place the article differently.
int TArticulo::GuardarPosicion(TIBSQL& sql) {
  if (Perfil.empty())
    return ExecSQL(sql, {"UPDATE ARTICULO SET POSICION=:POSICION, GRUPO_=:GRUPO_ WHERE ARTICULO_=:ARTICULO_"},
                   {{"POSICION", posicion}, TextoONulo("GRUPO_", grupo_), {"ARTICULO_", articulo_}});
  const std::string_view perfil = Primeros(Perfil, kCaracteresPerfil);
  // A blank group under a profile deletes the profile's row, and the look-up then falls back to
  // the article's own group and position.
  if (Trim(grupo_).empty())
    return ExecSQL(sql, {"DELETE FROM ART_PERFIL WHERE PERFIL_=:PERFIL_ AND ARTICULO_=:ARTICULO_;"},
                   {{"PERFIL_", perfil}, {"ARTICULO_", articulo_}});
  // MATCHING on profile and article makes a second save replace the row instead of adding another.
  return ExecSQL(sql,
                 {"UPDATE OR INSERT INTO ART_PERFIL (PERFIL_,ARTICULO_,GRUPO_,POSICION) VALUES "
                  "(:PERFIL_,:ARTICULO_,:GRUPO_,:POSICION) MATCHING (PERFIL_,ARTICULO_);"},
                 {{"PERFIL_", perfil}, {"ARTICULO_", articulo_}, {"GRUPO_", grupo_}, {"POSICION", posicion}});
}

// A minimum or maximum of 0 or less is stored NULL, which CargarGruposExtras reads as the group's
// own limit. The order belongs to the link and is written as it stands.
int TArticulo::InsertarGruposExtras(TIBSQL& sql) {
  for (const auto& g : GruposExtras)
    ExecSQL(sql,
            {"INSERT INTO ARTGRUPOEXTRA (GRUPOEXTRA_, ARTICULO_, ORDENEXTRA, MINEXTRAS, MAXEXTRAS) VALUES "
             "(:GRUPOEXTRA_, :ARTICULO_, :ORDENEXTRA, :MINEXTRAS, :MAXEXTRAS)"},
            {{"GRUPOEXTRA_", g->Codigo},
             {"ARTICULO_", articulo_},
             {"ORDENEXTRA", g->Orden},
             CodigoONulo("MINEXTRAS", g->Minimo),
             CodigoONulo("MAXEXTRAS", g->Maximo)});
  return int(GruposExtras.size());
}

int TArticulo::InsertarImpresoras(TIBSQL& sql) {
  return InsertarCodigos(sql, "INSERT INTO ARTIMPRE (ARTICULO_, CODIMPRE_) VALUES (:ARTICULO_, :CODIMPRE_)",
                         "CODIMPRE_", articulo_, Impresoras);
}

int TArticulo::InsertarMonitores(TIBSQL& sql) {
  return InsertarCodigos(sql, "INSERT INTO ARTMONITOR(ARTICULO_, CODMON_) VALUES (:ARTICULO_, :CODMON_)", "CODMON_",
                         articulo_, Monitores);
}

int TArticulo::InsertarAlergenos(TIBSQL& sql) {
  return InsertarCodigos(sql, "INSERT INTO ARTALER(ARTICULO_, CODALER_) VALUES (:ARTICULO_, :CODALER_)", "CODALER_",
                         articulo_, Alergenos);
}

int TArticulo::InsertarPropiedades(TIBSQL& sql) {
  // The properties are held as objects, unlike the plain codes of printers, monitors and
  // allergens, so their codes are gathered first.
  std::vector<std::string> codigos;
  for (const auto& p : Propiedades.Elementos) codigos.push_back(p->Codigo);
  return InsertarCodigos(sql, "INSERT INTO ART_PROP (articulo_, propiedad_) VALUES (:articulo_, :propiedad_)",
                         "propiedad_", articulo_, codigos);
}

// This delete and the four below work by the article's code alone and remove its rows whatever the
// lists in memory hold.
int TArticulo::EliminarGruposExtras(TIBSQL& sql) {
  return ExecSQL(sql, {"DELETE FROM ARTGRUPOEXTRA WHERE ARTICULO_ = :ARTICULO_"}, {{"ARTICULO_", articulo_}});
}

int TArticulo::EliminarImpresoras(TIBSQL& sql) {
  return ExecSQL(sql, {"DELETE FROM ARTIMPRE WHERE ARTICULO_ = :ARTICULO_"}, {{"ARTICULO_", articulo_}});
}

int TArticulo::EliminarMonitores(TIBSQL& sql) {
  return ExecSQL(sql, {"DELETE FROM ARTMONITOR WHERE ARTICULO_ = :ARTICULO_"}, {{"ARTICULO_", articulo_}});
}

int TArticulo::EliminarAlergenos(TIBSQL& sql) {
  return ExecSQL(sql, {"DELETE FROM ARTALER WHERE ARTICULO_ = :ARTICULO_"}, {{"ARTICULO_", articulo_}});
}

int TArticulo::EliminarPropiedades(TIBSQL& sql) {
  return ExecSQL(sql, {"DELETE FROM ART_PROP WHERE ARTICULO_ = :ARTICULO_"}, {{"ARTICULO_", articulo_}});
}

// Fills each warehouse through its setters because TAlmacen::CargarDeDataSet does not read the
// stock figures. Province and country come as texts without codes. The synchronised flag is not
// read and stays false, so a later rewrite stores the row as not synchronised.
int TArticulo::CargarAlmacenes(TIBQuery& query) {
  LimpiarAlmacenes();
  return cargar_lista::Recorrer(
      query,
      {"SELECT * FROM ALMACEN A, ARTALMACEN AA WHERE AA.ARTICULO_ = :articulo_ AND A.ALMACEN_ = AA.ALMACEN_ ORDER BY "
       "A.ALMACEN_ ASC;"},
      {{"articulo_", articulo_}}, [this](TDataSet& fila, int) {
        // The new row already points at this article, which the ARTALMACEN operations need.
        TAlmacen& a = NuevoAlmacen();
        const auto texto = [&fila](const char* columna) { return fila.FieldByName(columna).AsString(); };
        a.SetCodigo(texto("ALMACEN_"));
        a.SetNombre(texto("NOMBRE"));
        a.SetDireccion(texto("DIRECCION"));
        a.SetPoblacion(texto("POBLACION"));
        a.SetCPostal(texto("CPOSTAL"));
        a.SetProvincia(texto("PROVINCIA"));
        a.SetPais(texto("PAIS"));
        a.SetTelefono1(texto("TELEFONO1"));
        a.SetTelefono2(texto("TELEFONO2"));
        a.SetFax(texto("FAX"));
        a.SetEmail(texto("EMAIL"));
        a.SetUbicacion(texto("UBICART"));
        a.SetStock(fila.FieldByName("STOCK").AsFloat());
        a.SetExMin(fila.FieldByName("EXMIN").AsFloat());
        a.SetExMax(fila.FieldByName("EXMAX").AsFloat());
      });
}

// The article's own limits win over those of the group: a NULL MINEXTRAS with a group MINIMO of 1
// is read as 1. The list is emptied first, so that loading twice does not double it.
int TArticulo::CargarGruposExtras(TIBQuery& query) {
  LimpiarGruposExtras();
  return CargarLista(
      query, GruposExtras,
      {"SELECT AG.GRUPOEXTRA_, AG.ARTICULO_, AG.ORDENEXTRA, COALESCE (AG.MINEXTRAS, G.MINIMO) AS MINEXTRAS, COALESCE "
       "(AG.MAXEXTRAS, G.MAXIMO) AS MAXEXTRAS, G.DESCGRUPOEXTRA",
       "FROM ARTGRUPOEXTRA AG JOIN GRUPOEXTRA G ON AG.GRUPOEXTRA_=G.GRUPOEXTRA_", "WHERE AG.ARTICULO_ = :ARTICULO_",
       "ORDER BY AG.ORDENEXTRA ASC;"},
      {{"ARTICULO_", articulo_}});
}

// Replaces the list with the stored properties, in order of code. ConsultarPorCodigoONombre calls
// it once its own row is read and the query closed.
int TArticulo::CargarPropiedades(TIBQuery& query) {
  Propiedades.Limpiar();
  return CargarLista(
      query, Propiedades.Elementos,
      {"SELECT P.PROPIEDAD_, P.NOMBRE, P.DESCRIPCION, P.VALORESVARIABLES, P.VALORESDINAMICOS, P.VALORESNUMERICOS, "
       "P.VALORESFECHA, P.VALORESFECHACAD, P.IMAGEN, P.CONTADOR_GA, P.MASCARA_GA, P.NUMDIGITCONTADOR",
       "FROM ARTICULO A JOIN ART_PROP AP ON A.ARTICULO_=AP.ARTICULO_ JOIN PROPIEDAD P ON AP.PROPIEDAD_=P.PROPIEDAD_ ",
       "WHERE AP.ARTICULO_ = :ARTICULO_", "ORDER BY P.PROPIEDAD_ ASC;"},
      {{"ARTICULO_", articulo_}});
}

// Asks the database, not the list in memory: it works without CargarAlmacenes, and does not see a
// warehouse added but not yet saved.
bool TArticulo::ExisteEnAlmacen(TIBQuery& query, const std::string& almacen) {
  OpenSQL(query, {"SELECT articulo_ FROM ARTALMACEN AA WHERE AA.ARTICULO_ = :articulo_ AND AA.ALMACEN_ = :almacen_"},
          {{"articulo_", articulo_}, {"almacen_", almacen}});
  const bool existe = !query.IsEmpty();
  query.Close();
  return existe;
}

// What decides is a COMBINADO row under the article's code; nothing in the article itself tells.
bool TArticulo::EsCombinado(TIBQuery& query) {
  OpenSQL(query, {"SELECT COMBINADO_ FROM COMBINADO WHERE COMBINADO_ = :articulo_"}, {{"articulo_", articulo_}});
  const bool combinado = !query.IsEmpty();
  query.Close();
  return combinado;
}

// Looks only in the list in memory, so the monitors must be loaded before asking.
bool TArticulo::EstaEnMonitorCocina(const std::string& codigo) const {
  return std::find(Monitores.begin(), Monitores.end(), codigo) != Monitores.end();
}

bool TArticulo::TieneValoresDinamicos() const { return Propiedades.HayValoresDinamicos(); }

// Makes deep copies, so that the two articles share no object and either can be destroyed first.
// The barcodes and the attached files take no part: this article keeps the ones it has.
TArticulo& TArticulo::Copiar(const TArticulo& origen) {
  // Needed because the lists below are emptied before they are filled from `origen`; copying an
  // article onto itself would lose them.
  if (&origen == this) return *this;
  Columnas().Copiar(*this, origen);
  MARGENFIJO = origen.MARGENFIJO;
  extrasauto = origen.extrasauto;
  artweb = origen.artweb;
  // Removed first, so that a source without a fee leaves this article without one.
  QuitarTasa();
  if (origen.tasa_) {
    tasa_ = std::make_unique<TTasa>();
    tasa_->Copiar(*origen.tasa_);
  }
  Comentario = origen.Comentario;
  ImporteExtras = origen.ImporteExtras;
  PosComensal = origen.PosComensal;
  NumLinComanda = origen.NumLinComanda;
  UdsConsumidas = origen.UdsConsumidas;
  subfamilia_->Copiar(*origen.subfamilia_);
  familia_->Copiar(*origen.familia_);
  iva_->Copiar(*origen.iva_);
  ivacompra_->Copiar(*origen.ivacompra_);
  magnitud_->Copiar(*origen.magnitud_);
  // Of the supplier only the code, the name and the two accounts are copied; its other fields stay
  // as they were.
  proveedor_->SetCodigo(origen.proveedor_->GetCodigo());
  proveedor_->SetNombre(origen.proveedor_->GetNombre());
  proveedor_->SetCtaCon(origen.proveedor_->GetCtaCon());
  proveedor_->SetCtaConAnticipos(origen.proveedor_->GetCtaConAnticipos());
  marca_->Copiar(*origen.marca_);
  Propiedades.Copiar(origen.Propiedades);
  LimpiarAlmacenes();
  // Each copied before it points at this article, so that the source row's
  // article is not copied into this one again.
  AnadirCopias(almacenes_, origen.almacenes_, [this](TAlmacen& a) { a.Articulo = this; });
  desgloses_->Copiar(*origen.desgloses_);
  // The list and each variant in it must point at this article, not at the source, which may be
  // destroyed before the copy.
  desgloses_->Articulo = this;
  for (int i = 0; i < desgloses_->GetNumElementos(); ++i) desgloses_->GetElemento(i)->Articulo = this;
  RefsProveedor = origen.RefsProveedor;
  LimpiarGruposExtras();
  for (const auto& g : origen.GruposExtras) {
    auto& copia = GruposExtras.emplace_back(std::make_unique<TGrupoExtraArticulo>());
    copia->Copiar(*g);
    // The order is that of the group within the article, so it is set apart from the group's own
    // contents.
    copia->Orden = g->Orden;
  }
  Impresoras = origen.Impresoras;
  Monitores = origen.Monitores;
  Alergenos = origen.Alergenos;
  CID = origen.CID;
  return *this;
}

// Emptying this list or the barcodes destroys the objects, so references obtained from
// NuevoAlmacen or NuevoCodigoBarras are no longer valid.
int TArticulo::LimpiarAlmacenes() { return Vaciar(almacenes_); }
int TArticulo::LimpiarCodigosBarras() { return Vaciar(codigosBarras_); }
int TArticulo::LimpiarRefsProveedor() { return Vaciar(RefsProveedor); }
int TArticulo::LimpiarGruposExtras() { return Vaciar(GruposExtras); }
int TArticulo::LimpiarImpresoras() { return Vaciar(Impresoras); }
int TArticulo::LimpiarMonitores() { return Vaciar(Monitores); }
int TArticulo::LimpiarAlergenos() { return Vaciar(Alergenos); }

// The article owns the new warehouse, which comes linked back to it. The reference lasts until the
// list is emptied, as Limpiar, Copiar and CargarAlmacenes do.
TAlmacen& TArticulo::NuevoAlmacen() { return AgregarNuevo(almacenes_, &TAlmacen::Articulo, this); }

TCodigoBarras& TArticulo::NuevoCodigoBarras() { return AgregarNuevo(codigosBarras_, &TCodigoBarras::articulo, this); }

int32_t TArticulo::GetTasa() const { return tasa_ ? tasa_->Codigo : 0; }

// Creates the fee if there is none and sets only its code. A code of 0 still leaves a fee, stored
// as 0 and not as NULL; QuitarTasa is the way to have none.
void TArticulo::SetTasa(int32_t codigo) {
  if (!tasa_) tasa_ = std::make_unique<TTasa>();
  tasa_->SetCodigo(codigo);
}

// The percentage, amount and accounts keep their values in memory, but EnlazarAparte stores them
// as NULL while there is no fee.
void TArticulo::QuitarTasa() { tasa_.reset(); }

const std::string& TArticulo::GetCodigoMarca() const { return marca_->GetCodigo(); }
void TArticulo::SetCodigoMarca(const std::string& v) { marca_->SetCodigo(v); }

// The short description is the content of the IMAGEN column.
std::string TArticulo::GetDescripcionCorta() const { return imagen; }
