// The state that the service publishes for the configuration program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/servicecontrol.h"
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
