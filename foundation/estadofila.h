#pragma once
// Where a business object's row stands against the database: new (never read
// from or written to it), modified since the last read or write, loaded from a
// row. Business objects derive from it and change the flags only through the
// Marcar calls, one call per change of state:
//
//   Limpiar                  -> MarcarNuevo(), or MarcarLimpio() where the
//                               object keeps saying it was loaded once
//   a row read (Consultar)   -> MarcarLeido()
//   a row written            -> MarcarGuardado()
//   a row deleted            -> MarcarEliminado()
//   a member edited          -> MarcarModificado()
//
// Ownership and lifetime: plain flags, part of the object. Threads: the
// object's own thread.
#include <cstdint>

class TEstadoFila {
 public:
  uint8_t GetNuevo() const { return Nuevo; }
  uint8_t GetModificado() const { return Modificado; }
  uint8_t GetCargado() const { return Cargado; }
  void SetNuevo(uint8_t v) { Nuevo = v; }
  void SetModificado(uint8_t v) { Modificado = v; }
  void SetCargado(uint8_t v) { Cargado = v; }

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
  // Changed in memory since the last read or write.
  void MarcarModificado() { Modificado = 1; }

 protected:
  uint8_t Nuevo = 1;
  uint8_t Modificado = 0;
  uint8_t Cargado = 0;
};
