/*
 * Ties appointment states to the ESTADOCITA table through the code-keyed base class, which does
 * the reading and writing from the column list given here.
 */
#include "erp/pos/estadocita.h"

#include "foundation/codigolibre.h"
#include "foundation/columnas.h"
#include "platform/db/ibx.h"

namespace {

using namespace columnas;

constexpr int32_t kUltimoEstado = 99999999;
constexpr unsigned kCampo = kFila | kRequerida;

// The ESTADOCITA row; a row without one of its columns raises.
const TColumnas<TEstadoCita> kColumnas{
    {"ESTADO_", &TEstadoCita::Estado, kCampo | kClave},
    {"NOMBRE", &TEstadoCita::Nombre, kCampo},
    {"DESCRIPCION", &TEstadoCita::Descripcion, kCampo},
    {"COLOR", &TEstadoCita::Color, kCampo},
};

}  // namespace

TEstadoCita::TEstadoCita()
    : TMaestroCodigo(&TEstadoCita::Estado, &TEstadoCita::Descripcion,
                     {"ESTADOCITA", "ESTADO_", "Estado Cita", "ESTCITA"}) {}

const TColumnasBase* TEstadoCita::TablaColumnas() const { return &kColumnas; }

// Takes the first gap in the ascending codes: 1, 2 and 4 give 3. The search starts at 1 because 0
// stands for no state.
Variant TEstadoCita::SiguienteCodigoLibre(TIBQuery& query) {
  return Variant(PrimerCodigoLibre(query, {"SELECT ESTADO_ FROM ESTADOCITA WHERE ESTADO_ >= 1 ORDER BY ESTADO_ ASC"},
                                   {}, kUltimoEstado));
}

int TEstadoCita::Eliminar(TIBSQL& sql) {
  // The base runs first, and the mark then changes whatever row count it returned.
  const int filas = TMaestroCodigo::Eliminar(sql);
  MarcarEliminado();
  return filas;
}

void TEstadoCita::TomarClave(TDataSet& ds) { Estado = ds.FieldByName("ESTADO_").AsInteger(); }
