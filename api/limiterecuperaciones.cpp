#include "api/limiterecuperaciones.h"

#include <utility>
#include <vector>

#include "api/callcontext.h"
#include "foundation/svccontext.h"
#include "platform/db/ibx.h"
#include "platform/errors.h"

namespace api {

namespace {

constexpr const char* kSinTurno =
    "Demasiados accesos a la vez: el l\xC3\xADmite de intentos no ha respondido a tiempo; int\xC3\xA9ntelo de nuevo";

}  // namespace

Turn& LimiteRecuperaciones::TurnoDe(const std::string& base) {
  std::lock_guard<std::mutex> lock(mu_);
  std::unique_ptr<Turn>& turno = turnos_[base];
  if (!turno) turno = std::make_unique<Turn>(kPlazas);
  return *turno;
}

bool LimiteRecuperaciones::Recuperar(TIBDatabase& db, std::string_view email, std::string_view direccion,
                                     Aviso& aviso) {
  aviso = {};
  const std::string llamante = ClaveLlamante(direccion);
  const std::vector<Llave> llaves{{Cuenta::Recuperacion, ClaveNombre(email), llamante, kRecuperaciones}};
  TIntentosAcceso tabla(db, memoria_.HoraFija());
  TIntentosAcceso::Resultado r;
  const auto tomar = [&](AlmacenIntentos& a) { r = a.Tomar(llaves); };
  if (!tabla.Disponible()) {
    EnCuenta(db, tabla, memoria_, tomar);
  } else {
    // The table's writers would slow each other to a standstill: one at a time.
    Turn& turno = TurnoDe(db.DatabaseName);
    // Refused (no place among the parked calls) or not had in time.
    if (turno.Take(Turn::Asker{.address = llamante, .goes_first = false}, Turn::kMayPark, FinDeEspera()) !=
        Turn::Outcome::Taken)
      throw Exception(kSinTurno);
    struct EnTurno {
      Turn& turno;
      ~EnTurno() { turno.Release(); }
    } enTurno{turno};
    EnCuenta(db, tabla, memoria_, tomar);
  }
  if (r.avisar) aviso = AvisoDe(llaves[r.llave], r);
  return r.turno == TIntentosAcceso::Turno::Concedido;
}

void LimiteRecuperaciones::SetReloj(RelojLimite::Fuente reloj) { memoria_.SetReloj(std::move(reloj)); }

void LimiteRecuperaciones::Vaciar() { memoria_.Vaciar(); }

LimiteRecuperaciones& LimiteRecuperacionesProceso() {
  static LimiteRecuperaciones limite;
  return limite;
}

bool RecuperacionPermitida(CallContext& llamada, TIBDatabase& db, std::string_view email) {
  Aviso aviso;
  const bool permitida = LimiteRecuperacionesProceso().Recuperar(db, email, llamada.DireccionCliente(), aviso);
  if (!aviso.texto.empty()) llamada.Svc().EscribirLog(uint8_t(aviso.nivel), aviso.texto);
  return permitida;
}

}  // namespace api
