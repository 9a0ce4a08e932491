#!/usr/bin/env bash
# Requests per second of the REST server against nginx on this machine. Both
# answer GET /cloud/service/TCorvanaSvc/GetTiposTarjeta with the same bytes,
# over HTTPS with TLS 1.2 and keep-alive on 127.0.0.1; wrk loads each for a
# bounded time. For each number of connections the two servers are loaded
# back to back, REPEAT times; prints the medians and their ratio.
#
#   bench/rest_vs_nginx.sh [BUILD_DIR]        (default: build)
#   DURATION=10 CONNECTIONS="4 16" REPEAT=3 THREADS=2 bench/rest_vs_nginx.sh build-rel
#
# THREADS is both nginx's worker processes and the REST server's I/O threads
# (the threads that do TLS and HTTP, as nginx's workers do); the REST server
# also runs methods on its worker pool (WORKERS threads, default 16), which a
# method that does not touch the database keeps busy only briefly.
# The run takes about 2 x DURATION x REPEAT seconds per number of connections.
#
# Builds nothing: BUILD_DIR must hold bench/bench_rest_server (configure with
# -DCORVANA_BENCH=ON and build that target; a release build gives the figure
# that matters). Needs nginx (nginx-light), wrk, curl and openssl
# (scripts/install-deps.sh). Not a test: CI does not run it.
#
# Each wrk connection has a thread of its own and keeps one REST session (the
# Pragma of its first reply goes with every later request), as a booking site
# that keeps its session does. nginx gets the same requests.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$ROOT/scripts/demo.sh"
BUILD="${1:-build}"
[ -d "$BUILD" ] || BUILD="$ROOT/$BUILD"
BUILD="$(cd "$BUILD" 2>/dev/null && pwd)" || { echo "no build folder: ${1:-build}" >&2; exit 2; }
SERVER_BIN="$BUILD/bench/bench_rest_server"
DURATION="${DURATION:-10}"
CONNECTIONS="${CONNECTIONS:-4 16}"
REPEAT="${REPEAT:-3}"
THREADS="${THREADS:-${NGINX_WORKERS:-2}}"
WORKERS="${WORKERS:-16}"
NGINX_BIN="${NGINX_BIN:-$(command -v nginx || echo /usr/sbin/nginx)}"
METHOD_PATH="/cloud/service/TCorvanaSvc/GetTiposTarjeta"

[ -x "$SERVER_BIN" ] || { echo "missing $SERVER_BIN: build the target bench_rest_server with -DCORVANA_BENCH=ON" >&2; exit 2; }
[ -x "$NGINX_BIN" ] || { echo "nginx not found (package nginx-light)" >&2; exit 2; }
for tool in wrk curl openssl; do
  command -v "$tool" >/dev/null || { echo "$tool not found (scripts/install-deps.sh)" >&2; exit 2; }
done

WORK="$(mktemp -d "${TMPDIR:-/tmp}/corvana-rest-vs-nginx-XXXXXX")"
SERVER_PID=""
NGINX_PID=""
cleanup() {
  [ -n "$NGINX_PID" ] && kill "$NGINX_PID" 2>/dev/null && wait "$NGINX_PID" 2>/dev/null || true
  [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null && wait "$SERVER_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
# nginx workers drop root: they must be able to read the served file.
chmod 755 "$WORK"

# A throw-away certificate for both servers.
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=127.0.0.1" \
  -keyout "$WORK/server.key" -out "$WORK/server.crt" >/dev/null 2>&1
chmod 600 "$WORK/server.key"

# ---- The REST server ---------------------------------------------------------
"$SERVER_BIN" --cert "$WORK/server.crt" --key "$WORK/server.key" --port-file "$WORK/rest.port" \
  --io-threads "$THREADS" --workers "$WORKERS" 2>"$WORK/rest.err" &
SERVER_PID=$!
for _ in $(seq 1 300); do
  [ -s "$WORK/rest.port" ] && break
  kill -0 "$SERVER_PID" 2>/dev/null || { cat "$WORK/rest.err" >&2; exit 1; }
  sleep 0.1
done
[ -s "$WORK/rest.port" ] || { echo "the REST server did not start" >&2; exit 1; }
REST_PORT="$(tr -d '[:space:]' <"$WORK/rest.port")"

mkdir -m 755 "$WORK/www"
curl -sk --tlsv1.2 --tls-max 1.2 -o "$WORK/www/body.json" "https://127.0.0.1:$REST_PORT$METHOD_PATH"
chmod 644 "$WORK/www/body.json"
grep -q '"FString":"4B"' "$WORK/www/body.json" || { echo "unexpected reply: $(cat "$WORK/www/body.json")" >&2; exit 1; }

# ---- nginx with the same bytes -------------------------------------------------
prepare_nginx "$WORK"
{ nginx_config_head "$WORK" "$THREADS"
  cat <<CONF
  keepalive_requests 100000000;
  keepalive_timeout 60s;
  server {
    listen 127.0.0.1:$NGINX_PORT ssl;
    ssl_certificate $WORK/server.crt;
    ssl_certificate_key $WORK/server.key;
    ssl_protocols TLSv1.2;
    location = $METHOD_PATH {
      default_type application/json;
      add_header Pragma "dssession=$(printf '0%.0s' $(seq 1 32)),dssessionexpires=2400000";
      alias $WORK/www/body.json;
    }
  }
}
CONF
} >"$WORK/nginx/nginx.conf"
start_nginx_conf "$NGINX_BIN" "$WORK"
curl -sk --tlsv1.2 --tls-max 1.2 -o "$WORK/nginx.body" "https://127.0.0.1:$NGINX_PORT$METHOD_PATH"
cmp -s "$WORK/nginx.body" "$WORK/www/body.json" || { echo "nginx does not serve the same bytes" >&2; exit 1; }

# ---- Load ---------------------------------------------------------------------
# One thread per connection, so that each connection keeps its own session.
cat >"$WORK/session.lua" <<'LUA'
local req = nil
request = function()
  return req or wrk.format("GET", wrk.path)
end
response = function(status, headers, body)
  if req == nil then
    local pragma = headers["Pragma"] or headers["pragma"]
    local id = pragma and pragma:match("dssession=([^,]+)")
    -- (nginx answers with a fixed Pragma of the same length)
    req = wrk.format("GET", wrk.path, { ["Pragma"] = "dssession=" .. (id or string.rep("0", 32)) })
  end
end
LUA

run_wrk() {  # connections url -> requests per second
  local out
  out="$(wrk -t"$1" -c"$1" -d"${DURATION}s" --timeout 5s -s "$WORK/session.lua" "$2")"
  echo "$out" >&2
  if grep -qE 'Non-2xx|Socket errors' <<<"$out"; then echo "warning: errors during the run above" >&2; fi
  awk '/^Requests\/sec:/ { print $2 }' <<<"$out"
}

median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "REST server: $THREADS I/O threads, $WORKERS workers; nginx: $THREADS worker processes; ${DURATION}s runs, $REPEAT each" >&2
SUMMARY=""
for c in $CONNECTIONS; do
  rest_all="" nginx_all=""
  for r in $(seq 1 "$REPEAT"); do
    echo "== $c connections, run $r: REST server (https://127.0.0.1:$REST_PORT)" >&2
    rest_all+=" $(run_wrk "$c" "https://127.0.0.1:$REST_PORT$METHOD_PATH")"
    echo "== $c connections, run $r: nginx (https://127.0.0.1:$NGINX_PORT)" >&2
    nginx_all+=" $(run_wrk "$c" "https://127.0.0.1:$NGINX_PORT$METHOD_PATH")"
  done
  rest_rps="$(median <<<"$rest_all")"
  nginx_rps="$(median <<<"$nginx_all")"
  SUMMARY+="$(awk -v c="$c" -v a="$rest_rps" -v b="$nginx_rps" -v ra="$rest_all" -v na="$nginx_all" 'BEGIN {
    printf "%3d connections: REST %9.0f req/s, nginx %9.0f req/s, ratio REST/nginx %.3f   (REST:%s; nginx:%s)\n",
           c, a, b, (b > 0 ? a / b : 0), ra, na }')"$'\n'
done
echo "REST server: $THREADS I/O threads + $WORKERS workers; nginx: $THREADS worker processes (medians of $REPEAT runs of ${DURATION}s)"
printf '%s' "$SUMMARY"
