#!/usr/bin/env python3
"""Guesses of [Web]'s Basic pair against a running service, the booking site
calling with the right pair meanwhile; the driver of bench/credential_guessing.sh.

  credential_guessing_load.py attack PORT SCENARIO [--guesses N] [--seconds S]
  credential_guessing_load.py checked LOG_FILE

attack: the site calls GetHabitacionesNoLibres with the right pair every 50 ms
from before the guesses to after them; the guesses (a wrong pair each, on
kept-alive connections, as fast as the service answers) come, per SCENARIO:
  one      N from 127.0.0.66, on 16 connections;
  many     for S seconds from 300 addresses (127.0.1.1 on), one connection each;
  proxy    N through the proxy at 127.0.0.1 naming 198.51.100.66 (X-Forwarded-For),
           the site through it too, naming 192.0.2.10;
  unnamed, leftout  as proxy (the service's settings differ);
  nginx    as one, PORT being nginx's in front of the service (the site from
           127.0.0.2 through it too).
Then the right pair from the guesser's address (one, proxy, unnamed) and from a
new address (many). Prints one "key: value" line per figure.

checked: how many wrong pairs the service checked, from its log's lines
"Credenciales incorrectas de [Web] desde A" and the counts of them that the log
writes once a minute; one "checked A: N" line per address, then the total.
"""
import argparse
import asyncio
import base64
import re
import ssl
import sys
import threading
import time
import http.client

PATH = "/cloud/service/TCorvanaSvc/GetHabitacionesNoLibres/2020-01-01/2020-01-02"
USER, PASSWORD = "reservas-web", "s3cr3t-web"
CTX = ssl._create_unverified_context()


def basic(user, password):
    return "Basic " + base64.b64encode(f"{user}:{password}".encode()).decode()


RIGHT = basic(USER, PASSWORD)
WRONG = basic(USER, "guess")


def served(status, body):
    return status == 200 and b"Acceso denegado" not in body


def one_call(port, source, auth, xff):
    """One call on a new connection: whether it was served."""
    c = http.client.HTTPSConnection("127.0.0.1", port, context=CTX, timeout=30, source_address=(source, 0))
    headers = {"Authorization": auth}
    if xff:
        headers["X-Forwarded-For"] = xff
    c.request("GET", PATH, headers=headers)
    r = c.getresponse()
    ok = served(r.status, r.read())
    c.close()
    return ok


class Site(threading.Thread):
    """The booking site: a call every 50 ms on a kept-alive connection."""

    def __init__(self, port, source, xff):
        super().__init__(daemon=True)
        self.port, self.source, self.xff = port, source, xff
        self.stop = threading.Event()
        self.calls = self.answered = 0
        self.slowest = 0.0
        self.failures = {}

    def run(self):
        conn = None
        headers = {"Authorization": RIGHT}
        if self.xff:
            headers["X-Forwarded-For"] = self.xff
        while not self.stop.is_set():
            t0 = time.monotonic()
            self.calls += 1
            try:
                if conn is None:
                    conn = http.client.HTTPSConnection("127.0.0.1", self.port, context=CTX, timeout=30,
                                                       source_address=(self.source, 0))
                conn.request("GET", PATH, headers=headers)
                r = conn.getresponse()
                body = r.read()
                if served(r.status, body):
                    self.answered += 1
                    self.slowest = max(self.slowest, time.monotonic() - t0)
                else:
                    key = f"{r.status} {body[:60]!r}"
                    self.failures[key] = self.failures.get(key, 0) + 1
            except (OSError, http.client.HTTPException) as e:
                self.failures[type(e).__name__] = self.failures.get(type(e).__name__, 0) + 1
                conn = None
            self.stop.wait(max(0.0, 0.05 - (time.monotonic() - t0)))


async def read_reply(reader):
    head = await reader.readuntil(b"\r\n\r\n")
    status = int(head.split(b" ", 2)[1])
    m = re.search(rb"(?i)\r\ncontent-length:\s*(\d+)", head)
    if m:
        return status, await reader.readexactly(int(m.group(1)))
    body = b""  # chunked
    while True:
        size = int((await reader.readuntil(b"\r\n")).strip().split(b";")[0], 16)
        chunk = await reader.readexactly(size + 2)
        if size == 0:
            return status, body
        body += chunk[:-2]


async def guesser(port, source, xff, budget, deadline, tally):
    """Wrong pairs on one kept-alive connection while `budget` lasts and
    before `deadline`, opened again when the service closes it."""
    request = f"GET {PATH} HTTP/1.1\r\nHost: localhost\r\nAuthorization: {WRONG}\r\n"
    if xff:
        request += f"X-Forwarded-For: {xff}\r\n"
    request = (request + "\r\n").encode()
    while budget[0] > 0 and time.monotonic() < deadline:
        try:
            reader, writer = await asyncio.open_connection("127.0.0.1", port, ssl=CTX, local_addr=(source, 0))
            while budget[0] > 0 and time.monotonic() < deadline:
                budget[0] -= 1
                writer.write(request)
                status, body = await read_reply(reader)
                tally["sent"] += 1
                tally["served"] += served(status, body)
            writer.close()
        except (OSError, ssl.SSLError, asyncio.IncompleteReadError, ValueError):
            tally["errors"] += 1
            await asyncio.sleep(0.01)


def attack(args):
    scenario = args.scenario
    through_proxy = scenario in ("proxy", "unnamed", "leftout")
    site = Site(args.port, "127.0.0.1" if through_proxy else "127.0.0.2", "192.0.2.10" if through_proxy else "")
    site.start()
    time.sleep(1)  # the site is served before the first guess
    if scenario == "many":
        guessers = [(f"127.0.{1 + i // 250}.{1 + i % 250}", "") for i in range(300)]
        budget, deadline = [10**9], time.monotonic() + args.seconds
    elif through_proxy:
        guessers = [("127.0.0.1", "198.51.100.66")] * 16
        budget, deadline = [args.guesses], time.monotonic() + 3600
    else:
        guessers = [("127.0.0.66", "")] * 16
        budget, deadline = [args.guesses], time.monotonic() + 3600
    tally = {"sent": 0, "served": 0, "errors": 0}

    async def run():
        await asyncio.gather(*(guesser(args.port, s, x, budget, deadline, tally) for s, x in guessers))

    t0 = time.monotonic()
    asyncio.run(run())
    took = time.monotonic() - t0
    time.sleep(1)
    site.stop.set()
    site.join()
    if scenario == "many":
        after = one_call(args.port, "127.0.3.1", RIGHT, "")
        who = "a new address a second after the guesses"
    else:
        source, xff = guessers[0]
        after = one_call(args.port, source, RIGHT, xff)
        who = "the guesser's address"
    print(f"guesses: {tally['sent']} in {took:.1f} s ({tally['sent'] / took:.0f} a second), "
          f"{tally['served']} served, {tally['errors']} connections lost")
    print(f"seconds: {took:.1f}")
    print(f"right pair from {who} afterwards: {'served' if after else 'refused'}")
    failures = " ".join(f"[{k}]x{v}" for k, v in site.failures.items())
    print(f"site: {site.answered} of {site.calls} served, slowest {site.slowest:.2f} s {failures}".rstrip())


def checked(args):
    """The wrong pairs the log says were checked, per address."""
    first = re.compile(r"^Credenciales incorrectas de \[Web\] desde (\S+)$")
    more = re.compile(r'^(\d+) l\u00edneas m\u00e1s como "Credenciales incorrectas de \[Web\] desde (\S+)"')
    counts = {}
    with open(args.log, "rb") as f:
        data = f.read()
    for i in range(0, len(data), 500):
        record = data[i:i + 498].decode("cp1252", "replace")
        parts = record.split(", ", 2)
        if len(parts) < 3:
            continue
        text = parts[2].rstrip()
        text = text[:-1] if text.endswith(",") else text
        m = first.match(text)
        if m:
            counts[m.group(1)] = counts.get(m.group(1), 0) + 1
            continue
        m = more.match(text)
        if m:
            counts[m.group(2)] = counts.get(m.group(2), 0) + int(m.group(1))
    for address, n in sorted(counts.items(), key=lambda kv: -kv[1])[:5]:
        print(f"checked {address}: {n}")
    print(f"checked addresses: {len(counts)}")
    print(f"checked in all: {sum(counts.values())}")


def main():
    p = argparse.ArgumentParser()
    sub = p.add_subparsers(dest="command", required=True)
    a = sub.add_parser("attack")
    a.add_argument("port", type=int)
    a.add_argument("scenario", choices=["one", "many", "proxy", "unnamed", "leftout", "nginx"])
    a.add_argument("--guesses", type=int, default=5000)
    a.add_argument("--seconds", type=float, default=20)
    c = sub.add_parser("checked")
    c.add_argument("log")
    args = p.parse_args()
    attack(args) if args.command == "attack" else checked(args)


if __name__ == "__main__":
    sys.exit(main())
