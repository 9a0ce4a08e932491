/*
 * Holds a listening socket without ever accepting, so a client of the https Url connects but its
 * TLS handshake gets no reply.
 */
#include "support/silent_server.h"

#include <unistd.h>

#include "support/loopback.h"

namespace testing_support {

SilentServer::SilentServer() { fd_ = ListenOnLoopback(64, port_); }

SilentServer::~SilentServer() {
  if (fd_ >= 0) ::close(fd_);
}

std::string SilentServer::Url(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(port_) + path;
}

}  // namespace testing_support
