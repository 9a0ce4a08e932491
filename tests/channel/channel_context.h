#pragma once
// What the channel tests give the channel code in place of the service: the
// global data module (the test's settings store and CorvanaSvc.ini, the
// channel log kept in memory) and a mobile session's settings.
// Ownership: the pointers are the test's and must outlive the context's use.
// Threads: the test's own.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "foundation/svccontext.h"

namespace channel_test {

struct Contexto : TSvcContext {
  TConfigAlmacen* config = nullptr;
  TIniFile* ini = nullptr;
  std::vector<std::pair<int, std::string>> logChannel;
  TConfigAlmacen* GetConfigAlmacen() override { return config; }
  TIniFile* GetIniServicio() override { return ini; }
  void EscribirLogChannel(uint8_t nivel, const std::string& texto) noexcept override {
    logChannel.emplace_back(nivel, texto);
  }
  // A line of that level and exactly that text was written.
  bool Logged(int nivel, const std::string& texto) const {
    for (auto& l : logChannel)
      if (l.first == nivel && l.second == texto) return true;
    return false;
  }
  // The whole log, one "level text" line each, for failure messages.
  std::string Texto() const {
    std::string t;
    for (auto& l : logChannel) t += std::to_string(l.first) + " " + l.second + "\n";
    return t;
  }
};

class Sesion : public ISesionDatos {
 public:
  std::map<std::string, std::string> ajustes;
  std::string GetAjusteSesion(const std::string& nombre) const override {
    auto it = ajustes.find(nombre);
    return it == ajustes.end() ? std::string() : it->second;
  }
};

}  // namespace channel_test
