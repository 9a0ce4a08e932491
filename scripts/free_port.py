#!/usr/bin/env python3
"""Prints a TCP port of 127.0.0.1 for a server that a script starts later
(and starts again on the same port after a stop).

The port lies outside the kernel's ephemeral range
(/proc/sys/net/ipv4/ip_local_port_range), where the system never puts the
local end of an outgoing connection: once chosen, no other program's
connections can take it before the server binds it. Ports are drawn at
random (so that scripts running at once draw different ones); a port that
something holds already is skipped for another. Exits 1 when every port
outside the range is held or the range leaves none."""
import random
import socket
import sys


def ephemeral_range():
    try:
        with open("/proc/sys/net/ipv4/ip_local_port_range") as f:
            low, high = (int(v) for v in f.read().split())
        return low, high
    except (OSError, ValueError):
        return 32768, 60999  # the kernel's default


def candidates():
    low, high = ephemeral_range()
    ports = list(range(1024, low)) + list(range(high + 1, 65536))
    random.shuffle(ports)
    return ports


def free(port):
    with socket.socket() as s:
        try:
            s.bind(("127.0.0.1", port))
            return True
        except OSError:
            return False


def main():
    for port in candidates():
        if free(port):
            print(port)
            return 0
    print("no free port outside the ephemeral range", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
