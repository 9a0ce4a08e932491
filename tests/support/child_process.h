#pragma once
// Test helpers that run in a second process: a test registers a named entry
// point, and RunChild starts this same test program again to run it.
#include <chrono>
#include <string>
#include <vector>

namespace testsupport {

using ChildMain = int (*)(const std::vector<std::string>& args);

struct ChildRegistrar {
  ChildRegistrar(const char* name, ChildMain fn);
};

// Runs `name` with `args` in a new process of this program; returns its exit
// code (-1 when it did not exit normally).
int RunChild(const std::string& name, const std::vector<std::string>& args);
// The same, for a child that must end by itself: one still running after
// `limit` is killed (SIGKILL) and -1 returned.
int RunChild(const std::string& name, const std::vector<std::string>& args, std::chrono::milliseconds limit);

// Called by main() for "--child NAME ARGS...".
int RunChildEntry(const std::string& name, const std::vector<std::string>& args);

}  // namespace testsupport
