/*
 * Starts this same executable again with "--child NAME ARGS" and turns the way it ended into an
 * int. A ChildRegistrar fills a map of the process that constructs it, so an entry has to be
 * registered in the child as well, before RunChildEntry looks it up. The parent never calls the
 * entry itself; it only spawns and waits.
 */
#include "support/child_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <optional>
#include <thread>

extern char** environ;

namespace testsupport {
namespace {
// A function-local static is built on first use, so registrars at namespace scope in other source
// files can run in any order.
std::map<std::string, ChildMain>& Registry() {
  static std::map<std::string, ChildMain> r;
  return r;
}
}  // namespace

ChildRegistrar::ChildRegistrar(const char* name, ChildMain fn) { Registry()[name] = fn; }

namespace {
// Runs the child and waits for its end; with a limit, kills it past the limit.
int RunChildFor(const std::string& name, const std::vector<std::string>& args,
                std::optional<std::chrono::milliseconds> limit) {
  std::vector<std::string> all = {"/proc/self/exe", "--child", name};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into the strings of all, so all must not change from here until the spawn.
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (limit) {
    const auto until = std::chrono::steady_clock::now() + *limit;
    for (;;) {
      const pid_t done = waitpid(pid, &status, WNOHANG);
      if (done == pid || (done < 0 && errno != EINTR)) break;
      // The clock is read after waitpid, so a child already ended at the last poll keeps its own
      // exit code.
      if (std::chrono::steady_clock::now() >= until) {
        kill(pid, SIGKILL);
        // SIGKILL does not reap; this wait collects the child so that no zombie is left.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  } else {
    while (waitpid(pid, &status, 0) < 0) {
    }
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
}  // namespace

int RunChild(const std::string& name, const std::vector<std::string>& args) {
  return RunChildFor(name, args, std::nullopt);
}

int RunChild(const std::string& name, const std::vector<std::string>& args, std::chrono::milliseconds limit) {
  return RunChildFor(name, args, limit);
}

int RunChildEntry(const std::string& name, const std::vector<std::string>& args) {
  auto it = Registry().find(name);
  if (it == Registry().end()) {
    std::fprintf(stderr, "no child entry named %s\n", name.c_str());
    // An entry that itself returns 125 or 126 cannot be told from these two failures.
    return 125;
  }
  try {
    return it->second(args);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "child %s failed: %s\n", name.c_str(), e.what());
    return 126;
  }
}

}  // namespace testsupport
