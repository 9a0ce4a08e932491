#!/usr/bin/env bash
# Resident memory of the service before and after a client that never sends
# its session back: SESSIONS calls of GetTiposTarjeta, each on a new TLS
# connection and without the Pragma of an earlier reply, so that each starts
# a REST session that then stays alive (idle) for its 40 minutes.
#
#   bench/rest_sessions_memory.sh                 (1000 sessions, build in build-release/)
#   SESSIONS=5000 BUILD=build-release JOBS=4 bench/rest_sessions_memory.sh
#
# Builds the Release service as scripts/run.sh does and runs it on fresh demo
# data in a temporary CORVANA_COMMON_DATA folder, on a free port, so a demo
# that is running is not disturbed. Needs python3, curl and openssl. Not a
# test: CI does not run it.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
. scripts/demo.sh
SESSIONS="${SESSIONS:-1000}"
BUILD="${BUILD:-build-release}"
JOBS="${JOBS:-$(nproc)}"
METHOD_PATH="/cloud/service/TCorvanaSvc/GetTiposTarjeta"

for tool in python3 curl openssl; do
  command -v "$tool" >/dev/null || { echo "$tool not found (scripts/install-deps.sh)" >&2; exit 2; }
done

build_service_release "$BUILD" "$JOBS" >/dev/null

WORK="$(mktemp -d "${TMPDIR:-/tmp}/corvana-sessions-memory-XXXXXX")"
SERVICE_PID=""
cleanup() {
  if [ -n "$SERVICE_PID" ] && kill -0 "$SERVICE_PID" 2>/dev/null; then
    kill -TERM "$SERVICE_PID" 2>/dev/null || true
    wait "$SERVICE_PID" 2>/dev/null || true
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT

demo_on_free_port "$BUILD" "$WORK"

"$ROOT/$BUILD/CorvanaSvcService" >"$WORK/service.out" 2>&1 &
SERVICE_PID=$!
URL="https://127.0.0.1:$PORT$METHOD_PATH"
for _ in $(seq 1 300); do
  curl -sk -o /dev/null --max-time 2 "$URL" && break
  kill -0 "$SERVICE_PID" 2>/dev/null || { cat "$WORK/service.out" >&2; exit 1; }
  sleep 0.1
done
curl -sk --max-time 5 "$URL" | grep -q '"FString":"4B"' || { echo "the service did not answer on $URL" >&2; exit 1; }

rss_kb() { sed -n 's/^VmRSS:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$SERVICE_PID/status"; }
sleep 1
BEFORE="$(rss_kb)"

FAILED="$(python3 - "$PORT" "$METHOD_PATH" "$SESSIONS" <<'PY'
import http.client, ssl, sys
port, path, n = int(sys.argv[1]), sys.argv[2], int(sys.argv[3])
ctx = ssl._create_unverified_context()  # the demo's self-signed certificate
failed = 0
for _ in range(n):
    c = http.client.HTTPSConnection("127.0.0.1", port, context=ctx, timeout=20)
    try:
        c.request("GET", path)  # no Pragma: a new session every time
        r = c.getresponse()
        body = r.read()
        if r.status != 200 or b'"FString":"4B"' not in body:
            failed += 1
    except OSError:
        failed += 1
    finally:
        c.close()
print(failed)
PY
)"
sleep 1
AFTER="$(rss_kb)"
kill -0 "$SERVICE_PID" 2>/dev/null || { echo "the service ended during the run" >&2; cat "$WORK/service.out" >&2; exit 1; }
# The log is Windows-1252 text: "." stands for the accented letter.
SESSIONS_LOGGED="$(cat "$PRODUCT"/CorvanaSvc_*.log | LC_ALL=C grep -c 'Conexi.n establecida: ' || true)"

echo "sessions opened:        $SESSIONS ($FAILED failed calls; $SESSIONS_LOGGED sessions logged, the check included)"
echo "resident memory before: $((BEFORE / 1024)) MB ($BEFORE kB)"
echo "resident memory after:  $((AFTER / 1024)) MB ($AFTER kB)"
echo "per session:            $(( (AFTER - BEFORE) * 1024 / SESSIONS )) bytes"
