// A stand-in for the service program in the control tests: it publishes its
// state as the service does and obeys the same signals (SIGUSR1 pause,
// SIGUSR2 continue, SIGTERM stop after a delay, or never).
//   --child servicio-suplente <run folder> <stop delay in ms, -1: never>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "platform/datetime.h"
#include "platform/servicecontrol.h"
#include "support/child_process.h"

namespace {

int ServicioSuplente(const std::vector<std::string>& args) {
  sigset_t senales;
  sigemptyset(&senales);
  for (int s : {SIGUSR1, SIGUSR2, SIGTERM, SIGINT}) sigaddset(&senales, s);
  pthread_sigmask(SIG_BLOCK, &senales, nullptr);
  const int demora = std::stoi(args.at(1));
  ServiceStatePublisher publicador(args.at(0));
  publicador.SetStartTime(Now());
  publicador.Publish(ServiceState::Running);
  for (;;) {
    int s = 0;
    if (sigwait(&senales, &s) != 0) return 3;
    if (s == SIGUSR1) publicador.Publish(ServiceState::Paused);
    if (s == SIGUSR2) publicador.Publish(ServiceState::Running);
    if ((s == SIGTERM || s == SIGINT) && demora >= 0) {
      publicador.Publish(ServiceState::StopPending);
      std::this_thread::sleep_for(std::chrono::milliseconds(demora));
      return 0;  // the publisher says Stopped and lets the pid file go
    }
  }
}

testsupport::ChildRegistrar registro("servicio-suplente", ServicioSuplente);

}  // namespace
