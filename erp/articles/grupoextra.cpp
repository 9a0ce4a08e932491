/*
 * Loads, stores and copies groups of extras together with the extras they own. The group's own row
 * goes through the column table and the base class, while its extras are read and written by
 * separate statements keyed by Codigo. Reading fills the group first and then its list; saving
 * writes the group row and then one row per extra. An update deletes the stored extras and inserts
 * the list in memory, so that list must be complete before Actualizar is called.
 */
#include "erp/articles/grupoextra.h"

#include <string_view>

#include "erp/articles/articulo.h"
#include "erp/articles/elementolista.h"
#include "foundation/cargarlista.h"
#include "foundation/columnas.h"
#include "platform/db/ibx.h"
#include "platform/formats.h"

// ---- TExtraArticulo ----

TExtraArticulo::TExtraArticulo() = default;
TExtraArticulo::~TExtraArticulo() = default;

std::string TExtraArticulo::GetDescripcion() const {
  if (articulo_) return articulo_->GetNombre();
  return Comentario.value_or(std::string());
}

TArticulo& TExtraArticulo::CrearArticulo() {
  articulo_ = std::make_unique<TArticulo>();
  return *articulo_;
}

TExtraArticulo& TExtraArticulo::Copiar(const TExtraArticulo& o) {
  // Without this test a self-copy would destroy the article in the reset below before it could be
  // copied.
  if (&o == this) return *this;
  Factor = o.Factor;
  Incremento = o.Incremento;
  Orden = o.Orden;
  GrupoExtra = o.GrupoExtra;
  articulo_.reset();
  if (o.articulo_) CrearArticulo().Copiar(*o.articulo_);
  Comentario = o.Comentario;
  return *this;
}

void TExtraArticulo::CargarDeDataSet(TDataSet& ds) {
  Orden = ds.FieldByName("ORDENEXTRA").AsInteger();
  Factor = ds.FieldByName("FACTOREXTRA").AsFloat();
  Incremento = ds.FieldByName("INCEXTRA").AsFloat();
  // The link's article code decides the kind of extra: when it is NULL, the row is a comment or
  // empty and no article is created. This path leaves an article already held in place, so it
  // expects a new extra.
  if (ds.FieldByName("ARTICULO_").IsNull()) {
    if (const TField& c = ds.FieldByName("COMENTARIO"); !c.IsNull()) Comentario = c.AsString();
    return;
  }
  TArticulo& a = CrearArticulo();
  a.CargarDeDataSet(ds);
  // Must follow the article's load, so that the extra's own text is the name that remains.
  if (const TField& d = ds.FieldByName("DESCEXTRA"); !d.IsNull()) a.SetNombre(d.AsString());
}

// ---- TGrupoExtraArticulo ----

// The group row's columns in the order of the insert, then those of an
// article's link row (ARTGRUPOEXTRA): its order and its own limits, which win
// over the group's when the row has them.
const TColumnas<TGrupoExtraArticulo>& TGrupoExtraArticulo::Columnas() {
  using namespace columnas;
  using G = TGrupoExtraArticulo;
  // Minimo and Maximo are each the target of two columns. The link's columns stand after the
  // group's so that their value is the one kept: MINIMO 1 with MINEXTRAS 2 gives Minimo 2. The
  // link columns lack kFila because they are not part of the group's row.
  static const TColumnas<G> columnas{
      {"GRUPOEXTRA_", &G::Codigo, kFila | kRequerida | kClave},
      {"DESCGRUPOEXTRA", &G::Descripcion, kFila | kRequerida},
      {"MINIMO", &G::Minimo, kFila | kNulo},
      {"MAXIMO", &G::Maximo, kFila | kNulo},
      {"ORDENEXTRA", &G::Orden, kLeer | kLimpiar | kUnida, 1.0},
      {"MINEXTRAS", &G::Minimo, kLeer | kUnida},
      {"MAXEXTRAS", &G::Maximo, kLeer | kUnida},
  };
  return columnas;
}

// The insert is the column table's; the update keeps its own text.
static constexpr std::string_view kCambio[] = {
    "UPDATE GRUPOEXTRA SET DESCGRUPOEXTRA=:DESCGRUPOEXTRA, MINIMO=:MINIMO, MAXIMO=:MAXIMO "
    "WHERE GRUPOEXTRA_=:GRUPOEXTRA_"};

TGrupoExtraArticulo::TGrupoExtraArticulo()
    : TMaestroCodigo(&TGrupoExtraArticulo::Codigo, &TGrupoExtraArticulo::Descripcion,
                     {"GRUPOEXTRA", "GRUPOEXTRA_", "Grupo Extras", "GREXTR", 8, {{}, {}, {}, kCambio}}) {}

TGrupoExtraArticulo::~TGrupoExtraArticulo() = default;

const TColumnasBase* TGrupoExtraArticulo::TablaColumnas() const { return &Columnas(); }

void TGrupoExtraArticulo::Limpiar() {
  LimpiarColumnas();
  LimpiarExtras();
  MarcarLimpio();
}

void TGrupoExtraArticulo::CargarDeDataSet(TDataSet& ds) {
  CargarColumnas(ds);
  MarcarGuardado();
}

// One query serves both reads. The row count and the group's fields must be taken before
// CargarExtras, which reuses the query for its own statement and so replaces the group row.
int TGrupoExtraArticulo::Consultar(TIBQuery& query) {
  LimpiarExtras();
  OpenSQL(query,
          {"SELECT G.GRUPOEXTRA_, G.DESCGRUPOEXTRA, G.MINIMO, G.MAXIMO", "FROM GRUPOEXTRA G",
           "WHERE G.GRUPOEXTRA_ = :GRUPOEXTRA_"},
          {{"GRUPOEXTRA_", Codigo}});
  const int filas = query.RecordCount();
  if (filas > 0) {
    CargarDeDataSet(query);
    CargarExtras(query);
  }
  query.Close();
  return filas;
}

// The outer join keeps extras that have no article, such as comments; an inner join would drop
// them.
int TGrupoExtraArticulo::CargarExtras(TIBQuery& query) {
  LimpiarExtras();
  return CargarLista(query, extras_,
                     {"SELECT E.ARTICULO_, E.DESCEXTRA, E.COMENTARIO, E.FACTOREXTRA, E.INCEXTRA, E.ORDENEXTRA, A.*",
                      "FROM EXTRAART E", "LEFT OUTER JOIN ARTICULO A ON E.ARTICULO_=A.ARTICULO_ ",
                      "WHERE E.GRUPOEXTRA_ = :GRUPOEXTRA_", "ORDER BY E.ORDENEXTRA ASC;"},
                     {{"GRUPOEXTRA_", Codigo}});
}

// Returns the number of extras in the list, not a row count from the database.
int TGrupoExtraArticulo::InsertarExtras(TIBSQL& sql) {
  for (const auto& e : extras_) {
    const TArticulo* a = e->GetArticulo();
    // An article, even one with an empty code, rules out the comment: such an extra is stored with
    // article, text and comment all NULL. A comment of blanks also becomes NULL, but any other is
    // stored untrimmed, as Trim serves only for the test.
    const bool conArticulo = a && !a->GetCodigo().empty();
    const bool conComentario = !a && e->Comentario && !Trim(*e->Comentario).empty();
    const std::string comentario = conComentario ? *e->Comentario : std::string();
    ExecSQL(sql,
            {"INSERT INTO EXTRAART (GRUPOEXTRA_,ORDENEXTRA,FACTOREXTRA,INCEXTRA,ARTICULO_,DESCEXTRA,COMENTARIO) VALUES "
             "(:GRUPOEXTRA_,:ORDENEXTRA,:FACTOREXTRA,:INCEXTRA,:ARTICULO_,:DESCEXTRA,:COMENTARIO)"},
            {{"GRUPOEXTRA_", Codigo},
             {"ORDENEXTRA", e->Orden},
             {"FACTOREXTRA", e->Factor},
             {"INCEXTRA", e->Incremento},
             SqlNullIf(!conArticulo, "ARTICULO_", conArticulo ? a->GetCodigo() : std::string()),
             SqlNullIf(!conArticulo, "DESCEXTRA", conArticulo ? a->GetNombre() : std::string()),
             SqlNullIf(!conComentario, "COMENTARIO", comentario)});
  }
  return GetNumExtras();
}

int TGrupoExtraArticulo::Insertar(TIBSQL& sql) {
  const int filas = TMaestroCodigo::Insertar(sql);
  InsertarExtras(sql);
  return filas;
}

// The delete has to come between the group's update and the insert: left out, the old extras would
// stay beside the new ones; run last, it would remove the rows just written.
int TGrupoExtraArticulo::Actualizar(TIBSQL& sql) {
  const int filas = TMaestroCodigo::Actualizar(sql);
  EliminarExtras(sql);
  InsertarExtras(sql);
  return filas;
}

// Only the stored rows go. The extras in memory remain, which is what lets Actualizar insert them
// again afterwards.
int TGrupoExtraArticulo::EliminarExtras(TIBSQL& sql) {
  const int filas = ExecSQL(sql, {"DELETE FROM EXTRAART WHERE GRUPOEXTRA_ = :GRUPOEXTRA_"}, {{"GRUPOEXTRA_", Codigo}});
  MarcarGuardado();
  return filas;
}

int TGrupoExtraArticulo::LimpiarExtras() { return Vaciar(extras_); }

TExtraArticulo& TGrupoExtraArticulo::GetExtra(int32_t index) const { return ElementoDe(extras_, index); }

// The pointer must not be null, as it is dereferenced on return. The reference stays valid when
// the list grows, because the list moves pointers and not the extras themselves.
TExtraArticulo& TGrupoExtraArticulo::AgregarExtra(std::unique_ptr<TExtraArticulo> e) {
  extras_.push_back(std::move(e));
  return *extras_.back();
}

int TGrupoExtraArticulo::LimpiarArticulos() { return Vaciar(Articulos); }

TGrupoExtraArticulo& TGrupoExtraArticulo::Copiar(const TGrupoExtraArticulo& o) {
  // Clearing the extras first would empty the source too if both were the same group.
  if (&o == this) return *this;
  LimpiarExtras();
  CopiarColumnas(o);
  for (const auto& e : o.extras_) AgregarExtra(std::make_unique<TExtraArticulo>()).Copiar(*e);
  return *this;
}
