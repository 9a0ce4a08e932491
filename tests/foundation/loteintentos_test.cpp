// The log-in attempt counts a process keeps and writes to the shared table
// in batches, on real embedded databases: its own counts seen at once, a
// batch in the table within a second, the bound shared with another
// process once its batch is written, counts of two processes at once on one
// key all kept, and what a process holds written when its engine ends.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/intentosacceso.h"
#include "foundation/loteintentos.h"
#include "support/child_process.h"
#include "support/testdb.h"

namespace {

using Cuenta = TIntentosAcceso::Cuenta;
using Llave = TIntentosAcceso::Llave;
using Turno = TIntentosAcceso::Turno;
using Clock = std::chrono::steady_clock;

const TIntentosAcceso::Limite kCinco{5, 0, 0};
const Llave kAna{Cuenta::Web, "ana@x.com", "192.0.2.1", kCinco};

// The key's count in the table: "" for none.
std::string Fallos(TestDb& t, const Llave& llave) {
  return t.Valor("SELECT FIRST 1 FALLOS FROM INTENTOS_ACCESO WHERE TIPO_='" + std::string(1, char(llave.cuenta)) +
                 "' AND CLAVE_='" + llave.clave + "' AND DIRECCION_='" + llave.direccion + "' ORDER BY NUMERO_ DESC");
}

// When the table first shows `fallos` for the key, looked at every 10 ms
// until `hasta`; nullopt when it does not by then.
std::optional<Clock::time_point> Escrito(TestDb& t, const Llave& llave, const std::string& fallos,
                                         Clock::time_point hasta) {
  for (;;) {
    const Clock::time_point ahora = Clock::now();
    if (Fallos(t, llave) == fallos) return ahora;
    if (ahora > hasta) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

TEST(LoteIntentos, ItsOwnCountsAreSeenAtOnceAndTheOtherProcessesWithinASecond) {
  TestDb t;
  TIBDatabase otra;
  otra.DatabaseName = t.path;
  otra.Open();
  TLoteIntentos lote, otroProceso;
  Clock::time_point ultimo;
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(TIntentosAcceso(t.db).Tomar({kAna}, lote).turno, Turno::Concedido) << i;
    ultimo = Clock::now();
  }
  // This process at once, at its bound, reporting it; the count in the
  // table within a second of the last.
  const TIntentosAcceso::Resultado r = TIntentosAcceso(t.db).Comprobar({kAna}, lote);
  EXPECT_EQ(r.turno, Turno::Bloqueado);
  EXPECT_TRUE(r.avisar);
  const auto escrito = Escrito(t, kAna, "5", ultimo + std::chrono::seconds(2));
  ASSERT_TRUE(escrito.has_value());
  EXPECT_LE(*escrito - ultimo, std::chrono::seconds(1));
  // The other process, on its own attachment, from then on, the report written with the count.
  const TIntentosAcceso::Resultado otro = TIntentosAcceso(otra).Tomar({kAna}, otroProceso);
  EXPECT_EQ(otro.turno, Turno::Bloqueado);
  EXPECT_FALSE(otro.avisar);
  // A success in the other closes the window for both, once written.
  TIntentosAcceso(otra).Exito(kAna, otroProceso);
  EXPECT_EQ(TIntentosAcceso(otra).Comprobar({kAna}, otroProceso).turno, Turno::Concedido);
  otroProceso.Escribir();
  EXPECT_EQ(TIntentosAcceso(t.db).Comprobar({kAna}, lote).turno, Turno::Concedido);
  EXPECT_TRUE(TIntentosAcceso(t.db).Conocida(kAna));
}

constexpr int kFallosPorProceso = 40;

// The other process: its failures on the key, 5 ms apart (so that batches
// are written while the test's own are), then the end of its engine, which
// writes what its lote still holds.
int OtroProcesoContando(const std::vector<std::string>& args) {
  static TLoteIntentos lote;  // as a bound's: written only by its thread and the engine's end
  TIBDatabase db;
  db.DatabaseName = args.at(0);
  db.Open();
  for (int i = 0; i < kFallosPorProceso; ++i) {
    TIntentosAcceso(db).Contar({kAna}, lote);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return 0;  // main() then ends the engine (EndFirebirdClient)
}
testsupport::ChildRegistrar kOtroProcesoContando("lote-otro-proceso", OtroProcesoContando);

// Two processes counting failures on one key at once, each writing its
// batches while the other does: the table keeps every failure of both, the
// other's last ones written as its engine ended; and each process's bound
// holds its whole count once written.
TEST(LoteIntentos, TwoProcessesCountingOneKeyAtOnceLoseNoFailureAndShareTheBound) {
  TestDb t;
  TLoteIntentos lote;
  int otro = -1;
  std::thread proceso([&] { otro = testsupport::RunChild("lote-otro-proceso", {t.path}); });
  for (int i = 0; i < kFallosPorProceso; ++i) {
    TIntentosAcceso(t.db).Contar({kAna}, lote);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  proceso.join();
  EXPECT_EQ(otro, 0);
  lote.Escribir();
  EXPECT_EQ(Fallos(t, kAna), std::to_string(2 * kFallosPorProceso));
  EXPECT_EQ(TIntentosAcceso(t.db).Tomar({kAna}, lote).turno, Turno::Bloqueado);
}

}  // namespace
