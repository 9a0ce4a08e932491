#pragma once
// Where a Firebird database lives, read from a connection string the way
// fbclient reads it, so that two names of one database compare equal:
//
//   "/srv/datos/HOTEL.FDB", "C:\Datos\HOTEL.FDB"   a file on this machine
//   "host:path", "host/3051:path", "[::1]:path"     a file a server serves
//   "inet://host:3051/path", "xnet://path"          the URL forms (inet4, inet6, wnet too)
//
//   DatabaseLocation a = DatabaseLocation::Parse(ini's [DB Access] BD);
//   DatabaseLocation b = DatabaseLocation::FromParts(row IP, row PORT, row PATH);
//   if (a.SameDatabase(b)) ...
//
// Paths are compared as the server's platform treats them: a Windows path
// (drive letter, backslashes) ignores case and takes "/" for "\"; any other
// keeps case. Quotes and doubled backslashes are dropped first (the normal
// form of the company list's paths). A host names this machine when it is
// localhost, a loopback address, this machine's name or one of its
// interfaces' addresses; a plain path is on this machine whatever server
// may serve it. Names are not resolved through DNS.
//
// A plain value type; Parse and the comparisons keep nothing between calls
// and may run on any thread.
#include <string>

// Firebird's default port ("gds_db").
inline constexpr int kFirebirdPort = 3050;

struct DatabaseLocation {
  std::string host;  // without brackets; empty: a plain path (opened in-process)
  int port = kFirebirdPort;
  std::string file;  // path or alias on that machine, in normal form

  // A connection string ([DB Access] BD, a database name). A single letter
  // before the first colon is a drive, not a host.
  static DatabaseLocation Parse(const std::string& connectionString);
  // A company row: server address, port and path, each without the blanks
  // around it; an address "0.0.0.0" or blank means the path itself (a
  // database on this machine).
  static DatabaseLocation FromParts(const std::string& address, int port, const std::string& path);

  bool HasHost() const { return !host.empty(); }
  // On this machine: no host, or a host that names this machine.
  bool OnThisMachine() const;
  // The host as a connection string writes it (an IPv6 address in brackets).
  std::string HostText() const;
  // The path, or "host/port:path".
  std::string ConnectionString() const;

  // One server (same machine and port) and one file; a plain path matches
  // any server on this machine that names the same file.
  bool SameDatabase(const DatabaseLocation& other) const;
};

// The normal form of a stored database path: double quotes removed, each
// pair of backslashes made one (left to right, not looking at the result again).
std::string NormalDatabasePath(const std::string& path);

// A Windows path (drive letter, UNC or any backslash): its server ignores case.
bool IsWindowsDatabasePath(const std::string& path);

// The host names this machine (see above).
bool IsThisMachine(const std::string& host);
