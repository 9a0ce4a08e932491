#include "api/limitecredenciales.h"

#include <utility>

namespace api {

namespace {

using Turno = TIntentosAcceso::Turno;

}  // namespace

LimiteCredenciales::Veredicto LimiteCredenciales::Comprobar(std::string_view seccion, std::string_view direccion,
                                                            Origen origen, const std::function<bool()>& correcta,
                                                            Aviso& aviso) {
  aviso = {};
  const std::string clave = ClaveNombre(seccion);
  const Llave deDireccion{Cuenta::Credenciales, clave, ClaveLlamante(direccion), kPorDireccion};
  const Llave deSeccion{Cuenta::Credenciales, clave, std::string(), kSeccion};
  const std::string nombre = ClaveDe({}, deDireccion);
  std::lock_guard<std::mutex> lock(mu_);
  const RelojLimite::Instante ahora = reloj_.Ahora();
  // A count of wrong pairs runs its window from its first, 15 minutes.
  auto enVentana = [ahora](const Contador& c) { return c.fallos > 0 && !Vencida(c.inicio, ahora); };
  auto contar = [&](Contador& c) {
    if (!enVentana(c)) c = {.inicio = ahora, .ultimo = c.ultimo};
    ++c.fallos;
  };
  Contador& seccionEntera = secciones_[clave];
  // An address is only looked up until a pair from it is compared: refusals
  // make no entry, so a flood of new addresses fills nothing.
  Par* const visto = pares_.Buscar(nombre);
  // A known address, or a proxy's that every caller shares, is never slowed.
  const bool exenta = origen == Origen::ProxyCompartido || (visto && visto->conocida);
  if (!exenta) {
    if (visto && enVentana(visto->cuenta) && visto->cuenta.fallos >= kPorDireccion.maximo) {
      if (!std::exchange(visto->cuenta.avisado, true))
        aviso = AvisoDe(deDireccion, TIntentosAcceso::Resultado{.turno = Turno::Bloqueado});
      return Veredicto::Bloqueadas;
    }
    if (enVentana(seccionEntera) && seccionEntera.fallos >= kSeccion.Desde() &&
        ahora - seccionEntera.ultimo < std::chrono::seconds(kSeccion.pausaSegundos))
      return Veredicto::Frenadas;
    seccionEntera.ultimo = ahora;  // the section's last check of an address it does not know
  }
  const bool bien = correcta();
  Par* par = pares_.Entrada(nombre, Par{.cuenta = Contador::Nuevo(ahora)}, [&](const Par& p) {
    return !p.conocida && (p.cuenta.fallos == 0 || Vencida(p.cuenta.inicio, ahora));
  });
  if (bien) {
    if (par) par->conocida = true;
    return Veredicto::Correctas;
  }
  if (par) contar(par->cuenta);
  contar(seccionEntera);
  // The line that the section slows down, once per window, by the first pair
  // that the slowing holds.
  if (!exenta && seccionEntera.fallos >= kSeccion.Desde() && !std::exchange(seccionEntera.avisado, true))
    aviso = AvisoDe(deSeccion, TIntentosAcceso::Resultado{.avisar = true, .fallos = seccionEntera.fallos});
  return Veredicto::Incorrectas;
}

void LimiteCredenciales::SetReloj(RelojLimite::Fuente reloj) {
  std::lock_guard<std::mutex> lock(mu_);
  reloj_.Fijar(std::move(reloj));
}

void LimiteCredenciales::Vaciar() {
  std::lock_guard<std::mutex> lock(mu_);
  pares_.Vaciar();
  secciones_.clear();
}

LimiteCredenciales& LimiteCredencialesProceso() {
  static LimiteCredenciales limite;
  return limite;
}

}  // namespace api
