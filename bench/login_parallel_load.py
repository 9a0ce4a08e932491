#!/usr/bin/env python3
"""The staff app's log-in under parallel load, against a running service.

    login_parallel_load.py PORT CA_FILE [COMPANY]

One user (admin/admin) from one address (this machine): 8 threads logging in
one after another for 12 s, each on its own connection and REST session, then
50 log-ins at once on 50 new connections. Meanwhile and afterwards another
user (recepcion/recepcion) logs in and the catalogue is read. Every call waits
at most 5 s for its answer. Prints, per phase: log-ins sent, answered within
2 s and within 5 s, unanswered, accepted, refused as a wrong password, answers
with any other text (the engine's), 503s, and the slowest answer; then the
load average. A refusal of the right password is either the attempt bound
(more attempts of the user in flight from the address than it takes) or a
wrong one: the service's log tells them apart (bench/login_parallel.sh counts
its lines of passwords found wrong). Then one verdict line per phase
(bench/verdict.py): every log-in accepted within 5 s, none refused, none 503.
Exits 1 when one fails.
"""
import json
import os
import sys
import threading
import time
import urllib.parse

import app_client
from verdict import exit_status, share

PORT = int(sys.argv[1])
CA = sys.argv[2]
COMPANY = sys.argv[3] if len(sys.argv) > 3 else "Hotel Corvana Demo"
WRONG = "Error haciendo login. Contrase\u00f1a incorrecta."
LIMIT = 5.0


class Client(app_client.Client):
    """One connection and one REST session, as one app."""

    def __init__(self):
        super().__init__(PORT, CA, LIMIT)

    def login(self, user, password):
        seg = lambda s: urllib.parse.quote(s, safe="")
        return self.get("LoginBDString/%s/X/%s/%s" % (seg(COMPANY), seg(user), seg(password)))


class Tally:
    def __init__(self, name):
        self.name = name
        self.lock = threading.Lock()
        self.sent = self.ok = self.wrong = self.other = self.busy = self.unanswered = self.within2 = 0
        self.slowest = 0.0
        self.texts = {}

    def add(self, seconds, status=None, body=None):
        with self.lock:
            self.sent += 1
            if status is None:
                self.unanswered += 1
                return
            self.slowest = max(self.slowest, seconds)
            self.within2 += seconds <= 2.0
            if status == 503:
                self.busy += 1
                return
            try:
                result = json.loads(body)["result"]
                error, value = (result[0], result[1]) if len(result) > 1 else ("", result[0])
            except Exception:
                error, value = body[:120], None
            if value == 0:
                self.ok += 1
            elif error == WRONG:
                self.wrong += 1
            else:
                self.other += 1
                self.texts[error[:100]] = self.texts.get(error[:100], 0) + 1

    def show(self):
        print("%-28s sent %5d  within 2 s %5d  within 5 s %5d  unanswered %4d  accepted %5d  "
              "refused as wrong %4d  other text %4d  503 %3d  slowest %.2f s"
              % (self.name, self.sent, self.within2, self.sent - self.unanswered, self.unanswered, self.ok,
                 self.wrong, self.other, self.busy, self.slowest))
        for text, n in sorted(self.texts.items(), key=lambda x: -x[1])[:5]:
            print("    %4d x %s" % (n, text))


def timed(tally, call):
    start = time.monotonic()
    try:
        status, body = call()
    except Exception:
        tally.add(time.monotonic() - start)
        return
    tally.add(time.monotonic() - start, status, body)


def threads_for(seconds, n, tally):
    end = time.monotonic() + seconds

    def run():
        c = Client()
        while time.monotonic() < end:
            timed(tally, lambda: c.login("admin", "admin"))

    ts = [threading.Thread(target=run) for _ in range(n)]
    for t in ts:
        t.start()
    return ts


def at_once(n, tally):
    barrier = threading.Barrier(n)

    def run():
        c = Client()
        barrier.wait()
        timed(tally, lambda: c.login("admin", "admin"))

    ts = [threading.Thread(target=run) for _ in range(n)]
    for t in ts:
        t.start()
    for t in ts:
        t.join()


def others(tally, rounds):
    c = Client()
    for _ in range(rounds):
        timed(tally, lambda: c.login("recepcion", "recepcion"))
        start = time.monotonic()
        try:
            status, _ = Client().get("GetTiposTarjetaJSON")
            tally.add(time.monotonic() - start, status, json.dumps({"result": [0]}) if status == 200 else "")
        except Exception:
            tally.add(time.monotonic() - start)
        time.sleep(0.5)


def main():
    parallel, burst, other = Tally("8 threads, 12 s"), Tally("50 at once"), Tally("other user and catalogue")
    ts = threads_for(12, 8, parallel)
    watcher = threading.Thread(target=others, args=(other, 20))
    watcher.start()
    for t in ts:
        t.join()
    at_once(50, burst)
    watcher.join()
    after = Tally("other user, afterwards")
    others(after, 2)
    for t in (parallel, burst, other, after):
        t.show()
    print("load average: %.2f %.2f %.2f" % os.getloadavg())
    for t in (parallel, burst, other, after):
        share("one user's parallel log-ins, " + t.name + ", accepted", t.ok, t.sent, 100, 5)
    return exit_status()


sys.exit(main())
