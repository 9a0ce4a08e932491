#pragma once
// Blocking work (a network request, a mail) off the user-interface thread.
//
// EnFondo runs a job on a worker of the application's thread pool and hands
// its result to a callback on the user-interface thread, unless the receiver
// has been destroyed by then (the result is then dropped), or the job raised
// (then there is no result and the callback is not called). EsperarEnFondo
// runs a job the same way and waits for it in a local event loop: the windows
// keep repainting and taking input while the caller's code stays sequential,
// so the caller guards itself against being entered again (a busy flag).
//
// Ownership: a job holds copies of what it needs and never touches a widget
// or anything the user-interface thread may free. Every job bounds its own
// time (each request carries its limit), so the pool's workers all end; the
// application object waits for the pool when it is destroyed.
// Threads: call both from the user-interface thread only.
#include <QObject>
#include <QPointer>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "platform/http.h"

class QEventLoop;

namespace fondo_detalle {
// Runs `trabajo` on a pool worker, then `alTerminar` on the user-interface
// thread (through the application object's event queue).
void Lanzar(std::function<void()> trabajo, std::function<void()> alTerminar);
// Runs local event loops until `hecho` is true; `bucle` points at the
// running one meanwhile, so that the completion callback can quit it.
void Esperar(const bool& hecho, QEventLoop*& bucle);
void Salir(QEventLoop* bucle);
}  // namespace fondo_detalle

template <class R>
void EnFondo(QObject* receptor, std::function<R()> trabajo, std::function<void(R)> alTerminar) {
  auto resultado = std::make_shared<std::optional<R>>();
  QPointer<QObject> vivo(receptor);
  fondo_detalle::Lanzar([trabajo = std::move(trabajo), resultado] { *resultado = trabajo(); },
                        [vivo, resultado, alTerminar = std::move(alTerminar)] {
                          if (vivo && *resultado) alTerminar(std::move(**resultado));
                        });
}

// The job's result; an exception the job raised is raised here again.
template <class R>
R EsperarEnFondo(std::function<R()> trabajo) {
  struct Estado {
    std::optional<R> valor;
    std::exception_ptr error;
    bool hecho = false;
    QEventLoop* bucle = nullptr;
  };
  auto e = std::make_shared<Estado>();
  fondo_detalle::Lanzar(
      [trabajo = std::move(trabajo), e] {
        try {
          e->valor = trabajo();
        } catch (...) {
          e->error = std::current_exception();
        }
      },
      [e] {
        e->hecho = true;
        fondo_detalle::Salir(e->bucle);
      });
  fondo_detalle::Esperar(e->hecho, e->bucle);
  if (e->error) std::rethrow_exception(e->error);
  return std::move(*e->valor);
}

// HttpFetch on a worker, waited for as EsperarEnFondo does.
HttpResponse HttpFetchEnFondo(const HttpRequest& peticion);
