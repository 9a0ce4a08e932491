#pragma once
// Sockets on 127.0.0.1 for the fake peers and servers of the tests.

// A listening socket on 127.0.0.1 with a port the system chose (written to
// `port`); throws std::runtime_error when it cannot listen.
int ListenOnLoopback(int backlog, int& port);

// A port on 127.0.0.1 that nobody listens on at this moment.
int FreeLoopbackPort();
