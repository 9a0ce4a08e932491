/*
 * Turns the ways a Firebird database can be written, a connection string or separate address, port
 * and path, into one host, port and file, and decides whether two such locations mean the same
 * database. Parsing tries the URL form, then the bracketed form, then the classic
 * "host/port:path", and falls back to a plain path. Each route passes the file through
 * NormalDatabasePath, so later comparison starts from one spelling. Host comparison uses literal
 * addresses, this machine's interfaces and its own name, without looking names up in DNS.
 */
#include "platform/db/location.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cctype>
#include <cstring>

#include "platform/formats.h"

namespace {

// An address in binary: family and bytes (v4-mapped v6 addresses as v4).
struct Address {
  int family = 0;
  unsigned char bytes[16] = {};
  // For IPv4 just the first 4 bytes count: an address folded from its v4-mapped form still has old
  // bytes behind them.
  bool operator==(const Address& o) const {
    return family == o.family && std::memcmp(bytes, o.bytes, family == AF_INET ? 4 : 16) == 0;
  }
};

// `out` is meaningful only when this returns true.
bool ParseAddress(const std::string& text, Address& out) {
  if (inet_pton(AF_INET, text.c_str(), out.bytes) == 1) {
    out.family = AF_INET;
    return true;
  }
  if (inet_pton(AF_INET6, text.c_str(), out.bytes) != 1) return false;
  static const unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  if (std::memcmp(out.bytes, kMapped, 12) == 0) {
    std::memmove(out.bytes, out.bytes + 12, 4);
    out.family = AF_INET;
  } else {
    out.family = AF_INET6;
  }
  return true;
}

bool IsLoopbackOrAny(const Address& a) {
  if (a.family == AF_INET) return a.bytes[0] == 127 || (a.bytes[0] | a.bytes[1] | a.bytes[2] | a.bytes[3]) == 0;
  for (int i = 0; i < 15; ++i)
    if (a.bytes[i] != 0) return false;
  return a.bytes[15] <= 1;  // "::" or "::1"
}

// When the interfaces can't be listed, the answer is false, as for a foreign address.
bool IsInterfaceAddress(const Address& a) {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool found = false;
  for (ifaddrs* i = list; i && !found; i = i->ifa_next) {
    // An interface may come without an address, so this check precedes any read of its family.
    if (!i->ifa_addr) continue;
    Address mine;
    if (i->ifa_addr->sa_family == AF_INET) {
      mine.family = AF_INET;
      std::memcpy(mine.bytes, &reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr, 4);
    } else if (i->ifa_addr->sa_family == AF_INET6) {
      mine.family = AF_INET6;
      std::memcpy(mine.bytes, &reinterpret_cast<sockaddr_in6*>(i->ifa_addr)->sin6_addr, 16);
    } else {
      continue;
    }
    found = mine == a;
  }
  freeifaddrs(list);
  return found;
}

bool IsThisMachineName(const std::string& lowerName) {
  if (lowerName == "localhost") return true;
  // One byte less than the buffer is offered to gethostname, so a cut-off name still ends in a
  // zero.
  char buf[256] = {};
  if (gethostname(buf, sizeof buf - 1) != 0) return false;
  const std::string mine = LowerCase(buf);
  if (mine.empty()) return false;
  // The short name stands for the full one and the other way round.
  auto shortName = [](const std::string& n) { return n.substr(0, n.find('.')); };
  // On a machine named "db.lan", both "db" and "db.lan" match. "db.other" does not, because two
  // full names must agree entirely.
  return lowerName == mine || lowerName == shortName(mine) || shortName(lowerName) == mine;
}

// A port number or a service name ("gds_db"); 0 when neither.
int PortOf(const std::string& text) {
  if (text.empty()) return 0;
  bool digits = true;
  for (char c : text) digits = digits && std::isdigit(static_cast<unsigned char>(c));
  // The length limit comes first because std::stoi throws on a number too large for int.
  if (digits) return text.size() <= 5 ? std::stoi(text) : 0;
  if (LowerCase(text) == "gds_db") return kFirebirdPort;
  servent entry;
  servent* found = nullptr;
  char buf[1024];
  // The call also returns 0 when no service matches, so `found` decides. The port arrives in
  // network byte order.
  if (getservbyname_r(text.c_str(), "tcp", &entry, buf, sizeof buf, &found) == 0 && found)
    return ntohs(static_cast<uint16_t>(found->s_port));
  return 0;
}

DatabaseLocation Plain(const std::string& path) {
  DatabaseLocation l;
  l.file = NormalDatabasePath(path);
  return l;
}

DatabaseLocation Served(const std::string& host, const std::string& port, const std::string& path) {
  DatabaseLocation l;
  l.host = host;
  // Without port text the default of DatabaseLocation stays; text that PortOf can't read gives 0.
  if (!port.empty()) l.port = PortOf(port);
  l.file = NormalDatabasePath(path);
  return l;
}

// "inet://host[:port]/path", "inet4://", "inet6://", "wnet://host/path" and "xnet://path".
bool ParseUrl(const std::string& s, DatabaseLocation& out) {
  // `out` is written only on success, so Parse can go on to the next form with the same object.
  const size_t scheme = s.find("://");
  if (scheme == std::string::npos) return false;
  const std::string protocol = LowerCase(s.substr(0, scheme));
  const std::string rest = s.substr(scheme + 3);
  if (protocol == "xnet") {
    out = Plain(rest);
    return true;
  }
  if (protocol != "inet" && protocol != "inet4" && protocol != "inet6" && protocol != "wnet") return false;
  size_t hostEnd;
  std::string host;
  // Brackets are needed because an IPv6 address has colons of its own, which would be taken for
  // the start of the port.
  if (!rest.empty() && rest[0] == '[') {
    hostEnd = rest.find(']');
    if (hostEnd == std::string::npos) return false;
    host = rest.substr(1, hostEnd - 1);
    ++hostEnd;
  } else {
    hostEnd = rest.find_first_of(":/");
    if (hostEnd == std::string::npos) return false;
    host = rest.substr(0, hostEnd);
  }
  const size_t slash = rest.find('/', hostEnd);
  if (slash == std::string::npos || host.empty()) return false;
  const std::string port = rest[hostEnd] == ':' ? rest.substr(hostEnd + 1, slash - hostEnd - 1) : std::string();
  out = Served(host, port, rest.substr(slash + 1));
  return true;
}

// "[v6]:path" and "[v6]/port:path".
bool ParseBracketed(const std::string& s, DatabaseLocation& out) {
  if (s.empty() || s[0] != '[') return false;
  const size_t close = s.find(']');
  if (close == std::string::npos) return false;
  // Searching from the closing bracket skips the colons of the address: "[::1]/3051:/data/a.fdb"
  // gives "::1", "3051" and "/data/a.fdb".
  const size_t colon = s.find(':', close);
  if (colon == std::string::npos) return false;
  const std::string between = s.substr(close + 1, colon - close - 1);
  if (!between.empty() && between[0] != '/') return false;
  out = Served(s.substr(1, close - 1), between.empty() ? std::string() : between.substr(1), s.substr(colon + 1));
  return true;
}

}  // namespace

// Drops quotes and halves runs of backslashes pair by pair: four become two, and three also become
// two.
std::string NormalDatabasePath(const std::string& path) {
  std::string out;
  out.reserve(path.size());
  bool pending = false;  // the last backslash kept has not been paired yet
  for (char c : path) {
    if (c == '"') continue;
    if (c == '\\' && pending) {
      pending = false;
      continue;
    }
    pending = c == '\\';
    out += c;
  }
  return out;
}

bool IsWindowsDatabasePath(const std::string& path) {
  const bool drive = path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
  return drive || path.find('\\') != std::string::npos;
}

bool IsThisMachine(const std::string& host) {
  if (host.empty()) return true;
  Address a;
  // A literal address is settled here and is never compared with the machine's name.
  if (ParseAddress(host, a)) return IsLoopbackOrAny(a) || IsInterfaceAddress(a);
  return IsThisMachineName(LowerCase(host));
}

DatabaseLocation DatabaseLocation::Parse(const std::string& connectionString) {
  const std::string s = Trim(connectionString);
  DatabaseLocation l;
  if (ParseUrl(s, l) || ParseBracketed(s, l)) return l;
  const size_t colon = s.find(':');
  // No colon, a drive letter, or a colon inside a path: a plain path.
  if (colon == std::string::npos || colon < 2) return Plain(s);
  const std::string prefix = s.substr(0, colon);
  if (prefix.find_first_of("\\ \"") != std::string::npos) return Plain(s);
  const size_t slash = prefix.find('/');
  if (slash == std::string::npos) return Served(prefix, {}, s.substr(colon + 1));
  const std::string port = prefix.substr(slash + 1);
  // "db/3051:/data/a.fdb" passes with port "3051", while "/data/a:b.fdb" has its slash at 0 and
  // stays a path.
  if (slash == 0 || port.empty() || port.find('/') != std::string::npos) return Plain(s);
  return Served(prefix.substr(0, slash), port, s.substr(colon + 1));
}

DatabaseLocation DatabaseLocation::FromParts(const std::string& address, int port, const std::string& path) {
  std::string host = Trim(address);
  // The host is kept without brackets, as ParseAddress needs it; HostText puts them back.
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  // The server opens a name with blanks around it as the same file.
  const std::string file = Trim(path);
  // The given port is dropped here, since a plain path has no server to apply it to.
  if (host.empty() || host == "0.0.0.0") return Plain(file);
  DatabaseLocation l = Served(host, {}, file);
  l.port = port;
  return l;
}

bool DatabaseLocation::OnThisMachine() const { return IsThisMachine(host); }

std::string DatabaseLocation::HostText() const { return host.find(':') != std::string::npos ? "[" + host + "]" : host; }

std::string DatabaseLocation::ConnectionString() const {
  // With a host the port is always written out, even when it is the default.
  if (!HasHost()) return file;
  return HostText() + "/" + std::to_string(port) + ":" + file;
}

namespace {

// The text a path is compared by on its server's platform.
std::string ComparablePath(const std::string& file) {
  std::string out;
  out.reserve(file.size());
  if (IsWindowsDatabasePath(file)) {
    // "C:/Data/A.fdb" and "c:\data\a.fdb" both become the latter. POSIX paths keep their case.
    for (char c : file) out += c == '/' ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
  }
  // A POSIX server reads "//" as "/".
  for (char c : file)
    if (!(c == '/' && !out.empty() && out.back() == '/')) out += c;
  return out;
}

bool SameHost(const std::string& a, const std::string& b) {
  Address x, y;
  if (ParseAddress(a, x) && ParseAddress(b, y) && x == y) return true;
  if (LowerCase(a) == LowerCase(b)) return true;
  return IsThisMachine(a) && IsThisMachine(b);
}

}  // namespace

bool DatabaseLocation::SameDatabase(const DatabaseLocation& other) const {
  if (ComparablePath(file) != ComparablePath(other.file)) return false;
  // If either side lacks a host, ports are ignored and both must lie on this machine:
  // "/data/a.fdb" equals "localhost/3051:/data/a.fdb".
  if (!HasHost() || !other.HasHost()) return OnThisMachine() && other.OnThisMachine();
  return port == other.port && SameHost(host, other.host);
}
