#pragma once
// Sockets on 127.0.0.1 for the fake peers and servers of the tests.

// A listening socket on 127.0.0.1 with a port the system chose (written to
// `port`); throws std::runtime_error when it cannot listen.
int ListenOnLoopback(int backlog, int& port);

// A listening socket on 127.0.0.1 on a port outside the kernel's ephemeral
// range (/proc/sys/net/ipv4/ip_local_port_range), drawn at random, another
// one drawn while a port is held (written to `port`). For a test that holds
// a port, closes it and then has a server take it: no outgoing connection of
// any program gets a port there meanwhile. Throws std::runtime_error when no
// port outside the range is free.
int ListenOutsideEphemeralRange(int backlog, int& port);

// A port on 127.0.0.1 that nobody listens on at this moment, outside the
// ephemeral range as above.
int FreeLoopbackPort();
