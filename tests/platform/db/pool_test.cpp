// The pool of hotel-database attachments behind every REST call and timed job.
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/db/ibx.h"
#include "platform/db/ibx_internal.h"
#include "platform/db/ibx_testing.h"
#include "platform/db/pool.h"
#include "platform/db/reachability.h"
#include "support/apagado_bd.h"
#include "support/loopback.h"
#include "support/testdb.h"

namespace {

// How long a test waits for what the pool's thread or the back-off does: as
// long as the service lets a call run (a minute), however loaded the machine is.
constexpr std::chrono::seconds kEspera{60};

int64_t Conexion(TIBLease& l) {
  TIBQuery q(l.Database(), l.Transaction());
  q.SQL.Add("SELECT CURRENT_CONNECTION AS ID FROM RDB$DATABASE");
  q.Open();
  return q.FieldByName("ID").AsInt64();
}

int Filas(TestDb& db, const std::string& where) {
  TIBTransaction tr(db.db);
  TIBQuery q(db.db, tr);
  q.SQL.Add("SELECT COUNT(*) AS N FROM CONFIG WHERE " + where);
  q.Open();
  return q.FieldByName("N").AsInteger();
}

void Insertar(TIBLease& l, const std::string& opcion) {
  TIBSQL s(l.Database(), l.Transaction());
  s.SQL.Add("INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('Pool', :O, 'x')");
  s.ParamByName("O").SetString(opcion);
  s.ExecQuery();
}

// A lease of the pool fails with a lost connection; `que` names the lease.
void EsperarConexionPerdida(TIBConnectionPool& pool, const char* que) {
  try {
    pool.Acquire();
    ADD_FAILURE() << que;
  } catch (const EIBError& e) {
    EXPECT_TRUE(e.IsConnectionLost()) << e.what();
  }
}

// The changes of every database's state the process hears while it lives.
struct Oyente {
  Oyente() {
    SetDatabaseStateListener([this](const DatabaseStateChange& c) { cambios.push_back(c); });
  }
  ~Oyente() { SetDatabaseStateListener({}); }
  std::vector<DatabaseStateChange> cambios;
};

// How long a database lost by a bugcheck counts as failing, while it lives.
struct Calma {
  explicit Calma(std::chrono::milliseconds calma) { SetQuietAfterBugcheckForTesting(calma); }
  ~Calma() { SetQuietAfterBugcheckForTesting(std::chrono::milliseconds(-1)); }
};

// The error of a lease's first statement; nothing when it answers.
std::optional<EIBError> FalloDe(TIBLease& l) {
  try {
    Conexion(l);
    return std::nullopt;
  } catch (const EIBError& e) {
    return e;
  }
}

// A database taken for a server's, a pool on it and an owner's attachment
// of its own that the pool's thread closes after a bugcheck; a bugcheck's
// end is told at once.
struct BaseDeServidor {
  BaseDeServidor() {
    OpenedThroughAServerForTesting(db.path);
    propia.DatabaseName = db.path;
    propia.Open();
    pool.SetOwnerCheck([this](std::chrono::milliseconds) {
      if (!propia.Connected() || !propia.Broken()) return;
      propia.Close();
      ++cierres;
    });
  }
  // The other attachments to the database, as its own sees them.
  int Otras() {
    return std::stoi(db.Valor("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                              "AND MON$SYSTEM_FLAG = 0"));
  }
  // Until the pool's thread has closed what a bugcheck left, and its idle
  // attachments are gone (or the limit of a call passes).
  void EsperarCierres() {
    const auto hasta = std::chrono::steady_clock::now() + kEspera;
    while ((pool.IdleCount() > 0 || cierres == 0) && std::chrono::steady_clock::now() < hasta)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  Calma calma{std::chrono::milliseconds(0)};
  TestDb db;  // its own attachment counts the others
  TIBDatabase propia;
  std::atomic<int> cierres{0};
  TIBConnectionPool pool{db.path, "SYSDBA", ""};  // its thread ends before the others go
};

}  // namespace

TEST(ConnectionPool, UncommittedWorkIsRolledBackAndTheAttachmentReused) {
  TestDb db;
  TIBConnectionPool pool(db.path, "SYSDBA", "");
  int64_t primera;
  {
    auto l = pool.Acquire();
    primera = Conexion(*l);
    Insertar(*l, "sin confirmar");
  }
  {
    auto l = pool.Acquire();
    EXPECT_FALSE(l->Transaction().InTransaction());  // a fresh transaction per lease
    EXPECT_EQ(Conexion(*l), primera);
    Insertar(*l, "confirmada");
    l->Transaction().Commit();
  }
  EXPECT_EQ(pool.IdleCount(), 1u);
  EXPECT_EQ(Filas(db, "OPTIONNAME = 'sin confirmar'"), 0);
  EXPECT_EQ(Filas(db, "OPTIONNAME = 'confirmada'"), 1);
}

TEST(ConnectionPool, ConcurrentLeasesHaveTheirOwnAttachments) {
  TestDb db;
  TIBConnectionPool pool(db.path, "SYSDBA", "", /*maxIdle=*/4);
  constexpr int kHilos = 6;
  std::barrier todos(kHilos);
  std::vector<int64_t> ids(kHilos);
  std::vector<std::thread> hilos;
  for (int i = 0; i < kHilos; ++i) {
    hilos.emplace_back([&, i] {
      auto l = pool.Acquire();
      ids[size_t(i)] = Conexion(*l);
      Insertar(*l, "hilo " + std::to_string(i));
      todos.arrive_and_wait();  // every lease is out at the same time
      if (i % 2 == 0) l->Transaction().Commit();
    });
  }
  for (auto& h : hilos) h.join();
  EXPECT_EQ(std::set<int64_t>(ids.begin(), ids.end()).size(), size_t(kHilos));
  EXPECT_EQ(Filas(db, "SECTION = 'Pool'"), kHilos / 2);  // one call's rollback never undid another's commit
  EXPECT_EQ(pool.IdleCount(), 4u);                       // the rest were closed
}

// Checked on every lease (0) and only after a wait in the pool (100 ms).
class ConnectionPoolProbe : public ::testing::TestWithParam<int> {};
INSTANTIATE_TEST_SUITE_P(Waits, ConnectionPoolProbe, ::testing::Values(0, 100));

TEST_P(ConnectionPoolProbe, DeadAttachmentIsReplaced) {
  TestDb db;
  TIBConnectionPool pool(db.path, "SYSDBA", "");
  pool.SetProbeAfterIdle(std::chrono::milliseconds(GetParam()));
  int64_t muerta;
  {
    auto l = pool.Acquire();
    muerta = Conexion(*l);
  }
  // Another attachment shuts that one down while it waits in the pool.
  TIBTransaction tr(db.db);
  TIBSQL s(db.db, tr);
  s.SQL.Add("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = :ID");
  s.ParamByName("ID").SetInt64(muerta);
  s.ExecQuery();
  tr.Commit();
  std::this_thread::sleep_for(std::chrono::milliseconds(2 * GetParam()));

  auto l = pool.Acquire();
  const int64_t nueva = Conexion(*l);
  EXPECT_NE(nueva, muerta);
}

TEST(ConnectionPool, UnreachableDatabaseRaisesItsError) {
  TempDir dir;
  TIBConnectionPool pool(dir.File("NO_EXISTE.FDB"), "SYSDBA", "");
  try {
    pool.Acquire();
    FAIL() << "a lease on a missing database";
  } catch (const EIBError& e) {
    EXPECT_EQ(e.IBErrorCode, 335544344);
  }
}

// The server stops and starts again while three attachments wait in the
// pool, lately used (so lent without a probe). The first lease meets its
// dropped attachment: the connection is lost, and that attachment is never
// lent again; the others are probed and replaced, so the next lease answers
// on a new attachment. The state changes are heard once each.
TEST(ConnectionPool, AttachmentsOfAServerThatRestartedAreReplaced) {
  TestDb db;
  TIBConnectionPool pool(db.path, "SYSDBA", "");
  pool.SetProbeAfterIdle(std::chrono::minutes(10));
  std::set<int64_t> antes;
  {
    auto a = pool.Acquire(), b = pool.Acquire(), c = pool.Acquire();
    for (TIBLease* l : {a.get(), b.get(), c.get()}) antes.insert(Conexion(*l));
  }
  ASSERT_EQ(pool.IdleCount(), 3u);
  Oyente oyente;
  db.db.Close();
  ApagarBaseDatos(db.fichero);
  EncenderBaseDatos(db.fichero);

  {
    auto l = pool.Acquire();
    const std::optional<EIBError> fallo = FalloDe(*l);
    ASSERT_TRUE(fallo.has_value()) << "an attachment the server dropped answered";
    EXPECT_TRUE(fallo->IsConnectionLost()) << fallo->what();
  }
  EXPECT_EQ(pool.IdleCount(), 2u) << "the dropped attachment went back to the pool";
  {
    auto l = pool.Acquire();
    const std::optional<EIBError> fallo = FalloDe(*l);
    EXPECT_FALSE(fallo.has_value()) << fallo->what();
    if (!fallo) {
      EXPECT_EQ(antes.count(Conexion(*l)), 0u);
    }
  }
  EXPECT_EQ(pool.IdleCount(), 1u);
  ASSERT_EQ(oyente.cambios.size(), 2u);
  EXPECT_FALSE(oyente.cambios[0].reachable);
  EXPECT_EQ(oyente.cambios[0].database, db.path);
  EXPECT_TRUE(oyente.cambios[1].reachable);
  EXPECT_GE(oyente.cambios[1].failures, 1u);
  EXPECT_TRUE(DatabaseReachable(db.path));
}

// While the database is down no attachment can be made: every lease raises
// a lost connection, the pool says it does not answer, the state change is
// heard once however many calls fail, and when the database is back the
// next lease answers (the back-off lets an attach through within a second).
TEST(ConnectionPool, ADatabaseThatIsDownIsReportedOnceAndFoundAgain) {
  TestDb db;
  db.db.Close();
  TIBConnectionPool pool(db.path, "SYSDBA", "");
  Oyente oyente;
  ApagarBaseDatos(db.fichero);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EsperarConexionPerdida(pool, "a lease on a database that is down");
  }
  EXPECT_FALSE(pool.Answers());
  EXPECT_FALSE(DatabaseReachable(db.path));
  ASSERT_EQ(oyente.cambios.size(), 1u);
  EXPECT_FALSE(oyente.cambios[0].reachable);

  EncenderBaseDatos(db.fichero);
  const auto hasta = std::chrono::steady_clock::now() + kEspera;
  bool responde = false;
  while (!(responde = pool.Answers()) && std::chrono::steady_clock::now() < hasta)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(responde);
  ASSERT_EQ(oyente.cambios.size(), 2u);
  EXPECT_TRUE(oyente.cambios[1].reachable);
  EXPECT_GE(oyente.cambios[1].failures, 6u);
}

// A server that nothing listens for: the attach fails as a lost connection,
// not as a database error of its own.
TEST(ConnectionPool, AServerThatDoesNotListenIsALostConnection) {
  const std::string nombre = "127.0.0.1/" + std::to_string(FreeLoopbackPort()) + ":/no/existe.fdb";
  TIBConnectionPool pool(nombre, "SYSDBA", "x");
  EsperarConexionPerdida(pool, "a lease on a server that does not listen");
  EXPECT_FALSE(pool.Answers());
  EXPECT_FALSE(DatabaseReachable(nombre));
}

// Whether a database is opened by the engine inside the process has one
// answer for the whole layer, a test's word that it is a server's included:
// a pool shared by owners is one engine's (an owner that names the file
// through a server on this machine gets it only when the file is a
// server's too), and what a bugcheck does follows the same answer.
TEST(ConnectionPool, WhetherADatabaseIsOpenedInProcessHasOneAnswer) {
  TempDir dir;
  struct Caso {
    const char* nombre;
    std::string fichero;
    bool tomadaPorDeServidor;  // OpenedThroughAServerForTesting
    bool enProceso;
  } casos[] = {
      {"a plain path", dir.File("PROPIA.FDB"), false, true},
      {"a plain path a test takes for a server's", dir.File("DE_SERVIDOR.FDB"), true, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    if (c.tomadaPorDeServidor) OpenedThroughAServerForTesting(c.fichero);
    const std::string porServidor = "localhost:" + c.fichero;
    EXPECT_EQ(ibx_detail::InProcess(c.fichero), c.enProceso);
    EXPECT_FALSE(ibx_detail::InProcess(porServidor));
    const auto propio = TIBConnectionPool::Shared(c.fichero, "SYSDBA", "");
    const auto otro = TIBConnectionPool::Shared(porServidor, "SYSDBA", "");
    EXPECT_EQ(propio == otro, !c.enProceso) << "one pool for two engines, or two for one";

    Calma calma(std::chrono::milliseconds(0));
    struct Olvido {
      ~Olvido() { ForgetEngineFailureForTesting(); }
    } olvido;
    ibx_detail::DatabaseImpl adjunto;
    adjunto.name = c.fichero;
    ibx_detail::NoteLost(&adjunto, EIBError("internal Firebird consistency check (wrong record version (185))",
                                            isc_bug_check, -902, /*connectionLost=*/true, /*bugcheck=*/true));
    EXPECT_EQ(InProcessEngineFailed(), c.enProceso) << "a bugcheck taken for the other engine's";
    EXPECT_FALSE(DatabaseReachable(c.fichero));
    ibx_detail::ReachedDatabase(c.fichero);  // a server's outage ends: nothing is left for the next case
  }
}

// A bugcheck of a database this process opens itself is the failure of the
// engine inside the process, which answers nothing more until the process
// ends: the change is heard once, and nothing is asked of that engine again,
// for that database or any other it opens (the error the first bugcheck
// raised, at once, as a lost connection).
TEST(ConnectionPool, ABugcheckOfADatabaseOpenedInProcessStopsEveryUseOfTheEngine) {
  TestDb db;
  TestDb otra(schema::Kind::Sistema, false);
  TIBConnectionPool pool(db.path, "SYSDBA", "");
  {
    auto lease = pool.Acquire();
    Conexion(*lease);  // an attachment that worked a moment ago waits idle
  }
  Oyente oyente;
  struct Olvido {
    ~Olvido() { ForgetEngineFailureForTesting(); }
  } olvido;
  FailNextStatementForTesting(db.path, isc_bug_check, "record disappeared (186), file: vio.cpp line: 4217");
  const std::string kMensaje = "internal Firebird consistency check (record disappeared (186)";
  auto lease = pool.Acquire();
  const std::optional<EIBError> fallo = FalloDe(*lease);
  ASSERT_TRUE(fallo);
  EXPECT_TRUE(fallo->IsBugcheck());
  EXPECT_TRUE(fallo->IsConnectionLost());
  EXPECT_NE(std::string(fallo->what()).find(kMensaje), std::string::npos) << fallo->what();
  EXPECT_TRUE(lease->Database().Broken());
  lease.reset();

  const std::pair<const char*, std::function<void()>> usos[] = {
      {"a lease of the pool", [&] { pool.Acquire(); }},
      {"a new attachment",
       [&] {
         TIBDatabase bd;
         bd.DatabaseName = db.path;
         bd.Open();
       }},
      {"another database of the process",
       [&] {
         TIBDatabase bd;
         bd.DatabaseName = otra.path;
         bd.Open();
       }},
  };
  for (const auto& [uso, usar] : usos) {
    SCOPED_TRACE(uso);
    try {
      usar();
      ADD_FAILURE() << "the failed engine was used";
    } catch (const EIBError& e) {
      EXPECT_TRUE(e.IsBugcheck());
      EXPECT_TRUE(e.IsConnectionLost());
      EXPECT_NE(std::string(e.what()).find(kMensaje), std::string::npos) << e.what();
    }
  }
  EXPECT_FALSE(pool.Answers());
  EXPECT_TRUE(InProcessEngineFailed());
  EXPECT_FALSE(DatabaseReachable(db.path));
  EXPECT_FALSE(DatabaseReachable(otra.path));

  // What the engine answers from then on tells nothing new.
  FailNextStatementForTesting(otra.path, isc_bug_check, "can't continue after bugcheck");
  auto q = otra.Query();
  q->SQL.Add("SELECT 1 FROM RDB$DATABASE");
  EXPECT_THROW(q->Open(), EIBError);
  ASSERT_EQ(oyente.cambios.size(), 1u);
  EXPECT_TRUE(oyente.cambios[0].engineFailed);
  EXPECT_FALSE(oyente.cambios[0].reachable);
  EXPECT_EQ(oyente.cambios[0].database, db.path);
  EXPECT_NE(oyente.cambios[0].error.find(kMensaje), std::string::npos) << oyente.cambios[0].error;
}

// Through a server a bugcheck refuses that database until the server shuts
// it down or restarts: the attachment is dropped and the database lost, as
// in any outage, and the process goes on.
TEST(ConnectionPool, ABugcheckThroughAServerIsAnOutageOfThatDatabase) {
  Calma calma(std::chrono::milliseconds(0));
  for (const char* nombre : {"127.0.0.1/3050:/srv/datos/HOTEL.FDB", "servidor-hotel:/srv/datos/HOTEL.FDB"}) {
    SCOPED_TRACE(nombre);
    Oyente oyente;
    ibx_detail::DatabaseImpl adjunto;
    adjunto.name = nombre;
    const std::string texto = "wrong record version (185), file: vio.cpp line: 3920";
    const ISC_STATUS estado[] = {isc_arg_gds, isc_bug_check, isc_arg_string,
                                 ISC_STATUS(reinterpret_cast<intptr_t>(texto.c_str())), isc_arg_end};
    const EIBError e = ibx_detail::ErrorFromStatus(estado);
    EXPECT_TRUE(e.IsBugcheck());
    EXPECT_TRUE(e.IsConnectionLost());
    ibx_detail::NoteLost(&adjunto, e);
    EXPECT_TRUE(adjunto.broken);
    EXPECT_FALSE(DatabaseReachable(nombre));
    EXPECT_FALSE(InProcessEngineFailed());
    ASSERT_EQ(oyente.cambios.size(), 1u);
    EXPECT_FALSE(oyente.cambios[0].engineFailed);
    EXPECT_FALSE(oyente.cambios[0].reachable);
    EXPECT_NE(oyente.cambios[0].error.find("internal Firebird consistency check (wrong record version (185)"),
              std::string::npos)
        << oyente.cambios[0].error;
    ibx_detail::ReachedDatabase(nombre);  // the outage ends: nothing is left for the next case
  }
}

// What fbclient answers while no attachment can be made is a lost
// connection (an outage, counted in it), whatever the server does meanwhile:
// its port closed, a server starting (SuperClassic takes the connection and
// rejects it until it is ready), a database shutting down. A wrong password
// is the caller's own failure.
TEST(ConnectionPool, WhatAServerAnswersWhileItStopsOrStartsIsALostConnection) {
  const struct {
    ISC_STATUS code;
    bool lost;
  } casos[] = {
      {isc_net_connect_err, true}, {isc_connect_reject, true}, {isc_shutinprog, true},
      {isc_login, false},          {isc_deadlock, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.code);
    const ISC_STATUS estado[] = {isc_arg_gds, c.code, isc_arg_end};
    EXPECT_EQ(ibx_detail::ErrorFromStatus(estado).IsConnectionLost(), c.lost);
  }
}

// After a load of calls at once the idle pool shrinks back: an attachment
// idle past the limit is closed (what it holds goes with it), all but the
// one given back last, which the next call gets; a limit not reached closes
// nothing.
TEST(ConnectionPool, IdleAttachmentsPastTheLimitAreClosedButTheLastOne) {
  using namespace std::chrono_literals;
  struct Caso {
    const char* nombre;
    std::chrono::milliseconds cerrarTras;
    size_t quedan;
  } casos[] = {
      {"a limit the wait passes", 200ms, 1},
      {"a limit the wait does not reach", 10min, 4},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TestDb db;
    TIBConnectionPool pool(db.path, "SYSDBA", "", 8);
    pool.SetCloseAfterIdle(c.cerrarTras);
    std::vector<std::unique_ptr<TIBLease>> a_la_vez;
    std::vector<int64_t> ids;
    for (int i = 0; i < 4; ++i) {
      a_la_vez.push_back(pool.Acquire());
      ids.push_back(Conexion(*a_la_vez.back()));
    }
    for (auto& l : a_la_vez) l.reset();  // given back in this order
    ASSERT_EQ(pool.IdleCount(), 4u);
    std::this_thread::sleep_for(1s);  // five times the short limit
    for (int vez = 0; vez < 30 && pool.IdleCount() != c.quedan; ++vez) std::this_thread::sleep_for(100ms);
    EXPECT_EQ(pool.IdleCount(), c.quedan);
    TIBTransaction tr(db.db);
    TIBQuery q(db.db, tr);
    q.SQL.Add(
        "SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0 AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), int(c.quedan)) << "attachments still open on the database";
    q.Close();
    tr.Commit();
    EXPECT_EQ(Conexion(*pool.Acquire()), ids.back());
  }
}

// Through a server, a bugcheck keeps the database refused until every
// attachment to it is closed: the pool closes its idle attachments at once
// and a lease's as it ends, the owner's own attachment is closed on the
// pool's thread, and the next lease answers on a new attachment.
TEST(ConnectionPool, ABugcheckThroughAServerClosesEveryAttachmentToThatDatabase) {
  BaseDeServidor base;
  TestDb& db = base.db;
  TIBConnectionPool& pool = base.pool;
  TIBDatabase& propia = base.propia;
  pool.SetProbeAfterIdle(std::chrono::minutes(10));
  {
    auto a = pool.Acquire(), b = pool.Acquire(), c = pool.Acquire();
    for (TIBLease* l : {a.get(), b.get(), c.get()}) Conexion(*l);
  }
  auto enUso = pool.Acquire();
  Conexion(*enUso);
  ASSERT_EQ(pool.IdleCount(), 2u);
  ASSERT_EQ(base.Otras(), 4);

  Oyente oyente;
  FailNextStatementForTesting(db.path, isc_bug_check, "decompression overran buffer (179), file: sqz.cpp line: 239");
  {
    auto l = pool.Acquire();
    const std::optional<EIBError> fallo = FalloDe(*l);
    ASSERT_TRUE(fallo);
    EXPECT_TRUE(fallo->IsBugcheck()) << fallo->what();
  }
  EXPECT_FALSE(InProcessEngineFailed());
  base.EsperarCierres();
  EXPECT_EQ(pool.IdleCount(), 0u);
  ASSERT_EQ(base.cierres, 1);
  EXPECT_FALSE(propia.Connected());
  EXPECT_TRUE(enUso->Database().Broken());
  EXPECT_EQ(base.Otras(), 1) << "only the lease in use is left";
  enUso.reset();
  EXPECT_EQ(pool.IdleCount(), 0u);
  EXPECT_EQ(base.Otras(), 0);

  // The first attach the server takes ends the outage.
  {
    auto l = pool.Acquire();
    const std::optional<EIBError> fallo = FalloDe(*l);
    EXPECT_FALSE(fallo) << fallo->what();
    EXPECT_FALSE(l->Database().Broken());
  }
  EXPECT_EQ(pool.IdleCount(), 1u);
  EXPECT_TRUE(DatabaseReachable(db.path));
  ASSERT_EQ(oyente.cambios.size(), 2u);
  EXPECT_FALSE(oyente.cambios[0].reachable);
  EXPECT_TRUE(oyente.cambios[1].reachable);
  propia.Open();  // the owner's next use
  EXPECT_FALSE(propia.Broken());
}

// Through a server, a pool that lends nothing asks its database every two
// seconds whether it answers: the bugcheck it meets there (a server that met
// one answers "can't continue after bugcheck" to every attachment, and takes
// the database again only once all are closed) closes every attachment of
// the process to the database, its idle ones and the owner's, with no call.
TEST(ConnectionPool, AQuietPoolLearnsOfABugcheckWithoutACall) {
  BaseDeServidor base;
  TIBConnectionPool& pool = base.pool;
  {
    auto a = pool.Acquire(), b = pool.Acquire();
    for (TIBLease* l : {a.get(), b.get()}) Conexion(*l);
  }
  ASSERT_EQ(pool.IdleCount(), 2u);
  ASSERT_EQ(base.Otras(), 3);
  Oyente oyente;
  // Nothing else of the test touches the database until the pool has asked.
  FailNextStatementForTesting(base.db.path, isc_bug_check, "can't continue after bugcheck");
  const auto desde = std::chrono::steady_clock::now();
  base.EsperarCierres();
  EXPECT_LT(std::chrono::steady_clock::now() - desde, std::chrono::seconds(5)) << "no call, and no check either";
  EXPECT_EQ(pool.IdleCount(), 0u);
  EXPECT_FALSE(base.propia.Connected());
  EXPECT_EQ(base.Otras(), 0);
  ASSERT_EQ(oyente.cambios.size(), 1u);
  EXPECT_FALSE(oyente.cambios[0].reachable);
  EXPECT_NE(oyente.cambios[0].error.find("can't continue after bugcheck"), std::string::npos)
      << oyente.cambios[0].error;
}

// Through a server, a pool that lends nothing, whose own question meets a
// lost connection: the outage is heard lost, then back with no call at all
// (the pool's thread attaches again), and the pool's own questions are not
// counted among the operations that failed meanwhile. The attachment it made
// waits idle for the next call.
TEST(ConnectionPool, AQuietPoolEndsAnOutageWithoutACallAndCountsNoFailureOfItsOwn) {
  BaseDeServidor base;
  TIBConnectionPool& pool = base.pool;
  {
    auto l = pool.Acquire();
    Conexion(*l);
  }
  struct {
    std::mutex mutex;
    std::condition_variable oido;
    std::vector<DatabaseStateChange> cambios;
  } oyente;
  SetDatabaseStateListener([&oyente](const DatabaseStateChange& c) {
    std::lock_guard<std::mutex> lock(oyente.mutex);
    oyente.cambios.push_back(c);
    oyente.oido.notify_all();
  });
  FailNextStatementForTesting(base.db.path, isc_net_read_err, "Error reading data from the connection");
  std::vector<DatabaseStateChange> oidos;
  {
    std::unique_lock<std::mutex> lock(oyente.mutex);
    oyente.oido.wait_for(lock, std::chrono::seconds(15), [&] { return oyente.cambios.size() >= 2; });
    oidos = oyente.cambios;
  }
  SetDatabaseStateListener({});
  ASSERT_EQ(oidos.size(), 2u) << "no call, and the outage is not over";
  EXPECT_FALSE(oidos[0].reachable);
  EXPECT_NE(oidos[0].error.find("Error reading data from the connection"), std::string::npos) << oidos[0].error;
  EXPECT_TRUE(oidos[1].reachable);
  EXPECT_EQ(oidos[1].failures, 0u);
  EXPECT_TRUE(DatabaseReachable(base.db.path));
  // Heard as the attach ends, before the pool's thread puts it back.
  for (const auto hasta = std::chrono::steady_clock::now() + kEspera;
       pool.IdleCount() == 0 && std::chrono::steady_clock::now() < hasta;)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(pool.IdleCount(), 1u);
  auto l = pool.Acquire();
  EXPECT_FALSE(FalloDe(*l));
}

// A bugcheck that calls meet again and again (a corrupt page that every save
// reads; in SuperClassic, one attachment's bugcheck each time) is one outage,
// however many calls fail and whatever answers in between: it is heard lost
// once, and back once, with every failed call, when a call ends well after a
// quiet spell without a bugcheck. The database answers meanwhile.
TEST(ConnectionPool, CallsThatMeetABugcheckAgainAreOneOutage) {
  for (int fallidas : {1, 3, 16}) {
    SCOPED_TRACE(fallidas);
    Calma calma(std::chrono::hours(1));
    TestDb db;
    db.db.Close();
    OpenedThroughAServerForTesting(db.path);
    TIBConnectionPool pool(db.path, "SYSDBA", "");
    Oyente oyente;
    for (int i = 0; i < fallidas; ++i) {
      FailNextStatementForTesting(db.path, isc_bug_check,
                                  "decompression overran buffer (179), file: sqz.cpp line: 239");
      {
        auto l = pool.Acquire();
        const std::optional<EIBError> fallo = FalloDe(*l);
        ASSERT_TRUE(fallo);
        EXPECT_TRUE(fallo->IsBugcheck()) << fallo->what();
      }
      auto l = pool.Acquire();
      const std::optional<EIBError> fallo = FalloDe(*l);
      EXPECT_FALSE(fallo) << fallo->what();
      EXPECT_TRUE(DatabaseReachable(db.path));
    }
    ASSERT_EQ(oyente.cambios.size(), 1u);
    EXPECT_FALSE(oyente.cambios[0].reachable);
    EXPECT_NE(oyente.cambios[0].error.find("decompression overran buffer (179)"), std::string::npos)
        << oyente.cambios[0].error;

    SetQuietAfterBugcheckForTesting(std::chrono::milliseconds(0));
    {
      auto l = pool.Acquire();
      EXPECT_FALSE(FalloDe(*l));
    }
    ASSERT_EQ(oyente.cambios.size(), 2u);
    EXPECT_TRUE(oyente.cambios[1].reachable);
    EXPECT_EQ(oyente.cambios[1].failures, uint64_t(fallidas));
  }
}

// An attach that a server refuses after a bugcheck ("can't attach after
// bugcheck") closes every attachment the process holds to that database as
// a bugcheck met does, though no call of this process met it: the server
// takes the database again only once all are closed.
TEST(ConnectionPool, AnAttachRefusedAfterABugcheckClosesEveryAttachmentToThatDatabase) {
  BaseDeServidor base;
  TIBConnectionPool& pool = base.pool;
  auto a = pool.Acquire(), b = pool.Acquire();
  for (TIBLease* l : {a.get(), b.get()}) Conexion(*l);

  FailNextAttachForTesting(base.db.path, isc_bug_check, "can't attach after bugcheck");
  try {
    pool.Acquire();
    ADD_FAILURE() << "an attach the server refused";
  } catch (const EIBError& e) {
    EXPECT_TRUE(e.IsBugcheck()) << e.what();
  }
  EXPECT_TRUE(a->Database().Broken());
  a.reset();
  b.reset();
  base.EsperarCierres();
  EXPECT_EQ(pool.IdleCount(), 0u);
  EXPECT_FALSE(base.propia.Connected());
  EXPECT_EQ(base.Otras(), 0);
  const auto otraVez = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  std::unique_ptr<TIBLease> l;
  while (!l && std::chrono::steady_clock::now() < otraVez) {
    try {
      l = pool.Acquire();  // the back-off lets an attach through within a second
    } catch (const EIBError&) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ASSERT_TRUE(l);
  EXPECT_FALSE(FalloDe(*l));
}
