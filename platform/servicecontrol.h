#pragma once
// Service state and control, shared by the service program and the
// configuration program.
//
// The service runs in the foreground (under systemd as the unit
// "CorvanaSvcServer", or started by hand). It publishes its state in a run
// folder below the product folder:
//   <name>.pid    the service's process id; the running service holds an
//                 exclusive lock on it, so a stale file is never mistaken for
//                 a running service (and a second instance refuses to start)
//   <name>.state  "key=value" lines: State, Pid, StartTime, Systemd
// Both files are replaced atomically.
//
// Control: SIGTERM (or SIGINT) stops the service, SIGUSR1 pauses it (REST
// server stopped, timed jobs go on), SIGUSR2 continues it. The controller
// goes through systemctl when systemd runs the unit, else it signals the
// published process id (and starts the program itself).
#include <optional>
#include <string>

#include "platform/datetime.h"

// The service's states, numbered as the configuration program compares them
// and keeps them (GetEstadoServicio: 4 running, 7 paused).
enum class ServiceState {
  Stopped = 1,
  StartPending = 2,
  StopPending = 3,
  Running = 4,
  ContinuePending = 5,
  PausePending = 6,
  Paused = 7,
};

// "Stopped", "StartPending", ... (the names written to the state file).
const char* ServiceStateName(ServiceState state);

inline constexpr const char* kServiceName = "CorvanaSvcServer";

// The run folder of a product folder: "<productFolder>/run".
std::string ServiceRunFolder(const std::string& productFolder);

struct ServiceStatus {
  ServiceState state = ServiceState::Stopped;
  int pid = 0;                // 0 when not running
  TDateTime startTime;        // 0 until the service has started
  bool underSystemd = false;  // the running instance was started by systemd
};

// The state as the service published it; Stopped when no instance holds the
// pid file's lock (whatever a stale state file says).
ServiceStatus ReadServiceStatus(const std::string& runFolder, const std::string& name = kServiceName);

// A service that ended without publishing it (killed, crashed) leaves its
// last state in the state file while no instance holds the pid file: this
// rewrites that state as Stopped and returns what the file said (state, pid,
// start). Nothing to correct (no state file, Stopped already, an instance
// running): nullopt. The pid file is held shared while the file is
// rewritten, as ReadServiceStatus holds it to probe; a start that tries to
// lock it in that moment is refused as if another instance ran.
std::optional<ServiceStatus> CorrectAbandonedState(const std::string& runFolder,
                                                   const std::string& name = kServiceName);

// The service's side: owns the pid file and its lock for the life of the process.
class ServiceStatePublisher {
 public:
  // Creates the run folder when missing and takes the pid file's lock.
  // Throws Exception when another instance holds it or the files cannot be written.
  explicit ServiceStatePublisher(const std::string& runFolder, const std::string& name = kServiceName);
  // Publishes Stopped and releases the pid file.
  ~ServiceStatePublisher();
  ServiceStatePublisher(const ServiceStatePublisher&) = delete;
  ServiceStatePublisher& operator=(const ServiceStatePublisher&) = delete;

  // Never throws: a state that cannot be written is left as it was.
  void Publish(ServiceState state) noexcept;
  void SetStartTime(TDateTime when) noexcept;  // published with the next state
  ServiceState State() const { return state_; }

 private:
  void Write() noexcept;

  std::string statePath_;
  std::string pidPath_;
  int pidFd_ = -1;
  ServiceState state_ = ServiceState::Stopped;
  TDateTime startTime_;
  bool underSystemd_ = false;
};

// The configuration program's side.
class ServiceController {
 public:
  // programPath: the service program, started directly when systemd does not
  // manage the unit (may be empty when only systemd is expected).
  ServiceController(std::string runFolder, std::string programPath = {}, std::string name = kServiceName);

  ServiceStatus Query() const;
  // True when systemd runs or knows the unit (a loaded unit of that name).
  bool UnderSystemd() const;

  // Each returns an empty text when the request was handed over, else the
  // reason. `refused`, when given, tells whether the reason is a refusal of
  // the right to control the service (kill's EPERM, systemctl's access
  // denied): the administrator must ask with more rights.
  std::string Start(bool* refused = nullptr) const;
  std::string Stop(bool* refused = nullptr) const;
  std::string Pause(bool* refused = nullptr) const;
  std::string Continue(bool* refused = nullptr) const;

 private:
  std::string Signal(int signo, const char* systemdSignal, bool* refused) const;

  std::string runFolder_;
  std::string programPath_;
  std::string name_;
};
