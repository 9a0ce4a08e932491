// The booking write lock between two attachments of one database, each with a
// per-call transaction (read committed, nowait) as the service uses.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "hotel/bloqueoreservas.h"
#include "platform/db/ibx.h"
#include "platform/deadline.h"
#include "support/testdb.h"

namespace {

using std::chrono::milliseconds;

// A second attachment with its own call-like transaction.
struct Llamada {
  explicit Llamada(const std::string& path) {
    db.DatabaseName = path;
    db.Open();
    for (const char* p : {"read_committed", "rec_version", "nowait"}) tr.Params.Add(p);
    tr.StartTransaction();
  }
  TIBDatabase db;
  TIBTransaction tr{db};
  TIBSQL sql{db, tr};
};

class BookingLock : public ::testing::Test {
 protected:
  TestDb t;
};

TEST_F(BookingLock, ASaveWaitsForAnotherSaveOfTheSameRoomTypeOrSeries) {
  struct Case {
    const char* name;
    std::vector<std::string> tiposA;
    int32_t serieA;
    std::vector<std::string> tiposB;
    int32_t serieB;
    bool bloquea;
  };
  const Case cases[] = {
      {"same room type", {"DOB"}, 0, {"IND", "DOB"}, 0, true},
      {"same series", {"DOB"}, 1, {"IND"}, 1, true},
      {"other type and series", {"DOB"}, 1, {"IND"}, 2, false},
      {"duplicates and empty codes", {"DOB", "DOB", ""}, 0, {"", "IND", "IND"}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Llamada a(t.path), b(t.path);
    BloquearReserva(a.sql, c.tiposA, c.serieA);
    const auto inicio = std::chrono::steady_clock::now();
    if (c.bloquea) {
      EXPECT_THROW(BloquearReserva(b.sql, c.tiposB, c.serieB, milliseconds(150)), EBloqueoReservas);
      EXPECT_GE(std::chrono::steady_clock::now() - inicio, milliseconds(100));
    } else {
      EXPECT_NO_THROW(BloquearReserva(b.sql, c.tiposB, c.serieB, milliseconds(150)));
    }
    a.tr.Rollback();
    b.tr.Rollback();
  }
}

// Locking every room type waits for a save of any type, and a save of any
// type waits for it; the series stay free.
TEST_F(BookingLock, EveryTypeWaitsForASaveOfAnyTypeAndTheOtherWay) {
  for (const char* tipo : {"IND", "SUI"}) {
    SCOPED_TRACE(tipo);
    Llamada a(t.path), b(t.path);
    BloquearReserva(a.sql, {tipo}, 1);
    EXPECT_THROW(BloquearTodosLosTipos(b.sql, milliseconds(150)), EBloqueoReservas);
    a.tr.Rollback();
    b.tr.Rollback();
  }
  Llamada a(t.path), b(t.path);
  BloquearTodosLosTipos(a.sql);
  EXPECT_THROW(BloquearReserva(b.sql, {"DOB"}, 0, milliseconds(150)), EBloqueoReservas);
  EXPECT_NO_THROW(BloquearReserva(b.sql, {}, 1, milliseconds(150)));
  a.tr.Rollback();
  b.tr.Rollback();
}

// The older generation locks its TIPOHAB rows: the same type waits, another
// type does not.
TEST(BookingLockOlder, ASaveWaitsForAnotherSaveOfTheSameRoomType) {
  TestDb t(schema::Kind::HotelV4);
  Llamada a(t.path), b(t.path), c(t.path);
  BloquearReservaV4(a.sql, {"SUI", "DBL", "DBL", ""});
  EXPECT_THROW(BloquearReservaV4(b.sql, {"IND", "DBL"}, milliseconds(150)), EBloqueoReservas);
  EXPECT_NO_THROW(BloquearReservaV4(c.sql, {"IND", ""}, milliseconds(150)));
  a.tr.Commit();
  EXPECT_NO_THROW(BloquearReservaV4(b.sql, {"DBL"}, milliseconds(150)));
  b.tr.Rollback();
  c.tr.Rollback();
}

// The second save is refused while the first holds the lock, and goes on
// only once the first has committed: it is let go by the commit, not by time.
TEST_F(BookingLock, TheWaitingSaveGoesOnOnceTheFirstCommits) {
  Llamada a(t.path), b(t.path);
  BloquearReserva(a.sql, {"DOB"}, 1);
  std::promise<void> rechazado;
  std::atomic<bool> confirmado{false};
  auto segundo = std::async(std::launch::async, [&] {
    EXPECT_THROW(BloquearReserva(b.sql, {"DOB"}, 1, milliseconds(0)), EBloqueoReservas);
    rechazado.set_value();
    BloquearReserva(b.sql, {"DOB"}, 1, milliseconds(30000));
    return confirmado.load();
  });
  rechazado.get_future().wait();
  confirmado = true;
  a.tr.Commit();
  bool trasElPrimero = false;
  EXPECT_NO_THROW(trasElPrimero = segundo.get());
  EXPECT_TRUE(trasElPrimero);
  b.tr.Commit();
}

// Inside a call the wait is the call's: a save queued behind longer work
// than the default wait (many saves on one series, from several instances)
// goes on when the lock comes free before its call's deadline, and one whose
// deadline has passed gives up at once.
TEST_F(BookingLock, InsideACallTheSaveWaitsUntilTheCallsDeadline) {
  struct Caso {
    const char* nombre;
    std::chrono::milliseconds limite;  // of the call
    std::chrono::milliseconds libre;   // when the first save commits
    bool guarda;
  } casos[] = {
      {"free after the default wait, before the deadline", milliseconds(20000),
       kEsperaBloqueoReservas + milliseconds(500), true},
      {"the deadline has passed", milliseconds(0), milliseconds(300), false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Llamada a(t.path), b(t.path);
    BloquearReserva(a.sql, {"DOB"}, 1);
    std::thread primero([&] {
      std::this_thread::sleep_for(c.libre);
      a.tr.Commit();
    });
    {
      CallDeadline limite(c.limite);
      if (c.guarda) EXPECT_NO_THROW(BloquearReserva(b.sql, {"DOB"}, 1));
      else EXPECT_THROW(BloquearReserva(b.sql, {"DOB"}, 1), EBloqueoReservas);
    }
    primero.join();
    b.tr.Rollback();
  }
}

}  // namespace
