// Work off the user-interface thread: the event loop keeps turning while a
// job is waited for, results reach only living receivers, on the
// user-interface thread, and a server that never answers ends at the limit.
#include "components/qt/trabajofondo.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "components/erroresred.h"
#include "support/fake_http_server.h"
#include "support/silent_server.h"

namespace {

// Processes events until `listo` or the time is up.
template <class F>
bool ProcesarHasta(F listo, int ms = 5000) {
  QElapsedTimer t;
  t.start();
  while (!listo() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return listo();
}

}  // namespace

TEST(TrabajoFondo, WaitingKeepsTheEventLoopTurningAndRaisesWhatTheJobRaised) {
  int ticks = 0;
  QTimer reloj;
  QObject::connect(&reloj, &QTimer::timeout, [&] { ++ticks; });
  reloj.start(10);
  const Qt::HANDLE hiloUi = QThread::currentThreadId();
  Qt::HANDLE hiloTrabajo = nullptr;
  const int valor = EsperarEnFondo<int>([&] {
    hiloTrabajo = QThread::currentThreadId();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return 42;
  });
  EXPECT_EQ(valor, 42);
  EXPECT_NE(hiloTrabajo, hiloUi);
  EXPECT_GE(ticks, 5) << "the timer kept firing while the job ran";
  EXPECT_THROW(EsperarEnFondo<int>([]() -> int { throw std::runtime_error("mal"); }), std::runtime_error);
}

TEST(TrabajoFondo, ResultsReachOnlyLivingReceiversOnTheUserInterfaceThread) {
  struct Caso {
    const char* nombre;
    bool destruir;
    bool lanza;  // the job raises: the program goes on, the callback is not called
  };
  for (const Caso c : {Caso{"receiver alive", false, false}, Caso{"receiver destroyed", true, false},
                       Caso{"job raises", false, true}}) {
    SCOPED_TRACE(c.nombre);
    auto receptor = std::make_unique<QObject>();
    int recibido = 0;
    Qt::HANDLE hilo = nullptr;
    EnFondo<int>(
        receptor.get(),
        [lanza = c.lanza] {
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
          if (lanza) throw std::runtime_error("mal");
          return 7;
        },
        [&](int v) {
          recibido = v;
          hilo = QThread::currentThreadId();
        });
    if (c.destruir) receptor.reset();
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(5000));
    const bool llega = !c.destruir && !c.lanza;
    ProcesarHasta([&] { return recibido != 0; }, llega ? 5000 : 300);
    EXPECT_EQ(recibido, llega ? 7 : 0);
    if (llega) {
      EXPECT_EQ(hilo, QThread::currentThreadId());
    }
  }
}

// A server that never answers ends at the request's time limit, the window
// side having kept its events; the failure reads in Spanish.
TEST(TrabajoFondo, ServerThatNeverAnswersEndsAtTheLimit) {
  testing_support::SilentServer mudo;
  HttpRequest peticion;
  peticion.url = mudo.Url("/");
  peticion.connectTimeoutMs = 500;
  peticion.timeoutMs = 700;
  int ticks = 0;
  QTimer reloj;
  QObject::connect(&reloj, &QTimer::timeout, [&] { ++ticks; });
  reloj.start(20);
  QElapsedTimer t;
  t.start();
  const HttpResponse r = HttpFetchEnFondo(peticion);
  EXPECT_LT(t.elapsed(), 3000);
  EXPECT_EQ(r.status, 0);
  EXPECT_GE(ticks, 10);
  EXPECT_EQ(TextoErrorRed(r.error), "El servidor no ha respondido a tiempo.") << r.error;
}
