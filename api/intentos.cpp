#include "api/intentos.h"

#include "api/callcontext.h"
#include "foundation/svccontext.h"
#include "platform/servicelog.h"

namespace api {

namespace {

using Instante = std::chrono::steady_clock::time_point;

bool Vencida(Instante inicio, Instante ahora) { return ahora - inicio >= LimiteIntentos::kVentana; }

}  // namespace

std::string LimiteIntentos::Clave(std::string_view nombre) {
  auto blanco = [](char c) { return c == ' ' || c == '\t'; };
  while (!nombre.empty() && blanco(nombre.front())) nombre.remove_prefix(1);
  while (!nombre.empty() && blanco(nombre.back())) nombre.remove_suffix(1);
  std::string clave(nombre);
  for (char& c : clave)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return clave;
}

LimiteIntentos::LimiteIntentos() { SetReloj({}); }

void LimiteIntentos::SetReloj(Reloj reloj) {
  if (!reloj) reloj = [] { return std::chrono::steady_clock::now(); };
  std::lock_guard<std::mutex> lock(mu_);
  reloj_ = std::move(reloj);
}

void LimiteIntentos::Vaciar() {
  std::lock_guard<std::mutex> lock(mu_);
  web_.clear();
  personal_.clear();
  direcciones_.clear();
}

bool LimiteIntentos::Bloqueado(Cuenta cuenta, std::string_view nombre, std::string& aviso) {
  aviso.clear();
  const std::string clave = Clave(nombre);
  std::lock_guard<std::mutex> lock(mu_);
  Mapa& mapa = Cuentas(cuenta);
  auto it = mapa.find(clave);
  if (it == mapa.end()) return false;
  if (Vencida(it->second.inicio, reloj_())) {
    mapa.erase(it);
    return false;
  }
  if (it->second.fallos < kFallosCuenta) return false;
  if (!it->second.avisado) {
    it->second.avisado = true;
    aviso = (cuenta == Cuenta::Web ? "Acceso web rechazado durante 15 minutos: " : "Acceso rechazado durante 15 minutos: ") +
            std::to_string(kFallosCuenta) +
            (cuenta == Cuenta::Web ? " intentos fallidos con el email " : " intentos fallidos del usuario ") + clave;
  }
  return true;
}

LimiteIntentos::Contador* LimiteIntentos::Contar(Mapa& mapa, const std::string& clave, Instante ahora) {
  auto it = mapa.find(clave);
  if (it == mapa.end()) {
    if (mapa.size() >= kMaxClaves) {
      for (auto i = mapa.begin(); i != mapa.end();) i = Vencida(i->second.inicio, ahora) ? mapa.erase(i) : ++i;
      if (mapa.size() >= kMaxClaves) return nullptr;
    }
    it = mapa.emplace(clave, Contador{0, ahora, false}).first;
  } else if (Vencida(it->second.inicio, ahora)) {
    it->second = Contador{0, ahora, false};
  }
  ++it->second.fallos;
  return &it->second;
}

void LimiteIntentos::Fallo(Cuenta cuenta, std::string_view nombre, std::string_view direccion, std::string& aviso) {
  aviso.clear();
  const std::string clave = Clave(nombre);
  std::lock_guard<std::mutex> lock(mu_);
  const Instante ahora = reloj_();
  Contar(Cuentas(cuenta), clave, ahora);
  if (direccion.empty()) return;
  Contador* d = Contar(direcciones_, std::string(direccion), ahora);
  if (d && d->fallos > kFallosDireccion && !d->avisado) {
    d->avisado = true;
    aviso = "M\xC3\xA1s de " + std::to_string(kFallosDireccion) + " intentos fallidos de acceso desde la direcci\xC3\xB3n " +
            std::string(direccion) + " en 15 minutos";
  }
}

void LimiteIntentos::Intento(Cuenta cuenta, std::string_view nombre) {
  const std::string clave = Clave(nombre);
  std::lock_guard<std::mutex> lock(mu_);
  Contar(Cuentas(cuenta), clave, reloj_());
}

void LimiteIntentos::Exito(Cuenta cuenta, std::string_view nombre) {
  const std::string clave = Clave(nombre);
  std::lock_guard<std::mutex> lock(mu_);
  Cuentas(cuenta).erase(clave);
}

LimiteIntentos& LimiteIntentosLogin() {
  static LimiteIntentos limite;
  return limite;
}

bool IntentoRechazado(CallContext& llamada, LimiteIntentos::Cuenta cuenta, std::string_view nombre) {
  std::string aviso;
  if (!LimiteIntentosLogin().Bloqueado(cuenta, nombre, aviso)) return false;
  if (!aviso.empty()) llamada.Svc().EscribirLog(kLogError, aviso);
  return true;
}

void IntentoFallido(CallContext& llamada, LimiteIntentos::Cuenta cuenta, std::string_view nombre) {
  std::string aviso;
  LimiteIntentosLogin().Fallo(cuenta, nombre, llamada.DireccionCliente(), aviso);
  if (!aviso.empty()) llamada.Svc().EscribirLog(kLogWarning, aviso);
}

}  // namespace api
