/*
 * Ties a supplement object to its SUPLEMENTO row through one column table, which the base class
 * obtains from TablaColumnas. Reading and copying follow that table; the insert and the update
 * spell out their SQL and run through EjecutarColumnas.
 */
#include "hotel/suplemento.h"

#include "foundation/columnas.h"
#include "foundation/dbfields.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

TSuplemento::TSuplemento()
    : TMaestroCodigo(&TSuplemento::SUPLEMENTO_, &TSuplemento::SUPLEMENTO,
                     {"SUPLEMENTO", "SUPLEMENTO_", "Suplemento Hotel", "SUPHOT"}) {}

TSuplemento::~TSuplemento() = default;

namespace {

using namespace columnas;

// The SUPLEMENTO row; the quantities are the holding list's, in no statement.
const TColumnas<TSuplemento> kColumnas{
    {"suplemento_", &TSuplemento::SUPLEMENTO_, kFila | kClave | kRequerida},
    {"suplemento", &TSuplemento::SUPLEMENTO, kFila},
    {"obs_suplemento", &TSuplemento::OBS_SUPLEMENTO, kFila},
    {"CANTIDAD_MAXIMA", &TSuplemento::CantidadMaxima, kLimpiar | kCopiar | kUnida},
    {"CANTIDAD", &TSuplemento::Cantidad, kLimpiar | kCopiar | kUnida},
};

}  // namespace

const TColumnasBase* TSuplemento::TablaColumnas() const { return &kColumnas; }

void TSuplemento::CargarDeDataSet(TDataSet& ds) { CargarFila(ds); }

int TSuplemento::CargarFila(TDataSet& ds) {
  return EnmarcarLectura([&] {
    CargarColumnas(ds);
    // Reached once the columns are read without an error, so a failed read skips the mark.
    MarcarLeido();
  });
}

int TSuplemento::Insertar(TIBSQL& sql) {
  SetSQL(sql, {"INSERT INTO SUPLEMENTO (SUPLEMENTO_, SUPLEMENTO, OBS_SUPLEMENTO) ",
               "VALUES (:SUPLEMENTO_, :SUPLEMENTO, :OBS_SUPLEMENTO) "});
  const int filas = EjecutarColumnas(sql, true);
  // Marked after the statement has run: if it raises, the object keeps its earlier state.
  MarcarGuardado();
  return filas;
}

int TSuplemento::Actualizar(TIBSQL& sql) {
  // The code appears in the WHERE alone, so an update cannot rename a supplement; the returned
  // count tells whether a row had that code.
  SetSQL(
      sql,
      {"UPDATE SUPLEMENTO SET SUPLEMENTO=:SUPLEMENTO, OBS_SUPLEMENTO=:OBS_SUPLEMENTO WHERE SUPLEMENTO_ = :SUPLEMENTO_"});
  const int filas = EjecutarColumnas(sql, false);
  MarcarGuardado();
  return filas;
}

void TSuplemento::Copiar(const TSuplemento& origen) { CopiarColumnas(origen); }
