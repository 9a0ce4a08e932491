/*
 * Publishes a service instance's state in a run folder and lets another process read it and
 * control the service. The publisher holds an exclusive lock on the pid file for as long as it
 * lives, and that lock, not the files' contents, decides whether an instance runs; the state file
 * adds the details. Readers probe the lock first and then parse the state file. The controller
 * builds on that reading to choose between systemctl and doing the work itself with fork and
 * signals.
 */
#include "platform/servicecontrol.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/errors.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace {

// StateFromName searches this list, so a state missing here could be written to the state file but
// not read back.
const ServiceState kAllStates[] = {ServiceState::Stopped, ServiceState::StartPending,    ServiceState::StopPending,
                                   ServiceState::Running, ServiceState::ContinuePending, ServiceState::PausePending,
                                   ServiceState::Paused};

std::string PidPath(const std::string& runFolder, const std::string& name) {
  return PathJoin(runFolder, name + ".pid");
}
std::string StatePath(const std::string& runFolder, const std::string& name) {
  return PathJoin(runFolder, name + ".state");
}

// Writes the whole text to a temporary file beside `path` and renames it over `path`.
bool WriteAtomically(const std::string& path, const std::string& text) {
  // The temporary file is in the same folder because rename replaces a file in one step only
  // within one file system; the pid in its name keeps two writing processes apart.
  const std::string tmp = path + ".tmp." + std::to_string(getpid());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      ::unlink(tmp.c_str());
      return false;
    }
    // write may take less than it was given, so the loop goes on from where it stopped.
    p += n;
    left -= size_t(n);
  }
  ::fsync(fd);
  ::close(fd);
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

// "yyyy-mm-dd hh:nn:ss" of a date-time, and back (0 when empty or malformed).
std::string StampText(TDateTime t) {
  // Zero stands for "not set": it is written as an empty value, which ParseStamp turns back into
  // zero.
  if (t.Val == 0.0) return {};
  DateParts d = DecodeDate(t);
  TimeParts h = DecodeTime(t);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day, h.hour, h.minute, h.second);
  return buf;
}

TDateTime ParseStamp(const std::string& s) {
  int y, mo, d, h, mi, se;
  if (std::sscanf(s.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &se) != 6) return TDateTime();
  TDateTime day;
  if (!TryEncodeDate(y, mo, d, day)) return TDateTime();
  // A time such as 24:00:00 makes the whole stamp count as malformed instead of rolling over into
  // the next day.
  if (h < 0 || h > 23 || mi < 0 || mi > 59 || se < 0 || se > 59) return TDateTime();
  return TDateTime(day.Val + EncodeTime(h, mi, se).Val);
}

// An unknown name leaves `out` as it was, so ReadStateFile keeps the state its caller had put in
// `status`.
bool StateFromName(const std::string& name, ServiceState& out) {
  for (ServiceState s : kAllStates)
    if (name == ServiceStateName(s)) {
      out = s;
      return true;
    }
  return false;
}

// The state file's text.
std::string StateText(ServiceState state, int pid, TDateTime startTime, bool underSystemd) {
  std::ostringstream text;
  text << "State=" << ServiceStateName(state) << "\n";
  text << "Pid=" << pid << "\n";
  text << "StartTime=" << StampText(startTime) << "\n";
  text << "Systemd=" << (underSystemd ? 1 : 0) << "\n";
  return text.str();
}

// Reads the state file's keys into `status` (those it holds); false when there is no such file.
bool ReadStateFile(const std::string& path, ServiceStatus& status) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    // Splits at the first '=', so a value may itself contain one. Keys not matched below are
    // skipped.
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "State") {
      StateFromName(value, status.state);
    } else if (key == "Pid") {
      // Text that is not a number gives 0, which Signal treats as no process to signal.
      status.pid = std::atoi(value.c_str());
    } else if (key == "StartTime") {
      status.startTime = ParseStamp(value);
    } else if (key == "Systemd") {
      status.underSystemd = (value == "1");
    }
  }
  return true;
}

// Runs a program with arguments (no shell) and waits; its standard output
// (with withErrors its error output too) goes to `out` when given. Returns
// the exit code, or -1 when it could not run.
int RunProgram(const std::vector<std::string>& args, std::string* out, bool withErrors = false) {
  int pipeFd[2] = {-1, -1};
  // Close-on-exec drops the child's original pipe ends at exec; the copies dup2 makes do not carry
  // the flag and stay open as its output.
  if (out && ::pipe2(pipeFd, O_CLOEXEC) != 0) return -1;
  // Built before the fork, so the child has nothing to allocate between fork and exec.
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid < 0) {
    if (out) {
      ::close(pipeFd[0]);
      ::close(pipeFd[1]);
    }
    return -1;
  }
  if (pid == 0) {
    int devnull = ::open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      ::dup2(devnull, 0);
      ::dup2(out ? pipeFd[1] : devnull, 1);
      ::dup2(out && withErrors ? pipeFd[1] : devnull, 2);
    }
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  // The parent must close its own write end, or the read loop would never see end of file. Reading
  // to the end before waitpid also keeps a child with much output from blocking on a full pipe.
  if (out) {
    ::close(pipeFd[1]);
    char buf[512];
    for (;;) {
      ssize_t n = ::read(pipeFd[0], buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      out->append(buf, size_t(n));
    }
    ::close(pipeFd[0]);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // A child killed by a signal has no exit code and gives -1; a program that could not be executed
  // gives the child's 127.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A systemctl request; `refused` tells a denial of the right to ask
// (polkit's "Access denied", "Interactive authentication required", exit
// code 4) from any other failure.
std::string Systemctl(const std::vector<std::string>& args, bool* refused) {
  // Returns an empty string on success, otherwise a message such as "systemctl start failed", so
  // `args` needs at least two entries. `refused` is set only on failure; Start, Stop and Signal
  // clear it beforehand.
  std::string out;
  const int rc = RunProgram(args, &out, true);
  if (rc == 0) return {};
  std::string lower;
  for (char c : out) lower += char(std::tolower(static_cast<unsigned char>(c)));
  if (refused)
    *refused = rc == 4 || lower.find("access denied") != std::string::npos ||
               lower.find("authentication required") != std::string::npos;
  return args[0] + " " + args[1] + " failed";
}

}  // namespace

// These names are also the state file's format: StateText writes them and StateFromName compares
// against them, so a changed name makes files written earlier unreadable in that field.
const char* ServiceStateName(ServiceState state) {
  switch (state) {
    case ServiceState::Stopped: return "Stopped";
    case ServiceState::StartPending: return "StartPending";
    case ServiceState::StopPending: return "StopPending";
    case ServiceState::Running: return "Running";
    case ServiceState::ContinuePending: return "ContinuePending";
    case ServiceState::PausePending: return "PausePending";
    case ServiceState::Paused: return "Paused";
  }
  return "Stopped";
}

std::string ServiceRunFolder(const std::string& productFolder) { return PathJoin(productFolder, "run"); }

// Probes with a shared lock, which fails while a publisher holds its exclusive one but does not
// conflict with other readers. Without a pid file or a lock holder, the default status is returned
// and the state file is not opened.
ServiceStatus ReadServiceStatus(const std::string& runFolder, const std::string& name) {
  ServiceStatus status;
  int fd = ::open(PidPath(runFolder, name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return status;
  // Nobody holds the lock: no instance runs, whatever the files say.
  bool running = false;
  if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
    ::flock(fd, LOCK_UN);
  } else {
    // Only "would block" proves a holder; any other lock error counts as not running.
    running = (errno == EWOULDBLOCK);
  }
  ::close(fd);
  if (!running) return status;

  // Set before the read, so it remains when the state file is missing or names an unknown state.
  status.state = ServiceState::StartPending;  // locked but nothing published yet
  ReadStateFile(StatePath(runFolder, name), status);
  return status;
}

// Finds a state file that an instance left behind without publishing Stopped, returns what it said
// and rewrites it as Stopped with pid 0. Call it before this process creates its own publisher:
// flock locks belong to the open file, so even the process's own exclusive lock would make the
// probe fail and give nullopt.
std::optional<ServiceStatus> CorrectAbandonedState(const std::string& runFolder, const std::string& name) {
  const int fd = ::open(PidPath(runFolder, name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0 && ::flock(fd, LOCK_SH | LOCK_NB) != 0) {
    ::close(fd);  // an instance runs (or the lock cannot be told): its state is its own
    return std::nullopt;
  }
  std::optional<ServiceStatus> abandoned;
  ServiceStatus said;
  // The shared lock is still held during the read and the rewrite, because an instance needs the
  // exclusive lock on that file before it publishes. With no pid file there is nothing to lock,
  // and the state file is checked all the same.
  if (ReadStateFile(StatePath(runFolder, name), said) && said.state != ServiceState::Stopped) {
    abandoned = said;
    WriteAtomically(StatePath(runFolder, name), StateText(ServiceState::Stopped, 0, TDateTime(), false));
  }
  if (fd >= 0) {
    ::flock(fd, LOCK_UN);
    ::close(fd);
  }
  return abandoned;
}

// ------------------------------------------------------------ publisher

ServiceStatePublisher::ServiceStatePublisher(const std::string& runFolder, const std::string& name)
    : statePath_(StatePath(runFolder, name)), pidPath_(PidPath(runFolder, name)) {
  // An error here is not reported by itself; if the folder is unusable, the open below fails and
  // throws.
  std::error_code ec;
  fs::create_directories(runFolder, ec);
  // Opened without O_TRUNC, since the file may belong to a running instance whose pid must
  // survive; it is emptied below, once the lock is won. Close-on-exec keeps programs started later
  // from inheriting the descriptor and, with it, the lock.
  pidFd_ = ::open(pidPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (pidFd_ < 0) throw Exception("Cannot open the pid file " + pidPath_ + ": " + std::strerror(errno));
  // Held until pidFd_ is closed. The kernel also drops it when the process dies, so a crash does
  // not leave the service looking alive.
  if (::flock(pidFd_, LOCK_EX | LOCK_NB) != 0) {
    // Saved because close may change errno.
    const int err = errno;
    ::close(pidFd_);
    pidFd_ = -1;
    if (err == EWOULDBLOCK) {
      // The pid comes from the other instance's state file; it is 0, and left out of the message,
      // when nothing is published yet.
      ServiceStatus other = ReadServiceStatus(runFolder, name);
      throw Exception("Another instance of " + name + " is running" +
                      (other.pid ? " (pid " + std::to_string(other.pid) + ")" : std::string()));
    }
    throw Exception("Cannot lock the pid file " + pidPath_ + ": " + std::strerror(err));
  }
  const std::string pid = std::to_string(getpid()) + "\n";
  if (::ftruncate(pidFd_, 0) != 0 || ::pwrite(pidFd_, pid.data(), pid.size(), 0) != ssize_t(pid.size())) {
    ::close(pidFd_);
    pidFd_ = -1;
    throw Exception("Cannot write the pid file " + pidPath_);
  }
  // systemd gives every service it starts an invocation id.
  const char* invocation = std::getenv("INVOCATION_ID");
  // Must be set before the first Publish, which writes it to the state file.
  underSystemd_ = invocation && *invocation;
  Publish(ServiceState::StartPending);
}

// The lock goes last. Were it released before the unlink, a new instance could lock this same file
// and then have it removed from under it.
ServiceStatePublisher::~ServiceStatePublisher() {
  Publish(ServiceState::Stopped);
  ::unlink(pidPath_.c_str());
  if (pidFd_ >= 0) ::close(pidFd_);
}

void ServiceStatePublisher::Publish(ServiceState state) noexcept {
  state_ = state;
  Write();
}

// Writes nothing by itself; the time reaches the state file with the next Publish.
void ServiceStatePublisher::SetStartTime(TDateTime when) noexcept { startTime_ = when; }

void ServiceStatePublisher::Write() noexcept {
  try {
    WriteAtomically(statePath_,
                    StateText(state_, state_ == ServiceState::Stopped ? 0 : getpid(), startTime_, underSystemd_));
  } catch (...) {
    // The state file is informative; the service goes on without it.
  }
}

// ------------------------------------------------------------ controller

ServiceController::ServiceController(std::string runFolder, std::string programPath, std::string name)
    : runFolder_(std::move(runFolder)), programPath_(std::move(programPath)), name_(std::move(name)) {}

ServiceStatus ServiceController::Query() const { return ReadServiceStatus(runFolder_, name_); }

// A running instance answers with what it recorded at its start. For a stopped one, systemd must
// be the running init system and must have loaded a unit of this name.
bool ServiceController::UnderSystemd() const {
  ServiceStatus s = Query();
  if (s.state != ServiceState::Stopped) return s.underSystemd;
  std::error_code ec;
  if (!fs::is_directory("/run/systemd/system", ec)) return false;
  std::string out;
  if (RunProgram({"systemctl", "show", "-p", "LoadState", "--value", name_}, &out) != 0) return false;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out == "loaded";
}

// Returns an empty string on success, otherwise the reason. Without systemd, success means that
// the process was forked; whether the program came up is seen through Query.
std::string ServiceController::Start(bool* refused) const {
  if (refused) *refused = false;
  if (UnderSystemd()) return Systemctl({"systemctl", "start", name_}, refused);
  if (Query().state != ServiceState::Stopped) return "The service is already running";
  if (programPath_.empty()) return "The service program is not known";
  // Started detached (own session, no terminal), and not left as our child.
  const std::string program = programPath_;
  pid_t pid = ::fork();
  if (pid < 0) return std::string("Cannot start the service: ") + std::strerror(errno);
  if (pid == 0) {
    ::setsid();
    // The second fork leaves a process that is not a session leader and so does not pick up a
    // controlling terminal. The middle process exits at once, handing its child to init and
    // reporting through its exit code whether this fork worked.
    pid_t grandchild = ::fork();
    if (grandchild != 0) ::_exit(grandchild < 0 ? 1 : 0);
    int devnull = ::open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      ::dup2(devnull, 0);
      ::dup2(devnull, 1);
      ::dup2(devnull, 2);
    }
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    ::execv(argv[0], argv);
    ::_exit(127);
  }
  int status = 0;
  // Reaps the middle process, which ends right away, so this does not wait for the service itself.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "Cannot start the service";
  return {};
}

std::string ServiceController::Stop(bool* refused) const {
  if (refused) *refused = false;
  // Going through systemctl tells systemd that the stop is intended, where a plain signal would
  // look to it like the service ending on its own.
  if (UnderSystemd()) return Systemctl({"systemctl", "stop", name_}, refused);
  return Signal(SIGTERM, nullptr, refused);
}

std::string ServiceController::Pause(bool* refused) const { return Signal(SIGUSR1, "SIGUSR1", refused); }
std::string ServiceController::Continue(bool* refused) const { return Signal(SIGUSR2, "SIGUSR2", refused); }

// With a `systemdSignal` name and an instance started by systemd, the signal goes through
// systemctl, whose rights polkit decides; otherwise it is sent directly with the caller's own
// rights. Stop passes null and so takes the direct way.
std::string ServiceController::Signal(int signo, const char* systemdSignal, bool* refused) const {
  if (refused) *refused = false;
  ServiceStatus s = Query();
  // The pid must be positive: kill takes 0 as the caller's own process group and negative values
  // as other groups or every process.
  if (s.state == ServiceState::Stopped || s.pid <= 0) return "The service is not running";
  if (systemdSignal && s.underSystemd)
    return Systemctl({"systemctl", "kill", "--kill-who=main", std::string("--signal=") + systemdSignal, name_},
                     refused);
  if (::kill(s.pid, signo) != 0) {
    const int err = errno;
    // EPERM alone counts as refused; a process that ended since the query gives ESRCH, an ordinary
    // failure.
    if (refused) *refused = err == EPERM;
    return std::string("Cannot signal the service: ") + std::strerror(err);
  }
  return {};
}
