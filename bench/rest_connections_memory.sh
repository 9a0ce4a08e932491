#!/usr/bin/env bash
# Resident memory of the service through a burst of connections, and its
# answers while a flood of connections is shed.
#
#   bench/rest_connections_memory.sh                        (build in build-release/)
#   CONNS=3000 FLOOD=15000 BUILD=build NO_BUILD=1 bench/rest_connections_memory.sh
#
# 1. Burst: [Server] MaxConexiones and MaxConexionesPorIP are raised above
#    CONNS, and CONNS TLS clients connect, each makes one call (all in one REST
#    session, so that what is measured is the connections) and stays open;
#    then all of them close. Prints resident memory before, with the burst
#    open and a few seconds after it closed (the memory the connections held
#    goes back once they are gone).
# 2. Flood: the default bounds (200 connections per address, 2000 in all),
#    no proxy trusted (ProxiesDeConfianza=0.0.0.0/32: with the setting empty,
#    this machine's addresses are trusted proxies, bounded by MaxConexiones
#    alone); FLOOD raw TCP connections from 127.0.0.1, kept open, while a normal
#    client calls once a second from 127.0.0.2. Prints how many connections the service kept,
#    how long the normal calls took, and resident memory after the flood ends.
#
# Verdict lines (scripts/demo.sh's verdict): every connection of the burst
# served, and memory back within 25 % of before within RSS_SETTLE s (default
# 60) of its close; the flood kept to MaxConexionesPorIP (200) and the normal
# calls all answered within 3 s. Exits 1 when one fails.
#
# Builds the Release service as scripts/run.sh does (NO_BUILD=1 takes BUILD as
# it is; BUILD may be absolute) and runs it on fresh demo data in a temporary CORVANA_COMMON_DATA
# folder, on a free port. Needs python3 and openssl. Not a test: CI does not
# run it. The client side needs CONNS + FLOOD descriptors (ulimit -n).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
. scripts/demo.sh
CONNS="${CONNS:-2000}"
FLOOD="${FLOOD:-10000}"
RSS_SETTLE="${RSS_SETTLE:-60}"
METHOD_PATH="/cloud/service/TCorvanaSvc/GetTiposTarjeta"
VERDICT_FAILED=""
bench_service_bin "$ROOT"

WORK="$(mktemp -d "${TMPDIR:-/tmp}/corvana-connections-memory-XXXXXX")"
SERVICE_PID=""
cleanup() {
  stop_service
  rm -rf "$WORK"
}
trap cleanup EXIT

demo_on_free_port "$BIN" "$WORK"

start_service() { start_demo_service "$BIN" "$1"; }  # extra [Server] lines
stop_service() { stop_demo_service; }

rss_kb() { sed -n 's/^VmRSS:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$SERVICE_PID/status"; }
mb() { echo "$(( $1 / 1024 )) MB"; }

# ---- 1. burst
start_service "MaxConexiones=$((CONNS + 100))
MaxConexionesPorIP=$((CONNS + 100))"
BEFORE="$(rss_kb)"
python3 - "$PORT" "$METHOD_PATH" "$CONNS" "$SERVICE_PID" >"$WORK/burst.out" <<'PY'
import asyncio, ssl, sys
port, path, n, pid = int(sys.argv[1]), sys.argv[2], int(sys.argv[3]), sys.argv[4]
ctx = ssl._create_unverified_context()

async def session():
    r, w = await asyncio.open_connection("127.0.0.1", port, ssl=ctx)
    w.write(f"GET {path} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n".encode())
    head = (await r.read()).split(b"\r\n\r\n")[0]
    pragma = [l for l in head.split(b"\r\n") if l.lower().startswith(b"pragma:")][0].split(b":", 1)[1].strip()
    w.close()
    return pragma.split(b",")[0].decode()

def rss_kb():
    for line in open(f"/proc/{pid}/status"):
        if line.startswith("VmRSS:"):
            return int(line.split()[1])

async def one(held, request):
    r, w = await asyncio.open_connection("127.0.0.1", port, ssl=ctx)
    w.write(request)
    await w.drain()
    head = await r.readuntil(b"\r\n\r\n")
    length = int([l for l in head.split(b"\r\n") if l.lower().startswith(b"content-length:")][0].split(b":")[1])
    await r.readexactly(length)
    held.append(w)

async def main():
    held, failed = [], 0
    request = f"GET {path} HTTP/1.1\r\nHost: 127.0.0.1\r\nPragma: {await session()}\r\n\r\n".encode()
    sem = asyncio.Semaphore(64)
    async def guarded():
        nonlocal failed
        async with sem:
            try:
                await one(held, request)
            except Exception:
                failed += 1
    await asyncio.gather(*(guarded() for _ in range(n)))
    await asyncio.sleep(1)
    print(len(held), failed, rss_kb())
    for w in held:
        w.close()
    await asyncio.sleep(1)

asyncio.run(main())
PY
read -r OPENED FAILED PEAK <"$WORK/burst.out"
sleep 3
AFTER="$(rss_kb)"
SETTLED="$AFTER"
WAITED=3
while [ "$SETTLED" -gt $(( BEFORE * 5 / 4 )) ] && [ "$WAITED" -lt "$RSS_SETTLE" ]; do
  sleep 1
  WAITED=$((WAITED + 1))
  SETTLED="$(rss_kb)"
done
kill -0 "$SERVICE_PID" 2>/dev/null || { echo "the service ended during the burst" >&2; cat "$WORK/service.out" >&2; exit 1; }
echo "burst: $OPENED TLS connections open at once, each after one call ($FAILED failed)"
echo "  resident memory before:          $(mb "$BEFORE")"
echo "  with the burst open:             $(mb "$PEAK") ($(( (PEAK - BEFORE) / (OPENED > 0 ? OPENED : 1) )) kB a connection)"
echo "  3 s after the burst closed:      $(mb "$AFTER") ($(( AFTER - BEFORE )) kB above the start)"
verdict "connection burst: connections served" "$([ "$OPENED" = "$CONNS" ] && echo 1)" "$OPENED of $CONNS" "all"
verdict "connection burst: memory after it closed" "$([ "$SETTLED" -le $(( BEFORE * 5 / 4 )) ] && echo 1)" \
  "$(mb "$SETTLED") after $WAITED s" "within 25 % of $(mb "$BEFORE") within $RSS_SETTLE s"
stop_service

# ---- 2. flood, default bounds, no proxy trusted
start_service "ProxiesDeConfianza=0.0.0.0/32"
BEFORE="$(rss_kb)"
python3 - "$PORT" "$METHOD_PATH" "$FLOOD" >"$WORK/flood.out" <<'PY'
import http.client, socket, ssl, sys, threading, time
port, path, n = int(sys.argv[1]), sys.argv[2], int(sys.argv[3])
ctx = ssl._create_unverified_context()
socks, stop, times, errors = [], threading.Event(), [], [0]

def normal_client():
    while not stop.is_set():
        t0 = time.monotonic()
        try:
            # From another loopback address: the flood's address is at its bound.
            c = http.client.HTTPSConnection("127.0.0.1", port, context=ctx, timeout=30,
                                            source_address=("127.0.0.2", 0))
            c.request("GET", path)
            ok = c.getresponse().status == 200
            c.close()
        except OSError:
            ok = False
        if ok:
            times.append(time.monotonic() - t0)
        else:
            errors[0] += 1
        time.sleep(1)

t = threading.Thread(target=normal_client)
t.start()
for _ in range(n):
    s = socket.socket()
    try:
        s.connect(("127.0.0.1", port))
        socks.append(s)
    except OSError:
        s.close()
time.sleep(3)
kept = 0
for s in socks:  # a connection the service shed reads as closed
    s.setblocking(False)
    try:
        kept += s.recv(1) != b""
    except BlockingIOError:
        kept += 1
    except OSError:
        pass
time.sleep(2)
stop.set()
t.join()
for s in socks:
    s.close()
print(len(socks), kept, len(times), errors[0], max(times) if times else -1, sum(x <= 3.0 for x in times))
PY
read -r CONNECTED KEPT CALLS CALL_ERRORS SLOWEST WITHIN3 <"$WORK/flood.out"
sleep 3
AFTER="$(rss_kb)"
kill -0 "$SERVICE_PID" 2>/dev/null || { echo "the service ended during the flood" >&2; cat "$WORK/service.out" >&2; exit 1; }
echo "flood: $CONNECTED raw TCP connections from one address, $KEPT kept by the service"
echo "  normal calls during the flood:   $CALLS answered, $CALL_ERRORS failed, slowest $SLOWEST s"
echo "  resident memory before / after:  $(mb "$BEFORE") / $(mb "$AFTER")"
echo "  log lines of connections refused or closed to make room: $(LC_ALL=C grep -c 'Conexi.n rechazada\|Conexi.n cerrada para dar paso' "$PRODUCT"/CorvanaSvc_*.log || true)"
verdict "connection flood from one address: connections kept" "$([ "$KEPT" -le 200 ] && echo 1)" \
  "$KEPT of $CONNECTED" "at most 200 (MaxConexionesPorIP)"
verdict "connection flood from one address: normal calls" "$([ "$CALL_ERRORS" = 0 ] && [ "$WITHIN3" = "$CALLS" ] && echo 1)" \
  "$WITHIN3 of $((CALLS + CALL_ERRORS)) within 3 s" "all within 3 s"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
[ -z "$VERDICT_FAILED" ]
