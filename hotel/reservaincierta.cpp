#include "hotel/reservaincierta.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "customers/clienteweb.h"
#include "foundation/svccontext.h"
#include "hotel/bloqueoreservas.h"
#include "hotel/reservaweb.h"
#include "platform/db/ibx.h"
#include "platform/db/pool.h"
#include "platform/deadline.h"
#include "platform/servicelog.h"

namespace {

using Reloj = std::chrono::steady_clock;

// A booking whose commit's fate was unknown at its call's deadline.
struct Incierta {
  std::string bd;
  ReservaPorConfirmar reserva;
  Reloj::time_point desde;
  bool guardada = false;  // looked up since, and found stored
  bool buscando = false;  // a save is looking it up now
};

// The process's list, guarded by `mutex`. Never destroyed: a save may end
// while the process exits.
struct Inciertas {
  std::mutex mutex;
  std::vector<Incierta> lista;
};
Inciertas& L() {
  static Inciertas* inciertas = new Inciertas;
  return *inciertas;
}
std::atomic<bool> g_alguna{false};  // L().lista is not empty

// Whether the booking is stored, asked once on a new attachment; none while
// the database cannot say (a lost connection: its server is away).
std::optional<bool> Buscar(TSvcContext& svc, const ReservaPorConfirmar& r) {
  try {
    std::unique_ptr<TIBLease> lease = svc.AbrirConexionHotel();
    TIBQuery q(lease->Database(), lease->Transaction());
    return r.guardada(q);
  } catch (const EIBError& e) {
    // An engine stopped at a consistency check answers nothing until it is
    // restarted: that is no answer to wait for.
    if (!e.IsConnectionLost() || e.IsBugcheck()) throw;
    return std::nullopt;
  }
}

// With the list's mutex held: the entry of `bd` with that locator.
std::vector<Incierta>::iterator Entrada(const std::string& bd, const std::string& localizador) {
  std::vector<Incierta>& lista = L().lista;
  return std::find_if(lista.begin(), lista.end(),
                      [&](const Incierta& i) { return i.bd == bd && i.reserva.localizador == localizador; });
}

// With the list's mutex held: forgets what is past its time.
void Olvidar(TSvcContext& svc) {
  std::vector<Incierta>& lista = L().lista;
  const Reloj::time_point ahora = Reloj::now();
  std::erase_if(lista, [&](const Incierta& i) {
    const bool pasada = !i.buscando && ahora - i.desde >= kRecuerdoReservaIncierta;
    if (pasada && !i.guardada)
      svc.EscribirLog(kLogWarning, "No se ha podido saber si la reserva " + i.reserva.localizador +
                                       " quedó guardada: el hotel debe comprobarlo");
    return pasada;
  });
  g_alguna = !lista.empty();
}

// Looks up once each unknown booking of `bd` that no other save is looking
// up, and logs what it finds: one stored is kept for its repeats, one not
// stored is forgotten.
void BuscarInciertas(TSvcContext& svc, const std::string& bd) {
  std::vector<ReservaPorConfirmar> porBuscar;
  {
    std::lock_guard<std::mutex> lock(L().mutex);
    Olvidar(svc);
    for (Incierta& i : L().lista)
      if (i.bd == bd && !i.guardada && !i.buscando) {
        i.buscando = true;
        porBuscar.push_back(i.reserva);
      }
  }
  std::optional<bool> guardada;
  auto fin = [&](const ReservaPorConfirmar& r) {
    std::lock_guard<std::mutex> lock(L().mutex);
    const auto it = Entrada(bd, r.localizador);
    if (it == L().lista.end()) return;
    it->buscando = false;
    if (guardada && *guardada) it->guardada = true;
    if (guardada && !*guardada) L().lista.erase(it);
    g_alguna = !L().lista.empty();
  };
  for (const ReservaPorConfirmar& r : porBuscar) {
    guardada.reset();
    try {
      guardada = Buscar(svc, r);
    } catch (...) {
      fin(r);
      throw;
    }
    fin(r);
    if (!guardada) continue;
    svc.EscribirLog(kLogWarning,
                    *guardada
                        ? "La reserva " + r.localizador +
                              ", que no se supo si quedó guardada, quedó guardada; su evento y su aviso al "
                              "Channel Manager no se han hecho"
                        : "La reserva " + r.localizador + ", que no se supo si quedó guardada, no quedó guardada");
  }
}

}  // namespace

EReservaIncierta::EReservaIncierta(const std::string& localizador)
    : Exception("No se ha podido confirmar si la reserva " + localizador +
                " quedó guardada; no la repita: el hotel se lo confirmará"),
      localizador_(localizador) {}

void ConfirmarReservaWeb(TIBTransaction& tr, TSvcContext& svc, const std::string& bd, const ReservaPorConfirmar& r) {
  try {
    tr.Commit();
    return;
  } catch (const EIBError& e) {
    if (!e.IsConnectionLost() || e.IsBugcheck()) throw;
    // The server may have carried out the commit before the connection went:
    // the booking is looked for while the server comes back.
    const Reloj::time_point fin = CallDeadline::Current().value_or(Reloj::now() + kEsperaBloqueoReservas);
    while (Reloj::now() < fin) {
      if (const std::optional<bool> guardada = Buscar(svc, r)) {
        if (!*guardada) throw;
        svc.EscribirLog(kLogWarning,
                        "La conexión se perdió al confirmar la reserva " + r.localizador + ", que quedó guardada");
        return;
      }
      std::this_thread::sleep_until(std::min(fin, Reloj::now() + std::chrono::milliseconds(200)));
    }
  }
  {
    std::lock_guard<std::mutex> lock(L().mutex);
    L().lista.push_back({.bd = bd, .reserva = r, .desde = Reloj::now()});
    g_alguna = true;
  }
  svc.EscribirLog(kLogWarning, "No se sabe si la reserva " + r.localizador +
                                   " quedó guardada: la conexión con la base de datos se perdió al confirmarla y no "
                                   "volvió a tiempo; se buscará en el próximo guardado");
  throw EReservaIncierta(r.localizador);
}

std::optional<std::string> ReservaRepetida(TSvcContext& svc, const std::string& bd, const std::string& firma) {
  if (!g_alguna.load()) return std::nullopt;
  BuscarInciertas(svc, bd);
  std::lock_guard<std::mutex> lock(L().mutex);
  for (const Incierta& i : L().lista) {
    if (i.bd != bd || i.reserva.firma != firma) continue;
    if (!i.guardada) {
      svc.EscribirLog(kLogWarning, "Una reserva repite la reserva " + i.reserva.localizador +
                                       ", que no se sabe si quedó guardada: no se guarda otra");
      throw EReservaIncierta(i.reserva.localizador);
    }
    svc.EscribirLog(kLogInfo, "Una reserva repite la reserva " + i.reserva.localizador +
                                  ", que quedó guardada: se responde su localizador");
    return i.reserva.localizador;
  }
  return std::nullopt;
}

std::string FirmaReservaWeb(const booking::CabeceraWeb& cab, const booking::ClienteWeb* cliente) {
  std::string firma = cab.titular;
  firma.append("|").append(cab.telefono);
  if (cliente) firma.append("|").append(cliente->documento).append("|").append(cliente->email);
  return firma;
}
