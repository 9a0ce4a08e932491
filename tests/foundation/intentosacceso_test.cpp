// The failed log-in counts kept in the database, on real embedded databases:
// shared by separate attachments, the window on a fixed clock, a burst of
// failures from many attachments at once, expired rows removed, and a
// database without the table.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/intentosacceso.h"
#include "platform/datetime.h"
#include "support/testdb.h"

namespace {

using Cuenta = TIntentosAcceso::Cuenta;

// One minute and one millisecond as TDateTime offsets.
constexpr double kMinuto = 1.0 / (24 * 60);
constexpr double kMs = 1.0 / (24 * 60 * 60 * 1000);

// Another attachment to the fixture's database: what another service
// process on that database works on.
struct Conexion {
  explicit Conexion(const std::string& path) {
    db.DatabaseName = path;
    db.Open();
  }
  TIBDatabase db;
};

class IntentosAccesoTest : public ::testing::Test {
 protected:
  // Each operation through an object of its own, as each call makes one.
  bool Bloqueado(TIBDatabase& db, const std::string& clave, std::optional<TDateTime> hora, bool* avisar = nullptr,
                 Cuenta cuenta = Cuenta::Web) {
    bool aviso = false;
    const bool bloqueado = TIntentosAcceso(db, hora).Bloqueado(cuenta, clave, aviso);
    if (avisar) *avisar = aviso;
    return bloqueado;
  }
  void Fallo(TIBDatabase& db, const std::string& clave, std::optional<TDateTime> hora, Cuenta cuenta = Cuenta::Web) {
    TIntentosAcceso(db, hora).Fallo(cuenta, clave);
  }
  std::string Fila(const std::string& tipo, const std::string& clave) {
    return t.Valor("SELECT FALLOS || '/' || AVISADO FROM INTENTOS_ACCESO WHERE TIPO_='" + tipo + "' AND CLAVE_='" +
                   clave + "'");
  }

  TestDb t;
  const TDateTime t0 = EncodeDateTime(2026, 3, 10, 9, 30, 0);
};

// Five failures through one attachment refuse the sixth through another;
// the refusal is reported once, by whichever finds it first; a success
// through either clears it for both.
TEST_F(IntentosAccesoTest, TwoAttachmentsShareOneCount) {
  Conexion otra(t.path);
  struct Caso {
    const char* nombre;
    TIBDatabase* exito;
  };
  for (const Caso& c : {Caso{"cleared where it failed", &t.db}, Caso{"cleared by the other", &otra.db}}) {
    SCOPED_TRACE(c.nombre);
    for (int i = 0; i < 4; ++i) Fallo(t.db, "ana@x.com", t0);
    EXPECT_FALSE(Bloqueado(otra.db, "ana@x.com", t0));
    Fallo(t.db, "ana@x.com", t0);
    bool avisar = false;
    EXPECT_TRUE(Bloqueado(otra.db, "ana@x.com", t0, &avisar));
    EXPECT_TRUE(avisar);
    EXPECT_TRUE(Bloqueado(t.db, "ana@x.com", t0, &avisar));
    EXPECT_FALSE(avisar);
    // The same name of the other kind, and another name, are other accounts.
    EXPECT_FALSE(Bloqueado(otra.db, "ana@x.com", t0, nullptr, Cuenta::Personal));
    EXPECT_FALSE(Bloqueado(otra.db, "eva@x.com", t0));
    TIntentosAcceso(*c.exito, t0).Exito(Cuenta::Web, "ana@x.com");
    EXPECT_FALSE(Bloqueado(t.db, "ana@x.com", t0));
    EXPECT_FALSE(Bloqueado(otra.db, "ana@x.com", t0));
    EXPECT_EQ(Fila("W", "ana@x.com"), "");
  }
}

// The window runs 15 minutes from the first failure, whatever came later;
// a failure after it starts a new window, which reports its refusal again.
TEST_F(IntentosAccesoTest, TheWindowEndsFifteenMinutesAfterTheFirstFailure) {
  Fallo(t.db, "admin", t0, Cuenta::Personal);
  for (int i = 0; i < 4; ++i) Fallo(t.db, "admin", t0 + 10 * kMinuto, Cuenta::Personal);
  struct Caso {
    const char* nombre;
    double desde;  // after t0
    bool bloqueado;
  };
  const Caso casos[] = {
      {"at the fifth failure", 10 * kMinuto, true},
      {"a millisecond before the end", 15 * kMinuto - kMs, true},
      {"at the end", 15 * kMinuto, false},
      {"long after", 600 * kMinuto, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    EXPECT_EQ(Bloqueado(t.db, "admin", t0 + c.desde, nullptr, Cuenta::Personal), c.bloqueado);
  }
  EXPECT_EQ(Fila("P", "admin"), "5/S");

  // A new window from 20 minutes: four failures refuse nothing, the fifth does.
  const TDateTime t1 = t0 + 20 * kMinuto;
  for (int i = 0; i < 4; ++i) Fallo(t.db, "admin", t1, Cuenta::Personal);
  EXPECT_EQ(Fila("P", "admin"), "4/N");
  EXPECT_FALSE(Bloqueado(t.db, "admin", t1, nullptr, Cuenta::Personal));
  Fallo(t.db, "admin", t1 + kMinuto, Cuenta::Personal);
  bool avisar = false;
  EXPECT_TRUE(Bloqueado(t.db, "admin", t1 + kMinuto, &avisar, Cuenta::Personal));
  EXPECT_TRUE(avisar);
}

// Eight attachments fail on one account at the same moment, on the server's
// clock: every failure is counted, none raises; then all eight ask at once
// and exactly one of them is told to report the refusal.
TEST_F(IntentosAccesoTest, ABurstFromManyAttachmentsLosesNoFailureAndReportsOnce) {
  constexpr int kHilos = 8, kFallosPorHilo = 4;
  std::vector<std::unique_ptr<Conexion>> conexiones;
  for (int i = 0; i < kHilos; ++i) conexiones.push_back(std::make_unique<Conexion>(t.path));
  std::atomic<int> errores{0}, bloqueados{0}, avisos{0};
  auto enHilos = [&](auto trabajo) {
    std::atomic<int> listos{0};
    std::vector<std::thread> hilos;
    for (int i = 0; i < kHilos; ++i)
      hilos.emplace_back([&, i] {
        ++listos;
        while (listos < kHilos) std::this_thread::yield();
        try {
          trabajo(conexiones[i]->db, i);
        } catch (const std::exception& e) {
          ++errores;
          ADD_FAILURE() << e.what();
        }
      });
    for (std::thread& h : hilos) h.join();
  };
  enHilos([&](TIBDatabase& db, int i) {
    for (int n = 0; n < kFallosPorHilo; ++n) {
      Fallo(db, "ana@x.com", std::nullopt);
      Fallo(db, "nuevo" + std::to_string(i) + "-" + std::to_string(n), std::nullopt);  // new rows meanwhile
    }
  });
  EXPECT_EQ(errores, 0);
  EXPECT_EQ(Fila("W", "ana@x.com"), std::to_string(kHilos * kFallosPorHilo) + "/N");
  enHilos([&](TIBDatabase& db, int) {
    bool avisar = false;
    bloqueados += Bloqueado(db, "ana@x.com", std::nullopt, &avisar);
    avisos += avisar;
  });
  EXPECT_EQ(errores, 0);
  EXPECT_EQ(bloqueados, kHilos);
  EXPECT_EQ(avisos, 1);
}

// A new account's row removes the rows whose window has ended (and only
// them), so names made up by a caller do not pile up.
TEST_F(IntentosAccesoTest, ANewRowRemovesTheRowsWhoseWindowEnded) {
  Fallo(t.db, "viejo1", t0);
  Fallo(t.db, "viejo2", t0, Cuenta::Personal);
  Fallo(t.db, "reciente", t0 + kMs);
  Fallo(t.db, "recuente", t0 + 10 * kMinuto);
  // Counting on an existing row removes nothing.
  Fallo(t.db, "recuente", t0 + 15 * kMinuto);
  EXPECT_EQ(t.Valor("SELECT COUNT(*) FROM INTENTOS_ACCESO"), "4");
  Fallo(t.db, "inventado", t0 + 15 * kMinuto);
  EXPECT_EQ(t.Valor("SELECT LIST(CLAVE_, ',') FROM (SELECT CLAVE_ FROM INTENTOS_ACCESO ORDER BY CLAVE_)"),
            "inventado,reciente,recuente");
  EXPECT_EQ(Fila("W", "recuente"), "2/N");
}

// What the table cannot hold is an error for the caller, not a retry or a
// silent loss: a key longer than the column.
TEST_F(IntentosAccesoTest, AnErrorOtherThanAConflictReachesTheCaller) {
  EXPECT_THROW(Fallo(t.db, std::string(101, 'a'), t0), EIBError);
  EXPECT_EQ(t.Valor("SELECT COUNT(*) FROM INTENTOS_ACCESO"), "0");
  Fallo(t.db, std::string(100, 'a'), t0);
  EXPECT_EQ(Fila("W", std::string(100, 'a')), "1/N");
}

TEST(IntentosAccesoSinTabla, ADatabaseWithoutTheTableSaysSo) {
  TestDb t;
  EXPECT_TRUE(TIntentosAcceso(t.db).Disponible());
  t.ExecCommitted("DROP TABLE INTENTOS_ACCESO");
  EXPECT_FALSE(TIntentosAcceso(t.db).Disponible());
}

}  // namespace
