#pragma once
// The texts of the statements this test program executes through fbclient
// while a test notes them, from every thread (the server's workers, the
// settings store's own attachment): what a call asks of the database, seen
// where it leaves the process, so that a test can say which statements a
// call runs and which it no longer does.
//
//   SentenciasEjecutadas::Empezar();
//   ... the call ...
//   std::vector<std::string> textos = SentenciasEjecutadas::Terminar();
//
// sentencias_ejecutadas.cpp defines fbclient's isc_dsql_prepare,
// isc_dsql_execute and isc_dsql_execute2 for the whole test program, each
// handing on to the library's own (dlsym with RTLD_NEXT). A statement
// prepared before noting began counts too (prepared texts are always
// remembered, by handle).
// Ownership and lifetime: what is noted lives in statics until Terminar
// hands it over. Threads: noting runs beside calls on any thread (a mutex
// guards it); Empezar and Terminar on the test's.
#include <dlfcn.h>
#include <ibase.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace SentenciasEjecutadas {
namespace detalle {

inline std::mutex mutex;
inline std::unordered_map<isc_stmt_handle, std::string> preparadas;  // the last text prepared on each handle
inline std::atomic<bool> notando{false};
inline std::vector<std::string> ejecutadas;
// fbclient's isc_dsql_execute calls its isc_dsql_execute2, ours too: a
// statement is noted where it enters, not again inside.
inline thread_local bool dentro = false;

template <class F>
F Siguiente(const char* nombre) {
  void* f = dlsym(RTLD_NEXT, nombre);
  if (!f) {
    std::fprintf(stderr, "fbclient has no %s\n", nombre);
    std::abort();
  }
  return reinterpret_cast<F>(f);
}

inline void Anotar(const isc_stmt_handle* stmt) {
  if (dentro || !notando.load(std::memory_order_relaxed)) return;
  std::lock_guard lock(mutex);
  const auto it = preparadas.find(*stmt);
  ejecutadas.push_back(it == preparadas.end() ? std::string("(a statement prepared elsewhere)") : it->second);
}

// Runs `ejecutar` noted as one execution of `stmt`.
template <class F>
ISC_STATUS Ejecutar(const isc_stmt_handle* stmt, F&& ejecutar) {
  Anotar(stmt);
  const bool antes = dentro;
  dentro = true;
  const ISC_STATUS r = ejecutar();
  dentro = antes;
  return r;
}

}  // namespace detalle

// Notes every statement executed from now on (forgetting those noted before).
inline void Empezar() {
  std::lock_guard lock(detalle::mutex);
  detalle::ejecutadas.clear();
  detalle::notando = true;
}

// Stops noting; the texts executed since Empezar, in order.
inline std::vector<std::string> Terminar() {
  detalle::notando = false;
  std::lock_guard lock(detalle::mutex);
  return std::exchange(detalle::ejecutadas, {});
}

}  // namespace SentenciasEjecutadas
