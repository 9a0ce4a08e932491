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
# while the flood holds its connections, a normal client from 127.0.0.2 makes
# CALLS calls of GetTiposTarjeta, each on a new TLS connection, and the script
# prints how many were answered and the slowest.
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
# Each scenario runs on a service of its own. Prints the load average.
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
ONLY="${ONLY:-raw tls proxy spread spreadbody slash64 churn burst pipe}"
METHOD_PATH="/cloud/service/TCorvanaSvc/GetTiposTarjeta"

command -v python3 >/dev/null || { echo "python3 not found (scripts/install-deps.sh)" >&2; exit 2; }
case "$BUILD" in /*) BIN="$BUILD" ;; *) BIN="$ROOT/$BUILD" ;; esac
[ "${NO_BUILD:-0}" = 1 ] || build_service_release "$BIN" "$JOBS" >/dev/null
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true

WORK="$(mktemp -d "${TMPDIR:-/tmp}/corvana-floods-XXXXXX")"
SERVICE_PID=""
FLOOD_PIDS=()  # the stranger's processes
cleanup() {
  stop_service
  rm -rf "$WORK"
}
trap cleanup EXIT

demo_on_free_port "$BIN" "$WORK"

start_service() { start_demo_service "$BIN" "$1"; }  # extra [Server] lines
stop_service() {
  stop_flood
  stop_demo_service
}

# Connections established to the service's port (its side), as ss counts them.
held() { ss -Htn state established "( sport = :$PORT )" 2>/dev/null | wc -l; }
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

rss_kb() { sed -n 's/^VmRSS:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$SERVICE_PID/status"; }
mb() { echo "$(( $1 / 1024 )) MB"; }

# The stranger, in a process of its own so that the normal client's times are
# not its own: KIND raw|tls|pipe|slow|slowbody, ADDRESSES "a b ...", PER_ADDRESS connections each.
cat >"$WORK/flood.py" <<'PY'
import asyncio, signal, ssl, sys
kind, port, path, per, depth = sys.argv[1], int(sys.argv[2]), sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
addresses = sys.argv[6].split()
ctx = ssl._create_unverified_context()
opened = [0]

async def hold(address, opening):
    # One connection at a time, opened again as soon as the service ends it;
    # at most 64 being opened at once, so that each handshake is done in time.
    while True:
        try:
            async with opening:
                r, w = await asyncio.open_connection("::1" if ":" in address else "127.0.0.1", port,
                                                     local_addr=(address, 0), ssl=None if kind == "raw" else ctx)
            opened[0] += 1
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
        except (OSError, ssl.SSLError, asyncio.IncompleteReadError):
            await asyncio.sleep(0.01)


async def main():
    stop = asyncio.Event()
    asyncio.get_running_loop().add_signal_handler(signal.SIGTERM, stop.set)
    opening = asyncio.Semaphore(64)
    tasks = [asyncio.create_task(hold(a, opening)) for a in addresses for _ in range(per)]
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
start_flood() {  # kind "addresses" per-address [depth]
  local i=0
  rm -f "$WORK"/flood.*.out
  for address in $2; do
    python3 "$WORK/flood.py" "$1" "$PORT" "/cloud/service/TCorvanaSvc/$PIPE_METHOD" "$3" "${4:-1}" "$address" \
      >"$WORK/flood.$i.out" 2>&1 &
    FLOOD_PIDS+=($!)
    i=$((i + 1))
  done
}
# ADDRESSES addresses (127.1.0.1 on, 250 a block; with v6, 2001:db8:1:2::1 on),
# each holding one connection of KIND, in 8 processes.
start_spread() {  # kind addresses [v6]
  local group
  rm -f "$WORK"/flood.*.out
  for group in $(seq 0 7); do
    python3 - "$2" "$group" "${3:-}" >"$WORK/spread.$group" <<'PY'
import sys
n, g, v6 = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3] == "v6"
print(" ".join((f"2001:db8:1:2::{1 + i:x}" if v6 else f"127.1.{i // 250}.{1 + i % 250}") for i in range(n) if i % 8 == g))
PY
    python3 "$WORK/flood.py" "$1" "$PORT" "$METHOD_PATH" 1 1 "$(cat "$WORK/spread.$group")" \
      >"$WORK/flood.$group.out" 2>&1 &
    FLOOD_PIDS+=($!)
  done
}
# Samples the service's resident memory every 0.25 s for $1 s, keeping the
# highest in PEAK.
sample_rss() {
  local now
  for _ in $(seq 1 $(( $1 * 4 ))); do
    now="$(rss_kb)"
    [ "$now" -gt "$PEAK" ] && PEAK="$now"
    sleep 0.25
  done
}

# Until the service holds `target` connections of the port, 60 s at most.
wait_held() {
  for _ in $(seq 1 120); do
    [ "$(held)" -ge "$1" ] && return 0
    sleep 0.5
  done
}

# CALLS calls on new connections from 127.0.0.2 (or from 127.0.0.1 with
# X-Forwarded-For when $1 is "proxy"): "answered failed slowest-seconds statuses".
normal_calls() {
  python3 - "$PORT" "$METHOD_PATH" "$CALLS" "${1:-}" <<'PY'
import http.client, ssl, sys, time
port, path, calls, proxy = int(sys.argv[1]), sys.argv[2], int(sys.argv[3]), sys.argv[4] == "proxy"
ctx = ssl._create_unverified_context()
times, failed, statuses = [], 0, {}
for _ in range(calls):
    t0 = time.monotonic()
    try:
        c = http.client.HTTPSConnection("127.0.0.1", port, context=ctx, timeout=60,
                                        source_address=("127.0.0.1" if proxy else "127.0.0.2", 0))
        c.request("GET", path, headers={"X-Forwarded-For": "198.51.100.9"} if proxy else {})
        status = c.getresponse().status
        c.close()
    except OSError as e:
        status = type(e).__name__
    statuses[status] = statuses.get(status, 0) + 1
    if status == 200:
        times.append(time.monotonic() - t0)
    else:
        failed += 1
    time.sleep(0.1)
print(len(times), failed, f"{max(times):.2f}" if times else "-", " ".join(f"{k}x{v}" for k, v in statuses.items()))
PY
}

# A booking from 127.0.0.3 (a new guest each run), its request sent half, then
# after a pause of BOOKING_PAUSE s the rest: "answer seconds".
half_booking() {
  python3 - "$PORT" "$BOOKING_PAUSE" <<'PY'
import datetime, socket, ssl, sys, time, urllib.parse, json, re
port, pause = int(sys.argv[1]), float(sys.argv[2])
day = lambda n: (datetime.date.today() + datetime.timedelta(days=n)).isoformat()
seg = lambda s: urllib.parse.quote(s, safe="-_.~")
dni = 70000000 + int(time.time()) % 1000000
header = f"Half Booking--600111222--{day(0)}--0--0--0--Llegada tarde--"
customer = (f"DNI--{dni}R--2015-06-01--Guest{dni}--Ruiz--Sanz--M--1980-02-29--724--Calle Mayor 1--Bilbao--48--16--724--"
            "944000000--600000000--48001--guest@example.com--VISA--4111111111111111--2030-03-31--")
lines = f"[DOB--AD--{day(30)}--{day(31)}--N--N--N--N--N--N--N--0--2--0--2--110--------------]"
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

TEN="127.0.0.11 127.0.0.12 127.0.0.13 127.0.0.14 127.0.0.15 127.0.0.16 127.0.0.17 127.0.0.18 127.0.0.19 127.0.0.20"

for scenario in $ONLY; do
  case "$scenario" in
    raw | tls)
      start_service ""
      start_flood "$scenario" "$TEN" 200
      wait_held 2000
      HELD="$(held)"
      read -r ANSWERED FAILED SLOWEST STATUSES < <(normal_calls)
      stop_flood
      label="raw TCP"
      [ "$scenario" = tls ] && label="TLS, then nothing"
      echo "$label, 2000 connections from 10 addresses, renewed as closed ($(opened) opened in all):"
      echo "  connections the service held before the normal calls: $HELD"
      echo "  normal client: $ANSWERED of $CALLS answered, $FAILED failed, slowest $SLOWEST s ($STATUSES)"
      ;;
    proxy)
      start_service "ProxiesDeConfianza=127.0.0.1"
      start_flood raw "127.0.0.1" 200
      wait_held 200
      HELD="$(held)"
      read -r ANSWERED FAILED SLOWEST STATUSES < <(normal_calls proxy)
      stop_flood
      echo "raw TCP, 200 connections from the proxy's address (named in ProxiesDeConfianza), renewed ($(opened) opened in all):"
      echo "  connections the service held before the normal calls: $HELD"
      echo "  normal client through the proxy: $ANSWERED of $CALLS answered, $FAILED failed, slowest $SLOWEST s ($STATUSES)"
      ;;
    spread | spreadbody | slash64)
      family=""
      if [ "$scenario" = slash64 ]; then
        # Only in a network namespace of its own: the route goes with it.
        if [ "$(readlink /proc/self/ns/net)" = "$(readlink /proc/1/ns/net)" ] ||
          ! ip -6 addr replace 2001:db8:1:2::ffff/64 dev lo nodad 2>/dev/null ||
          ! ip -6 route replace local 2001:db8:1:2::/64 dev lo table local 2>/dev/null ||
          ! sysctl -qw net.ipv6.ip_nonlocal_bind=1 2>/dev/null; then
          echo "slash64: needs a network namespace of its own (see above); left out"
          continue
        fi
        family=v6
        start_service "Direccion=::"
      else
        start_service ""
      fi
      BEFORE="$(rss_kb)"
      PEAK="$BEFORE"
      kind=slow
      [ "$scenario" = spreadbody ] && kind=slowbody
      start_spread "$kind" "$SPREAD" "$family"
      if [ "$scenario" = slash64 ]; then
        wait_held 150  # one client's share is 200 (MaxConexionesPorIP)
        sample_rss 10
      else
        wait_held "$(( SPREAD * 9 / 10 ))"
        sample_rss 5
      fi
      HELD="$(held)"
      read -r ANSWERED FAILED SLOWEST STATUSES < <(normal_calls)
      HELD_AFTER="$(held)"
      sample_rss 1
      stop_flood
      label="a request header"
      [ "$scenario" = spreadbody ] && label="a body (after its header)"
      from="$SPREAD addresses"
      [ "$scenario" = slash64 ] && from="$SPREAD addresses of one IPv6 /64"
      echo "$from, each holding one TLS connection sending $label one byte every 2 s, renewed as closed ($(opened) opened in all):"
      echo "  connections the service held before / after the normal calls: $HELD / $HELD_AFTER"
      echo "  normal client: $ANSWERED of $CALLS answered, $FAILED failed, slowest $SLOWEST s ($STATUSES)"
      echo "  resident memory before / highest during the flood: $(mb "$BEFORE") / $(mb "$PEAK")"
      ;;
    churn)
      start_service ""
      start_flood slow "$TEN" 200
      wait_held 2000
      start_flood raw "127.0.0.21" 200
      sleep 2
      HELD="$(held)"
      read -r ANSWERED FAILED SLOWEST STATUSES < <(normal_calls)
      read -r BOOKING BOOKING_TOOK < <(half_booking)
      stop_flood
      echo "2000 TLS connections sending a header a byte every 2 s from 10 addresses, and raw TCP churned from one more ($(opened) opened in all):"
      echo "  connections the service held before the normal calls: $HELD"
      echo "  normal client: $ANSWERED of $CALLS answered, $FAILED failed, slowest $SLOWEST s ($STATUSES)"
      echo "  a booking sent half, $BOOKING_PAUSE s of pause, then the rest: ${BOOKING//_/ } after $BOOKING_TOOK s"
      ;;
    burst)
      start_service ""
      start_burst "$TEN" 200
      read -r FIRST_STATUS FIRST_TOOK < <(one_call)
      HELD="$(held)"
      read -r ANSWERED FAILED SLOWEST STATUSES < <(normal_calls)
      stop_flood
      echo "a burst of 2000 raw TCP connections from 10 addresses, opened at once and held:"
      echo "  connections the service held after the first call: $HELD"
      echo "  the first call after it: $FIRST_STATUS in $FIRST_TOOK s"
      echo "  normal client: $ANSWERED of $CALLS answered, $FAILED failed, slowest $SLOWEST s ($STATUSES)"
      ;;
    pipe)
      start_service ""
      for ROUND in $(seq 1 "$PIPE_ROUNDS"); do
        BEFORE="$(rss_kb)"
        start_flood pipe "$TEN" "$(( PIPE_CONNS / 10 ))" "$PIPE_DEPTH"
        wait_held "$PIPE_CONNS"
        PEAK="$BEFORE"
        for _ in $(seq 1 40); do  # 10 s
          NOW="$(rss_kb)"
          [ "$NOW" -gt "$PEAK" ] && PEAK="$NOW"
          sleep 0.25
        done
        HELD="$(held)"
        QUEUED="$(queued)"
        read -r ANSWERED FAILED SLOWEST STATUSES < <(normal_calls)
        NOW="$(rss_kb)"
        [ "$NOW" -gt "$PEAK" ] && PEAK="$NOW"
        stop_flood
        sleep 5
        AFTER="$(rss_kb)"
        echo "round $ROUND: $PIPE_CONNS connections from 10 addresses, each $PIPE_DEPTH requests of $PIPE_METHOD pipelined and no reply read:"
        echo "  connections the service held before the normal calls: $HELD, with $(( QUEUED / 1024 )) kB of replies in the kernel not taken"
        echo "  normal client: $ANSWERED of $CALLS answered, $FAILED failed, slowest $SLOWEST s ($STATUSES)"
        echo "  resident memory before / highest / 5 s after the flood closed: $(mb "$BEFORE") / $(mb "$PEAK") / $(mb "$AFTER")"
      done
      ;;
    *) echo "unknown scenario $scenario" >&2; exit 2 ;;
  esac
  kill -0 "$SERVICE_PID" 2>/dev/null || { echo "the service ended" >&2; cat "$WORK/service.out" >&2; exit 1; }
  stop_service
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
