#!/usr/bin/env python3
"""The owner of an account against strangers' log-ins, on a running service.

    login_owner_load.py PORT CA_FILE [SECONDS] [COMPANY]

PHASES (environment, default all) names the phases run. Every call waits at most 10 s (the owner's in 4, 65 s). Prints, per phase, the log-ins let in (and
within 3 s), the other answers' texts, the 503s; then the load average.

1. No attacker: 8 staff log-ins of recepcion at once from one new address,
   six rounds; 20 web log-ins of marta@example.com at once from one new
   address, three rounds.
2. For SECONDS: 40 strangers with random names and wrong passwords, staff
   and web, each call from a new address (half of the web ones from the
   booking site's address, as a site that passes no guest address); the
   site, the gateway and the search calling meanwhile. recepcion logs in
   from a new address every half second; marta from a new address, and
   marta through the site (the site's address), every half second.
3. 200 wrong staff log-ins of admin at once from the address where he logged
   in: how many passwords were checked (answered "incorrecta") against the
   address's bound of 5, and 503s (another name than recepcion's, so that
   its failures leave phase 4 alone).
4. For GUESSER_SECONDS (environment, default 150): GUESSERS (environment,
   default 1) guessers of recepcion, each sending his next wrong log-in as
   soon as he is answered, from a new address every 5 tries; recepcion from
   a new address every 15 s.
5. For SECONDS: one stranger at about 9 wrong staff log-ins a second on
   recepcion, each from a new address; recepcion from a new address every
   2 s.

Then one verdict line per figure (bench/verdict.py): the owners' log-ins at
once all let in within 3 s; under the strangers the staff member and the
guest from new addresses and the guest through the site 90 % within 3 s, the
site's other calls 100 % within 1 s and no 503; at most 5 passwords checked
of the 200 from the known address, and one more per wait of the bound
that passed meanwhile; under the one stranger every log-in of the
owner let in (within the name's longest wait); under the one guesser 80 %
of the owner's log-ins let in within 65 s; under many guessers every log-in
of the owner answered within 65 s, let in or told the wait it has to
keep, and the guessers' passwords checked no more than the
name's bound lets (10 free, then one after each wait: 1 s, doubled up to
60 s). Exits 1 when one fails.
"""
import json
import os
import random
import sys
import threading
import time
import urllib.parse

import app_client
from verdict import exit_status, share, verdict

PORT = int(sys.argv[1])
CA = sys.argv[2]
SECONDS = float(sys.argv[3]) if len(sys.argv) > 3 else 20.0
COMPANY = sys.argv[4] if len(sys.argv) > 4 else "Hotel Corvana Demo"
LIMIT = 10.0
SITE = "127.0.0.20"
seg = lambda s: urllib.parse.quote(s, safe="")
fresh = [0]
fresh_lock = threading.Lock()


def new_address(prefix):
    with fresh_lock:
        fresh[0] += 1
        n = fresh[0]
    return "%s.%d.%d" % (prefix, n // 250 % 250, 1 + n % 250)


def staff_login(user, password):
    return "LoginBDString/%s/X/%s/%s" % (seg(COMPANY), seg(user), seg(password))


def web_login(email, password):
    return "HacerLogin/%s/%s" % (seg(email), seg(password))


class Tally:
    def __init__(self, name, limit=LIMIT):
        self.name, self.limit, self.lock = name, limit, threading.Lock()
        self.sent = self.inside = self.within3 = self.within1 = self.busy = 0
        self.slowest_in = 0.0
        self.texts = {}
        self.refusals = []  # (seconds held, text)

    def login(self, source, path):
        c = app_client.Client(PORT, CA, self.limit, source)
        start = time.monotonic()
        try:
            status, body = c.get(path)
        except Exception as e:
            status, body = 0, type(e).__name__
        finally:
            c.close()
        seconds = time.monotonic() - start
        inside, text = False, "HTTP %d %s" % (status, body[:60])
        if status == 200:
            result = json.loads(body)["result"]
            if path.startswith("LoginBDString"):
                inside, text = result[1] == 0, result[0]
            elif path.startswith("HacerLogin"):
                inside, text = result[0] > 0, str(result[0])
            else:
                inside, text = True, ""
        with self.lock:
            self.sent += 1
            self.busy += status == 503
            if inside:
                self.inside += 1
                self.within3 += seconds <= 3.0
                self.within1 += seconds <= 1.0
                self.slowest_in = max(self.slowest_in, seconds)
            else:
                self.texts[text[:80]] = self.texts.get(text[:80], 0) + 1
                self.refusals.append((seconds, text))
        return inside, text

    def show(self):
        share = 100.0 * self.within3 / self.sent if self.sent else 0.0
        print("%-40s sent %5d  in %5d  within 3 s %5d (%.1f %%)  slowest in %.1f s  503 %d" % (
            self.name, self.sent, self.inside, self.within3, share, self.slowest_in, self.busy))
        for text, n in sorted(self.texts.items(), key=lambda x: -x[1])[:3]:
            print("    %6d x %s" % (n, text))
        held = sorted(self.refusals, key=lambda r: -r[0])[:3]
        if held and held[0][0] > 5.0:
            print("    refused after holding: " + ", ".join("%.1f s (%s)" % (h, t[:40]) for h, t in held))


def at_once(n, work):
    threads = [threading.Thread(target=work, args=(i,)) for i in range(n)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()


def until(end, work, pace=0.0):
    def run():
        while time.monotonic() < end:
            start = time.monotonic()
            work()
            time.sleep(max(0.0, pace - (time.monotonic() - start)))
    t = threading.Thread(target=run)
    t.start()
    return t


def parallel():
    print("1. no attacker: log-ins at once from one new address")
    staff = Tally("8 staff log-ins at once, 6 rounds")
    for _ in range(6):
        source = new_address("127.3")
        at_once(8, lambda i: staff.login(source, staff_login("recepcion", "recepcion")))
    staff.show()
    web = Tally("20 web log-ins at once, 3 rounds")
    for _ in range(3):
        source = new_address("127.4")
        at_once(20, lambda i: web.login(source, web_login("marta@example.com", "marta2026")))
    web.show()
    return staff, web


def strangers():
    print("2. 40 strangers' wrong log-ins from new addresses for %.0f s" % SECONDS)
    theirs, others = Tally("strangers"), Tally("site, gateway, search")
    staff, guest, site_guest = Tally("recepcion, new address each"), Tally("marta, new address each"), \
        Tally("marta through the site")
    end = time.monotonic() + SECONDS
    threads = []
    for i in range(40):
        def work(i=i):
            name = "x%08d" % random.randrange(10 ** 8)
            if i % 2 == 0:
                theirs.login(new_address("127.5"), staff_login(name, "mala"))
            else:
                theirs.login(SITE if i % 4 == 1 else new_address("127.5"), web_login(name + "@example.com", "mala"))
        threads.append(until(end, work))
    soon = time.strftime("%Y-%m-%d", time.localtime(time.time() + 30 * 86400))
    later = time.strftime("%Y-%m-%d", time.localtime(time.time() + 33 * 86400))
    paths = ["GetTiposHabitacionConLibresJSON/%s/%s" % (soon, later), "GetFormasPagoJSON", "GetTiposTarjetaJSON"]
    k = [0]

    def other():
        k[0] += 1
        others.login(SITE, paths[k[0] % len(paths)])
    threads.append(until(end, other, 0.1))
    threads.append(until(end, lambda: staff.login(new_address("127.6"), staff_login("recepcion", "recepcion")), 0.5))
    threads.append(until(end, lambda: guest.login(new_address("127.7"), web_login("marta@example.com", "marta2026")),
                         0.5))
    threads.append(until(end, lambda: site_guest.login(SITE, web_login("marta@example.com", "marta2026")), 0.5))
    for t in threads:
        t.join()
    for t in (theirs, others, staff, guest, site_guest):
        t.show()
    return others, staff, guest, site_guest


def known_flood():
    print("3. 200 wrong staff log-ins at once from admin's known address")
    Tally("first").login("127.0.0.70", staff_login("admin", "admin"))
    flood = Tally("200 at once")
    start = time.monotonic()
    at_once(200, lambda i: flood.login("127.0.0.70", staff_login("admin", "mala%d" % i)))
    took = time.monotonic() - start
    checked = sum(n for t, n in flood.texts.items() if "incorrecta" in t)
    flood.show()
    print("    passwords checked: %d in %.1f s (bound 5, then one after each wait: 1 s, doubled up to 60 s)"
          % (checked, took))
    return checked, bound_after(took), flood.busy


def bound_after(seconds, free=5):
    """The passwords a bound lets be checked in SECONDS from its first
    failure: FREE (an address's 5, a name's 10), then one each time a wait
    (1 s, doubled per failure up to 60 s) has passed since the last."""
    allowed, waited, wait = free, 0.0, 1.0
    while waited + wait <= seconds:
        allowed, waited, wait = allowed + 1, waited + wait, min(wait * 2, 60.0)
    return allowed


def nine_a_second():
    print("5. a stranger at ~9 wrong staff log-ins a second on recepcion for %.0f s" % SECONDS)
    # The owner's call may wait as long as the name's longest wait (60 s), no
    # longer: in within that wait is what the bound promises him.
    theirs, staff = Tally("stranger"), Tally("recepcion, new address every 2 s", 65.0)
    end = time.monotonic() + SECONDS
    threads = [until(end, lambda: theirs.login(new_address("127.8"), staff_login("recepcion", "mala")), 1 / 9.0),
               until(end, lambda: staff.login(new_address("127.9"), staff_login("recepcion", "recepcion")), 2.0)]
    for t in threads:
        t.join()
    theirs.show()
    staff.show()
    checked = sum(n for t, n in theirs.texts.items() if "incorrecta" in t)
    print("    stranger's passwords checked: %d in %.0f s" % (checked, SECONDS))
    return staff


def guessers():
    seconds = float(os.environ.get("GUESSER_SECONDS", "150"))
    n = int(os.environ.get("GUESSERS", "1"))
    print("4. %d guesser(s) of recepcion, answered and sending again, a new address every 5 tries, for %.0f s"
          % (n, seconds))
    theirs, staff = Tally("guessers", 65.0), Tally("recepcion, new address every 15 s", 65.0)
    end = time.monotonic() + seconds
    started = time.monotonic()

    def guesser():
        tries = [0, ""]

        def guess():
            if tries[0] % 5 == 0:
                tries[1] = new_address("127.10")
            tries[0] += 1
            theirs.login(tries[1], staff_login("recepcion", "mala%d" % tries[0]))
        return guess

    threads = [until(end, guesser()) for _ in range(n)]
    threads.append(until(end, lambda: staff.login(new_address("127.11"), staff_login("recepcion", "recepcion")), 15.0))
    for t in threads:
        t.join()
    theirs.show()
    staff.show()
    checked = sum(k for t, k in theirs.texts.items() if "incorrecta" in t)
    print("    guessers' passwords checked: %d in %.0f s" % (checked, time.monotonic() - started))
    return n, staff, checked, bound_after(time.monotonic() - started, 10)


def told_their_wait(tally):
    """The refusals answered within the tally's limit that say the wait to keep."""
    return sum(1 for held, text in tally.refusals if held <= tally.limit and "espere" in text)


def main():
    # PHASES (environment, default "1 2 3 4 5"): the phases run, in order. The
    # one guesser and the stranger at 9 a second each begin on recepcion's
    # clean hour, as their figures are meant: one after the other, the
    # second would start at the name's longest wait.
    phases = os.environ.get("PHASES", "1 2 3 4 5").split()
    if "1" in phases:
        at_once_staff, at_once_web = parallel()
    if "2" in phases:
        others, staff, guest, site_guest = strangers()
    if "3" in phases:
        checked, allowed, busy = known_flood()
    if "4" in phases:
        many, guessed, checked_guesses, name_bound = guessers()
    if "5" in phases:
        owner = nine_a_second()
    print("load average: %.2f %.2f %.2f" % os.getloadavg())
    if "1" in phases:
        share("owner's staff log-ins, 8 at once from one new address", at_once_staff.within3, at_once_staff.sent, 100,
              3)
        share("owner's web log-ins, 20 at once from one new address", at_once_web.within3, at_once_web.sent, 100, 3)
    if "2" in phases:
        under = " under 40 strangers' log-ins from new addresses"
        share("site, gateway and search" + under, others.within1, others.sent, 100, 1)
        verdict("site, gateway and search" + under + " (503)", others.busy == 0, "%d answered 503" % others.busy,
                "none")
        share("staff member from a new address" + under, staff.within3, staff.sent, 90, 3)
        share("guest from a new address" + under, guest.within3, guest.sent, 90, 3)
        share("guest through the site" + under, site_guest.within3, site_guest.sent, 90, 3)
    if "3" in phases:
        verdict("passwords checked of 200 wrong log-ins at once from the known address", checked <= allowed,
                "%d checked, %d answered 503" % (checked, busy),
                "at most %d checked (5, then one per wait over)" % allowed)
    if "5" in phases:
        share("owner under one stranger at 9 a second (let in within the name's longest wait)", owner.inside,
              owner.sent, 100, owner.limit)
    if "4" in phases and many == 1:
        share("owner under one guesser, a new address every 15 s (let in within 65 s)", guessed.inside,
              guessed.sent, 80, guessed.limit)
    if "4" in phases and many > 1:
        under = "under %d guessers, a new address every 15 s" % many
        told = told_their_wait(guessed)
        verdict("owner " + under + " (answered within 65 s: let in, or told his wait)",
                guessed.sent > 0 and guessed.inside + told == guessed.sent,
                "%d let in, %d told their wait, of %d" % (guessed.inside, told, guessed.sent), "all")
        verdict("guessers' passwords checked " + under, checked_guesses <= name_bound,
                "%d checked" % checked_guesses, "at most %d (the name's bound)" % name_bound)
    return exit_status()


sys.exit(main())
