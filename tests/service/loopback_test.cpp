// The ports the service tests hand a server they start later
// (tests/support/loopback.h): outside the kernel's ephemeral range, so that
// no outgoing connection on the machine takes one before the server does,
// and never one that is held.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <set>
#include <vector>

#include "support/loopback.h"

namespace {

bool Acepta(int puerto) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(puerto));
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

TEST(Loopback, PortsForALaterServerLieOutsideTheEphemeralRangeAndAreFree) {
  int bajo = 0, alto = 0;
  std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> bajo >> alto;
  ASSERT_GT(alto, bajo);
  struct Caso {
    const char* nombre;
    bool escucha;                    // the socket is handed over listening
    std::function<int(int&)> abrir;  // a socket (or -1) and its port
  };
  const Caso casos[] = {
      {"a listening socket", true, [](int& p) { return ListenOutsideEphemeralRange(4, p); }},
      {"a free port", false,
       [](int& p) {
         p = FreeLoopbackPort();
         return -1;
       }},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Held while the next ones are drawn, so that none is drawn twice.
    std::vector<int> abiertos;
    std::set<int> puertos;
    for (int i = 0; i < 50; ++i) {
      int puerto = 0;
      const int fd = c.abrir(puerto);
      if (fd >= 0) abiertos.push_back(fd);
      EXPECT_TRUE(puerto >= 1024 && puerto < 65535) << puerto;
      EXPECT_TRUE(puerto < bajo || puerto > alto) << puerto << " in " << bajo << "-" << alto;
      EXPECT_EQ(Acepta(puerto), c.escucha) << puerto;
      if (c.escucha) {
        EXPECT_TRUE(puertos.insert(puerto).second) << puerto;
      }
    }
    for (int fd : abiertos) ::close(fd);
  }
}

}  // namespace
