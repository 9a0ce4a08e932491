/*
 * Maps a unit of measure to the MAGNITUD table through one column table, which the base uses to
 * load, clear and copy, and through fixed texts for the look-up, insert and update.
 */
#include "erp/articles/magnitud.h"

#include <string_view>

#include "foundation/columnas.h"
#include "platform/db/ibx.h"

static constexpr std::string_view kConsulta[] = {"SELECT * FROM magnitud WHERE magnitud_ = :magnitud_"};
// These texts are separate from Columnas(): a new column must be added to both, and to the update,
// or it would be loaded and copied but not saved.
static constexpr std::string_view kAlta[] = {
    "INSERT INTO magnitud (MAGNITUD_, DESCRIPCION, SEXAGESIMAL, PORCAJAS, RETO_CODUD) VALUES "
    "(UPPER(:magnitud_), :descripcion, :sexagesimal, :porcajas, :RETO_CODUD)"};
static constexpr std::string_view kCambio[] = {
    "UPDATE magnitud SET descripcion = :descripcion, sexagesimal=:sexagesimal, "
    "porcajas=:porcajas, RETO_CODUD=:RETO_CODUD WHERE magnitud_ = :magnitud_"};

const TColumnas<TMagnitud>& TMagnitud::Columnas() {
  using namespace columnas;
  // Built once on first use and shared by all units; it holds member pointers, not values.
  static const TColumnas<TMagnitud> columnas{
      {"MAGNITUD_", &TMagnitud::codigo_, kFila | kRequerida | kClave},
      {"DESCRIPCION", &TMagnitud::descripcion_, kFila},
      {"SEXAGESIMAL", &TMagnitud::sexagesimal_, kFila},
      {"PORCAJAS", &TMagnitud::porCajas_, kFila},
      {"RETO_CODUD", &TMagnitud::retoCodUd_, kFila},
  };
  return columnas;
}

TMagnitud::TMagnitud()
    : TMaestroCodigo(&TMagnitud::codigo_, &TMagnitud::descripcion_,
                     {"MAGNITUD", "MAGNITUD_", "Magnitud", "MAGNIT", 2, {kConsulta, {}, kAlta, kCambio}}) {}

const TColumnasBase* TMagnitud::TablaColumnas() const { return &Columnas(); }

// Names TObjetoGestion explicitly to pass over the delete of TMaestroCodigo.
int TMagnitud::Eliminar(TIBSQL& sql) { return TObjetoGestion::Eliminar(sql); }

TMagnitud& TMagnitud::Copiar(const TMagnitud& origen) {
  CopiarColumnas(origen);
  return *this;
}
