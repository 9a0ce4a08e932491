// How long a call into a database may wait for its answer
// (SetDatabaseWaitLimit): past the limit, a database that does not answer a
// trivial question either is taken for lost, every attachment of the
// process to it is cut, and the call fails at once as a lost connection
// that got no answer; a request of a database that answers is slow, goes on
// until its call's deadline and is heard as slow. An attach to a server that
// never answers gives up at the limit too.
#include <gtest/gtest.h>
#include <ibase.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/ibx.h"
#include "platform/db/ibx_testing.h"
#include "platform/db/reachability.h"
#include "platform/deadline.h"
#include "support/otra_conexion.h"
#include "support/silent_server.h"
#include "support/testdb.h"

namespace {

using Reloj = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The process's limit while it lives.
struct Limite {
  explicit Limite(milliseconds limite) { SetDatabaseWaitLimit(limite); }
  ~Limite() { SetDatabaseWaitLimit(milliseconds(0)); }
};

// The changes of every database's state the process hears while it lives.
struct Oyente {
  Oyente() {
    SetDatabaseStateListener([this](const DatabaseStateChange& c) { cambios.push_back(c); });
  }
  ~Oyente() { SetDatabaseStateListener({}); }
  std::vector<DatabaseStateChange> cambios;
};

milliseconds Desde(Reloj::time_point t0) { return std::chrono::duration_cast<milliseconds>(Reloj::now() - t0); }

// How much later than the limit a cut may come on a busy machine: the
// watch's turn and the engine's look at the cut.
constexpr milliseconds kHolgura{1500};

// A new attachment to the database, which answers it within the back-off of
// the attaches after an outage; nothing when none is made in 5 s.
std::unique_ptr<TIBDatabase> AbrirDeNuevo(const std::string& path) {
  auto db = std::make_unique<TIBDatabase>();
  db->DatabaseName = path;
  for (const auto hasta = Reloj::now() + std::chrono::seconds(5); Reloj::now() < hasta;) {
    try {
      db->Open();
      return db;
    } catch (const EIBError&) {
      std::this_thread::sleep_for(milliseconds(50));
    }
  }
  return nullptr;
}

const char* const kLenta = "SELECT COUNT(*) FROM RDB$FIELDS A, RDB$FIELDS B, RDB$FIELDS C, RDB$FIELDS D";

// A test database with a row of CONFIG, another attachment that holds it
// (`bloqueada`), and an attachment whose statement `sql`, in a transaction
// that waits for locks, is ready to run.
struct Espera {
  Espera(const char* sql, bool bloqueada) {
    t.ExecCommitted("INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('W', 'x', 'a')");
    if (bloqueada) {
      otra.s.SQL.Add("UPDATE CONFIG SET OPTIONVALUE = 'c' WHERE SECTION = 'W'");
      otra.s.ExecQuery();
    }
    db.DatabaseName = t.path;
    db.Open();
    tr.Params = {"read_committed", "rec_version", "wait"};
    s.SQL.Add(sql);
  }
  TestDb t;
  OtraConexion otra{t.path};
  TIBDatabase db;
  TIBTransaction tr{db};
  TIBSQL s{db, tr};
};

}  // namespace

// Waits the engine does not end by itself (a row another attachment holds,
// for which the waiting transaction waits; a statement the engine takes
// minutes over) while the database does not answer the watch's question
// either (its attach fails as a lost connection): past the limit the call
// fails as a lost connection without an answer; the database is lost (heard
// once, naming the limit), every other attachment of the process to it is
// broken and fails at once, and the next attach ends the outage. A wait the
// other attachment ends before the limit is left alone.
TEST(DbWaits, ACallWaitsOnTheDatabaseNoLongerThanTheLimit) {
  struct Caso {
    const char* nombre;
    const char* sql;
    bool bloqueada;  // another attachment holds the row
    bool liberada;   // and lets it go before the limit
    milliseconds limite;
  };
  const Caso casos[] = {
      {"a row another attachment holds", "UPDATE CONFIG SET OPTIONVALUE = 'b' WHERE SECTION = 'W'", true, false,
       milliseconds(500)},
      {"a statement the engine takes long over", kLenta, false, false, milliseconds(500)},
      {"a row let go before the limit", "UPDATE CONFIG SET OPTIONVALUE = 'b' WHERE SECTION = 'W'", true, true,
       milliseconds(3000)},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Limite limite(c.limite);
    Espera montaje(c.sql, c.bloqueada);
    TestDb& t = montaje.t;
    OtraConexion& otra = montaje.otra;
    TIBSQL& s = montaje.s;
    std::thread libera;
    if (c.liberada)
      libera = std::thread([&otra] {
        std::this_thread::sleep_for(milliseconds(300));
        otra.tr.Rollback();
      });
    Oyente oyente;
    if (!c.liberada) FailNextAttachForTesting(t.path, isc_net_read_err, "Error reading data from the connection");
    const auto t0 = Reloj::now();
    try {
      s.ExecQuery();
      EXPECT_TRUE(c.liberada) << "the wait ended by itself";
    } catch (const EIBError& e) {
      EXPECT_FALSE(c.liberada) << e.what();
      EXPECT_TRUE(e.IsConnectionLost()) << e.what();
      EXPECT_TRUE(e.IsNoAnswer()) << e.what();
    }
    const milliseconds espera = Desde(t0);
    if (libera.joinable()) libera.join();
    if (c.liberada) {
      EXPECT_TRUE(DatabaseReachable(t.path));
      EXPECT_TRUE(oyente.cambios.empty());
      EXPECT_FALSE(otra.db.Broken());
      continue;
    }
    EXPECT_GE(espera, c.limite);
    EXPECT_LT(espera, c.limite + kHolgura);
    EXPECT_FALSE(DatabaseReachable(t.path));
    ASSERT_EQ(oyente.cambios.size(), 1u);
    EXPECT_FALSE(oyente.cambios[0].reachable);
    EXPECT_NE(oyente.cambios[0].error.find("no answer from the database within 0.5 s"), std::string::npos)
        << oyente.cambios[0].error;

    // Every attachment to it is cut: the one holding the row too, whose next
    // call fails at once.
    EXPECT_TRUE(otra.db.Broken());
    const auto t1 = Reloj::now();
    try {
      otra.q.SQL.Add("SELECT COUNT(*) FROM CONFIG");
      otra.q.Open();
      ADD_FAILURE() << "a cut attachment answered";
    } catch (const EIBError& e) {
      EXPECT_TRUE(e.IsConnectionLost()) << e.what();
    }
    EXPECT_LT(Desde(t1), c.limite);

    // A new attachment answers and ends the outage.
    EXPECT_TRUE(AbrirDeNuevo(t.path));
    EXPECT_TRUE(DatabaseReachable(t.path));
    ASSERT_EQ(oyente.cambios.size(), 2u);
    EXPECT_TRUE(oyente.cambios[1].reachable);
  }
}

// The slow requests heard while it lives.
struct OyenteLentas {
  OyenteLentas() {
    SetSlowRequestListener([this](const SlowRequest& r) {
      std::lock_guard<std::mutex> lock(mutex);
      lentas.push_back(r);
    });
  }
  ~OyenteLentas() { SetSlowRequestListener({}); }
  std::vector<SlowRequest> Oidas() {
    std::lock_guard<std::mutex> lock(mutex);
    return lentas;
  }
  std::mutex mutex;
  std::vector<SlowRequest> lentas;
};

// A request that waits past the limit on a database that answers (a trivial
// question on a new attachment, or another call's): slow, not a database
// lost, on a quiet process and on a busy one. It goes on: it ends well when
// the wait ends by itself, and is cut alone at its call's deadline (its
// call fails as a lost connection that is not a want of an answer). No
// outage is heard, no other attachment is cut, and the slow request is
// heard once as it ends, with its statement and how long it took.
TEST(DbWaits, ASlowRequestOfADatabaseThatAnswersGoesOnUntilItsCallsDeadline) {
  const milliseconds limite(500);
  struct Caso {
    const char* nombre;
    const char* sql;
    bool bloqueada;                      // another attachment holds the row
    std::optional<milliseconds> libera;  // and lets it go this long after the call began
    std::optional<milliseconds> plazo;   // the call's deadline
    bool ocupada;                        // another call asks the database all along
  };
  const char* const kActualiza = "UPDATE CONFIG SET OPTIONVALUE = 'b' WHERE SECTION = 'W'";
  const Caso casos[] = {
      {"a row held three limits long, nothing else asked", kActualiza, true, milliseconds(1500), {}, false},
      {"a row held past the call's deadline", kActualiza, true, {}, milliseconds(1500), false},
      {"a statement past the call's deadline, nothing else asked", kLenta, false, {}, milliseconds(1500), false},
      {"a statement past the call's deadline, another call answered", kLenta, false, {}, milliseconds(1500), true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Limite conLimite(limite);
    Espera montaje(c.sql, c.bloqueada);
    TestDb& t = montaje.t;
    OtraConexion& otra = montaje.otra;
    TIBDatabase& db = montaje.db;
    TIBSQL& s = montaje.s;
    std::atomic<bool> fin{false};
    std::atomic<int> respuestas{0};
    std::thread otraLlamada;
    if (c.ocupada)
      otraLlamada = std::thread([&] {
        while (!fin) {
          TIBQuery q(otra.db, otra.tr);
          q.SQL.Add("SELECT COUNT(*) FROM RDB$DATABASE");
          q.Open();
          ++respuestas;
          std::this_thread::sleep_for(milliseconds(20));
        }
      });
    const auto t0 = Reloj::now();
    std::thread libera;
    if (c.libera)
      libera = std::thread([&otra, hasta = t0 + *c.libera] {
        std::this_thread::sleep_until(hasta);
        otra.tr.Rollback();
      });
    Oyente oyente;
    OyenteLentas lentas;
    {
      std::optional<CallDeadline> plazo;
      if (c.plazo) plazo.emplace(*c.plazo);
      try {
        s.ExecQuery();
        EXPECT_TRUE(c.libera) << "a wait that never ends ended";
      } catch (const EIBError& e) {
        EXPECT_FALSE(c.libera) << e.what();
        EXPECT_TRUE(e.IsConnectionLost()) << e.what();
        EXPECT_FALSE(e.IsNoAnswer()) << e.what();
      }
    }
    const milliseconds espera = Desde(t0);
    fin = true;
    if (otraLlamada.joinable()) otraLlamada.join();
    if (libera.joinable()) libera.join();
    const milliseconds fija = c.libera ? *c.libera : *c.plazo;
    EXPECT_GE(espera, fija);
    EXPECT_LT(espera, fija + kHolgura);
    if (c.ocupada) {
      EXPECT_GT(respuestas.load(), 5);
    }
    EXPECT_TRUE(oyente.cambios.empty()) << "an outage was heard";
    EXPECT_TRUE(DatabaseReachable(t.path));
    EXPECT_EQ(db.Broken(), !c.libera);
    EXPECT_FALSE(otra.db.Broken());
    TIBQuery q(otra.db, otra.tr);
    q.SQL.Add("SELECT COUNT(*) FROM RDB$DATABASE");
    EXPECT_NO_THROW(q.Open());
    const std::vector<SlowRequest> oidas = lentas.Oidas();
    ASSERT_EQ(oidas.size(), 1u);
    EXPECT_EQ(oidas[0].database, t.path);
    EXPECT_EQ(oidas[0].statement, c.sql);
    EXPECT_GT(oidas[0].took, limite);
    EXPECT_LE(oidas[0].took, espera);
    EXPECT_EQ(oidas[0].cut, !c.libera);
  }
}

// An attach to a server that takes the connection and never answers (a
// server stopped): it gives up at the limit as a lost connection without an
// answer, and the database is lost.
TEST(DbWaits, AnAttachToAServerThatNeverAnswersGivesUpAtTheLimit) {
  Limite limite(milliseconds(1000));
  testing_support::SilentServer servidor;
  TIBDatabase db;
  db.DatabaseName = std::string("127.0.0.1/").append(std::to_string(servidor.Port())).append(":/datos/HOTEL.FDB");
  db.Password = std::string("x");
  const auto t0 = Reloj::now();
  try {
    db.Open();
    ADD_FAILURE() << "an attach to a server that never answers";
  } catch (const EIBError& e) {
    EXPECT_TRUE(e.IsConnectionLost()) << e.what();
    EXPECT_TRUE(e.IsNoAnswer()) << e.what();
  }
  EXPECT_LT(Desde(t0), milliseconds(1000) + kHolgura);
  EXPECT_FALSE(DatabaseReachable(db.DatabaseName));
}
