#!/usr/bin/env bash
# A normal client's calls while a stranger holds the service's connections,
# and resident memory while a stranger pipelines requests it never reads.
#
#   bench/rest_floods.sh                                  (build in build-release/)
#   BUILD=build NO_BUILD=1 bench/rest_floods.sh
#   ONLY="raw tls" BUILD=/abs/dir/of/a/build NO_BUILD=1 bench/rest_floods.sh
#
# With the default bounds ([Server] MaxConexiones 2000, MaxConexionesPorIP 200):
#   raw    2,000 raw TCP connections from 10 addresses (127.0.0.11 to .20, 200
#          each), opened at once and opened again whenever the service closes one;
#   tls    the same, each completing TLS and then sending nothing;
#   proxy  200 raw TCP connections from the address of the proxy the clients
#          come through (127.0.0.1, named in [Server] ProxiesDeConfianza), the
#          normal client coming through it too (X-Forwarded-For);
#   spread 2,000 addresses (127.1.0.1 on), each holding ONE TLS connection that
#          sends a request header one byte every 2 s, opened again whenever the
#          service closes it (a botnet, or one stranger with an IPv6 prefix);
#   spreadbody  the same, each sending a whole header and then its body
#          (Content-Length 1000) one byte every 2 s;
#   slash64  as spread from 2,000 addresses of one IPv6 /64 (2001:db8:1:2::/64),
#          the service listening on every IPv6 and IPv4 address ([Server]
#          Direccion=::); it needs a network namespace of its own, where the
#          script may route that /64 to loopback:
#            unshare -rn sh -c 'ip link set lo up && ONLY=slash64 bench/rest_floods.sh';
#   churn  2,000 TLS connections from 10 addresses sending a request header one
#          byte every 2 s, plus raw TCP connections from one more address
#          (127.0.0.21) opened as fast as they are closed, 200 at a time; the
#          normal calls below, then a booking (GuardarReserva) sent half, with a
#          pause of BOOKING_PAUSE seconds (default 3) before the rest, from
#          127.0.0.3: prints its answer (while the table is more than half full
#          a request's header has 5 s in all, so a pause of 12 s is cut off);
#   pacedbody  2,000 TLS connections from 10 addresses (200 each), each sending
#          POST GuardarReserva with Content-Length 8000000 and its body at
#          600 bytes a second, opened again whenever the service closes one;
#   pacedspread  the same from 2,000 addresses, one connection each;
#   paced48  the same from 2,000 IPv6 /64s of one /48 (2001:db8:1::/48), in a
#          network namespace of its own as slash64;
#   parked 40 made-up staff names given 10 wrong log-ins each, then 2,000
#          kept-alive TLS connections from 10 addresses, each sending a wrong
#          log-in of one of those names again as soon as it is answered;
#   parkednginx  the same through nginx on this machine in front of the
#          service (docs/OPERATIONS.md's set-up), the normal client too;
# while the flood holds its connections, a normal client makes CALLS calls of
# GetTiposTarjeta, one every quarter of a second, each on a new TLS connection
# from a new address (127.3.x.y; through the proxy, a new X-Forwarded-For)
# waiting at most CALL_LIMIT s (default 10), and the script prints how many
# were answered, within 3 s, and the slowest.
#   burst  2,000 raw TCP connections from 10 addresses opened at once and held;
#          prints how long the first call after them takes (on a new TLS
#          connection from 127.0.0.2), then CALLS calls as above.
#   pipe   PIPE_CONNS connections (from 10 addresses) each send PIPE_DEPTH
#          requests of PIPE_METHOD (GetDatosCalendarioJSON, 49 kB a reply on the
#          demo data) at once and read no reply beyond what Python's stream
#          buffers take; meanwhile
#          the normal client calls as above. Prints the bytes of replies the
#          kernel holds unsent or unread, and resident memory before, at its
#          highest during the flood, and 5 s after the flood closed; PIPE_ROUNDS
#          times (default 2) on the same service, so that the second round
#          starts from what the first one's calls left (their sessions, kept
#          for 40 idle minutes, and whatever else they warmed).
# Each scenario runs on a service of its own (ProxiesDeConfianza=127.0.0.1,
# so that every other loopback address is a client), and gives verdict lines
# (scripts/demo.sh's verdict) against the goals: the normal client answered
# 19 of 20 within 3 s (burst: the first call too; churn: the booking stored);
# resident memory back within 25 % of what it was before the flood within
# RSS_SETTLE s of the flood's end (default 60; measured while the next
# scenario runs on a service of its own; for pipe, from its last round's
# start), and for the paced bodies and the
# parked log-ins at its highest at most twice what it was. Prints the load
# average; exits 1 when a verdict failed.
#
# Builds the Release service as scripts/run.sh does (NO_BUILD=1 takes BUILD as
# it is; BUILD may be absolute) and runs it on fresh demo data in a temporary
# CORVANA_COMMON_DATA folder, on a free port. Needs python3 and openssl. Not a
# test: CI does not run it. The client side needs some 3,000 descriptors.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
. scripts/demo.sh
BUILD="${BUILD:-build-release}"
JOBS="${JOBS:-$(nproc)}"
CALLS="${CALLS:-20}"
PIPE_CONNS="${PIPE_CONNS:-1000}"
PIPE_DEPTH="${PIPE_DEPTH:-50}"
PIPE_METHOD="${PIPE_METHOD:-GetDatosCalendarioJSON}"
PIPE_ROUNDS="${PIPE_ROUNDS:-2}"
BOOKING_PAUSE="${BOOKING_PAUSE:-3}"
SPREAD="${SPREAD:-2000}"
CALL_LIMIT="${CALL_LIMIT:-10}"
RSS_SETTLE="${RSS_SETTLE:-60}"
ONLY="${ONLY:-raw tls proxy spread spreadbody slash64 churn burst pipe pacedbody pacedspread paced48 parked parkednginx}"
METHOD_PATH="/cloud/service/TCorvanaSvc/GetTiposTarjeta"
NGINX_BIN="${NGINX_BIN:-$(command -v nginx || echo /usr/sbin/nginx)}"

command -v python3 >/dev/null || { echo "python3 not found (scripts/install-deps.sh)" >&2; exit 2; }
case "$BUILD" in /*) BIN="$BUILD" ;; *) BIN="$ROOT/$BUILD" ;; esac
[ "${NO_BUILD:-0}" = 1 ] || build_service_release "$BIN" "$JOBS" >/dev/null
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true

WORK="$(mktemp -d "${TMPDIR:-/tmp}/corvana-floods-XXXXXX")"
SERVICE_PID=""
NGINX_PID=""
VERDICT_FAILED=""
NORMAL_ROUND=0
FLOOD_PIDS=()  # the stranger's processes
SCENARIOS=0
RETIRING=()  # scenarios' services settling, and those services
RETIRED=()
cleanup() {
  stop_service
  local pid
  for pid in "${RETIRING[@]}" "${RETIRED[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  wait
  rm -rf "$WORK"
}
trap cleanup EXIT

# The service of a scenario (extra [Server] lines), on fresh demo data of its
# own under $WORK/service.N and a free port of its own, so that it starts
# while the last scenario's service settles (retire_service).
start_service() {
  SCENARIOS=$((SCENARIOS + 1))
  demo_on_free_port "$BIN" "$WORK/service.$SCENARIOS"
  WORK="$WORK/service.$SCENARIOS" start_demo_service "$BIN" "$1"
}
# The scenario's service left to settle in the background with its memory
# verdicts (judge_service_memory NAME [peak]) written to $WORK/memory.N, shown
# at the end, then ended; the next scenario starts meanwhile.
retire_service() {
  stop_memory_watch
  ( judge_service_memory "$@" >"$WORK/memory.$SCENARIOS"; stop_demo_service ) &
  RETIRING+=($!)
  RETIRED+=("$SERVICE_PID")
  SERVICE_PID=""
}
stop_service() {
  stop_flood
  stop_memory_watch
  stop_nginx
  stop_demo_service
}

# Connections established to the service's port (its side), as ss counts them;
# or to port $1 (nginx's).
held() { ss -Htn state established "( sport = :${1:-$PORT} )" 2>/dev/null | wc -l; }
# Bytes of replies the kernel holds for the port's connections, not yet
# taken by their clients (the Send-Q that ss shows).
queued() { ss -Htn state established "( sport = :$PORT )" 2>/dev/null | awk '{ n += $2 } END { print n + 0 }'; }
# What the stranger opened in all (once its processes have ended).
opened() { cat "$WORK"/flood.*.out 2>/dev/null | awk '{ n += $1 } END { print n + 0 }'; }
stop_flood() {
  local pid
  for pid in "${FLOOD_PIDS[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${FLOOD_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  FLOOD_PIDS=()
}

rss_kb() { service_rss_kb; }
mb() { echo "$(( $1 / 1024 )) MB"; }

# The stranger, in a process of its own so that the normal client's times are
# not its own: KIND raw|tls|pipe|slow|slowbody, ADDRESSES "a b ...", PER_ADDRESS connections each.
cat >"$WORK/flood.py" <<'PY'
import asyncio, base64, re, signal, ssl, sys
kind, port, path, per, depth = sys.argv[1], int(sys.argv[2]), sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
addresses = sys.argv[6].split()
ctx = ssl._create_unverified_context()
opened = [0]
PACED = ("POST /cloud/service/TCorvanaSvc/GuardarReserva HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
         "Content-Length: 8000000\r\n\r\n").encode()
MOBILE = "Basic " + base64.b64encode(b"ZEKT:").decode()

def wrong_login(n):  # a wrong staff log-in of one of the 40 made-up names
    return (f"GET /cloud/service/TCorvanaSvc/LoginBDString/Hotel%20Corvana%20Demo/X/intruso{n % 40:02d}/mala "
            f"HTTP/1.1\r\nHost: x\r\nAuthorization: {MOBILE}\r\n\r\n").encode()

async def read_reply(r):
    head = await r.readuntil(b"\r\n\r\n")
    m = re.search(rb"(?i)\r\ncontent-length:\s*(\d+)", head)
    if m:
        await r.readexactly(int(m.group(1)))
        return
    while True:  # chunked
        size = int((await r.readuntil(b"\r\n")).strip().split(b";")[0], 16)
        await r.readexactly(size + 2)
        if size == 0:
            return

async def paced(r, w):
    # The body at 600 bytes a second until the service closes the connection.
    w.write(PACED)
    while True:
        try:
            if not await asyncio.wait_for(r.read(65536), 0.5):
                return
        except asyncio.TimeoutError:
            pass
        w.write(b"a" * 300)
        await w.drain()

async def hold(address, opening, n):
    # One connection at a time, opened again as soon as the service ends it;
    # at most 64 being opened at once, so that each handshake is done in time.
    while True:
        try:
            async with opening:
                r, w = await asyncio.open_connection("::1" if ":" in address else "127.0.0.1", port,
                                                     local_addr=(address, 0), ssl=None if kind == "raw" else ctx)
            opened[0] += 1
            if kind == "paced":
                await paced(r, w)
            if kind == "login":
                while True:
                    w.write(wrong_login(n))
                    await read_reply(r)
            if kind == "pipe":
                w.write((f"GET {path} HTTP/1.1\r\nHost: x\r\n\r\n" * depth).encode())
                await asyncio.sleep(3600)  # never reads
            if kind in ("slow", "slowbody"):
                if kind == "slow":
                    w.write(f"GET {path} HTTP/1.1\r\nHost: x\r\nX-Pad: ".encode())
                else:
                    w.write(f"POST {path} HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                            "Content-Length: 1000\r\n\r\n".encode())
                while not r.at_eof():
                    await asyncio.sleep(2)
                    w.write(b"a")
                    await w.drain()
            await r.read()
            w.close()
        except (OSError, ssl.SSLError, asyncio.IncompleteReadError, asyncio.LimitOverrunError, ValueError):
            await asyncio.sleep(0.01)


async def main():
    stop = asyncio.Event()
    asyncio.get_running_loop().add_signal_handler(signal.SIGTERM, stop.set)
    opening = asyncio.Semaphore(64)
    tasks = [asyncio.create_task(hold(a, opening, n)) for a in addresses for n in range(per)]
    await stop.wait()
    print(opened[0], flush=True)
    sys.stdout.flush()
    import os
    os._exit(0)

asyncio.run(main())
PY

# A burst: PER_ADDRESS raw TCP connections from each of ADDRESSES opened one
# after another as fast as the system lets, then held; the file READY is
# written once all are open.
cat >"$WORK/burst.py" <<'PY'
import signal, socket, sys, time
port, per, addresses, ready = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3].split(), sys.argv[4]
held = []
for _ in range(per):
    for address in addresses:
        s = socket.socket()
        s.bind((address, 0))
        s.connect(("127.0.0.1", port))
        held.append(s)
open(ready, "w").close()
signal.sigwait([signal.SIGTERM])
PY
start_burst() {  # "addresses" per-address; returns once they are open
  rm -f "$WORK/burst.ready"
  python3 "$WORK/burst.py" "$PORT" "$2" "$1" "$WORK/burst.ready" >"$WORK/burst.out" 2>&1 &
  FLOOD_PIDS+=($!)
  for _ in $(seq 1 600); do
    [ -f "$WORK/burst.ready" ] && return 0
    sleep 0.05
  done
}

# One process per address, so that the stranger's handshakes keep up.
start_flood() {  # kind "addresses" per-address [depth] [port]
  local i=0
  rm -f "$WORK"/flood.*.out
  for address in $2; do
    python3 "$WORK/flood.py" "$1" "${5:-$PORT}" "/cloud/service/TCorvanaSvc/$PIPE_METHOD" "$3" "${4:-1}" "$address" \
      >"$WORK/flood.$i.out" 2>&1 &
    FLOOD_PIDS+=($!)
    i=$((i + 1))
  done
}
# ADDRESSES addresses (127.1.0.1 on, 250 a block; with v6, 2001:db8:1:2::1 on;
# with v48, one of each /64 of 2001:db8:1::/48), each holding one connection of
# KIND, in 8 processes.
start_spread() {  # kind addresses [v6|v48]
  local group
  rm -f "$WORK"/flood.*.out
  for group in $(seq 0 7); do
    python3 - "$2" "$group" "${3:-}" >"$WORK/spread.$group" <<'PY'
import sys
n, g, family = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
def address(i):
    if family == "v6":
        return f"2001:db8:1:2::{1 + i:x}"
    if family == "v48":
        return f"2001:db8:1:{i:x}::1"
    return f"127.1.{i // 250}.{1 + i % 250}"
print(" ".join(address(i) for i in range(n) if i % 8 == g))
PY
    python3 "$WORK/flood.py" "$1" "$PORT" "$METHOD_PATH" 1 1 "$(cat "$WORK/spread.$group")" \
      >"$WORK/flood.$group.out" 2>&1 &
    FLOOD_PIDS+=($!)
  done
}
# Until the service holds `target` connections of the port (or of port $2),
# 60 s at most.
wait_held() {
  for _ in $(seq 1 120); do
    [ "$(held "${2:-}")" -ge "$1" ] && return 0
    sleep 0.5
  done
}

# CALLS calls, one every quarter of a second, each on a new connection from a
# new address (127.3.x.y), or when $1 is "proxy" from 127.0.0.1 with a new
# X-Forwarded-For; to port $2 when given (nginx's), else the service's:
# "answered failed slowest-seconds within-3-s statuses".
normal_calls() {
  NORMAL_ROUND=$((NORMAL_ROUND + 1))
  python3 - "${2:-$PORT}" "$METHOD_PATH" "$CALLS" "${1:-}" "$NORMAL_ROUND" "$CALL_LIMIT" <<'PY'
import http.client, ssl, sys, threading, time
port, path, calls, proxy = int(sys.argv[1]), sys.argv[2], int(sys.argv[3]), sys.argv[4] == "proxy"
block, limit = int(sys.argv[5]) % 250, float(sys.argv[6])
ctx = ssl._create_unverified_context()
times, statuses, lock = [], {}, threading.Lock()

def call(i):
    t0 = time.monotonic()
    try:
        c = http.client.HTTPSConnection("127.0.0.1", port, context=ctx, timeout=limit,
                                        source_address=("127.0.0.1" if proxy else f"127.3.{block}.{1 + i % 250}", 0))
        c.request("GET", path, headers={"X-Forwarded-For": f"198.18.{block}.{1 + i % 250}"} if proxy else {})
        status = c.getresponse().status
        c.close()
    except (OSError, http.client.HTTPException) as e:
        status = type(e).__name__
    with lock:
        statuses[status] = statuses.get(status, 0) + 1
        if status == 200:
            times.append(time.monotonic() - t0)

threads = []
for i in range(calls):
    threads.append(threading.Thread(target=call, args=(i,)))
    threads[-1].start()
    time.sleep(0.25)
for t in threads:
    t.join()
print(len(times), calls - len(times), f"{max(times):.2f}" if times else "-", sum(t <= 3.0 for t in times),
      " ".join(f"{k}x{v}" for k, v in statuses.items()))
PY
}

# The verdict on the normal client's calls of scenario $1: 19 of 20 within 3 s.
judge_normal() {
  local need=$(( (CALLS * 19 + 19) / 20 ))
  verdict "$1: normal client" "$([ "$WITHIN3" -ge "$need" ] && echo 1)" \
    "$WITHIN3 of $CALLS within 3 s, slowest $SLOWEST s ($STATUSES)" "$need of $CALLS within 3 s"
}
# A booking from 127.0.0.3 (a new guest each run) of one night $1 days ahead
# (default 30), its request sent half, then after a pause of BOOKING_PAUSE s
# the rest: "answer seconds".
half_booking() {
  python3 - "$PORT" "$BOOKING_PAUSE" "${1:-30}" <<'PY'
import datetime, socket, ssl, sys, time, urllib.parse, json, re
port, pause, ahead = int(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3])
day = lambda n: (datetime.date.today() + datetime.timedelta(days=n)).isoformat()
seg = lambda s: urllib.parse.quote(s, safe="-_.~")
dni = 70000000 + int(time.time()) % 1000000
header = f"Half Booking--600111222--{day(0)}--0--0--0--Llegada tarde--"
customer = (f"DNI--{dni}R--2015-06-01--Guest{dni}--Ruiz--Sanz--M--1980-02-29--724--Calle Mayor 1--Bilbao--48--16--724--"
            "944000000--600000000--48001--guest@example.com--VISA--4111111111111111--2030-03-31--")
lines = f"[DOB--AD--{day(ahead)}--{day(ahead + 1)}--N--N--N--N--N--N--N--0--2--0--2--110--------------]"
path = "/cloud/service/TCorvanaSvc/GuardarReserva/" + "/".join(seg(x) for x in (header, customer, lines))
request = f"GET {path} HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n".encode()
t0 = time.monotonic()
try:
    raw = socket.create_connection(("127.0.0.1", port), timeout=60, source_address=("127.0.0.3", 0))
    s = ssl._create_unverified_context().wrap_socket(raw)
    s.sendall(request[: len(request) // 2])
    time.sleep(pause)
    s.sendall(request[len(request) // 2 :])
    reply = b""
    while chunk := s.recv(65536):
        reply += chunk
    body = reply.split(b"\r\n\r\n", 1)[1].decode() if b"\r\n\r\n" in reply else ""
    answer = str(json.loads(body)["result"][0]) if body else "no reply"
    answer = f"stored ({answer})" if re.fullmatch(r"[0-9A-Za-z]{20}", answer) else answer
except (OSError, ValueError) as e:
    answer = f"{type(e).__name__}: {e}"
print(answer.replace(" ", "_"), f"{time.monotonic() - t0:.1f}")
PY
}
# One call on a new TLS connection from 127.0.0.2: "status seconds".
one_call() {
  python3 - "$PORT" "$METHOD_PATH" <<'PY'
import http.client, ssl, sys, time
port, path = int(sys.argv[1]), sys.argv[2]
t0 = time.monotonic()
try:
    c = http.client.HTTPSConnection("127.0.0.1", port, context=ssl._create_unverified_context(), timeout=60,
                                    source_address=("127.0.0.2", 0))
    c.request("GET", path)
    status = c.getresponse().status
except OSError as e:
    status = type(e).__name__
print(status, f"{time.monotonic() - t0:.2f}")
PY
}

# 40 made-up staff names (intruso00 to intruso39) given 10 wrong log-ins
# each, all at once, each from an address of its own, on port $1; each waits
# at most 5 s.
wrong_logins_first() {
  python3 - "$1" <<'PY'
import base64, http.client, ssl, sys, threading
port, ctx = int(sys.argv[1]), ssl._create_unverified_context()
auth = "Basic " + base64.b64encode(b"ZEKT:").decode()
def login(name, k):
    try:
        c = http.client.HTTPSConnection("127.0.0.1", port, context=ctx, timeout=5, source_address=(f"127.4.{name}.{1 + k}", 0))
        c.request("GET", f"/cloud/service/TCorvanaSvc/LoginBDString/Hotel%20Corvana%20Demo/X/intruso{name:02d}/mala",
                  headers={"Authorization": auth})
        c.getresponse().read()
    except (OSError, http.client.HTTPException):
        pass
threads = [threading.Thread(target=login, args=(n, k)) for n in range(40) for k in range(10)]
for t in threads:
    t.start()
for t in threads:
    t.join()
PY
}

# Whether this runs in a network namespace of its own, where 2001:db8:1::/48 is
# routed to loopback and any address of it may be bound (the route goes with
# the namespace).
own_v6_net() {
  [ "$(readlink /proc/self/ns/net)" != "$(readlink /proc/1/ns/net)" ] &&
    ip -6 addr replace 2001:db8:1:2::ffff/64 dev lo nodad 2>/dev/null &&
    ip -6 route replace local 2001:db8:1::/48 dev lo table local 2>/dev/null &&
    sysctl -qw net.ipv6.ip_nonlocal_bind=1 2>/dev/null
}

# The service for a scenario (extra [Server] lines), its memory watched from
# then on. Unless the lines name them, the trusted proxies are 127.0.0.1 alone
# (nginx's), so that the stranger's and the normal client's other loopback
# addresses are clients, as from outside: with the setting empty every
# address of this machine is a trusted proxy, bounded by MaxConexiones alone.
begin() {
  local extra="$1"
  case "$extra" in
    *ProxiesDeConfianza=*) ;;
    *) extra="ProxiesDeConfianza=127.0.0.1${extra:+$'\n'$extra}" ;;
  esac
  start_service "$extra"
  watch_service_memory
}

# Once the service holds $1 connections (60 s at most) and $2 s more, the
# normal client's calls, the connections held before and after them in HELD
# and HELD_AFTER; then the flood ends.
calls_while_held() {
  wait_held "$1"
  sleep "$2"
  HELD="$(held)"
  read -r ANSWERED FAILED SLOWEST WITHIN3 STATUSES < <(normal_calls)
  HELD_AFTER="$(held)"
  stop_flood
}

show_normal() {  # "what the normal client went through"
  echo "  normal client$1: $ANSWERED of $CALLS answered, $WITHIN3 within 3 s, $FAILED failed, slowest $SLOWEST s ($STATUSES)"
}

TEN="127.0.0.11 127.0.0.12 127.0.0.13 127.0.0.14 127.0.0.15 127.0.0.16 127.0.0.17 127.0.0.18 127.0.0.19 127.0.0.20"

for scenario in $ONLY; do
  case "$scenario" in
    slash64 | paced48)
      if ! own_v6_net; then
        echo "$scenario: needs a network namespace of its own (see above); left out"
        continue
      fi ;;
  esac
  case "$scenario" in
    raw | tls)
      begin ""
      start_flood "$scenario" "$TEN" 200
      wait_held 2000
      HELD="$(held)"
      read -r ANSWERED FAILED SLOWEST WITHIN3 STATUSES < <(normal_calls)
      stop_flood
      label="raw TCP"
      [ "$scenario" = tls ] && label="TLS, then nothing"
      echo "$label, 2000 connections from 10 addresses, renewed as closed ($(opened) opened in all):"
      echo "  connections the service held before the normal calls: $HELD"
      show_normal ""
      judge_normal "$scenario ($label, 2000 connections from 10 addresses)"
      ;;
    proxy)
      begin "ProxiesDeConfianza=127.0.0.1"
      start_flood raw "127.0.0.1" 200
      wait_held 200
      HELD="$(held)"
      read -r ANSWERED FAILED SLOWEST WITHIN3 STATUSES < <(normal_calls proxy)
      stop_flood
      echo "raw TCP, 200 connections from the proxy's address (named in ProxiesDeConfianza), renewed ($(opened) opened in all):"
      echo "  connections the service held before the normal calls: $HELD"
      show_normal " through the proxy"
      judge_normal "proxy (raw TCP, 200 connections from the proxy's address)"
      ;;
    spread | spreadbody | slash64)
      family=""
      if [ "$scenario" = slash64 ]; then
        family=v6
        begin "Direccion=::"
      else
        begin ""
      fi
      kind=slow
      [ "$scenario" = spreadbody ] && kind=slowbody
      start_spread "$kind" "$SPREAD" "$family"
      if [ "$scenario" = slash64 ]; then
        calls_while_held 150 10  # one client's share is 200 (MaxConexionesPorIP)
      else
        calls_while_held "$(( SPREAD * 9 / 10 ))" 5
      fi
      label="a request header"
      [ "$scenario" = spreadbody ] && label="a body (after its header)"
      from="$SPREAD addresses"
      [ "$scenario" = slash64 ] && from="$SPREAD addresses of one IPv6 /64"
      echo "$from, each holding one TLS connection sending $label one byte every 2 s, renewed as closed ($(opened) opened in all):"
      echo "  connections the service held before / after the normal calls: $HELD / $HELD_AFTER"
      show_normal ""
      judge_normal "$scenario ($from sending $label a byte every 2 s)"
      ;;
    churn)
      begin ""
      # A booking first, so that the memory compared after the flood is that of
      # a service that has stored one.
      half_booking 60 >/dev/null
      stop_memory_watch
      watch_service_memory
      start_flood slow "$TEN" 200
      wait_held 2000
      start_flood raw "127.0.0.21" 200
      sleep 2
      HELD="$(held)"
      read -r ANSWERED FAILED SLOWEST WITHIN3 STATUSES < <(normal_calls)
      read -r BOOKING BOOKING_TOOK < <(half_booking)
      stop_flood
      echo "2000 TLS connections sending a header a byte every 2 s from 10 addresses, and raw TCP churned from one more ($(opened) opened in all):"
      echo "  connections the service held before the normal calls: $HELD"
      show_normal ""
      echo "  a booking sent half, $BOOKING_PAUSE s of pause, then the rest: ${BOOKING//_/ } after $BOOKING_TOOK s"
      judge_normal "churn (slow headers from 10 addresses, raw TCP churned from one more)"
      verdict "churn: a booking sent half, $BOOKING_PAUSE s of pause, then the rest" \
        "$(case "$BOOKING" in stored*) echo 1 ;; esac)" "${BOOKING//_/ } after $BOOKING_TOOK s" "stored"
      ;;
    burst)
      begin ""
      start_burst "$TEN" 200
      read -r FIRST_STATUS FIRST_TOOK < <(one_call)
      HELD="$(held)"
      read -r ANSWERED FAILED SLOWEST WITHIN3 STATUSES < <(normal_calls)
      stop_flood
      echo "a burst of 2000 raw TCP connections from 10 addresses, opened at once and held:"
      echo "  connections the service held after the first call: $HELD"
      echo "  the first call after it: $FIRST_STATUS in $FIRST_TOOK s"
      show_normal ""
      verdict "burst: the first call after 2000 raw TCP connections opened at once" \
        "$([ "$FIRST_STATUS" = 200 ] && python3 -c "import sys; sys.exit(0 if $FIRST_TOOK <= 3 else 1)" && echo 1)" \
        "$FIRST_STATUS in $FIRST_TOOK s" "200 within 3 s"
      judge_normal "burst (2000 raw TCP connections from 10 addresses, held)"
      ;;
    pipe)
      begin ""
      for ROUND in $(seq 1 "$PIPE_ROUNDS"); do
        if [ "$ROUND" -gt 1 ]; then  # memory judged from what the first round's calls left
          stop_memory_watch
          watch_service_memory
        fi
        ROUND_BEFORE="$(rss_kb)"
        start_flood pipe "$TEN" "$(( PIPE_CONNS / 10 ))" "$PIPE_DEPTH"
        wait_held "$PIPE_CONNS"
        sleep 5
        HELD="$(held)"
        QUEUED="$(queued)"
        read -r ANSWERED FAILED SLOWEST WITHIN3 STATUSES < <(normal_calls)
        stop_flood
        sleep 5
        echo "round $ROUND: $PIPE_CONNS connections from 10 addresses, each $PIPE_DEPTH requests of $PIPE_METHOD pipelined and no reply read:"
        echo "  connections the service held before the normal calls: $HELD, with $(( QUEUED / 1024 )) kB of replies in the kernel not taken"
        show_normal ""
        echo "  resident memory before / highest so far / 5 s after the flood closed: $(mb "$ROUND_BEFORE") / $(mb "$(cat "$WORK/rss.peak")") / $(mb "$(rss_kb)")"
        judge_normal "pipe round $ROUND ($PIPE_CONNS connections each pipelining $PIPE_DEPTH requests, no reply read)"
      done
      ;;
    pacedbody | pacedspread | paced48)
      case "$scenario" in
        pacedbody)
          begin ""
          from="10 addresses, 200 connections each"
          start_flood paced "$TEN" 200 ;;
        pacedspread)
          begin ""
          from="$SPREAD addresses, one connection each"
          start_spread paced "$SPREAD" ;;
        paced48)
          begin "Direccion=::"
          from="$SPREAD IPv6 /64s of one /48, one connection each"
          start_spread paced "$SPREAD" v48 ;;
      esac
      calls_while_held "$(( SPREAD * 9 / 10 ))" 5
      echo "$from, each sending POST GuardarReserva (Content-Length 8000000) at 600 bytes a second, renewed as closed ($(opened) opened in all):"
      echo "  connections the service held before / after the normal calls: $HELD / $HELD_AFTER"
      show_normal ""
      judge_normal "$scenario (bodies at 600 B/s from $from)"
      ;;
    parked | parkednginx)
      begin ""
      target="$PORT"
      via=""
      if [ "$scenario" = parkednginx ]; then
        start_nginx_in_front "$NGINX_BIN" "$WORK" 4 4096
        target="$NGINX_PORT"
        via=" through nginx"
      fi
      wrong_logins_first "$target"
      start_flood login "$TEN" 200 1 "$target"
      wait_held 2000 "$target"
      sleep 5
      HELD="$(held "$target")"
      read -r ANSWERED FAILED SLOWEST WITHIN3 STATUSES < <(normal_calls "" "$target")
      stop_flood
      echo "40 names given 10 wrong log-ins each, then 2000 kept-alive connections$via from 10 addresses each sending a wrong log-in of one of them again when answered:"
      echo "  connections held$via before the normal calls: $HELD"
      show_normal "$via"
      judge_normal "$scenario (2000 connections$via re-sending wrong log-ins of 40 names)"
      ;;
    *) echo "unknown scenario $scenario" >&2; exit 2 ;;
  esac
  if kill -0 "$SERVICE_PID" 2>/dev/null; then
    case "$scenario" in
      paced* | parked*) retire_service "$scenario" peak ;;
      *) retire_service "$scenario" ;;
    esac
  else
    tail -20 "$WORK/service.$SCENARIOS/service.out" >&2
    verdict "$scenario: the service" 0 "ended during the flood" "running throughout"
  fi
  stop_service
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
for pid in "${RETIRING[@]}"; do wait "$pid" 2>/dev/null || true; done
wait  # the retired services
RETIRING=()
RETIRED=()
echo "memory once each flood ended:"
for n in $(seq 1 "$SCENARIOS"); do
  [ -f "$WORK/memory.$n" ] || continue
  cat "$WORK/memory.$n"
  grep -q '^FAIL ' "$WORK/memory.$n" && VERDICT_FAILED=1
done
[ -z "$VERDICT_FAILED" ]
