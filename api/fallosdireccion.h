#pragma once
// The warning of many failed passwords from one caller: past kFallos (50)
// failures from one address (its caller key, api/cuentaintentos.h) in its
// window of 15 minutes, of log-ins and of the access sections' credentials
// alike, one warning line says so. It refuses nobody and goes over no wire.
//
//   Aviso aviso;
//   FallosDireccionProceso().Fallo(llamada.DireccionCliente(), aviso);
//   if (!aviso.texto.empty()) ... log it ...
//
// Ownership and lifetime: FallosDireccionProceso() is the process's one
// instance, made on first use and kept until exit; others (tests) live as
// long as their owner. Memory: at most kMaxClaves addresses; when that is
// full, those whose window has ended are dropped, and while it stays full a
// new one is not counted. Threads: any; one mutex guards the counts.
#include <mutex>
#include <string_view>

#include "api/cuentaintentos.h"

namespace api {

class FallosDireccion {
 public:
  static constexpr int kFallos = 50;

  // A failed password from `direccion` (its line keeps the address as
  // given): `aviso` receives the level-1 line the first time the caller
  // passes kFallos in its window.
  void Fallo(std::string_view direccion, Aviso& aviso);

  // The time source, for tests (an empty one restores the steady clock),
  // and a clean slate.
  void SetReloj(RelojLimite::Fuente reloj);
  void Vaciar();

 private:
  std::mutex mu_;
  RelojLimite reloj_;
  MapaAcotado<Contador> direcciones_{kMaxClaves};
};

FallosDireccion& FallosDireccionProceso();

}  // namespace api
