/*
 * Maps a three-part record and its list of child rows to two tables that share the same three key
 * columns. The parts have identical columns apart from a prefix, so loading and binding run one
 * loop over the prefixes and build the column names. Storing sets the statement text, binds the
 * values and runs it, then reuses the same statement for the child rows. Reading reuses the
 * caller's query in the same way, so a result has to be copied into the members before the next
 * lookup starts. The codes held in memory select the rows, and must be set before a read, an
 * update or a delete.
 */
#include "customers/centrosadministrativos.h"

#include <string>

#include "foundation/cargarlista.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

namespace {

// The column prefix of each centre, in the order the rows list them.
constexpr const char* kPrefijos[3] = {"OC", "OG", "UT"};

// Joins prefix and name with an underscore: "OC" and "NOMBRE" give "OC_NOMBRE". The result is a
// temporary, so a c_str() taken from it is valid only within the same full expression, as in the
// loader's conditions.
std::string Columna(const char* prefijo, const char* nombre) { return std::string(prefijo) + "_" + nombre; }

// Binds the three codes that key a set and its proposing bodies.
void BindCodigos(TIBCustomSQL& s, const TCentrosAdministrativos& c) {
  // The statement text must be set first and must name all three parameters, in its WHERE clause
  // or in its list of values.
  BindParams(s, {{"OC_CODIGO", c.GetOficinaContable().GetCodigo()},
                 {"OG_CODIGO", c.GetOrganoGestor().GetCodigo()},
                 {"UT_CODIGO", c.GetUnidadTramitadora().GetCodigo()}});
}

// One clause serves both tables because their key columns have the same names. The names are
// unqualified, so a table joined to such a query must not have columns called the same.
constexpr const char* kWhereCodigos = "WHERE OC_CODIGO=:OC_CODIGO AND OG_CODIGO=:OG_CODIGO AND UT_CODIGO=:UT_CODIGO";

}  // namespace

// ---- TCentroAdministrativo ----

TCentroAdministrativo::TCentroAdministrativo() {
  // The texts start empty by themselves; these calls give a new centre the same province and
  // country state as a cleared one.
  provincia_.Limpiar();
  pais_.Limpiar();
}

void TCentroAdministrativo::Limpiar() {
  // Assigning a fresh struct empties the texts together, so a text added to it later is cleared
  // without a change here.
  textos_ = {};
  provincia_.Limpiar();
  pais_.Limpiar();
}

TCentroAdministrativo& TCentroAdministrativo::Copiar(const TCentroAdministrativo& o) {
  textos_ = o.textos_;
  provincia_.Copiar(o.provincia_);
  pais_.Copiar(o.pais_);
  return *this;
}

// ---- TOrganoProponente ----

void TOrganoProponente::CargarDeDataSet(TDataSet& ds) {
  // These two are scratch values shared by the reads below; a setter runs only when its read
  // reports a value, so a missing column leaves the earlier content.
  std::string texto;
  int32_t codigo = 0;
  if (ReadIfPresent(ds, "op_codigo", texto)) SetCodigo(texto);
  if (ReadIfPresent(ds, "op_nombre", texto)) SetNombre(texto);
  if (ReadIfPresent(ds, "op_direccion", texto)) SetDireccion(texto);
  if (ReadIfPresent(ds, "op_poblacion", texto)) SetPoblacion(texto);
  if (ReadIfPresent(ds, "op_codpostal", texto)) SetCodPostal(texto);
  if (ReadIfPresent(ds, "op_provincia", codigo)) GetProvincia().SetCodigo(codigo);
  // This name and pais below have no op_ prefix because they come from the tables joined in
  // CargarOrganosProponentes.
  if (ReadIfPresent(ds, "provincia", texto)) GetProvincia().SetNombre(texto);
  if (ReadIfPresent(ds, "op_pais", codigo)) GetPais().SetCodigo(codigo);
  if (ReadIfPresent(ds, "pais", texto)) GetPais().SetNombre(texto);
}

// ---- TCentrosAdministrativos ----

TCentrosAdministrativos::TCentrosAdministrativos()
    : TObjetoGestion({"FACE_CENTROS_ADMINISTRATIVOS", "OC_CODIGO;OG_CODIGO;UT_CODIGO", "Centros administrativos", "",
                      TFichaObjeto::kSinCodigo}) {}

TCentrosAdministrativos::~TCentrosAdministrativos() = default;

void TCentrosAdministrativos::Localizar() {
  if (!DataSetNavegacion) return;
  // The values must stand in the same order as the column names in the list.
  DataSetNavegacion->Locate("oc_codigo;og_codigo;ut_codigo",
                            {Variant(oficinaContable_.GetCodigo()), Variant(organoGestor_.GetCodigo()),
                             Variant(unidadTramitadora_.GetCodigo())});
}

// The names, addresses and proposing bodies still belong to the earlier set after this; Consultar
// reads those of the new codes.
void TCentrosAdministrativos::TomarClave(TDataSet& ds) {
  oficinaContable_.SetCodigo(ds.FieldByName("oc_codigo").AsString());
  organoGestor_.SetCodigo(ds.FieldByName("og_codigo").AsString());
  unidadTramitadora_.SetCodigo(ds.FieldByName("ut_codigo").AsString());
}

bool TCentrosAdministrativos::BuscarPrimero() { return TObjetoGestion::BuscarPrimero(); }
bool TCentrosAdministrativos::Siguiente() { return TObjetoGestion::Siguiente(); }
bool TCentrosAdministrativos::Anterior() { return TObjetoGestion::Anterior(); }
bool TCentrosAdministrativos::Primero() { return TObjetoGestion::Primero(); }
bool TCentrosAdministrativos::Ultimo() { return TObjetoGestion::Ultimo(); }

void TCentrosAdministrativos::Limpiar() {
  MarcarLimpio();
  oficinaContable_.Limpiar();
  organoGestor_.Limpiar();
  unidadTramitadora_.Limpiar();
  LimpiarOrganosProponentes();
}

void TCentrosAdministrativos::CargarDeDataSet(TDataSet& ds) {
  // The order must match kPrefijos, since the index pairs them: 1 is the managing body and "OG".
  // Swapping two entries would load one centre's columns into another.
  TCentroAdministrativo* centros[3] = {&oficinaContable_, &organoGestor_, &unidadTramitadora_};
  for (int i = 0; i < 3; ++i) {
    TCentroAdministrativo& c = *centros[i];
    const char* x = kPrefijos[i];
    std::string texto;
    int32_t codigo = 0;
    if (ReadIfPresent(ds, Columna(x, "codigo").c_str(), texto)) c.SetCodigo(texto);
    if (ReadIfPresent(ds, Columna(x, "nombre").c_str(), texto)) c.SetNombre(texto);
    if (ReadIfPresent(ds, Columna(x, "direccion").c_str(), texto)) c.SetDireccion(texto);
    if (ReadIfPresent(ds, Columna(x, "poblacion").c_str(), texto)) c.SetPoblacion(texto);
    if (ReadIfPresent(ds, Columna(x, "codpostal").c_str(), texto)) c.SetCodPostal(texto);
    if (ReadIfPresent(ds, Columna(x, "provincia").c_str(), codigo)) c.GetProvincia().SetCodigo(codigo);
    if (ReadIfPresent(ds, Columna(x, "pais").c_str(), codigo)) c.GetPais().SetCodigo(codigo);
  }
  MarcarGuardado();
}

bool TCentrosAdministrativos::Existe(TIBQuery& query) {
  SetSQL(query, {"SELECT OC_CODIGO FROM FACE_CENTROS_ADMINISTRATIVOS", kWhereCodigos});
  BindCodigos(query, *this);
  query.Open();
  // Taken before the query is closed, while its result can still be examined.
  const bool existe = !query.IsEmpty();
  query.Close();
  return existe;
}

int TCentrosAdministrativos::Consultar(TIBQuery& query) {
  // Done before the search, so bodies of another set do not remain when the codes are not found.
  LimpiarOrganosProponentes();
  SetSQL(query, {"SELECT * FROM FACE_CENTROS_ADMINISTRATIVOS", kWhereCodigos});
  BindCodigos(query, *this);
  query.Open();
  int filas = 0;
  if (!query.IsEmpty()) {
    query.First();
    CargarDeDataSet(query);
    // The row is loaded and counted before the lookups below, which are given this same query.
    filas = query.RecordCount();
    for (TCentroAdministrativo* c : {&oficinaContable_, &organoGestor_, &unidadTramitadora_}) {
      c->GetProvincia().Consultar(query);
      c->GetPais().Consultar(query);
    }
    MarcarGuardado();
    CargarOrganosProponentes(query);
  }
  query.Close();
  return filas;
}

namespace {

// Binds the texts and the province and country codes (0 included) of every
// centre of the set.
void BindCentros(TIBSQL& sql, const TCentrosAdministrativos& c) {
  // Same order as kPrefijos, as in the loader; otherwise a centre would be written under another's
  // columns.
  const TCentroAdministrativo* centros[3] = {&c.GetOficinaContable(), &c.GetOrganoGestor(), &c.GetUnidadTramitadora()};
  for (int i = 0; i < 3; ++i) {
    const TCentroAdministrativo& b = *centros[i];
    const char* x = kPrefijos[i];
    BindParams(sql, {{Columna(x, "NOMBRE"), b.GetNombre()},
                     {Columna(x, "DIRECCION"), b.GetDireccion()},
                     {Columna(x, "POBLACION"), b.GetPoblacion()},
                     {Columna(x, "CODPOSTAL"), b.GetCodPostal()},
                     {Columna(x, "PROVINCIA"), b.GetProvincia().GetCodigo()},
                     {Columna(x, "PAIS"), b.GetPais().GetCodigo()}});
  }
  // The loop binds six values for each of three centres, 18 in all, and the codes make 21. The
  // insert uses the codes as column values, the update as its search condition.
  BindCodigos(sql, c);
}

}  // namespace

int TCentrosAdministrativos::Insertar(TIBSQL& sql) {
  SetSQL(sql, {"INSERT INTO FACE_CENTROS_ADMINISTRATIVOS ",
               "(OC_CODIGO,OC_NOMBRE,OC_DIRECCION,OC_POBLACION,OC_CODPOSTAL,OC_PROVINCIA,OC_PAIS,",
               "OG_CODIGO,OG_NOMBRE,OG_DIRECCION,OG_POBLACION,OG_CODPOSTAL,OG_PROVINCIA,OG_PAIS,",
               "UT_CODIGO,UT_NOMBRE,UT_DIRECCION,UT_POBLACION,UT_CODPOSTAL,UT_PROVINCIA,UT_PAIS) ",
               "VALUES (:OC_CODIGO,:OC_NOMBRE,:OC_DIRECCION,:OC_POBLACION,:OC_CODPOSTAL,:OC_PROVINCIA,:OC_PAIS,",
               ":OG_CODIGO,:OG_NOMBRE,:OG_DIRECCION,:OG_POBLACION,:OG_CODPOSTAL,:OG_PROVINCIA,:OG_PAIS,",
               ":UT_CODIGO,:UT_NOMBRE,:UT_DIRECCION,:UT_POBLACION,:UT_CODPOSTAL,:UT_PROVINCIA,:UT_PAIS)"});
  BindCentros(sql, *this);
  // Kept apart because the statement is reused for the proposing bodies, whose count is not part
  // of the result.
  const int filas = ExecSQL(sql);
  InsertarOrganosProponentes(sql);
  // Reached only when both steps succeed: an exception leaves the flags alone, and rows already
  // written are for the caller's transaction to undo.
  MarcarGuardado();
  return filas;
}

int TCentrosAdministrativos::Actualizar(TIBSQL& sql) {
  SetSQL(sql, {"UPDATE FACE_CENTROS_ADMINISTRATIVOS SET ",
               "OC_NOMBRE=:OC_NOMBRE,OC_DIRECCION=:OC_DIRECCION,OC_POBLACION=:OC_POBLACION,OC_CODPOSTAL=:OC_CODPOSTAL,"
               "OC_PROVINCIA=:OC_PROVINCIA,OC_PAIS=:OC_PAIS,",
               "OG_NOMBRE=:OG_NOMBRE,OG_DIRECCION=:OG_DIRECCION,OG_POBLACION=:OG_POBLACION,OG_CODPOSTAL=:OG_CODPOSTAL,"
               "OG_PROVINCIA=:OG_PROVINCIA,OG_PAIS=:OG_PAIS,",
               "UT_NOMBRE=:UT_NOMBRE,UT_DIRECCION=:UT_DIRECCION,UT_POBLACION=:UT_POBLACION,UT_CODPOSTAL=:UT_CODPOSTAL,"
               "UT_PROVINCIA=:UT_PROVINCIA,UT_PAIS=:UT_PAIS",
               kWhereCodigos});
  BindCentros(sql, *this);
  const int filas = ExecSQL(sql);
  // Deleting must come first, or it would also remove the rows just inserted. The list in memory
  // must be complete: with three bodies stored and two in the list, three rows go and two are
  // written.
  EliminarOrganosProponentes(sql);
  InsertarOrganosProponentes(sql);
  MarcarGuardado();
  return filas;
}

int TCentrosAdministrativos::Eliminar(TIBSQL& sql) {
  // Removing the proposing bodies as well takes a separate call to EliminarOrganosProponentes,
  // while the codes are still set.
  SetSQL(sql, {"DELETE FROM FACE_CENTROS_ADMINISTRATIVOS", kWhereCodigos});
  BindCodigos(sql, *this);
  const int filas = ExecSQL(sql);
  MarcarGuardado();
  return filas;
}

TCentrosAdministrativos& TCentrosAdministrativos::Copiar(const TCentrosAdministrativos& o) {
  oficinaContable_.Copiar(o.oficinaContable_);
  organoGestor_.Copiar(o.organoGestor_);
  unidadTramitadora_.Copiar(o.unidadTramitadora_);
  // The source must be a different object, because this list is emptied before the source's is
  // read.
  LimpiarOrganosProponentes();
  for (const auto& op : o.organosProponentes_) {
    // Bodies are built anew because each list owns its own; later changes to the copy do not reach
    // the source.
    organosProponentes_.push_back(std::make_unique<TOrganoProponente>());
    organosProponentes_.back()->Copiar(*op);
  }
  return *this;
}

int TCentrosAdministrativos::LimpiarOrganosProponentes() {
  // Counted before clearing; pointers or references to the freed bodies are invalid afterwards.
  const int n = int(organosProponentes_.size());
  organosProponentes_.clear();
  return n;
}

int TCentrosAdministrativos::CargarOrganosProponentes(TIBQuery& query) {
  LimpiarOrganosProponentes();
  // The outer joins keep a body whose province or country is NULL or has no matching row; an inner
  // join would drop it from the list.
  SetSQL(query, {"SELECT O.*, P.PAIS, PR.PROVINCIA",
                 "FROM FACE_ORG_PROPONENTE O LEFT OUTER JOIN PAIS P ON O.OP_PAIS=P.PAIS_ LEFT OUTER JOIN PROVINCIA PR "
                 "ON O.OP_PROVINCIA=PR.PROVINCIA_",
                 kWhereCodigos});
  BindCodigos(query, *this);
  return CargarLista(query, organosProponentes_);
}

int TCentrosAdministrativos::InsertarOrganosProponentes(TIBSQL& sql) {
  int filas = 0;
  for (const auto& op : organosProponentes_) {
    SetSQL(sql, {"INSERT INTO FACE_ORG_PROPONENTE (OC_CODIGO,OG_CODIGO,UT_CODIGO,OP_CODIGO,OP_NOMBRE,OP_DIRECCION,"
                 "OP_POBLACION,OP_CODPOSTAL,OP_PROVINCIA,OP_PAIS)",
                 "VALUES (:OC_CODIGO,:OG_CODIGO,:UT_CODIGO,:OP_CODIGO,:OP_NOMBRE,:OP_DIRECCION,:OP_POBLACION,"
                 ":OP_CODPOSTAL,:OP_PROVINCIA,:OP_PAIS)"});
    // The key comes from the set, not from the body, so copied bodies are stored under the codes
    // of the set that now holds them.
    BindCodigos(sql, *this);
    BindParams(sql, {{"OP_CODIGO", op->GetCodigo()},
                     {"OP_NOMBRE", op->GetNombre()},
                     {"OP_DIRECCION", op->GetDireccion()},
                     {"OP_POBLACION", op->GetPoblacion()},
                     {"OP_CODPOSTAL", op->GetCodPostal()}});
    // A province stored as NULL matches no row in the join of CargarOrganosProponentes, so the
    // body is read back without a province name.
    BindCode(sql.ParamByName("OP_PROVINCIA"), op->GetProvincia().GetCodigo());
    BindCode(sql.ParamByName("OP_PAIS"), op->GetPais().GetCodigo());
    filas += ExecSQL(sql);
  }
  // Also covers an empty list, where the loop runs nothing and the result is 0.
  sql.Close();
  return filas;
}

int TCentrosAdministrativos::EliminarOrganosProponentes(TIBSQL& sql) {
  // Selects by the codes alone, so stored bodies that are absent from the list in memory go too.
  SetSQL(sql, {"DELETE FROM FACE_ORG_PROPONENTE", kWhereCodigos});
  BindCodigos(sql, *this);
  return ExecSQL(sql);
}
