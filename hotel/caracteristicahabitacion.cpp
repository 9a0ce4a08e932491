/*
 * Reads, inserts, updates and copies rows of CARACTERISTICA_HABITACION by way of one column table,
 * kColumnas, which the base class reaches through TablaColumnas. The INSERT and UPDATE texts name
 * the same columns by hand, so a new column has to go into the table and into both statements.
 */
#include "hotel/caracteristicahabitacion.h"

#include "foundation/columnas.h"
#include "foundation/dbfields.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

TCaracteristicaHabitacion::TCaracteristicaHabitacion()
    : TMaestroCodigo(&TCaracteristicaHabitacion::CARACTERISTICA_, &TCaracteristicaHabitacion::CARACTERISTICA,
                     {"CARACTERISTICA_HABITACION", "CARACTERISTICA_", "Característica Habitación Hotel", "CARHAB"}) {}

TCaracteristicaHabitacion::~TCaracteristicaHabitacion() = default;

namespace {

using namespace columnas;

// The CARACTERISTICA_HABITACION row.
const TColumnas<TCaracteristicaHabitacion> kColumnas{
    {"caracteristica_", &TCaracteristicaHabitacion::CARACTERISTICA_, kFila | kClave | kRequerida},
    {"caracteristica", &TCaracteristicaHabitacion::CARACTERISTICA, kFila},
    {"obs_caracteristica", &TCaracteristicaHabitacion::OBS_CARACTERISTICA, kFila},
};

}  // namespace

const TColumnasBase* TCaracteristicaHabitacion::TablaColumnas() const { return &kColumnas; }

int TCaracteristicaHabitacion::CargarFila(TDataSet& ds) {
  return EnmarcarLectura<std::exception>([&] {
    CargarColumnas(ds);
    // Comes after the columns: an error while reading them skips this step, which is why the flags
    // keep their earlier state.
    MarcarLeido();
  });
}

// Drops the 1 or 0, so a caller that must notice a failed read calls CargarFila instead.
void TCaracteristicaHabitacion::CargarDeDataSet(TDataSet& ds) { CargarFila(ds); }

int TCaracteristicaHabitacion::Insertar(TIBSQL& sql) {
  SetSQL(sql, {"INSERT INTO CARACTERISTICA_HABITACION (CARACTERISTICA_, CARACTERISTICA, OBS_CARACTERISTICA) ",
               "VALUES (:CARACTERISTICA_, :CARACTERISTICA, :OBS_CARACTERISTICA) "});
  const int filas = EjecutarColumnas(sql, true);
  MarcarEliminado();
  return filas;
}

int TCaracteristicaHabitacion::Actualizar(TIBSQL& sql) {
  // The code appears only in the WHERE clause: changing CARACTERISTICA_ before this call does not
  // rename the stored row, it points the update at another one.
  SetSQL(sql, {"UPDATE CARACTERISTICA_HABITACION SET CARACTERISTICA=:CARACTERISTICA, "
               "OBS_CARACTERISTICA=:OBS_CARACTERISTICA WHERE CARACTERISTICA_ = :CARACTERISTICA_"});
  const int filas = EjecutarColumnas(sql, false);
  MarcarLeido();
  return filas;
}

void CopiarCaracteristicas(std::vector<std::unique_ptr<TCaracteristicaHabitacion>>& destino,
                           const std::vector<std::unique_ptr<TCaracteristicaHabitacion>>& origen) {
  // The target list is not emptied first: 2 entries plus 3 copied give 5. Both arguments must be
  // different lists, since push_back may move the elements being walked, and origen must hold no
  // null pointers.
  for (const auto& c : origen) {
    auto nueva = std::make_unique<TCaracteristicaHabitacion>();
    kColumnas.Copiar(*nueva, *c);
    destino.push_back(std::move(nueva));
  }
}
