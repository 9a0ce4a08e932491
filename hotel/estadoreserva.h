#pragma once
// The state of a hotel reservation (table ESTADO_RESERVA): a text code, a
// name, the colours the planning views paint the booking in, and a
// default-for marker by which the program finds the state it needs ("A" the
// state of a cancelled booking, "H" the state of channel-manager imports, ...),
// and the list of every state.
//
// Ownership: plain values; the list owns its states. Lifetime: a reservation
// owns one state object; the list lives as long as its caller keeps it.
// Threads: one thread at a time. Every operation runs on the caller's query or
// statement and transaction and lets database errors pass.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/conjuntolista.h"
#include "foundation/maestrocodigo.h"
#include "foundation/objetogestion.h"

class TEstadoReserva : public TMaestroCodigo<TEstadoReserva> {
 public:
  TEstadoReserva();
  ~TEstadoReserva() override;

  // Empty texts, white background (16777215), font colour 1; new.
  void Limpiar() override;
  // ESTADORESERVA_ is required (a missing column raises); the other columns
  // only when the row has them.
  void CargarDeDataSet(TDataSet& ds) override;
  // A marker of blanks is stored as NULL.
  int Insertar(TIBSQL& sql) override;
  int Consultar(TIBQuery& query) override;
  // Deletes the row of the code, then clears the object (also when no row
  // was deleted).
  int Eliminar(TIBSQL& sql) override;
  int Actualizar(TIBSQL& sql) override;

  // Code, name, both colours, marker and notes.
  void Copiar(const TEstadoReserva& origen);

  std::string ESTADORESERVA_;
  std::string ESTADORESERVA;
  int32_t COLOR_RESERVA = 16777215;
  int32_t COLOR_FUENTE_RESERVA = 1;
  std::string VALORDEFPARA;
  std::string OBS_ESTADORESERVA;

 protected:
  const TColumnasBase* TablaColumnas() const override;
};

// Every reservation state, in code order.
class TConjuntoEstadosReserva : public TConjuntoLista<TEstadoReserva> {
 public:
  // Replaces the list by every stored state; returns how many.
  int Cargar(TIBQuery& query) override;

  // Position of the first state whose code equals `codigo` exactly (case and
  // blanks count), -1 when none.
  int32_t BuscarEstado(const std::string& codigo) const;
  // Position of the first state (in code order) whose marker equals `valor`
  // exactly, -1 when none.
  int32_t BuscarPorValorDefecto(const std::string& valor) const;
};
