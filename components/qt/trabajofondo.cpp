#include "components/qt/trabajofondo.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThreadPool>

namespace fondo_detalle {

void Lanzar(std::function<void()> trabajo, std::function<void()> alTerminar) {
  QThreadPool::globalInstance()->start([trabajo = std::move(trabajo), alTerminar = std::move(alTerminar)]() mutable {
    // A job that raises ends without a result (its callback sees none): an
    // exception out of a pool worker would end the program.
    try {
      trabajo();
    } catch (...) {
    }
    // The application object lives on the user-interface thread until the
    // pool has been waited for, so the callback always finds it.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(alTerminar), Qt::QueuedConnection);
  });
}

void Esperar(const bool& hecho, QEventLoop*& bucle) {
  // A loop left early (the application quitting) is entered again: the job
  // ends within its own time limit.
  while (!hecho) {
    QEventLoop local;
    bucle = &local;
    local.exec();
    bucle = nullptr;
  }
}

void Salir(QEventLoop* bucle) {
  if (bucle) bucle->quit();
}

}  // namespace fondo_detalle

HttpResponse HttpFetchEnFondo(const HttpRequest& peticion) {
  return EsperarEnFondo<HttpResponse>([peticion] { return HttpFetch(peticion); });
}
