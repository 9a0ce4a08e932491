// A stand-in for the service program in the control tests: it publishes its
// state as the service does and obeys the same signals (SIGUSR1 pause,
// SIGUSR2 continue, SIGTERM stop after a delay, or never).
//   --child servicio-suplente <run folder> <stop delay in ms, -1: never> [<error line> [rest]]
// With an error line it writes that line (level 2) to the service log of the
// product folder above the run folder, as a failing start does, and ends at
// once; with "rest" too it goes on running without its REST server (no start
// time published), as when its port is taken.
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/datetime.h"
#include "platform/servicecontrol.h"
#include "platform/servicelog.h"
#include "support/child_process.h"

namespace {

int ServicioSuplente(const std::vector<std::string>& args) {
  sigset_t senales;
  sigemptyset(&senales);
  for (int s : {SIGUSR1, SIGUSR2, SIGTERM, SIGINT}) sigaddset(&senales, s);
  pthread_sigmask(SIG_BLOCK, &senales, nullptr);
  const int demora = std::stoi(args.at(1));
  ServiceStatePublisher publicador(args.at(0));
  if (args.size() > 2) {
    TServiceLog(std::filesystem::path(args.at(0)).parent_path().string(), Now()).EscribirLog(kLogError, args.at(2));
    if (args.size() < 4) return 1;  // the publisher says Stopped
  } else {
    publicador.SetStartTime(Now());
  }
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
