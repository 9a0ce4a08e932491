/*
 * Reads and writes user profiles, permissions and the value each profile gives a permission. A
 * look-up takes the code already held in the object, runs its SELECT and passes the first row to
 * CargarDeDataSet. Inserting or updating a profile writes its PERFIL row, then GuardarPermisos
 * reuses the same statement for the PERF_PERM rows.
 */
#include "foundation/perfil.h"

#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"

// ---- TPermiso ----

TPermiso::TPermiso() : TObjetoGestion({"PERMISO", "PERMISO_", "Permiso", "PERM", 30}) {}

void TPermiso::CargarDeDataSet(TDataSet& ds) {
  codigo_ = ds.FieldByName("PERM_PERMISO_").AsString();
  nombre_ = ds.FieldByName("PERM_NOMBRE").AsString();
  descripcion_ = ds.FieldByName("PERM_DESCRIPCION").AsString();
  categoria_ = ds.FieldByName("PERM_CATEGORIA").AsString();
  valorActivo_ = ds.FieldByName("PERM_VALORACTIVO").AsInteger();
  // Optional because the SELECT in TPermiso::Consultar does not return PERM_VALOR.
  ReadIfPresent(ds, "PERM_VALOR", valor_);
  MarcarLeido();
}

int TPermiso::Insertar(TIBSQL& sql) {
  int n =
      ExecSQL(sql, {"INSERT INTO PERMISO (PERMISO_, NOMBRE, DESCRIPCION) VALUES (:PERMISO_, :NOMBRE, :DESCRIPCION)"},
              {{"PERMISO_", codigo_}, {"NOMBRE", nombre_}, {"DESCRIPCION", descripcion_}});
  MarcarEliminado();
  return n;
}

int TPermiso::Consultar(TIBQuery& query) {
  // Category and active value are selected too, so that a permission can be
  // loaded by itself.
  OpenSQL(query,
          {"SELECT PERMISO_ AS PERM_PERMISO_, NOMBRE AS PERM_NOMBRE, DESCRIPCION AS PERM_DESCRIPCION, "
           "CATEGORIA AS PERM_CATEGORIA, VALORACTIVO AS PERM_VALORACTIVO",
           "FROM PERMISO", "WHERE PERMISO_ = :PERMISO_"},
          {{"PERMISO_", codigo_}});
  int n = query.RecordCount();
  if (n > 0) {
    query.First();
    CargarDeDataSet(query);
    // Must follow CargarDeDataSet, which ends by marking the row as merely read. With no row
    // found, the fields and state stay as they were.
    MarcarGuardado();
  }
  query.Close();
  return n;
}

// ---- TConjuntoPermisos ----

TPermiso* TConjuntoPermisos::Add(std::unique_ptr<TPermiso> p) {
  Elementos.push_back(std::move(p));
  // The collection keeps ownership; the pointer is taken from the list because p is empty after
  // the move.
  return Elementos.back().get();
}

// ---- TPerfil ----

TPerfil::TPerfil()
    : TObjetoGestion({"PERFIL", "PERFIL_", "Perfil de usuario", "PERUSR", 8}),
      permisos_(std::make_unique<TConjuntoPermisos>(this)) {}

TPerfil::~TPerfil() = default;

void TPerfil::Limpiar() {
  codigo_.clear();
  nombre_.clear();
  permisos_->Limpiar();
  MarcarNuevo();
}

void TPerfil::CargarDeDataSet(TDataSet& ds) {
  codigo_ = ds.FieldByName("PERFIL_").AsString();
  nombre_ = ds.FieldByName("NOMBRE").AsString();
  MarcarLeido();
}

// Loads only code and name; the permissions already held in permisos_ are left untouched.
int TPerfil::Consultar(TIBQuery& query) {
  OpenSQL(query, {"SELECT PERFIL_, NOMBRE", "FROM PERFIL PF", "WHERE PF.PERFIL_ = :PERFIL_"}, {{"PERFIL_", codigo_}});
  int n = query.RecordCount();
  if (n > 0) {
    query.First();
    CargarDeDataSet(query);
    MarcarGuardado();
  }
  query.Close();
  return n;
}

int TPerfil::Insertar(TIBSQL& sql) {
  int n = ExecSQL(sql, {"INSERT INTO PERFIL (PERFIL_, NOMBRE) VALUES (:PERFIL_, :NOMBRE)"},
                  {{"PERFIL_", codigo_}, {"NOMBRE", nombre_}});
  // Replaces the statement's text, so the PERFIL count is kept in n beforehand.
  GuardarPermisos(sql);
  MarcarEliminado();
  return n;
}

int TPerfil::Actualizar(TIBSQL& sql) {
  int n = ExecSQL(sql, {"UPDATE PERFIL SET PERFIL_=:PERFIL_, NOMBRE=:NOMBRE_", "WHERE PERFIL_=:PERFIL_"},
                  {{"PERFIL_", codigo_}, {"NOMBRE_", nombre_}});
  GuardarPermisos(sql);
  MarcarLeido();
  return n;
}

int TPerfil::Eliminar(TIBSQL& sql) {
  int n = ExecSQL(sql, {"DELETE FROM PERFIL WHERE PERFIL_ = :PERFIL_"}, {{"PERFIL_", codigo_}});
  MarcarEliminado();
  return n;
}

// Writes one row per held permission and returns how many are held. Nothing is deleted, so a
// permission dropped from the list keeps its stored row.
int TPerfil::GuardarPermisos(TIBSQL& sql) {
  SetSQL(sql, {"UPDATE OR INSERT INTO PERF_PERM (PERFIL_, PERMISO_, VALOR) VALUES (:PERFIL_, :PERMISO_, :VALOR) "
               "MATCHING (PERFIL_, PERMISO_)"});
  const int32_t n = permisos_->GetNumElementos();
  for (int32_t i = 0; i < n; ++i) {
    const TPermiso& p = *permisos_->GetElemento(i);
    // Shared by the first attempt and the retry, so both send the same values.
    auto bind = [&] { BindParams(sql, {{"PERFIL_", codigo_}, {"PERMISO_", p.GetCodigo()}, {"VALOR", p.GetValor()}}); };
    bind();
    try {
      ExecSQL(sql);
    } catch (const EDatabaseError& e) {
      sql.Close();
      // Only an error whose text names PERF_PERM_PERMISO is handled here; any other reaches the
      // caller and ends the loop.
      if (std::string(e.what()).find("PERF_PERM_PERMISO") == std::string::npos) throw;
      // The permission code is not in PERMISO yet: create it, named after
      // itself, and store the profile's row again.
      {
        // A separate statement leaves the text in sql intact for the retry and the remaining
        // permissions; sharing the transaction lets the retry see the new row.
        TIBSQL alta(sql.Database(), sql.Transaction());
        ExecSQL(alta, {"INSERT INTO PERMISO (PERMISO_, NOMBRE) VALUES (:PERMISO_, :NOMBRE)"},
                {{"PERMISO_", p.GetCodigo()}, {"NOMBRE", p.GetCodigo()}});
      }
      bind();
      // A second failure is not caught and goes to the caller.
      ExecSQL(sql);
    }
  }
  return n;
}

Variant TPerfil::GetClave() const { return Variant(codigo_); }
void TPerfil::SetClave(const Variant& clave) { codigo_ = clave.IsEmpty() ? std::string() : clave.AsString(); }
std::string TPerfil::GetDescripcion() const { return nombre_; }
