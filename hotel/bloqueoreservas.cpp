#include "hotel/bloqueoreservas.h"

#include <algorithm>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/deadline.h"

namespace {

using Reloj = std::chrono::steady_clock;

// Runs one locking SELECT of one row, retrying a lock held by another
// transaction with pauses of 5, 10, then 20 ms until `limite` has passed.
// The pause stays short: a save that has waited long must not keep losing
// the row to newcomers that retry sooner than it does (a longer cap let
// waiting saves run out of time while later ones went through). The row is locked when it is fetched: ExecQuery
// fetches the first one.
void BloquearFila(TIBSQL& sql, std::string_view select, const SqlParam& clave, Reloj::time_point limite,
                  const std::string& que) {
  std::chrono::milliseconds pausa{5};
  for (;;) {
    try {
      SetSQL(sql, {select});
      BindParams(sql, {clave});
      sql.ExecQuery();
      sql.Close();
      return;
    } catch (const EIBError& e) {
      if (!e.IsKeyOrLockConflict()) throw;
      const Reloj::time_point ahora = Reloj::now();
      if (ahora >= limite)
        throw EBloqueoReservas("Otra reserva se está guardando a la vez (" + que +
                               "); no se pudo guardar esta reserva. Inténtelo de nuevo.");
      std::this_thread::sleep_for(std::min<Reloj::duration>(pausa, limite - ahora));
      pausa = std::min(pausa * 2, std::chrono::milliseconds(20));
    }
  }
}

// Locks the room-type rows of one table in code order, each code once.
// `select` names the table's key as the parameter `clave`.
void BloquearTipos(TIBSQL& sql, std::vector<std::string> tipos, std::string_view select, std::string_view clave,
                   Reloj::time_point limite) {
  std::sort(tipos.begin(), tipos.end());
  tipos.erase(std::unique(tipos.begin(), tipos.end()), tipos.end());
  for (const std::string& tipo : tipos) {
    if (tipo.empty()) continue;
    BloquearFila(sql, select, SqlParam(clave, tipo), limite, "tipo de habitación " + tipo);
  }
}

// Until when a save waits: `espera` from now, else its call's deadline, else
// the default wait.
Reloj::time_point Limite(const EsperaBloqueo& espera) {
  if (espera) return Reloj::now() + *espera;
  if (const std::optional<CallDeadline::Clock::time_point> fin = CallDeadline::Current()) return *fin;
  return Reloj::now() + kEsperaBloqueoReservas;
}

}  // namespace

void BloquearReserva(TIBSQL& sql, std::vector<std::string> tiposHabitacion, int32_t serie, EsperaBloqueo espera) {
  const Reloj::time_point limite = Limite(espera);
  BloquearTipos(sql, std::move(tiposHabitacion),
                "SELECT TIPOHABITACION_ FROM TIPOHABITACION WHERE TIPOHABITACION_=:TIPOHABITACION_ WITH LOCK",
                "TIPOHABITACION_", limite);
  if (serie > 0)
    BloquearFila(sql, "SELECT SERIE_ FROM SERIE WHERE SERIE_=:SERIE_ WITH LOCK", SqlParam("SERIE_", serie), limite,
                 "serie " + std::to_string(serie));
}

void BloquearTodosLosTipos(TIBSQL& sql, EsperaBloqueo espera) {
  std::vector<std::string> tipos;
  TIBQuery query(sql.Database(), sql.Transaction());
  OpenSQL(query, {"SELECT TIPOHABITACION_ FROM TIPOHABITACION"});
  for (; !query.Eof(); query.Next()) tipos.push_back(query.Fields(0).AsString());
  query.Close();
  BloquearReserva(sql, std::move(tipos), 0, espera);
}

void BloquearReservaV4(TIBSQL& sql, std::vector<std::string> tiposHabitacion, EsperaBloqueo espera) {
  BloquearTipos(sql, std::move(tiposHabitacion), "SELECT TIPOHAB_ FROM TIPOHAB WHERE TIPOHAB_=:TIPOHAB_ WITH LOCK",
                "TIPOHAB_", Limite(espera));
}
