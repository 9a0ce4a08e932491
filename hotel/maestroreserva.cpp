#include "hotel/maestroreserva.h"

#include "foundation/dbfields.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"

namespace maestro_reserva {

namespace {
std::string S(std::initializer_list<const char*> piezas) {
  std::string s;
  for (const char* p : piezas) s += p;
  return s;
}
}  // namespace

int Leer(TDataSet& ds, const Columnas& c, const Campos& f) {
  try {
    f.codigo = ds.FieldByName(c.leerClave).AsString();
    ReadIfPresent(ds, c.leerNombre, f.nombre);
    ReadIfPresent(ds, c.leerObs, f.obs);
  } catch (const Exception&) {
    return 0;
  }
  return 1;
}

// The statements are built from the callers' constant names only; every
// value is bound.
int Insertar(TIBSQL& sql, const Columnas& c, const Campos& f) {
  const std::string l1 = S({"INSERT INTO ", c.tabla, " (", c.clave, ", ", c.nombre, ", ", c.obs, ") "});
  const std::string l2 = S({"VALUES (:", c.clave, ", :", c.nombre, ", :", c.obs, ")"});
  return ExecSQL(sql, {l1, l2}, {{c.clave, f.codigo}, {c.nombre, f.nombre}, {c.obs, f.obs}});
}

int Abrir(TIBQuery& query, const Columnas& c, const Campos& f) {
  const std::string l1 = S({"SELECT * FROM ", c.tabla, " WHERE ", c.clave, "=:", c.clave});
  OpenSQL(query, {l1}, {{c.clave, f.codigo}});
  return query.RecordCount();
}

int Eliminar(TIBSQL& sql, const Columnas& c, const Campos& f) {
  const std::string l1 = S({"DELETE FROM ", c.tabla, " WHERE ", c.clave, "=:", c.clave});
  return ExecSQL(sql, {l1}, {{c.clave, f.codigo}});
}

int Actualizar(TIBSQL& sql, const Columnas& c, const Campos& f) {
  const std::string l1 = S({"UPDATE ", c.tabla, " SET ", c.nombre, "=:", c.nombre, ", ", c.obs, "=:", c.obs, " "});
  const std::string l2 = S({"WHERE ", c.clave, "=:", c.clave});
  return ExecSQL(sql, {l1, l2}, {{c.clave, f.codigo}, {c.nombre, f.nombre}, {c.obs, f.obs}});
}

}  // namespace maestro_reserva
