/*
 * Maps one shipping method to its row by way of a column table: the plain text columns are
 * described once and then read, cleared, copied and written from that description. Province,
 * country and municipality are objects, so loading, binding, clearing and copying each treat them
 * by hand, and a change to one of these steps usually needs the same change in the others. Insert
 * and update share one path that prepares the statement, binds the geographic values and then runs
 * it.
 */
#include "foundation/formaenvio.h"

#include "foundation/columnas.h"
#include "foundation/dbfields.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

TFormaEnvio::TFormaEnvio()
    : TObjetoGestion({"FORMAENVIO", "FORMAENVIO_", "Forma Env\xC3\xADo", "FRMENV", 8}),
      municipio_(std::make_unique<TMunicipio>()) {
  // Clearing a country sets it to Spain, so a new shipping method starts with Spain both as its
  // own country and as its province's.
  provincia_.Limpiar();
  pais_.Limpiar();
}

TFormaEnvio::~TFormaEnvio() = default;

// An entry with a name alone keeps its place in the statement but has no member behind it:
// EnlazarFila must bind its parameter and CargarDeDataSet must read it. The table is built on the
// first call and shared by all instances.
const TColumnas<TFormaEnvio>& TFormaEnvio::Columnas() {
  using namespace columnas;
  // The province, country and municipality go by hand: their codes, and the
  // names stored with the row (kept, so that saving a method that was loaded
  // but whose province and country were never looked up writes back the same
  // texts instead of blanking them).
  static const TColumnas<TFormaEnvio> columnas{
      {"FORMAENVIO_", &TFormaEnvio::codigo_, kFila | kClave | kRequerida},
      {"DESCRIPCION", &TFormaEnvio::descripcion_, kFila | kRequerida},
      {"RAZONSOCIAL", &TFormaEnvio::razonSocial_, kFila},
      {"NIF", &TFormaEnvio::nif_, kFila},
      {"DIRECCION", &TFormaEnvio::direccion_, kFila},
      {"POBLACION", &TFormaEnvio::poblacion_, kFila},
      {"PROVINCIA"},
      {"CPOSTAL", &TFormaEnvio::cpostal_, kFila},
      {"PAIS"},
      {"TLF1", &TFormaEnvio::tlf1_, kFila},
      {"TLF2", &TFormaEnvio::tlf2_, kFila},
      {"FAX", &TFormaEnvio::fax_, kFila},
      {"EMAIL", &TFormaEnvio::email_, kFila},
      {"PROVINCIA_"},
      {"PAIS_"},
      {"MUNICIPIO_"},
      {"MUNICIPIO"},
      {"ROPO", &TFormaEnvio::ropo_, kFila},
  };
  return columnas;
}

void TFormaEnvio::Limpiar() {
  Columnas().Limpiar(*this);
  provincia_.Limpiar();
  pais_.Limpiar();
  municipio_->Limpiar();
  // Leaves Cargado as it was, so a method that was loaded once still says so after being emptied.
  MarcarLimpio();
}

void TFormaEnvio::CargarDeDataSet(TDataSet& ds) {
  Columnas().Leer(ds, *this);
  int32_t codigo = 0;
  if (ReadIfPresent(ds, "PROVINCIA_", codigo)) provincia_.SetCodigo(codigo);
  // The code also goes to the province's own country, because TProvincia::Consultar searches by
  // province and country code together.
  if (ReadIfPresent(ds, "PAIS_", codigo)) {
    provincia_.GetPais().SetCodigo(codigo);
    pais_.SetCodigo(codigo);
  }
  std::string nombre;
  if (ReadIfPresent(ds, "PROVINCIA", nombre)) provincia_.SetNombre(nombre);
  // The stored name goes to the method's own country only; the province's country receives just
  // the code.
  if (ReadIfPresent(ds, "PAIS", nombre)) pais_.SetNombre(nombre);
  if (ReadIfPresent(ds, "MUNICIPIO_", codigo)) municipio_->SetCodigo(codigo);
  if (ReadIfPresent(ds, "MUNICIPIO", nombre)) municipio_->SetNombre(nombre);
  MarcarLeido();
}

// The values the table leaves by hand.
void TFormaEnvio::EnlazarFila(TIBSQL& sql) const {
  sql.ParamByName("PROVINCIA").SetString(provincia_.GetNombre());
  sql.ParamByName("PAIS").SetString(pais_.GetNombre());
  BindCode(sql.ParamByName("PROVINCIA_"), provincia_.GetCodigo());
  BindCode(sql.ParamByName("PAIS_"), pais_.GetCodigo());
  // A code below 1 means no municipality, and both columns become NULL. With code 0, the value
  // Limpiar leaves, a name held in memory is not written.
  if (municipio_->GetCodigo() >= 1) {
    sql.ParamByName("MUNICIPIO_").SetInteger(municipio_->GetCodigo());
    sql.ParamByName("MUNICIPIO").SetString(municipio_->GetNombre());
  } else {
    sql.ParamByName("MUNICIPIO_").Clear();
    sql.ParamByName("MUNICIPIO").Clear();
  }
}

int TFormaEnvio::Insertar(TIBSQL& sql) { return Guardar(sql, true); }

int TFormaEnvio::Consultar(TIBQuery& query) {
  OpenSQL(query, {"SELECT *", "FROM FORMAENVIO", "WHERE formaenvio_=:formaenvio_"}, {{"formaenvio_", codigo_}});
  return CargarFilaConsultada(query);
}

int TFormaEnvio::Eliminar(TIBSQL& sql) {
  const int filas = ExecSQL(sql, {"DELETE FROM FORMAENVIO WHERE formaenvio_=:formaenvio_"}, {{"formaenvio_", codigo_}});
  MarcarEliminado();
  return filas;
}

int TFormaEnvio::Actualizar(TIBSQL& sql) { return Guardar(sql, false); }

int TFormaEnvio::Guardar(TIBSQL& sql, bool alta) {
  // The order matters: EnlazarFila looks up parameters that exist only once the statement has its
  // text, and both must be done before it runs.
  Columnas().Preparar(sql, "FORMAENVIO", *this, alta);
  EnlazarFila(sql);
  const int filas = ExecSQL(sql);
  // Applies to inserts and updates alike and does not touch Cargado.
  MarcarGuardado();
  return filas;
}

Variant TFormaEnvio::GetClave() const { return Variant(codigo_); }

void TFormaEnvio::SetClave(const Variant& clave) { codigo_ = clave.IsEmpty() ? std::string() : clave.AsString(); }

std::string TFormaEnvio::GetDescripcion() const { return descripcion_; }

// The municipality is copied into this object's own instance, so the two methods share no data
// afterwards. The row flags are not copied.
void TFormaEnvio::Copiar(const TFormaEnvio& o) {
  Columnas().Copiar(*this, o);
  provincia_.Copiar(o.provincia_);
  pais_.Copiar(o.pais_);
  municipio_->Copiar(*o.municipio_);
}
