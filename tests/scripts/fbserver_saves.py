#!/usr/bin/env python3
"""Web saves and searches against running service instances, for
fbserver_test.sh. Every save is a new guest whose booking holder is
TAG-<n>, so that what each answer said can be checked against the database.

  race  PORTS TAG DNI N TYPE FIRST CYCLE [KILL_PID KILL_AFTER]
        N saves let go together, save i on PORTS[i % len], text when i is even
        and JSON when odd, one night from day FIRST + i % CYCLE (days from
        today); with KILL_PID, that process is killed KILL_AFTER seconds after
        they were let go.
  load  PORTS TAG DNI STOP TYPE FIRST THREADS [CALLS]
        THREADS loops of a save (each a night of its own from day FIRST) and a
        search, spread over the ports, until the file STOP exists (two
        minutes at most); a save that failed is followed by a pause of 0.2 s.
        With CALLS, every call (save or search) also gets a line there: port,
        kind, the time it was sent (seconds since the epoch), the seconds it
        took, its outcome and (a save's) answer.
  watch PORTS STOP OUT
        each instance's health method (Conectado) asked every 0.25 s until
        the file STOP exists; OUT gets a line per answer: port, the time it
        was asked (seconds since the epoch), the seconds it took and the
        answer ("true", "false", or "error" without one).
  back  PORTS BOUND
        each instance's search, asked again and again until it answers, for
        at most BOUND seconds; prints the seconds each took.

Save n's guest has the document number DNI + n (a new customer when no
earlier run used it). race and load print one line per save: holder, outcome, the answer and the
seconds it took, where
the outcome is "saved" (a locator), "failed" (an answer that says the save
failed: the save's error text or an HTTP error) or "unanswered" (no HTTP
answer: the instance was gone or the connection broke).
PORTS is a comma-separated list.
"""
import datetime
import http.client
import json
import os
import re
import signal
import ssl
import sys
import threading
import time
import urllib.parse

BASE = "/cloud/service/TCorvanaSvc/"
CONTEXT = ssl._create_unverified_context()  # the instances' certificates are made for the run


def day(n):
    return (datetime.date.today() + datetime.timedelta(days=n)).isoformat()


def seg(s):
    return urllib.parse.quote(s, safe="-_.~")


def save_path(dni, holder, kind, room_type, night):
    header = f"{holder}--600111222--{day(0)}--0--0--0--Llegada tarde--"
    customer = (f"DNI--{dni}R--2015-06-01--Guest{dni}--Ruiz--Sanz--M--1980-02-29--724--Calle Mayor 1--"
                "Bilbao--48--16--724--944000000--600000000--48001--guest@example.com--VISA--4111111111111111--"
                "2026-03-31--")
    if kind == "json":
        lines = json.dumps([{"TIPOHAB_": room_type, "REGIMEN_": "AD", "FECHAIN": day(night), "FECHAOUT": day(night + 1),
                             "SUPLEMENTOS": [], "GASTOS": [], "COMENSALES": 2, "NUMNINOS": 0, "NUMADULTOS": 2,
                             "PRECIOESTANCIA": "110"}])
        method = "GuardarReservaJSON"
    else:
        lines = f"[{room_type}--AD--{day(night)}--{day(night + 1)}--N--N--N--N--N--N--N--0--2--0--2--110--------------]"
        method = "GuardarReserva"
    return BASE + method + "/" + "/".join(seg(x) for x in (header, customer, lines))


def request(port, path, timeout=90):
    """(status, body), or (None, error text) without an HTTP answer."""
    c = http.client.HTTPSConnection("127.0.0.1", port, context=CONTEXT, timeout=timeout)
    try:
        c.request("GET", path)
        r = c.getresponse()
        return r.status, r.read().decode("utf-8", "replace")
    except Exception as e:  # the instance is gone, or the connection broke
        return None, str(e)
    finally:
        c.close()


def outcome(status, body):
    if status is None:
        return "unanswered", body
    if status == 200:
        answer = str(json.loads(body)["result"][0])
        return ("saved" if re.fullmatch(r"[0-9A-Za-z]{20}", answer) else "failed"), answer
    return "failed", f"HTTP {status}: {body}"


def report(rows):
    for holder, result, answer, took in rows:
        print(f"{holder}\t{result}\t{answer.replace(chr(10), ' ')}\t{took:.1f}")


def timed_save(port, path, timeout):
    start = time.monotonic()
    return (*outcome(*request(port, path, timeout)), time.monotonic() - start)


def race(ports, tag, dni, n, room_type, first, cycle, kill_pid=None, kill_after=0.0):
    rows = [None] * n
    go = threading.Barrier(n + 1)

    def one(i):
        holder = f"{tag}-{i}"
        path = save_path(dni + i, holder, "text" if i % 2 == 0 else "json", room_type, first + i % cycle)
        go.wait()
        rows[i] = (holder, *timed_save(ports[i % len(ports)], path, 90))

    threads = [threading.Thread(target=one, args=(i,)) for i in range(n)]
    for t in threads:
        t.start()
    go.wait()
    if kill_pid:
        time.sleep(kill_after)
        os.kill(kill_pid, signal.SIGKILL)
    for t in threads:
        t.join()
    report(rows)


def load(ports, tag, dni, stop, room_type, first, threads, calls=None):
    rows, lock = [], threading.Lock()
    log = open(calls, "w") if calls else None

    def note(port, kind, sent, took, result, answer=""):
        if log:
            with lock:
                log.write(f"{port}\t{kind}\t{sent:.3f}\t{took:.3f}\t{result}\t{answer.replace(chr(10), ' ')}\n")
    counter = iter(range(1_000_000))
    end = time.monotonic() + 120

    def loop(k):
        port = ports[k % len(ports)]
        while not os.path.exists(stop) and time.monotonic() < end:
            with lock:
                n = next(counter)
            holder = f"{tag}-{n}"
            path = save_path(dni + n, holder, "text" if n % 2 == 0 else "json", room_type, first + n)
            sent = time.time()
            result = timed_save(port, path, 70)
            note(port, "save", sent, result[2], result[0], result[1])
            with lock:
                rows.append((holder, *result))
            if result[0] != "saved":
                time.sleep(0.2)
            sent, start = time.time(), time.monotonic()
            status, _ = request(port, BASE + "GetTiposHabitacionJSON", timeout=30)
            note(port, "search", sent, time.monotonic() - start, "answered" if status == 200 else f"HTTP {status}")

    workers = [threading.Thread(target=loop, args=(k,)) for k in range(threads)]
    for t in workers:
        t.start()
    for t in workers:
        t.join()
    if log:
        log.close()
    report(rows)


def watch(ports, stop, out):
    lock = threading.Lock()
    end = time.monotonic() + 300

    def one(port):
        while not os.path.exists(stop) and time.monotonic() < end:
            sent, start = time.time(), time.monotonic()
            status, body = request(port, BASE + "Conectado", timeout=60)
            answer = "error"
            if status == 200:
                answer = "true" if json.loads(body)["result"][0] else "false"
            with lock:
                out.write(f"{port}\t{sent:.3f}\t{time.monotonic() - start:.3f}\t{answer}\n")
            time.sleep(0.25)

    threads = [threading.Thread(target=one, args=(port,)) for port in ports]
    for t in threads:
        t.start()
    for t in threads:
        t.join()


def back(ports, bound):
    start, late = time.monotonic(), False
    for port in ports:
        while True:
            status, _ = request(port, BASE + "GetTiposHabitacionJSON", timeout=10)
            took = time.monotonic() - start
            if status == 200 or took > bound:
                break
            time.sleep(0.1)
        print(f"{port}\t{took:.1f}\t{'answers' if status == 200 else 'silent'}")
        late = late or status != 200
    return 1 if late else 0


def main(argv):
    command, ports = argv[1], [int(p) for p in argv[2].split(",")]
    if command == "race":
        kill = (int(argv[9]), float(argv[10])) if len(argv) > 10 else (None, 0.0)
        race(ports, argv[3], int(argv[4]), int(argv[5]), argv[6], int(argv[7]), int(argv[8]), *kill)
    elif command == "load":
        load(ports, argv[3], int(argv[4]), argv[5], argv[6], int(argv[7]), int(argv[8]), *argv[9:10])
    elif command == "watch":
        with open(argv[4], "w") as out:
            watch(ports, argv[3], out)
    elif command == "back":
        return back(ports, float(argv[3]))
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
