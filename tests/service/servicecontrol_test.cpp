// The state that the service publishes for the configuration program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "platform/servicecontrol.h"
#include "support/child_process.h"
#include "support/testdb.h"

namespace fs = std::filesystem;

TEST(ServiceStateFiles, PublishedStatesAreReadBackWhileTheServiceRuns) {
  TempDir dir;
  const std::string run = ServiceRunFolder(dir.path + "/Tavero/Corvana");
  EXPECT_EQ(ReadServiceStatus(run).state, ServiceState::Stopped);  // nothing there yet
  {
    ServiceStatePublisher publicador(run);
    ServiceStatus s = ReadServiceStatus(run);
    EXPECT_EQ(s.state, ServiceState::StartPending);
    EXPECT_EQ(s.pid, int(getpid()));
    EXPECT_EQ(s.startTime.Val, 0.0);

    const TDateTime inicio = EncodeDateTime(2024, 1, 15, 10, 30, 0);
    publicador.SetStartTime(inicio);
    for (ServiceState estado : {ServiceState::Running, ServiceState::PausePending, ServiceState::Paused,
                                ServiceState::ContinuePending, ServiceState::StopPending}) {
      publicador.Publish(estado);
      s = ReadServiceStatus(run);
      EXPECT_EQ(s.state, estado) << ServiceStateName(estado);
      EXPECT_DOUBLE_EQ(s.startTime.Val, inicio.Val);
    }
    // A second instance on the same folder is refused while this one lives.
    EXPECT_THROW(ServiceStatePublisher otro(run), Exception);
  }
  EXPECT_EQ(ReadServiceStatus(run).state, ServiceState::Stopped);
  EXPECT_FALSE(fs::exists(run + "/CorvanaSvcServer.pid"));
  // Once it is gone another instance may start.
  ServiceStatePublisher otro(run);
  EXPECT_EQ(ReadServiceStatus(run).state, ServiceState::StartPending);
}

TEST(ServiceStateFiles, StaleFilesOfACrashedServiceReadAsStopped) {
  TempDir dir;
  const std::string run = ServiceRunFolder(dir.path);
  fs::create_directories(run);
  std::ofstream(run + "/CorvanaSvcServer.pid") << "999999\n";
  std::ofstream(run + "/CorvanaSvcServer.state") << "State=Running\nPid=999999\nStartTime=2024-01-15 10:30:00\n";
  const ServiceStatus s = ReadServiceStatus(run);
  EXPECT_EQ(s.state, ServiceState::Stopped);
  EXPECT_EQ(s.pid, 0);
  ServiceController control(run);
  EXPECT_EQ(control.Stop(), "The service is not running");
  EXPECT_EQ(control.Start(), "The service program is not known");
}

// The state a killed service left is set to Stopped once, and what it said
// is handed back; a running instance's state and a clean stop's are left alone.
TEST(ServiceStateFiles, AnAbandonedStateIsCorrectedOnceARunningOneNever) {
  TempDir dir;
  const std::string run = ServiceRunFolder(dir.path);
  auto escrito = [&] {
    std::ifstream in(run + "/CorvanaSvcServer.state");
    for (std::string linea; std::getline(in, linea);)
      if (linea.rfind("State=", 0) == 0) return linea.substr(6);
    return std::string();
  };
  {
    ServiceStatePublisher publicador(run);
    publicador.Publish(ServiceState::Running);
    EXPECT_FALSE(CorrectAbandonedState(run));
    EXPECT_EQ(escrito(), "Running");
  }
  EXPECT_FALSE(CorrectAbandonedState(run)) << "a clean stop published Stopped";
  std::ofstream(run + "/CorvanaSvcServer.pid") << "999999\n";
  std::ofstream(run + "/CorvanaSvcServer.state") << "State=Paused\nPid=999999\nStartTime=2024-01-15 10:30:00\n";
  const std::optional<ServiceStatus> dicho = CorrectAbandonedState(run);
  ASSERT_TRUE(dicho);
  EXPECT_EQ(dicho->state, ServiceState::Paused);
  EXPECT_EQ(dicho->pid, 999999);
  EXPECT_EQ(escrito(), "Stopped");
  EXPECT_FALSE(CorrectAbandonedState(run)) << "once";
  ServiceStatePublisher otro(run);  // the pid file is free for the next instance
  EXPECT_EQ(ReadServiceStatus(run).state, ServiceState::StartPending);
}

namespace {

// Asks the service in `run` to pause with the rights of `nobody`, or through
// a systemctl that denies access; exit code 10 + refused flag, 2 when the
// request went through, 3 when the child could not set itself up.
int PedirPausa(const std::vector<std::string>& args) {
  const std::string& run = args.at(0);
  if (args.at(1) == "sin-derechos") {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) return 3;
  } else {
    const std::string bin = args.at(2);
    ::setenv("PATH", (bin + ":/usr/bin:/bin").c_str(), 1);
  }
  bool rechazo = false;
  const std::string motivo = ServiceController(run).Pause(&rechazo);
  if (motivo.empty()) return 2;
  return 10 + (rechazo ? 1 : 0);
}
testsupport::ChildRegistrar regPedirPausa("pedir-pausa", PedirPausa);

}  // namespace

// A request the system refuses for lack of rights is told from other
// failures: by kill's EPERM, and by systemctl's access denied.
TEST(ServiceControl, ARefusalOfRightsIsToldFromOtherFailures) {
  if (::getuid() != 0) GTEST_SKIP() << "dropping to another user needs root";
  TempDir dir;
  fs::permissions(dir.path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
  const std::string run = ServiceRunFolder(dir.path);
  const std::string bin = dir.path + "/bin";
  fs::create_directories(bin);
  struct Caso {
    const char* nombre;
    const char* systemctl;  // script of the fake systemctl; nullptr: none
    bool systemd;
    int esperado;
  };
  const Caso casos[] = {
      {"kill as another user", nullptr, false, 11},
      {"systemctl access denied", "echo 'Failed to kill unit CorvanaSvcServer.service: Access denied' >&2; exit 1",
       true, 11},
      {"systemctl other failure", "echo 'Unit CorvanaSvcServer.service not loaded.' >&2; exit 5", true, 10},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    if (c.systemctl) {
      std::ofstream(bin + "/systemctl") << "#!/bin/sh\n" << c.systemctl << "\n";
      fs::permissions(bin + "/systemctl", fs::perms::owner_all);
    }
    ServiceStatePublisher publicador(run);
    publicador.Publish(ServiceState::Running);
    if (c.systemd) {
      // The state as a service under systemd publishes it.
      std::ofstream(run + "/CorvanaSvcServer.state")
          << "State=Running\nPid=" << getpid() << "\nStartTime=\nSystemd=1\n";
    }
    EXPECT_EQ(testsupport::RunChild("pedir-pausa", {run, c.systemctl ? "systemctl" : "sin-derechos", bin}), c.esperado);
  }
}
