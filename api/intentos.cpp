#include "api/intentos.h"

#include <ctime>

#include "api/callcontext.h"
#include "foundation/svccontext.h"
#include "platform/db/ibx.h"
#include "platform/servicelog.h"

namespace api {

namespace {

bool Vencida(std::chrono::nanoseconds inicio, std::chrono::nanoseconds ahora) {
  return ahora - inicio >= LimiteIntentos::kVentana;
}

// A moment of the system clock as the local date and time, to the millisecond.
TDateTime HoraLocal(std::chrono::system_clock::time_point t) {
  using namespace std::chrono;
  const auto segundos = floor<seconds>(t);
  const std::time_t s = system_clock::to_time_t(segundos);
  std::tm tm{};
  localtime_r(&s, &tm);
  return EncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                        int(duration_cast<milliseconds>(t - segundos).count()));
}

std::string TextoRechazo(LimiteIntentos::Cuenta cuenta, const std::string& clave) {
  const bool web = cuenta == LimiteIntentos::Cuenta::Web;
  return (web ? "Acceso web rechazado durante 15 minutos: " : "Acceso rechazado durante 15 minutos: ") +
         std::to_string(LimiteIntentos::kFallosCuenta) +
         (web ? " intentos fallidos con el email " : " intentos fallidos del usuario ") + clave;
}

std::string ClaveMemoria(std::string_view base, const std::string& clave) {
  std::string k(base);
  k += '\n';
  k += clave;
  return k;
}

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

LimiteIntentos::LimiteIntentos() = default;

void LimiteIntentos::SetReloj(Reloj reloj) {
  std::lock_guard<std::mutex> lock(mu_);
  reloj_ = std::move(reloj);
}

void LimiteIntentos::Vaciar() {
  std::lock_guard<std::mutex> lock(mu_);
  web_.clear();
  personal_.clear();
  direcciones_.clear();
}

LimiteIntentos::Instante LimiteIntentos::Ahora() const {
  return reloj_ ? reloj_().time_since_epoch() : std::chrono::steady_clock::now().time_since_epoch();
}

std::optional<TDateTime> LimiteIntentos::HoraFija() {
  std::lock_guard<std::mutex> lock(mu_);
  if (!reloj_) return std::nullopt;
  return HoraLocal(reloj_());
}

// ---------------------------------------------------------------- in memory

bool LimiteIntentos::BloqueadoEnMemoria(std::string_view base, Cuenta cuenta, const std::string& clave,
                                        std::string& aviso) {
  std::lock_guard<std::mutex> lock(mu_);
  Mapa& mapa = Cuentas(cuenta);
  auto it = mapa.find(ClaveMemoria(base, clave));
  if (it == mapa.end()) return false;
  if (Vencida(it->second.inicio, Ahora())) {
    mapa.erase(it);
    return false;
  }
  if (it->second.fallos < kFallosCuenta) return false;
  if (!it->second.avisado) {
    it->second.avisado = true;
    aviso = TextoRechazo(cuenta, clave);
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

void LimiteIntentos::FalloEnMemoria(std::string_view base, Cuenta cuenta, const std::string& clave) {
  std::lock_guard<std::mutex> lock(mu_);
  Contar(Cuentas(cuenta), ClaveMemoria(base, clave), Ahora());
}

void LimiteIntentos::ExitoEnMemoria(std::string_view base, Cuenta cuenta, const std::string& clave) {
  std::lock_guard<std::mutex> lock(mu_);
  Cuentas(cuenta).erase(ClaveMemoria(base, clave));
}

void LimiteIntentos::FalloDeDireccion(std::string_view direccion, std::string& aviso) {
  if (direccion.empty()) return;
  std::lock_guard<std::mutex> lock(mu_);
  Contador* d = Contar(direcciones_, std::string(direccion), Ahora());
  if (d && d->fallos > kFallosDireccion && !d->avisado) {
    d->avisado = true;
    aviso = "M\xC3\xA1s de " + std::to_string(kFallosDireccion) + " intentos fallidos de acceso desde la direcci\xC3\xB3n " +
            std::string(direccion) + " en 15 minutos";
  }
}

bool LimiteIntentos::Bloqueado(Cuenta cuenta, std::string_view nombre, std::string& aviso) {
  aviso.clear();
  return BloqueadoEnMemoria({}, cuenta, Clave(nombre), aviso);
}

void LimiteIntentos::Fallo(Cuenta cuenta, std::string_view nombre, std::string_view direccion, std::string& aviso) {
  aviso.clear();
  FalloEnMemoria({}, cuenta, Clave(nombre));
  FalloDeDireccion(direccion, aviso);
}

// ---------------------------------------------------------------- on a database

bool LimiteIntentos::Bloqueado(TIBDatabase& db, Cuenta cuenta, std::string_view nombre, std::string& aviso) {
  aviso.clear();
  const std::string clave = Clave(nombre);
  TIntentosAcceso tabla(db, HoraFija());
  if (!tabla.Disponible()) return BloqueadoEnMemoria(db.DatabaseName, cuenta, clave, aviso);
  bool avisar = false;
  if (!tabla.Bloqueado(cuenta, clave, avisar)) return false;
  if (avisar) aviso = TextoRechazo(cuenta, clave);
  return true;
}

void LimiteIntentos::Anotar(TIBDatabase& db, Cuenta cuenta, std::string_view nombre, EnTabla enTabla,
                            EnMemoria enMemoria) {
  const std::string clave = Clave(nombre);
  TIntentosAcceso tabla(db, HoraFija());
  if (tabla.Disponible())
    (tabla.*enTabla)(cuenta, clave);
  else
    (this->*enMemoria)(db.DatabaseName, cuenta, clave);
}

void LimiteIntentos::Intento(TIBDatabase& db, Cuenta cuenta, std::string_view nombre) {
  Anotar(db, cuenta, nombre, &TIntentosAcceso::Fallo, &LimiteIntentos::FalloEnMemoria);
}

void LimiteIntentos::Fallo(TIBDatabase& db, Cuenta cuenta, std::string_view nombre, std::string_view direccion,
                           std::string& aviso) {
  aviso.clear();
  Intento(db, cuenta, nombre);
  FalloDeDireccion(direccion, aviso);
}

void LimiteIntentos::Exito(TIBDatabase& db, Cuenta cuenta, std::string_view nombre) {
  Anotar(db, cuenta, nombre, &TIntentosAcceso::Exito, &LimiteIntentos::ExitoEnMemoria);
}

LimiteIntentos& LimiteIntentosLogin() {
  static LimiteIntentos limite;
  return limite;
}

bool IntentoRechazado(CallContext& llamada, TIBDatabase& db, LimiteIntentos::Cuenta cuenta, std::string_view nombre) {
  std::string aviso;
  if (!LimiteIntentosLogin().Bloqueado(db, cuenta, nombre, aviso)) return false;
  if (!aviso.empty()) llamada.Svc().EscribirLog(kLogError, aviso);
  return true;
}

void IntentoFallido(CallContext& llamada, TIBDatabase& db, LimiteIntentos::Cuenta cuenta, std::string_view nombre) {
  std::string aviso;
  LimiteIntentosLogin().Fallo(db, cuenta, nombre, llamada.DireccionCliente(), aviso);
  if (!aviso.empty()) llamada.Svc().EscribirLog(kLogWarning, aviso);
}

}  // namespace api
