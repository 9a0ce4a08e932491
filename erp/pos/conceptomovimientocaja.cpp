/*
 * Supplies the code-keyed base class with the table, SQL texts and column list of the
 * cash-movement concepts, and the base does the reading and writing. The description's parameter
 * is named differently from its column, so EnlazarAparte binds it. The delete and update overrides
 * add only the change of the object's loaded mark.
 */
#include "erp/pos/conceptomovimientocaja.h"

#include <string_view>

#include "foundation/codigolibre.h"
#include "foundation/columnas.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

namespace {

using namespace columnas;

constexpr int32_t kUltimoConcepto = 99999999;

// The row; the description is bound by hand under another name.
const TColumnas<TConceptoMovimientoCaja> kColumnas{
    {"Concepto_", &TConceptoMovimientoCaja::Concepto, kFila | kClave | kRequerida},
    {"TipoMovimiento", &TConceptoMovimientoCaja::TipoMovimiento, kFila | kRequerida},
    {"DescripcionConcepto", &TConceptoMovimientoCaja::Descripcion, kLeer | kLimpiar | kRequerida},
    {"CTACONTABLE", &TConceptoMovimientoCaja::CtaContable, kFila | kRequerida},
};

constexpr std::string_view kConsulta[] = {"SELECT * FROM CONCEPTOMOVIMIENTOCAJA WHERE CONCEPTO_ = :CONCEPTO_ "};
// Three of these parameters are filled from the column table and :DESCRIPCION by EnlazarAparte. A
// new column therefore has to be added to the table and to both the insert and the update text.
constexpr std::string_view kAlta[] = {
    "INSERT INTO CONCEPTOMOVIMIENTOCAJA (CONCEPTO_, TIPOMOVIMIENTO, DESCRIPCIONCONCEPTO, "
    "CTACONTABLE) VALUES (:CONCEPTO_, :TIPOMOVIMIENTO, :DESCRIPCION, :CTACONTABLE)"};
constexpr std::string_view kCambio[] = {
    "UPDATE CONCEPTOMOVIMIENTOCAJA SET TIPOMOVIMIENTO=:TIPOMOVIMIENTO, "
    "DESCRIPCIONCONCEPTO=:DESCRIPCION, CTACONTABLE=:CTACONTABLE WHERE CONCEPTO_=:CONCEPTO_"};

}  // namespace

TConceptoMovimientoCaja::TConceptoMovimientoCaja()
    : TMaestroCodigo(&TConceptoMovimientoCaja::Concepto, &TConceptoMovimientoCaja::Descripcion,
                     {"CONCEPTOMOVIMIENTOCAJA",
                      "CONCEPTO_",
                      "Concepto movimiento caja",
                      "CONCEPTOMOVCAJA",
                      8,
                      {.consulta = kConsulta, .baja = {}, .alta = kAlta, .cambio = kCambio}}) {}

const TColumnasBase* TConceptoMovimientoCaja::TablaColumnas() const { return &kColumnas; }

// Relies on the ascending order to find the first gap: stored codes 1, 2 and 5 give 3.
Variant TConceptoMovimientoCaja::SiguienteCodigoLibre(TIBQuery& query) {
  return Variant(PrimerCodigoLibre(
      query, {"SELECT CONCEPTO_ FROM CONCEPTOMOVIMIENTOCAJA WHERE CONCEPTO_>=1 ORDER BY CONCEPTO_ ASC"}, {},
      kUltimoConcepto));
}

void TConceptoMovimientoCaja::EnlazarAparte(TIBSQL& sql, bool) const {
  BindParams(sql, {{"DESCRIPCION", Descripcion}});
}

int TConceptoMovimientoCaja::Eliminar(TIBSQL& sql) {
  const int filas = TMaestroCodigo::Eliminar(sql);
  // The mark changes whatever count the base returns, so it also changes when no row matched.
  MarcarEliminado();
  return filas;
}

int TConceptoMovimientoCaja::Actualizar(TIBSQL& sql) {
  const int filas = TMaestroCodigo::Actualizar(sql);
  MarcarLeido();
  return filas;
}

void TConceptoMovimientoCaja::TomarClave(TDataSet& ds) { Concepto = ds.FieldByName("Concepto_").AsInteger(); }
