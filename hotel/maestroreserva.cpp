/*
 * Reads and deletes one row of a three-text master table whose table and column names come from
 * the subclass. The constructor ties those names to the fields in campos_ for the base's column
 * handling, while Consultar and Eliminar build their own text from the same names and bind the
 * code.
 */
#include "hotel/maestroreserva.h"

#include "foundation/dbfields.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"

namespace {
std::string S(std::initializer_list<const char*> piezas) {
  std::string s;
  for (const char* p : piezas) s += p;
  return s;
}
}  // namespace

// The names are kept by reference in columnas_, so the subclass must pass a Columnas that outlives
// the object.
TMaestroReserva::TMaestroReserva(const Columnas& columnas, const char* nombreEntidad, const char* tag)
    : TMaestroCodigo(&TMaestroReserva::codigo_, &TMaestroReserva::nombre_,
                     {columnas.tabla, columnas.clave, nombreEntidad, tag}),
      columnas_(columnas),
      campos_({{columnas.clave, &TMaestroReserva::codigo_, columnas::kFila | columnas::kClave | columnas::kRequerida},
               {columnas.nombre, &TMaestroReserva::nombre_, columnas::kFila},
               {columnas.obs, &TMaestroReserva::obs_, columnas::kFila}}) {}

TMaestroReserva::~TMaestroReserva() = default;

void TMaestroReserva::Limpiar() {
  LimpiarColumnas();
  MarcarLimpio();
}

void TMaestroReserva::CargarDeDataSet(TDataSet& ds) { CargarFila(ds); }

int TMaestroReserva::CargarFila(TDataSet& ds) {
  return EnmarcarLectura([&] {
    CargarColumnas(ds);
    // Marked after the columns are read, so a row that fails halfway is not taken for a stored
    // one.
    MarcarGuardado();
  });
}

// The statements are built from the classes' constant names only; every
// value is bound.
int TMaestroReserva::Consultar(TIBQuery& query) {
  const Columnas& c = columnas_;
  const std::string l1 = S({"SELECT * FROM ", c.tabla, " WHERE ", c.clave, "=:", c.clave});
  OpenSQL(query, {l1}, {{c.clave, codigo_}});
  return CargarFilaConsultada(query);
}

int TMaestroReserva::Eliminar(TIBSQL& sql) {
  const Columnas& c = columnas_;
  const std::string l1 = S({"DELETE FROM ", c.tabla, " WHERE ", c.clave, "=:", c.clave});
  const int filas = ExecSQL(sql, {l1}, {{c.clave, codigo_}});
  // Clears even when no row had the code; if ExecSQL throws, the fields stay.
  Limpiar();
  return filas;
}
