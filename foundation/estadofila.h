#pragma once
// Where a business object's row stands against the database: new (never read
// from or written to it), modified since the last read or write, loaded from a
// row. Business objects derive from it and change the flags only through the
// Marcar calls, one call per change of state (nothing else sets them):
//
//   Limpiar                  -> MarcarNuevo(), or MarcarLimpio() where the
//                               object keeps saying it was loaded once
//   a row read (Consultar)   -> MarcarLeido()
//   a row written            -> MarcarGuardado(), or MarcarEscrito(alta)
//                               where only an update counts as loaded
//   a row deleted            -> MarcarEliminado()
//   a member edited          -> MarcarModificado()
//   its changes settled without a write
//                            -> MarcarSinCambios()
//   to be inserted (updated) by the next save
//                            -> MarcarPorInsertar() (MarcarPorActualizar())
//   a copy of another object -> CopiarEstado(otro)
//
// Ownership and lifetime: plain flags, part of the object. Threads: the
// object's own thread.
#include <cstdint>

class TEstadoFila {
 public:
  uint8_t GetNuevo() const { return Nuevo; }
  uint8_t GetModificado() const { return Modificado; }
  uint8_t GetCargado() const { return Cargado; }
  // A fresh object: nothing stored behind it.
  void MarcarNuevo() {
    Nuevo = 1;
    Modificado = 0;
    Cargado = 0;
  }
  // Emptied in memory: new and unchanged; whether a row was ever read into
  // it stays as it was.
  void MarcarLimpio() {
    Nuevo = 1;
    Modificado = 0;
  }
  // Read from its row: stored and unchanged.
  void MarcarLeido() {
    Nuevo = 0;
    Modificado = 0;
    Cargado = 1;
  }
  // Written to its row: stored and unchanged (whether it was loaded stays).
  void MarcarGuardado() {
    Nuevo = 0;
    Modificado = 0;
  }
  // Its row deleted: neither new nor loaded any longer.
  void MarcarEliminado() {
    Nuevo = 0;
    Modificado = 0;
    Cargado = 0;
  }
  // Written by an insert (alta) or an update: stored and unchanged, and
  // counted as loaded only after an update.
  void MarcarEscrito(bool alta) {
    Nuevo = 0;
    Modificado = 0;
    Cargado = alta ? 0 : 1;
  }
  // Changed in memory since the last read or write.
  void MarcarModificado() { Modificado = 1; }
  // Its changes settled in memory, nothing written: unchanged from here on
  // (whether it is new or was loaded stays).
  void MarcarSinCambios() { Modificado = 0; }
  // Not stored yet and holding values to write: the next save inserts it
  // (whether it was loaded stays).
  void MarcarPorInsertar() {
    Nuevo = 1;
    Modificado = 1;
  }
  // Its row exists and holds older values: the next save updates it
  // (whether it was loaded stays).
  void MarcarPorActualizar() {
    Nuevo = 0;
    Modificado = 1;
  }
  // The state of `otro`, of which this object was made a copy.
  void CopiarEstado(const TEstadoFila& otro) { *this = otro; }

 protected:
  uint8_t Nuevo = 1;
  uint8_t Modificado = 0;
  uint8_t Cargado = 0;
};
