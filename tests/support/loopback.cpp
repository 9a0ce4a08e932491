#include "support/loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

// A socket bound to 127.0.0.1:port (0: a port the system chooses, written
// back to `port`), or -1 when that port is held.
int BoundSocket(int flags, int& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | flags, 0);
  if (fd < 0) throw std::runtime_error("cannot open a socket");
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  socklen_t len = sizeof addr;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(fd);
    if (port != 0) return -1;
    throw std::runtime_error("cannot bind a socket on 127.0.0.1");
  }
  port = ntohs(addr.sin_port);
  return fd;
}

// The unprivileged ports outside the ephemeral range, in random order; never
// 65535, so that a test may name the port after the one it got.
std::vector<int> PortsOutsideEphemeralRange() {
  int low = 32768, high = 60999;  // the kernel's default
  std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> low >> high;
  std::vector<int> ports;
  for (int p = 1024; p < 65535; ++p)
    if (p < low || p > high) ports.push_back(p);
  std::shuffle(ports.begin(), ports.end(), std::mt19937(std::random_device{}()));
  return ports;
}

// A socket bound outside the ephemeral range, its port in `port`, and
// listening unless `backlog` is negative.
int OutsideEphemeralRange(int flags, int backlog, int& port) {
  for (int candidate : PortsOutsideEphemeralRange()) {
    const int fd = BoundSocket(flags, candidate);
    if (fd < 0) continue;
    if (backlog < 0 || ::listen(fd, backlog) == 0) {
      port = candidate;
      return fd;
    }
    ::close(fd);
  }
  throw std::runtime_error("no free port on 127.0.0.1 outside the ephemeral range");
}

}  // namespace

int ListenOnLoopback(int backlog, int& port) {
  port = 0;
  int fd = BoundSocket(SOCK_CLOEXEC, port);
  if (::listen(fd, backlog) != 0) {
    ::close(fd);
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  return fd;
}

int ListenOutsideEphemeralRange(int backlog, int& port) { return OutsideEphemeralRange(SOCK_CLOEXEC, backlog, port); }

int FreeLoopbackPort() {
  int port = 0;
  ::close(OutsideEphemeralRange(0, -1, port));
  return port;
}
