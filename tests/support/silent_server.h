#pragma once
// A server on 127.0.0.1 that never answers: it listens (so connections are
// made by the system's backlog) and never reads nor writes, for tests of
// time limits. The destructor closes it, which ends what still waits on it.
#include <string>

namespace testing_support {

class SilentServer {
 public:
  SilentServer();  // throws std::runtime_error when it cannot listen
  ~SilentServer();
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  int Port() const { return port_; }
  // "https://127.0.0.1:<port>" + path.
  std::string Url(const std::string& path = "/") const;

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace testing_support
