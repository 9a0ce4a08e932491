#pragma once
// Per-day rows of a rate: the price of a night of a room type with a board,
// the price of one unit of a supplement on a day, and the booking conditions
// of a room type on a day. The rate owns the records and decides which ones
// are written when it is saved; a record only reads, inserts, deletes and
// copies its own row. A record's row state (TEstadoFila) says which: whoever
// edits a record marks it modified (MarcarModificado, or MarcarPorInsertar
// for one it creates); the rate's save deletes the modified ones and writes
// them again (a day price only when it prices), and leaves the others' rows
// alone. Reading or inserting its row marks a record unchanged.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/estadofila.h"
#include "platform/datetime.h"

class TDataSet;
class TIBSQL;
class TTarifaCorvana;
class TTipoHabitacion;
class TRegimen;
class TSuplemento;

class TCondicionesDiaTarifa : public TEstadoFila {
 public:
  TCondicionesDiaTarifa();
  ~TCondicionesDiaTarifa();
  TCondicionesDiaTarifa(const TCondicionesDiaTarifa&) = delete;
  TCondicionesDiaTarifa& operator=(const TCondicionesDiaTarifa&) = delete;

  TDateTime DIA = 0;
  int32_t ESTANCIA_MINIMA = 0;       // fewest nights for an arrival on DIA; 0 none
  int32_t ESTANCIA_MIN_LLEGADA = 0;  // kept and stored; no rule reads it
  int32_t ESTANCIA_MAXIMA = 0;       // most nights for an arrival on DIA; 0 none
  int32_t ANTELACION_RESERVA = 0;    // fewest days between booking and arrival; 0 none
  char TARIFA_CERRADA = 'A';         // 'A' open, 'C' closed; 0 (read from NULL) is open too
  TTarifaCorvana* Tarifa = nullptr;  // the holding rate; not owned

  TTipoHabitacion& TipoHabitacion() const { return *tipoHabitacion_; }

  // Every field and the row state, but the rate reference.
  void Copiar(const TCondicionesDiaTarifa& origen);
  // Reads the columns the row has; marks the record read. Errors propagate.
  void CargarDeDataSet(TDataSet& ds);
  int Insertar(TIBSQL& sql);
  int Eliminar(TIBSQL& sql);

 private:
  std::unique_ptr<TTipoHabitacion> tipoHabitacion_;
};

// What a stay price and a supplement price of a day share: the day, the
// price, the room type and board it is for, and the rows' key and price
// columns. The subclasses name their table and add their own key.
class TPrecioDia : public TEstadoFila {
 public:
  TPrecioDia(const TPrecioDia&) = delete;
  TPrecioDia& operator=(const TPrecioDia&) = delete;

  TDateTime DIA = 0;
  double PRECIO = 0;                 // 0 means no price
  TTarifaCorvana* Tarifa = nullptr;  // the holding rate; not owned

  TRegimen& Regimen() const { return *regimen_; }
  TTipoHabitacion& TipoHabitacion() const { return *tipoHabitacion_; }

 protected:
  // The table and its key column that follows REGIMEN_ (nullptr: none), by
  // which the subclass's own key value is bound.
  TPrecioDia(const char* tabla, const char* claveExtra);
  ~TPrecioDia();

  // Room type, board, day, price and row state.
  void CopiarPrecio(const TPrecioDia& origen);
  // The room type and board, each with its joined row.
  void LeerTipoYRegimen(TDataSet& ds);
  // The day and price; marks the record read.
  void LeerDiaYPrecio(TDataSet& ds);
  // The row under the rate's code; `extra` is the value of claveExtra.
  int InsertarPrecio(TIBSQL& sql, const std::string& extra);
  int EliminarPrecio(TIBSQL& sql, const std::string& extra);

 private:
  // The key's values; raises when the record has no rate.
  void EnlazarClave(TIBSQL& sql, const std::string& extra) const;

  const char* tabla_;
  const char* claveExtra_;
  std::unique_ptr<TRegimen> regimen_;
  std::unique_ptr<TTipoHabitacion> tipoHabitacion_;
};

class TPrecioDiaEstancia : public TPrecioDia {
 public:
  TPrecioDiaEstancia();
  ~TPrecioDiaEstancia();

  void Copiar(const TPrecioDiaEstancia& origen) { CopiarPrecio(origen); }
  void CargarDeDataSet(TDataSet& ds);
  int Insertar(TIBSQL& sql) { return InsertarPrecio(sql, std::string()); }
  int Eliminar(TIBSQL& sql) { return EliminarPrecio(sql, std::string()); }
};

// PRECIO is the price of one unit of the supplement.
class TPrecioDiaSuplemento : public TPrecioDia {
 public:
  TPrecioDiaSuplemento();
  ~TPrecioDiaSuplemento();

  TSuplemento& Suplemento() const { return *suplemento_; }

  void Copiar(const TPrecioDiaSuplemento& origen);
  void CargarDeDataSet(TDataSet& ds);
  int Insertar(TIBSQL& sql);
  int Eliminar(TIBSQL& sql);

 private:
  std::unique_ptr<TSuplemento> suplemento_;
};
