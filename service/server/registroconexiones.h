#pragma once
// The "Conexión establecida" lines of new REST sessions, at most one per
// client address a minute: the first session from an address in its minute
// is logged; the sessions that follow it within that minute are only
// counted, and once the minute has ended one line "N conexiones más desde A
// en el último minuto" says how many there were. A client that starts a
// session per request thus writes two lines a minute, not one per request.
//
// Ownership and lifetime: the service container owns one for its REST
// server's life. Memory: one entry per address with a minute still running,
// at most kMaxDirecciones (an address beyond them is logged every time).
// Threads: any; one mutex guards the entries.
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class TRegistroConexiones {
 public:
  using Reloj = std::function<std::chrono::steady_clock::time_point()>;
  static constexpr std::chrono::minutes kVentana{1};
  static constexpr std::size_t kMaxDirecciones = 100000;

  // A steady clock unless a test gives another.
  explicit TRegistroConexiones(Reloj reloj = {});

  // A new session from `direccion`: the information lines to write now, in
  // order (the counts of minutes that have ended, then this session's
  // "Conexión establecida: A" when it is the first of its address's minute).
  std::vector<std::string> NuevaSesion(const std::string& direccion);

 private:
  struct Minuto {
    std::chrono::steady_clock::time_point inicio;
    long mas = 0;  // sessions after the first
  };

  Reloj reloj_;
  std::mutex mu_;
  std::unordered_map<std::string, Minuto> direcciones_;
  // The addresses in the order their minutes started: the ended ones at the front.
  std::deque<std::pair<std::chrono::steady_clock::time_point, std::string>> orden_;
};
