#include "support/child_process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>

extern char** environ;

namespace testsupport {
namespace {
std::map<std::string, ChildMain>& Registry() {
  static std::map<std::string, ChildMain> r;
  return r;
}
}  // namespace

ChildRegistrar::ChildRegistrar(const char* name, ChildMain fn) { Registry()[name] = fn; }

int RunChild(const std::string& name, const std::vector<std::string>& args) {
  std::vector<std::string> all = {"/proc/self/exe", "--child", name};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunChildEntry(const std::string& name, const std::vector<std::string>& args) {
  auto it = Registry().find(name);
  if (it == Registry().end()) {
    std::fprintf(stderr, "no child entry named %s\n", name.c_str());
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
