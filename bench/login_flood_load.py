#!/usr/bin/env python3
"""Strangers' log-ins against the service's own clients, on a running service.

    login_flood_load.py PORT CA_FILE [SECONDS] [COMPANY]
    (STRANGERS=1000 in the environment: that many strangers in the flood;
    FLOOD_PROCESSES=N: spread over N processes, default 4; SERVICE_PID and
    CHECK_CPU_MS, BARE_CHECK_CPU_MS: see below)

Two attacks of SECONDS each (default 20), every call waiting at most 10 s:

1. A flood: STRANGERS strangers (default 200), each from a loopback address of its own
   (127.1.x.y), each keeping one log-in in flight at all times with a random
   name and a wrong password, half the staff app's (LoginBDString), half the
   booking site's (HacerLogin). Meanwhile the booking site (free room types,
   an e-mail check, the card types), the payment gateway (payment methods)
   and the staff app (company list, database version) call from addresses of
   their own, one call after another, and a staff member (recepcion) logs in
   every half second from the address where he logged in before the attack.
2. A name's guessers: 20 strangers trying `recepcion` and the web account
   marta@example.com with wrong passwords, each call from a new address, as
   fast as they are answered; meanwhile the staff member and the web
   customer log in from where they logged in before, every half second.

The strangers run in FLOOD_PROCESSES processes of their own: one Python
process, its threads taking turns on one core for Python, sends fewer log-ins
a second than the service checks. After the flood it prints the strangers'
log-ins checked a second (answered as a wrong password, not refused by a
bound or a wait) beside the machine's CPU-bound rate: the cores the service
may run on over CHECK_CPU_MS, the CPU a stranger's wrong password costs the
attempt bound (bench_login_limit's BM_LimiteFallo; BARE_CHECK_CPU_MS the same
SQL bare through fbclient), and their ratio; then the CPU the service
(SERVICE_PID, from /proc: its cores busy, its busiest threads, how long its
threads waited for a core) and this script's processes used meanwhile, and
the service's CPU per checked log-in: which of them was the limit.

Prints, per caller: calls sent, answered, answered with 200 / 503 / other,
the slowest answer, and for the log-ins those let in (within 3 s) and the
texts of the others; then the load average. Then one verdict line per caller
against its goal (bench/verdict.py): during the flood the site, the gateway
and the staff app answered 100 % within 1 s and no 503, the staff member at
his address let in 100 % within 3 s; during the guessers each owner at his
address let in 100 % within 3 s. Exits 1 when one fails.
"""
import json
import multiprocessing
import os
import random
import sys
import threading
import time
import urllib.parse

import app_client
import cpu_use
from verdict import exit_status, share, verdict

PORT = int(sys.argv[1])
CA = sys.argv[2]
SECONDS = float(sys.argv[3]) if len(sys.argv) > 3 else 20.0
COMPANY = sys.argv[4] if len(sys.argv) > 4 else "Hotel Corvana Demo"
LIMIT = 10.0
STRANGERS = int(os.environ.get("STRANGERS", "200"))
FLOOD_PROCESSES = int(os.environ.get("FLOOD_PROCESSES", "4"))
SERVICE_PID = int(os.environ.get("SERVICE_PID", "0"))
CHECK_CPU_MS = float(os.environ.get("CHECK_CPU_MS", "0"))
BARE_CHECK_CPU_MS = float(os.environ.get("BARE_CHECK_CPU_MS", "0"))
seg = lambda s: urllib.parse.quote(s, safe="")
# A wrong password's answer: the staff log-in's text, and the web log-in's 0
# (which a refusal by the bound answers too; a stranger's random name is tried
# once, so no bound of a name refuses it, and those of the staff half show by
# their text whether the bounds refused any).
WRONG_STAFF, WRONG_WEB = "Error haciendo login. Contrase\u00f1a incorrecta.", "0"


def client(source):
    return app_client.Client(PORT, CA, LIMIT, source)


def staff_login(user, password):
    return "LoginBDString/%s/X/%s/%s" % (seg(COMPANY), seg(user), seg(password))


def web_login(email, password):
    return "HacerLogin/%s/%s" % (seg(email), seg(password))


def logged_in(path, status, body):
    """Whether a log-in's answer let the caller in, and its text."""
    if status != 200:
        return False, "HTTP %d" % status
    result = json.loads(body)["result"]
    if path.startswith("LoginBDString"):
        return result[1] == 0, result[0]
    return result[0] > 0, str(result[0])


class Tally:
    def __init__(self, name):
        self.name = name
        self.lock = threading.Lock()
        self.sent = self.answered = self.ok = self.busy = self.other = self.inside = self.within3 = self.within1 = 0
        self.checked = 0  # log-ins answered as a password checked and found wrong
        self.slowest = 0.0
        self.texts = {}

    def call(self, client, path, login=False):
        start = time.monotonic()
        try:
            status, body = client.get(path)
        except Exception as e:
            with self.lock:
                self.sent += 1
                key = "no answer: " + type(e).__name__
                self.texts[key] = self.texts.get(key, 0) + 1
            return False
        seconds = time.monotonic() - start
        inside, text = logged_in(path, status, body) if login else (status == 200, "")
        with self.lock:
            self.sent += 1
            self.answered += 1
            self.slowest = max(self.slowest, seconds)
            if status == 200:
                self.ok += 1
                self.within1 += seconds <= 1.0
            elif status == 503:
                self.busy += 1
            else:
                self.other += 1
            if login and inside:
                self.inside += 1
                self.within3 += seconds <= 3.0
            elif login:
                self.checked += status == 200 and text in (WRONG_STAFF, WRONG_WEB)
                key = text[:90]
                self.texts[key] = self.texts.get(key, 0) + 1
        return inside

    FIELDS = ("sent", "answered", "ok", "busy", "other", "inside", "within3", "within1", "checked")

    def state(self):
        """Its counts, for another process's tally (add)."""
        return {f: getattr(self, f) for f in self.FIELDS + ("slowest", "texts")}

    def add(self, state):
        with self.lock:
            for f in self.FIELDS:
                setattr(self, f, getattr(self, f) + state[f])
            self.slowest = max(self.slowest, state["slowest"])
            for text, n in state["texts"].items():
                self.texts[text] = self.texts.get(text, 0) + n

    def show(self, logins=False):
        line = "%-34s sent %6d  answered %6d  200 %6d  503 %5d  other %4d  slowest %6.2f s" % (
            self.name, self.sent, self.answered, self.ok, self.busy, self.other, self.slowest)
        if logins:
            share = 100.0 * self.within3 / self.sent if self.sent else 0.0
            line += "  let in %d (%d within 3 s, %.1f %%)" % (self.inside, self.within3, share)
        print(line)
        for text, n in sorted(self.texts.items(), key=lambda x: -x[1])[:4]:
            print("    %6d x %s" % (n, text))

    def answered_within_1s(self, name):
        """The verdict on its calls: all answered within 1 s, none 503."""
        share(name, self.within1, self.sent, 100, 1)
        verdict(name + " (503)", self.busy == 0, "%d answered 503" % self.busy, "none")

    def let_in_within_3s(self, name):
        """The verdict on its log-ins: all let in within 3 s."""
        share(name, self.within3, self.sent, 100, 3)


def until(end, work):
    def run():
        while time.monotonic() < end:
            work()
    t = threading.Thread(target=run)
    t.start()
    return t


def regular(end, tally, source, paths):
    c = client(source)
    i = [0]

    def work():
        tally.call(c, paths[i[0] % len(paths)])
        i[0] += 1
    return until(end, work)


def every_half_second(end, tally, source, path):
    c = client(source)

    def work():
        start = time.monotonic()
        tally.call(c, path, login=True)
        time.sleep(max(0.0, 0.5 - (time.monotonic() - start)))
    return until(end, work)


def others(end):
    soon = time.strftime("%Y-%m-%d", time.localtime(time.time() + 30 * 86400))
    later = time.strftime("%Y-%m-%d", time.localtime(time.time() + 33 * 86400))
    site, gateway, app = Tally("booking site"), Tally("payment gateway"), Tally("staff app")
    threads = [
        regular(end, site, "127.0.0.20", ["GetTiposHabitacionConLibresJSON/%s/%s" % (soon, later),
                                          "ExisteCliente/marta%40example.com", "GetTiposTarjetaJSON"]),
        regular(end, gateway, "127.0.0.30", ["GetFormasPagoJSON"]),
        regular(end, app, "127.0.0.40", ["GetListaBD", "getVersionBD/" + seg(COMPANY)]),
    ]
    return threads, [site, gateway, app]


def checked_rate(strangers, used, processes_cpu):
    """The strangers' log-ins checked a second beside the rate the machine's
    cores would check at the CPU a wrong password costs (CHECK_CPU_MS, as
    bench_login_limit measures it), and the CPU the service and this script
    used meanwhile: which of them was the limit."""
    rate = strangers.checked / used.seconds
    print("    checked log-ins (a wrong password's answer, no refusal): %d in %.1f s = %.0f a second, load average %.2f"
          % (strangers.checked, used.seconds, rate, os.getloadavg()[0]))
    cores = len(os.sched_getaffinity(SERVICE_PID or 0))
    if CHECK_CPU_MS > 0:
        bound = cores / (CHECK_CPU_MS / 1000.0)
        bare = " (the same SQL bare through fbclient: %.3f ms)" % BARE_CHECK_CPU_MS if BARE_CHECK_CPU_MS > 0 else ""
        print("    CPU-bound rate: %d cores / %.3f ms a wrong password%s = %.0f a second; checked / CPU-bound = %.3f"
              % (cores, CHECK_CPU_MS, bare, bound, rate / bound))
    else:
        print("    CPU-bound rate: not known (CHECK_CPU_MS not given)")
    if SERVICE_PID:
        service = used.groups["service"][0]
        print("    " + used.show("service"))
        if strangers.checked:
            print("    the service's CPU per checked log-in: %.3f ms (all its calls meanwhile)"
                  % (1000.0 * service / strangers.checked))
    mine = used.groups["load script"][0]
    print("    the load script: %.2f cores busy (this process %.2f, those of the strangers: %s; a Python process "
          "runs Python on one core at a time)" % ((mine + sum(processes_cpu)) / used.seconds, mine / used.seconds,
                                                 " ".join("%.2f" % (c / used.seconds) for c in processes_cpu) or "none"))


def strangers_in(first, count, end, tally):
    """Threads of strangers first .. first + count - 1 (each from an address of
    its own), calling until `end`, counted in `tally`."""
    threads = []
    for i in range(first, first + count):
        c = client("127.1.%d.%d" % (i // 200, 1 + i % 200))

        def work(c=c, i=i):
            name = "x%08d" % random.randrange(10 ** 8)
            path = staff_login(name, "mala") if i % 2 == 0 else web_login(name + "@example.com", "mala")
            tally.call(c, path, login=True)
        threads.append(until(end, work))
    return threads


def strangers_process(first, count, end, answer):
    """A process of its own for some of the strangers: its tally and the CPU
    it used, sent on `answer`."""
    random.seed()
    before = cpu_use.own_seconds()
    tally = Tally("strangers' log-ins")
    for t in strangers_in(first, count, end, tally):
        t.join()
    answer.send((tally.state(), cpu_use.own_seconds() - before))
    answer.close()


def start_strangers(end, tally):
    """The strangers spread over FLOOD_PROCESSES processes (one Python process
    checks fewer log-ins a second than the service: its threads share one core
    for Python); with 1, threads of this one. A function that waits for their
    end and returns the CPU (seconds) of each process."""
    processes = max(1, min(FLOOD_PROCESSES, STRANGERS))
    if processes == 1:
        threads = strangers_in(0, STRANGERS, end, tally)

        def join():
            for t in threads:
                t.join()
            return []
        return join
    fork = multiprocessing.get_context("fork")
    running = []
    for p in range(processes):
        first, last = STRANGERS * p // processes, STRANGERS * (p + 1) // processes
        mine, theirs = fork.Pipe(duplex=False)
        proc = fork.Process(target=strangers_process, args=(first, last - first, end, theirs), daemon=True)
        proc.start()
        theirs.close()
        running.append((proc, mine))

    def wait():
        cpu = []
        for proc, mine in running:
            state, seconds = mine.recv()
            tally.add(state)
            cpu.append(seconds)
            proc.join()
        return cpu
    return wait


def flood():
    print("1. %d strangers' log-ins in flight for %.0f s, random names, wrong passwords, from %d processes"
          % (STRANGERS, SECONDS, max(1, min(FLOOD_PROCESSES, STRANGERS))))
    staff = Tally("staff member's log-ins")
    if not staff.call(client("127.0.0.50"), staff_login("recepcion", "recepcion"), login=True):
        print("    the staff member's first log-in failed")
    staff = Tally("staff member's log-ins")
    strangers = Tally("strangers' log-ins")
    watch = cpu_use.Watch({"service": [SERVICE_PID] if SERVICE_PID else [], "load script": [os.getpid()]},
                          time.monotonic)
    end = time.monotonic() + SECONDS
    wait_strangers = start_strangers(end, strangers)
    time.sleep(1.0)  # the flood under way
    threads, tallies = others(end)
    threads.append(every_half_second(end, staff, "127.0.0.50", staff_login("recepcion", "recepcion")))
    for t in threads:
        t.join()
    processes_cpu = wait_strangers()
    used = watch.read()
    strangers.show(True)
    checked_rate(strangers, used, processes_cpu)
    for t in tallies:
        t.show()
    staff.show(True)
    return tallies, staff


def guessers():
    print("2. 20 guessers of recepcion and marta@example.com for %.0f s, each call from a new address" % SECONDS)
    staff, web = Tally("recepcion at his address"), Tally("marta at her address")
    staff.call(client("127.0.0.60"), staff_login("recepcion", "recepcion"), login=True)
    web.call(client("127.0.0.61"), web_login("marta@example.com", "marta2026"), login=True)
    staff, web = Tally("recepcion at his address"), Tally("marta at her address")
    strangers = Tally("guessers")
    end = time.monotonic() + SECONDS
    counter = [0]
    lock = threading.Lock()
    threads = []
    for i in range(20):
        def work(i=i):
            with lock:
                counter[0] += 1
                n = counter[0]
            c = client("127.2.%d.%d" % (n // 250 % 250, 1 + n % 250))
            path = staff_login("recepcion", "mala%d" % n) if i % 2 == 0 else web_login("marta@example.com", "m%d" % n)
            strangers.call(c, path, login=True)
            c.close()
        threads.append(until(end, work))
    threads.append(every_half_second(end, staff, "127.0.0.60", staff_login("recepcion", "recepcion")))
    threads.append(every_half_second(end, web, "127.0.0.61", web_login("marta@example.com", "marta2026")))
    for t in threads:
        t.join()
    strangers.show(True)
    staff.show(True)
    web.show(True)
    return staff, web


def main():
    # Calls alone first: the figures to compare with.
    end = time.monotonic() + 3
    threads, tallies = others(end)
    for t in threads:
        t.join()
    print("0. alone, 3 s")
    for t in tallies:
        t.show()
    (site, gateway, app), staff = flood()
    owner, guest = guessers()
    print("load average: %.2f %.2f %.2f" % os.getloadavg())
    under = "under %d strangers' log-ins" % STRANGERS
    site.answered_within_1s("booking site " + under)
    gateway.answered_within_1s("payment gateway " + under)
    app.answered_within_1s("staff app " + under)
    staff.let_in_within_3s("staff member at his address " + under)
    owner.let_in_within_3s("staff member at his address under 20 guessers of his name")
    guest.let_in_within_3s("web guest at her address under 20 guessers of her name")
    return exit_status()


sys.exit(main())
