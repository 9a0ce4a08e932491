#include "api/limiterecuperaciones.h"

#include <utility>
#include <vector>

#include "api/callcontext.h"
#include "foundation/svccontext.h"
#include "platform/db/ibx.h"
#include "platform/errors.h"

namespace api {

bool LimiteRecuperaciones::Recuperar(TIBDatabase& db, std::string_view email, std::string_view direccion,
                                     Aviso& aviso) {
  aviso = {};
  const std::string llamante = ClaveLlamante(direccion);
  const std::string clave = ClaveNombre(email);
  std::vector<Llave> llaves{{Cuenta::Recuperacion, clave, llamante, kRecuperaciones},
                            {Cuenta::Recuperacion, clave, std::string(), kPorCorreo}};
  // Where the account logged in: the log-ins' key of that address.
  const Llave deEntrada{Cuenta::Web, clave, llamante, {}};
  TIntentosAcceso tabla(db, memoria_.Reloj().Hora());
  TIntentosAcceso::Resultado r;
  // No turn: the count is one step on the keys' rows, which two writers
  // never both win (foundation/intentosacceso.h), so no recovery waits for
  // another's, nor is refused because others are in flight.
  EnCuenta(db, tabla, memoria_, [&](AlmacenIntentos& a) {
    if (a.Conocida(deEntrada)) llaves.pop_back();
    r = a.Tomar(llaves);
  });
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
  RegistrarRechazo(llamada, aviso);
  return permitida;
}

}  // namespace api
