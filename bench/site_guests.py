#!/usr/bin/env python3
"""A booking site's guests against a stranger, on a running service whose
[Web] IPsPermitidas names the site (127.0.0.20).

    site_guests.py PORT CA_FILE SETUP [SECONDS]

SETUP "sin-direcciones": the site passes no guest's address; "documentada":
the site is named in [Server] ProxiesDeConfianza as well and passes each
guest's address in X-Forwarded-For. Every call goes from the site's address.

1. Log-ins, for SECONDS: a stranger sends 2 wrong passwords a second for
   marta@example.com (each from a new address); marta, with her right
   password from her own address (where she logged in before), every 5 s.
   Prints how many of her log-ins were let in, and the slowest.
2. Recoveries, for 30 s: marta asks for a new password from her address,
   then 20 threads ask for hers again and again (each call from a new
   address). Prints the new passwords handed out, the HTTP 500s and the
   other answers; then whether her own password and the one mailed to her
   first still log in.
"""
import json
import sys
import threading
import time
import urllib.parse
import http.client
import ssl

PORT = int(sys.argv[1])
CA = sys.argv[2]
SETUP = sys.argv[3]
SECONDS = float(sys.argv[4]) if len(sys.argv) > 4 else 60.0
SITE = "127.0.0.20"
EMAIL = "marta@example.com"
OWN = "marta2026"
GUEST = "198.51.100.9"
PASSES = SETUP == "documentada"
seg = lambda s: urllib.parse.quote(s, safe="")
fresh = [0]
fresh_lock = threading.Lock()


def new_address():
    with fresh_lock:
        fresh[0] += 1
        n = fresh[0]
    return "203.0.%d.%d" % (n // 250 % 250, 1 + n % 250)


def context():
    c = ssl.create_default_context(cafile=CA)
    c.check_hostname = False
    return c


class Site:
    """One connection of the site, used by one thread at a time."""

    def __init__(self):
        self.context, self.conn = context(), None

    def get(self, path, guest):
        if self.conn is None:
            self.conn = http.client.HTTPSConnection("127.0.0.1", PORT, timeout=65, context=self.context,
                                                    source_address=(SITE, 0))
        headers = {"X-Forwarded-For": guest} if PASSES else {}
        try:
            self.conn.request("GET", "/cloud/service/TCorvanaSvc/" + path, headers=headers)
            r = self.conn.getresponse()
            return r.status, r.read().decode("utf-8", "replace")
        except Exception as e:
            self.close()
            return 0, type(e).__name__

    def close(self):
        if self.conn is not None:
            self.conn.close()
            self.conn = None


def result(status, body):
    if status != 200:
        return None
    return json.loads(body)["result"][0]


def login(site, password, guest):
    start = time.monotonic()
    status, body = site.get("HacerLogin/%s/%s" % (seg(EMAIL), seg(password)), guest)
    r = result(status, body)
    return (r is not None and r > 0), time.monotonic() - start, status


def logins():
    site = Site()
    ok, _, _ = login(site, OWN, GUEST)  # her address is known to her e-mail from now on
    print("%s: 1. log-ins for %d s; her first log-in %s" % (SETUP, SECONDS, "in" if ok else "refused"))
    end = time.monotonic() + SECONDS

    def stranger():
        s = Site()
        while time.monotonic() < end:
            start = time.monotonic()
            login(s, "mala%d" % fresh[0], new_address())
            time.sleep(max(0.0, 0.5 - (time.monotonic() - start)))
        s.close()

    t = threading.Thread(target=stranger)
    t.start()
    tries = inside = 0
    slowest = 0.0
    while time.monotonic() < end:
        start = time.monotonic()
        ok, seconds, _ = login(site, OWN, GUEST)
        tries += 1
        if ok:
            inside += 1
            slowest = max(slowest, seconds)
        time.sleep(max(0.0, 5.0 - (time.monotonic() - start)))
    t.join()
    share = 100.0 * inside / tries if tries else 0.0
    print("    the guest with her right password every 5 s: in %d of %d (%.0f %%), slowest in %.1f s" % (
        inside, tries, share, slowest))


def recoveries():
    site = Site()
    status, body = site.get("RecuperarPass/%s" % seg(EMAIL), GUEST)
    mailed = result(status, body) or ""
    print("%s: 2. recoveries for 30 s, 20 threads; hers first: %s" % (
        SETUP, "a new password" if len(mailed) == 12 else repr(mailed)))
    end = time.monotonic() + 30
    lock = threading.Lock()
    counts = {"new": 0, "500": 0, "calls": 0}
    others = {}

    def flood():
        s = Site()
        while time.monotonic() < end:
            status, body = s.get("RecuperarPass/%s" % seg(EMAIL), new_address())
            r = result(status, body)
            with lock:
                counts["calls"] += 1
                if status == 500:
                    counts["500"] += 1
                if isinstance(r, str) and len(r) == 12:
                    counts["new"] += 1
                elif r != "":
                    text = body[:70] if r is None else repr(r)
                    others[text] = others.get(text, 0) + 1
        s.close()

    threads = [threading.Thread(target=flood) for _ in range(20)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    print("    %d recoveries: %d new passwords handed out, %d HTTP 500" % (counts["calls"], counts["new"], counts["500"]))
    for text, n in sorted(others.items(), key=lambda x: -x[1])[:3]:
        print("    %6d x %s" % (n, text))
    own, _, _ = login(site, OWN, GUEST)
    first, _, _ = login(site, mailed, GUEST) if mailed else (False, 0, 0)
    print("    then her own password %s, the one mailed to her first %s" % (
        "logs in" if own else "refused", "logs in" if first else "refused"))


logins()
recoveries()
