/*
 * Reads, stores and lists boards through one column table that ties each field to its column. The
 * row reader, Insertar, Actualizar and Copiar go through that table, while the SQL texts name the
 * same columns again as parameters. A new field therefore needs its table entry and both write
 * statements changed together.
 */
#include "hotel/regimen.h"

#include "foundation/cargarlista.h"
#include "foundation/columnas.h"
#include "foundation/dbfields.h"
#include "hotel/ratesupport.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

TRegimen::TRegimen()
    : TMaestroCodigo(&TRegimen::REGIMEN_, &TRegimen::REGIMEN, {"REGIMEN", "REGIMEN_", "Regimen Hotel", "REGHOT"}) {}

TRegimen::~TRegimen() = default;

namespace {

using namespace columnas;

// The REGIMEN row, every column read only when the row has it.
const TColumnas<TRegimen> kColumnas{
    {"regimen_", &TRegimen::REGIMEN_, kFila | kClave},
    {"regimen", &TRegimen::REGIMEN, kFila},
    {"desayuno", &TRegimen::DESAYUNO, kFila},
    {"comida", &TRegimen::COMIDA, kFila},
    {"cena", &TRegimen::CENA, kFila},
};

}  // namespace

const TColumnasBase* TRegimen::TablaColumnas() const { return &kColumnas; }

void TRegimen::CargarDeDataSet(TDataSet& ds) { CargarFila(ds); }

int TRegimen::CargarFila(TDataSet& ds) {
  return EnmarcarLectura(rates::ReportReadError, [&] {
    CargarColumnas(ds);
    MarcarLeido();
  });
}

int TRegimen::Insertar(TIBSQL& sql) {
  SetSQL(
      sql,
      {"INSERT INTO REGIMEN (regimen_, regimen, desayuno, comida, cena) VALUES (:regimen_, :regimen, :desayuno, :comida, :cena)"});
  const int filas = EjecutarColumnas(sql, true);
  // Reached only when the statement did not throw, so a failed insert leaves the object's saved
  // state as it was.
  MarcarGuardado();
  return filas;
}

// REGIMEN_ must hold the code before the call; the row found is then read over the object's own
// fields.
int TRegimen::Consultar(TIBQuery& query) {
  OpenSQL(query, {"SELECT * FROM REGIMEN WHERE regimen_ = :regimen_"}, {{"regimen_", REGIMEN_}});
  return CargarFilaConsultada(query);
}

int TRegimen::Eliminar(TIBSQL& sql) {
  return ExecSQL(sql, {"DELETE FROM REGIMEN WHERE regimen_ = :regimen_"}, {{"regimen_", REGIMEN_}});
}

int TRegimen::Actualizar(TIBSQL& sql) {
  SetSQL(
      sql,
      {"UPDATE REGIMEN SET regimen=:regimen, desayuno=:desayuno, comida=:comida, cena=:cena WHERE regimen_=:regimen_"});
  const int filas = EjecutarColumnas(sql, false);
  MarcarGuardado();
  return filas;
}

void TRegimen::Copiar(const TRegimen& origen) { CopiarColumnas(origen); }

// ---- list of boards ----

int TConjuntoRegimenes::Cargar(TIBQuery& query) {
  // Emptied before the query runs, so boards of an earlier load never mix with the new ones.
  Limpiar();
  return CargarLista(query, Elementos, {"SELECT * FROM REGIMEN ORDER BY regimen_ ASC;"});
}
