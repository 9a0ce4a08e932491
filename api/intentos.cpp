#include "api/booking_intentos.h"

namespace booking {

namespace {

// E-mails are compared without letter case (ASCII letters; other bytes as
// they are), so "Ana@X.com" and "ana@x.com" share one count.
std::string ClaveEmail(std::string_view email) {
  std::string clave(email);
  for (char& c : clave)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return clave;
}

}  // namespace

LimiteAccesos::LimiteAccesos() { SetReloj({}); }

void LimiteAccesos::SetReloj(Reloj reloj) {
  if (!reloj) reloj = [] { return std::chrono::steady_clock::now(); };
  std::lock_guard<std::mutex> lock(mu_);
  reloj_ = std::move(reloj);
}

void LimiteAccesos::Vaciar() {
  std::lock_guard<std::mutex> lock(mu_);
  emails_.clear();
  direcciones_.clear();
}

bool LimiteAccesos::Excede(Mapa& mapa, const std::string& clave, int limite,
                           std::chrono::steady_clock::time_point ahora, bool& avisar) {
  auto it = mapa.find(clave);
  if (it == mapa.end()) return false;
  if (ahora - it->second.inicio >= kVentana) {
    mapa.erase(it);
    return false;
  }
  if (it->second.fallos < limite) return false;
  avisar = !it->second.avisado;
  it->second.avisado = true;
  return true;
}

bool LimiteAccesos::Bloqueado(std::string_view email, std::string_view direccion, std::string& aviso) {
  aviso.clear();
  std::lock_guard<std::mutex> lock(mu_);
  const auto ahora = reloj_();
  bool avisar = false;
  if (!email.empty() && Excede(emails_, ClaveEmail(email), kFallosEmail, ahora, avisar)) {
    if (avisar)
      aviso = "Acceso web rechazado durante 15 minutos: " + std::to_string(kFallosEmail) +
              " intentos fallidos con el email " + std::string(email);
    return true;
  }
  if (!direccion.empty() && Excede(direcciones_, std::string(direccion), kFallosDireccion, ahora, avisar)) {
    if (avisar)
      aviso = "Acceso web rechazado durante 15 minutos: " + std::to_string(kFallosDireccion) +
              " intentos fallidos desde la direcci\xC3\xB3n " + std::string(direccion);
    return true;
  }
  return false;
}

void LimiteAccesos::Contar(Mapa& mapa, const std::string& clave, std::chrono::steady_clock::time_point ahora) {
  auto it = mapa.find(clave);
  if (it == mapa.end()) {
    if (mapa.size() >= kMaxClaves) {
      for (auto i = mapa.begin(); i != mapa.end();) i = ahora - i->second.inicio >= kVentana ? mapa.erase(i) : ++i;
      if (mapa.size() >= kMaxClaves) return;
    }
    it = mapa.emplace(clave, Cuenta{0, ahora, false}).first;
  } else if (ahora - it->second.inicio >= kVentana) {
    it->second = Cuenta{0, ahora, false};
  }
  ++it->second.fallos;
}

void LimiteAccesos::Fallo(std::string_view email, std::string_view direccion) {
  std::lock_guard<std::mutex> lock(mu_);
  const auto ahora = reloj_();
  if (!email.empty()) Contar(emails_, ClaveEmail(email), ahora);
  if (!direccion.empty()) Contar(direcciones_, std::string(direccion), ahora);
}

void LimiteAccesos::Intento(std::string_view email) {
  std::lock_guard<std::mutex> lock(mu_);
  if (!email.empty()) Contar(emails_, ClaveEmail(email), reloj_());
}

void LimiteAccesos::Exito(std::string_view email) {
  std::lock_guard<std::mutex> lock(mu_);
  emails_.erase(ClaveEmail(email));
}

LimiteAccesos& LimiteAccesosWeb() {
  static LimiteAccesos limite;
  return limite;
}

}  // namespace booking
