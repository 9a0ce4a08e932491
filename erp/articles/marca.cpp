/*
 * Maps a brand to the MARCA table, loading and copying by a column table and saving by its own
 * insert and update texts, while look-up and delete go straight to TObjetoGestion.
 */
#include "erp/articles/marca.h"

#include <string_view>

#include "foundation/columnas.h"
#include "platform/db/ibx.h"

// The pieces form one statement. MARCA_ is the code and MARCA the name, so the trailing underscore
// matters.
static constexpr std::string_view kAlta[] = {"INSERT INTO MARCA ", " (MARCA_,MARCA, DESCRIPCION)",
                                             " VALUES (:MARCA_,:MARCA,:DESCRIPCION)"};
static constexpr std::string_view kCambio[] = {
    "UPDATE MARCA SET MARCA=:MARCA,DESCRIPCION = :DESCRIPCION WHERE MARCA_ = :MARCA_"};

const TColumnas<TMarca>& TMarca::Columnas() {
  using namespace columnas;
  static const TColumnas<TMarca> columnas{
      {"MARCA_", &TMarca::codigo_, kFila | kRequerida | kClave},
      {"MARCA", &TMarca::nombre_, kFila | kRequerida},
      {"DESCRIPCION", &TMarca::descripcion_, kFila | kRequerida},
  };
  return columnas;
}

TMarca::TMarca()
    : TMaestroCodigo(&TMarca::codigo_, &TMarca::descripcion_,
                     {"MARCA", "MARCA_", "Marca", "MARCA", 8, {{}, {}, kAlta, kCambio}}) {}

const TColumnasBase* TMarca::TablaColumnas() const { return &Columnas(); }

int TMarca::Consultar(TIBQuery& query) { return TObjetoGestion::Consultar(query); }

int TMarca::Eliminar(TIBSQL& sql) { return TObjetoGestion::Eliminar(sql); }

TMarca& TMarca::Copiar(const TMarca& origen) {
  CopiarColumnas(origen);
  // CID is not in the column table, so CopiarColumnas does not bring it.
  CID = origen.CID;
  return *this;
}
