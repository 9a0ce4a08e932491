// The log-in attempt counts kept in the database, on real embedded databases:
// a turn on several keys counts on all or none, shared by separate
// attachments, the window and the pause on a fixed clock, a burst from many
// attachments at once that gets no more than the bound, expired rows
// removed, and a database without the table or with the table of before
// addresses were counted, upgraded by its script.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <exception>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/intentosacceso.h"
#include "platform/datetime.h"
#include "schema/fixture.h"
#include "support/a_la_vez.h"
#include "support/testdb.h"

namespace {

using Cuenta = TIntentosAcceso::Cuenta;
using Llave = TIntentosAcceso::Llave;
using Turno = TIntentosAcceso::Turno;
using Resultado = TIntentosAcceso::Resultado;

// One minute, one second and one millisecond as TDateTime offsets.
constexpr double kMinuto = 1.0 / (24 * 60);
constexpr double kSegundo = kMinuto / 60;
constexpr double kMs = kSegundo / 1000;

const TIntentosAcceso::Limite kCinco{5, 0, 0};
// Slows from 3 (10 seconds from the last failure, never more), locks at 6.
const TIntentosAcceso::Limite kFrenada{6, 3, 10};

Llave Par(const std::string& clave, const std::string& direccion = "192.0.2.1", Cuenta cuenta = Cuenta::Web) {
  return {cuenta, clave, direccion, kCinco};
}

// Another attachment to the fixture's database: what another service
// process on that database works on.
struct Conexion {
  explicit Conexion(const std::string& path) {
    db.DatabaseName = path;
    db.Open();
  }
  TIBDatabase db;
};

std::string EstadoDe(TestDb& t, const Llave& llave) {
  return t.Valor("SELECT FIRST 1 IIF(DATEADD(15 MINUTE TO INICIO)<=ULTIMO, '', FALLOS || '/' || AVISADO) "
                 "FROM INTENTOS_ACCESO WHERE TIPO_='" +
                 std::string(1, char(llave.cuenta)) + "' AND CLAVE_='" + llave.clave + "' AND DIRECCION_='" +
                 llave.direccion + "' ORDER BY NUMERO_ DESC");
}

class IntentosAccesoTest : public ::testing::Test {
 protected:
  // Each operation through an object of its own, as each call makes one.
  Resultado Tomar(TIBDatabase& db, const std::vector<Llave>& llaves, std::optional<TDateTime> hora) {
    return TIntentosAcceso(db, hora).Tomar(llaves);
  }
  // The key's count and mark as it stands: "" for none, or when a success closed its window.
  std::string Fila(const Llave& llave) { return EstadoDe(t, llave); }

  TestDb t;
  const TDateTime t0 = EncodeDateTime(2026, 3, 10, 9, 30, 0);
};

// Five turns through one attachment refuse the sixth through another; the
// refusal is reported once, by whichever finds it first; a success through
// either clears it for both and makes the address known to both. Another
// address, kind or name is another key.
TEST_F(IntentosAccesoTest, TwoAttachmentsShareOneCount) {
  Conexion otra(t.path);
  struct Caso {
    const char* nombre;
    TIBDatabase* exito;
  };
  for (const Caso& c : {Caso{"cleared where it counted", &t.db}, Caso{"cleared by the other", &otra.db}}) {
    SCOPED_TRACE(c.nombre);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Tomar(t.db, {Par("ana@x.com")}, t0).turno, Turno::Concedido) << i;
    Resultado r = Tomar(otra.db, {Par("ana@x.com")}, t0);
    EXPECT_EQ(r.turno, Turno::Bloqueado);
    EXPECT_TRUE(r.avisar);
    r = Tomar(t.db, {Par("ana@x.com")}, t0);
    EXPECT_EQ(r.turno, Turno::Bloqueado);
    EXPECT_FALSE(r.avisar);
    EXPECT_EQ(Fila(Par("ana@x.com")), "5/S");
    for (const Llave& otraLlave :
         {Par("ana@x.com", "192.0.2.2"), Par("ana@x.com", "192.0.2.1", Cuenta::Personal), Par("eva@x.com")})
      EXPECT_EQ(Tomar(otra.db, {otraLlave}, t0).turno, Turno::Concedido) << otraLlave.clave << otraLlave.direccion;
    EXPECT_FALSE(TIntentosAcceso(otra.db, t0).Conocida(Par("ana@x.com")));
    TIntentosAcceso(*c.exito, t0).Exito(Par("ana@x.com"));
    EXPECT_EQ(Fila(Par("ana@x.com")), "");
    EXPECT_TRUE(TIntentosAcceso(otra.db, t0).Conocida(Par("ana@x.com")));
    EXPECT_TRUE(TIntentosAcceso(t.db, t0).Conocida(Par("ana@x.com")));
    EXPECT_EQ(Tomar(otra.db, {Par("ana@x.com")}, t0).turno, Turno::Concedido);
    t.ExecCommitted("DELETE FROM INTENTOS_ACCESO");
    t.ExecCommitted("DELETE FROM ACCESOS_CORRECTOS");
  }
}

// A turn on several keys counts on all of them or on none: the first key's
// attempt is not spent when the second refuses it.
TEST_F(IntentosAccesoTest, ATurnOnSeveralKeysCountsOnAllOrNone) {
  const Llave nombre{Cuenta::Web, "ana@x.com", "", {2, 0, 0}};
  EXPECT_EQ(Tomar(t.db, {Par("ana@x.com", "192.0.2.1"), nombre}, t0).turno, Turno::Concedido);
  EXPECT_EQ(Tomar(t.db, {Par("ana@x.com", "192.0.2.2"), nombre}, t0).turno, Turno::Concedido);
  const Resultado r = Tomar(t.db, {Par("ana@x.com", "192.0.2.3"), nombre}, t0);
  EXPECT_EQ(r.turno, Turno::Bloqueado);
  EXPECT_EQ(r.llave, 1u);
  EXPECT_TRUE(r.avisar);
  EXPECT_EQ(Fila(Par("ana@x.com", "192.0.2.3")), "");
  EXPECT_EQ(Fila(nombre), "2/S");
}

// The window runs 15 minutes from the first turn, whatever came later; a
// turn after it starts a new window, which reports its refusal again.
TEST_F(IntentosAccesoTest, TheWindowEndsFifteenMinutesAfterTheFirstTurn) {
  const Llave admin = Par("admin", "192.0.2.1", Cuenta::Personal);
  Tomar(t.db, {admin}, t0);
  for (int i = 0; i < 4; ++i) Tomar(t.db, {admin}, t0 + 10 * kMinuto);
  struct Caso {
    const char* nombre;
    double desde;  // after t0
    Turno turno;
  };
  const Caso casos[] = {
      {"at the fifth", 10 * kMinuto, Turno::Bloqueado},
      {"a millisecond before the end", 15 * kMinuto - kMs, Turno::Bloqueado},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    EXPECT_EQ(Tomar(t.db, {admin}, t0 + c.desde).turno, c.turno);
  }
  EXPECT_EQ(Fila(admin), "5/S");
  // At its end a new window begins with this turn.
  EXPECT_EQ(Tomar(t.db, {admin}, t0 + 15 * kMinuto).turno, Turno::Concedido);
  EXPECT_EQ(Fila(admin), "1/N");
  const TDateTime t1 = t0 + 15 * kMinuto;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Tomar(t.db, {admin}, t1 + kMinuto).turno, Turno::Concedido);
  const Resultado r = Tomar(t.db, {admin}, t1 + kMinuto);
  EXPECT_EQ(r.turno, Turno::Bloqueado);
  EXPECT_TRUE(r.avisar);
}

// A key that slows down: from its count, one turn per pause, the turn that
// reaches the count says so, and its bound locks it as any other.
TEST_F(IntentosAccesoTest, FromItsSlowingCountAKeyTakesOneTurnPerPause) {
  const Llave nombre{Cuenta::Web, "ana@x.com", "", kFrenada};
  EXPECT_FALSE(Tomar(t.db, {nombre}, t0).avisar);
  EXPECT_FALSE(Tomar(t.db, {nombre}, t0).avisar);
  Resultado r = Tomar(t.db, {nombre}, t0);
  EXPECT_EQ(r.turno, Turno::Concedido);
  EXPECT_TRUE(r.avisar);  // the third reaches the slowing count
  struct Caso {
    double en;  // seconds after t0
    Turno turno;
  };
  const Caso casos[] = {
      {0, Turno::Frenado},    {9.9, Turno::Frenado},   {10, Turno::Concedido},  // 4
      {15, Turno::Frenado},   {20, Turno::Concedido},                           // 5
      {30, Turno::Concedido},                                                   // 6: the bound
      {40, Turno::Bloqueado}, {600, Turno::Bloqueado},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.en);
    EXPECT_EQ(Tomar(t.db, {nombre}, t0 + c.en * kSegundo).turno, c.turno);
  }
  EXPECT_EQ(Fila(nombre), "6/S");
}

// Ten attachments take turns on one key at the same moment, on the server's
// clock, each several times: exactly its bound get through, none raises,
// and exactly one is told to report the refusal.
TEST_F(IntentosAccesoTest, ABurstFromManyAttachmentsGetsNoMoreThanTheBound) {
  constexpr int kHilos = 10, kTurnosPorHilo = 3;
  std::vector<std::unique_ptr<Conexion>> conexiones;
  for (int i = 0; i < kHilos; ++i) conexiones.push_back(std::make_unique<Conexion>(t.path));
  const std::vector<Llave> llaves{Par("ana@x.com"), {Cuenta::Web, "ana@x.com", "", {50, 0, 0}}};
  std::atomic<int> concedidos{0}, avisos{0};
  support::ALaVez(kHilos, [&](int i) {
    for (int n = 0; n < kTurnosPorHilo; ++n) {
      const Resultado r = Tomar(conexiones[i]->db, llaves, std::nullopt);
      concedidos += r.turno == Turno::Concedido;
      avisos += r.avisar;
    }
  });
  EXPECT_FALSE(HasFailure());
  EXPECT_EQ(concedidos, 5);
  EXPECT_EQ(avisos, 1);
  EXPECT_EQ(Fila(llaves[0]), "5/S");
  EXPECT_EQ(Fila(llaves[1]), "5/N");
}

// A new key's row removes the rows that nothing wrote for the longest
// window, an hour (and only them), so names made up by a caller do not pile up.
TEST_F(IntentosAccesoTest, ANewRowRemovesTheRowsNothingWroteForAnHour) {
  Tomar(t.db, {Par("viejo1")}, t0);
  Tomar(t.db, {Par("viejo2", "192.0.2.9", Cuenta::Personal)}, t0);
  Tomar(t.db, {Par("reciente")}, t0 + kMs);
  Tomar(t.db, {Par("recuente")}, t0 + 40 * kMinuto);
  // A turn on an existing row removes nothing.
  Tomar(t.db, {Par("recuente")}, t0 + 60 * kMinuto);
  EXPECT_EQ(t.Valor("SELECT COUNT(*) FROM INTENTOS_ACCESO"), "4");
  Tomar(t.db, {Par("inventado")}, t0 + 60 * kMinuto);
  EXPECT_EQ(t.Valor("SELECT LIST(CLAVE_, ',') FROM (SELECT CLAVE_ FROM INTENTOS_ACCESO ORDER BY CLAVE_)"),
            "inventado,reciente,recuente");
  EXPECT_EQ(Fila(Par("recuente")), "1/N");
}

// What the table cannot hold is an error for the caller, not a retry or a
// silent loss: a key longer than the column.
TEST_F(IntentosAccesoTest, AnErrorOtherThanAConflictReachesTheCaller) {
  EXPECT_THROW(Tomar(t.db, {Par(std::string(101, 'a'))}, t0), EIBError);
  EXPECT_EQ(t.Valor("SELECT COUNT(*) FROM INTENTOS_ACCESO"), "0");
  Tomar(t.db, {Par(std::string(100, 'a'))}, t0);
  EXPECT_EQ(Fila(Par(std::string(100, 'a'))), "1/N");
}

std::string Script(const char* generacion, const char* nombre) {
  std::ifstream in(schema::SchemaDir() + "/" + generacion + "/" + nombre);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A database without the tables, or with the table of before addresses were
// counted or of before each step was a row of its own, or without the
// successes, has no shared count; its upgrade scripts (both generations, the
// last one twice) make it count again, whatever rows it held.
TEST(IntentosAccesoSinTabla, TheTableOfBeforeIsUpgradedByItsScript) {
  for (const auto& [kind, generacion] :
       {std::pair{schema::Kind::Hotel, "hotel"}, std::pair{schema::Kind::HotelV4, "hotel_v4"}}) {
    SCOPED_TRACE(generacion);
    TestDb t(kind);
    EXPECT_TRUE(TIntentosAcceso(t.db).Disponible());
    t.ExecCommitted("DROP TABLE INTENTOS_ACCESO");
    t.ExecCommitted("DROP TABLE ACCESOS_CORRECTOS");
    EXPECT_FALSE(TIntentosAcceso(t.db).Disponible());
    t.db.ExecuteScript(Script(generacion, "120_login_attempts.sql"));
    t.ExecCommitted("INSERT INTO INTENTOS_ACCESO (TIPO_, CLAVE_, FALLOS, INICIO) VALUES ('W', 'ana@x.com', 5, "
                    "CURRENT_TIMESTAMP)");
    EXPECT_FALSE(TIntentosAcceso(t.db).Disponible());
    t.db.ExecuteScript(Script(generacion, "121_login_attempts_by_address.sql"));
    t.ExecCommitted("INSERT INTO INTENTOS_ACCESO (TIPO_, CLAVE_, DIRECCION_, FALLOS, INICIO) VALUES ('W', "
                    "'ana@x.com', '192.0.2.1', 5, CURRENT_TIMESTAMP)");
    EXPECT_FALSE(TIntentosAcceso(t.db).Disponible());
    t.db.ExecuteScript(Script(generacion, "122_login_attempts_by_step.sql"));
    EXPECT_FALSE(TIntentosAcceso(t.db).Disponible());
    for (int vez = 1; vez <= 2; ++vez) {
      SCOPED_TRACE(vez);
      t.db.ExecuteScript(Script(generacion, "123_login_successes.sql"));
      TIntentosAcceso tabla(t.db);
      ASSERT_TRUE(tabla.Disponible());
      EXPECT_EQ(tabla.Tomar({Par("ana@x.com")}).turno, Turno::Concedido);
      TIntentosAcceso(t.db).Exito(Par("ana@x.com", ""));
      EXPECT_TRUE(TIntentosAcceso(t.db).Conocida(Par("ana@x.com", "")));
    }
    EXPECT_EQ(t.Valor("SELECT COUNT(*) FROM INTENTOS_ACCESO"), "1");
  }
}

// What a key makes of one more attempt, from its count, its attempts in
// flight and the seconds since its last failure and until its window ends:
// a wait that doubles with each failure past its slowing count, up to its
// cap, and never a lock below its bound.
TEST(IntentosAccesoJuicio, AKeyRefusesAtItsBoundAndWaitsLongerTheMoreItsFailures) {
  const TIntentosAcceso::Limite nombre{std::numeric_limits<int>::max(), 10, 1, 60, 60};
  struct Caso {
    const char* que;
    TIntentosAcceso::Limite limite;
    int fallos, enCurso;
    double desdeUltimo, hastaFin;
    Turno turno;
    int espera;
  };
  const Caso casos[] = {
      {"below its bound", kCinco, 4, 0, 0, 800, Turno::Concedido, 0},
      {"at its bound: until the window ends", kCinco, 5, 0, 0, 839.2, Turno::Bloqueado, 840},
      {"at it with attempts in flight: a moment", kCinco, 3, 2, 0, 839.2, Turno::Bloqueado, 1},
      {"the name below its slowing", nombre, 9, 0, 0.5, 800, Turno::Concedido, 0},
      {"its first wait", nombre, 10, 0, 0.5, 800, Turno::Frenado, 1},
      {"its first wait, over", nombre, 10, 0, 1, 800, Turno::Concedido, 0},
      {"two failures more: four seconds", nombre, 12, 0, 1.5, 800, Turno::Frenado, 3},
      {"its slowing, reached in flight: from now", nombre, 8, 2, 300, 800, Turno::Frenado, 1},
      {"at its cap", nombre, 16, 0, 30, 800, Turno::Frenado, 30},
      {"far past it, capped", nombre, 5000, 0, 59.5, 800, Turno::Frenado, 1},
      {"never locked", nombre, 5000, 0, 60, 800, Turno::Concedido, 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    const TIntentosAcceso::Juicio j = TIntentosAcceso::Juzgar(c.limite, c.fallos, c.enCurso, c.desdeUltimo, c.hastaFin);
    EXPECT_EQ(j.turno, c.turno);
    EXPECT_EQ(j.espera, c.espera);
  }
}

// An attempt checked counts nothing and writes nothing: the wait runs from
// the key's last failure, the same for every attachment that checks it;
// failures are counted whatever the key holds.
TEST_F(IntentosAccesoTest, ACheckCountsNothingAndTheWaitRunsFromTheLastFailure) {
  Conexion otra(t.path);
  const Llave nombre{Cuenta::Web, "ana@x.com", "", kFrenada};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(TIntentosAcceso(t.db, t0).Contar({nombre}).turno, Turno::Concedido);
  EXPECT_EQ(Fila(nombre), "3/N");
  struct Caso {
    double en;  // seconds after t0
    TIBDatabase* db;
    Turno turno;
  };
  const Caso casos[] = {
      {5, &t.db, Turno::Frenado},       {9.9, &otra.db, Turno::Frenado},  {10, &t.db, Turno::Concedido},
      {10, &otra.db, Turno::Concedido}, {19, &otra.db, Turno::Concedido},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.en);
    EXPECT_EQ(TIntentosAcceso(*c.db, t0 + c.en * kSegundo).Comprobar({nombre}).turno, c.turno);
  }
  EXPECT_EQ(Fila(nombre), "3/N");
  for (int i = 0; i < 4; ++i) TIntentosAcceso(t.db, t0 + 21 * kSegundo).Contar({nombre});
  EXPECT_EQ(Fila(nombre), "7/N");
}

// A success makes its address known to its name for 30 days; the success of
// an address that was not known removes the ones older than that.
TEST_F(IntentosAccesoTest, ASuccessIsKnownForThirtyDays) {
  const Llave ana = Par("ana@x.com", "192.0.2.1"), eva = Par("eva@x.com", "192.0.2.2");
  TIntentosAcceso(t.db, t0).Exito(ana);
  struct Caso {
    const char* que;
    double dias;
    bool conocida;
  };
  for (const Caso& c : {Caso{"at once", 0, true}, Caso{"29 days on", 29, true}, Caso{"30 days on", 30, false}}) {
    SCOPED_TRACE(c.que);
    EXPECT_EQ(TIntentosAcceso(t.db, t0 + c.dias).Conocida(ana), c.conocida);
    EXPECT_FALSE(TIntentosAcceso(t.db, t0 + c.dias).Conocida(Par("ana@x.com", "192.0.2.9")));
  }
  TIntentosAcceso(t.db, t0 + 29).Exito(eva);
  EXPECT_EQ(t.Valor("SELECT COUNT(*) FROM ACCESOS_CORRECTOS"), "2");
  TIntentosAcceso(t.db, t0 + 60).Exito(Par("eva@x.com", "192.0.2.3"));
  EXPECT_EQ(t.Valor("SELECT LIST(DIRECCION_) FROM ACCESOS_CORRECTOS"), "192.0.2.3");
}

// A success within a minute of the one its address's row holds writes
// nothing (the row's version stays); one later moves the row on.
TEST_F(IntentosAccesoTest, ASuccessWithinAMinuteOfTheLastWritesNothing) {
  const Llave ana = Par("ana@x.com", "192.0.2.1");
  TIntentosAcceso(t.db, t0).Exito(ana);
  const std::string kFila = "SELECT RDB$RECORD_VERSION || '/' || ULTIMO FROM ACCESOS_CORRECTOS";
  struct Caso {
    const char* que;
    double segundos;
    bool escrita;
  };
  std::string antes = t.Valor(kFila);
  for (const Caso& c : {Caso{"30 s on", 30, false}, Caso{"59 s on", 59, false}, Caso{"61 s on", 61, true},
                        Caso{"90 s on", 90, false}}) {
    SCOPED_TRACE(c.que);
    TIntentosAcceso(t.db, t0 + c.segundos * kSegundo).Exito(ana);
    const std::string ahora = t.Valor(kFila);
    EXPECT_EQ(ahora != antes, c.escrita) << antes << " -> " << ahora;
    antes = ahora;
  }
}

}  // namespace
