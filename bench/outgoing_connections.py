#!/usr/bin/env python3
"""Keeps the machine's ephemeral ports busy: opens outgoing TCP connections
to a listener of its own on 127.0.0.1 without pause and closes the oldest,
holding HELD of them open at a time, for SECONDS (0: until it is killed).

    outgoing_connections.py [HELD] [SECONDS]

HELD defaults to three quarters of the ephemeral range
(/proc/sys/net/ipv4/ip_local_port_range), or what the descriptors' hard
limit leaves room for; SECONDS to 0. With more connections held than the
range has even ports
(the kernel gives connections the even ones first), the system also hands out the odd ones, where a port
bound to 0 and closed lands: a server started later on such a port loses
it. Prints every 10 s the connections opened per second, those held, the
failed connects and the load average.
"""
import collections
import os
import resource
import socket
import sys
import threading
import time



def default_held():
    with open("/proc/sys/net/ipv4/ip_local_port_range") as f:
        low, high = (int(v) for v in f.read().split())
    _, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    return max(1, min((high - low + 1) * 3 // 4, hard - 100))


HELD = int(sys.argv[1]) if len(sys.argv) > 1 else default_held()
SECONDS = float(sys.argv[2]) if len(sys.argv) > 2 else 0


def serve(listener):
    # Accepts and closes at once: the client's end stays open (half-closed),
    # holding its port until this program closes it.
    while True:
        conn, _ = listener.accept()
        conn.close()


def main():
    _, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(4096)
    threading.Thread(target=serve, args=(listener,), daemon=True).start()
    target = listener.getsockname()
    open_ = collections.deque()
    opened = failed = 0
    start = last = time.monotonic()
    last_opened = 0
    while SECONDS <= 0 or time.monotonic() - start < SECONDS:
        s = socket.socket()
        try:
            s.connect(target)
            open_.append(s)
            opened += 1
        except OSError:
            s.close()
            failed += 1
        while len(open_) > HELD:
            open_.popleft().close()
        now = time.monotonic()
        if now - last >= 10:
            print(f"{(opened - last_opened) / (now - last):.0f} connections/s, {len(open_)} held, "
                  f"{failed} failed connects, load average {os.getloadavg()[0]:.2f}", flush=True)
            last, last_opened = now, opened
    print(f"{opened} connections in {time.monotonic() - start:.0f} s, {failed} failed connects", flush=True)


if __name__ == "__main__":
    main()
