# Shared by scripts/run.sh and the benchmarks that run the real service:
# the Release build of the service and the demo data, nginx in front of it,
# its memory through a load, and the load scripts' verdict lines for
# bench/attacks.sh. Source it; it defines functions (and the folder it is in)
# only.

DEMO_SCRIPTS="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# build_service_release BUILD_DIR [JOBS]: a Release build (no tests, no
# benchmarks) of the service and of the demo-data tool.
build_service_release() {
  local build="$1" jobs="${2:-$(nproc)}"
  local gen=()
  command -v ninja >/dev/null && gen=(-G Ninja)
  cmake -S . -B "$build" "${gen[@]}" -DCMAKE_BUILD_TYPE=Release -DCORVANA_TESTS=OFF -DCORVANA_BENCH=OFF >/dev/null
  cmake --build "$build" --target CorvanaSvcService corvana_make_demo -j "$jobs"
}

# bench_service_bin ROOT: for the load scripts, the folder of the service's
# build in BIN: $BUILD (default build-release; absolute, or under ROOT), built
# as Release unless NO_BUILD=1 (with $JOBS jobs, default all cores). Raises
# this shell's descriptors to their hard limit; exits when python3 is missing.
bench_service_bin() {
  local root="$1" build="${BUILD:-build-release}"
  command -v python3 >/dev/null || { echo "python3 not found (scripts/install-deps.sh)" >&2; exit 2; }
  case "$build" in /*) BIN="$build" ;; *) BIN="$root/$build" ;; esac
  [ "${NO_BUILD:-0}" = 1 ] || build_service_release "$BIN" "${JOBS:-$(nproc)}" >/dev/null
  ulimit -n "$(ulimit -Hn)" 2>/dev/null || true
}

# prepare_demo_data BUILD_DIR FOLDER: the demo's product folder under FOLDER
# (the service's CORVANA_COMMON_DATA): settings files, embedded databases and
# a self-signed certificate for https://localhost. What is already there is
# kept, so settings written beforehand win.
prepare_demo_data() {
  local build="$1" folder="$2"
  local product="$folder/Tavero/Corvana"
  "$build/corvana_make_demo" "$folder"
  if [ ! -f "$product/Cert/server.crt" ] || [ ! -f "$product/Cert/server.key" ]; then
    mkdir -p "$product/Cert"
    (umask 077 && openssl req -x509 -newkey rsa:2048 -nodes -days 825 -subj "/CN=localhost" \
        -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" \
        -keyout "$product/Cert/server.key" -out "$product/Cert/server.crt" 2>/dev/null)
    echo "Made a self-signed certificate in $product/Cert"
  fi
}

# demo_on_free_port BUILD_DIR WORK: a free port of 127.0.0.1 in PORT, outside
# the kernel's ephemeral range (scripts/free_port.py) so that the service
# started later on it finds it free, and fresh
# demo data under WORK/data (exported as CORVANA_COMMON_DATA, its product
# folder in PRODUCT) whose CorvanaSvc.ini serves on that port. Needs python3.
demo_on_free_port() {
  local build="$1" work="$2"
  PORT="$(python3 "$DEMO_SCRIPTS/free_port.py")"
  export CORVANA_COMMON_DATA="$work/data"
  PRODUCT="$CORVANA_COMMON_DATA/Tavero/Corvana"
  mkdir -p "$PRODUCT"
  printf '[Server]\r\nHttpPort=%s\r\n' "$PORT" >"$PRODUCT/CorvanaSvc.ini"  # kept by the demo tool
  prepare_demo_data "$build" "$CORVANA_COMMON_DATA" >/dev/null
}

# start_demo_service BIN_DIR "EXTRA": runs BIN_DIR/CorvanaSvcService in the
# background (its pid in SERVICE_PID, its output in $WORK/service.out) on the
# data of demo_on_free_port, with CorvanaSvc.ini as the demo tool wrote it plus
# the EXTRA lines (newline-separated) at the top of [Server], and waits until
# it answers a call; the script exits when it does not within 30 s. Needs python3.
start_demo_service() {
  local bin="$1" extra="$2"
  [ -f "$WORK/defaults.ini" ] || cp "$PRODUCT/CorvanaSvc.ini" "$WORK/defaults.ini"
  cp "$WORK/defaults.ini" "$PRODUCT/CorvanaSvc.ini"
  if [ -n "$extra" ]; then
    python3 - "$PRODUCT/CorvanaSvc.ini" "$extra" <<'PY'
import sys
path, extra = sys.argv[1], sys.argv[2]
text = open(path, encoding="latin-1", newline="").read()
text = text.replace("[Server]\r\n", "[Server]\r\n" + extra.replace("\n", "\r\n") + "\r\n", 1)
open(path, "w", encoding="latin-1", newline="").write(text)
PY
  fi
  "$bin/CorvanaSvcService" >"$WORK/service.out" 2>&1 &
  SERVICE_PID=$!
  python3 - "$PORT" <<'PY' || { echo "the service did not answer" >&2; cat "$WORK/service.out" >&2; exit 1; }
import http.client, ssl, sys, time
port = int(sys.argv[1])
ctx = ssl._create_unverified_context()
for _ in range(300):
    try:
        c = http.client.HTTPSConnection("127.0.0.1", port, context=ctx, timeout=2)
        c.request("GET", "/cloud/service/TCorvanaSvc/GetTiposTarjeta")
        if b'"FString":"4B"' in c.getresponse().read():
            sys.exit(0)
    except OSError:
        pass
    time.sleep(0.1)
sys.exit(1)
PY
  sleep 1
}

# stop_demo_service: ends the service start_demo_service started, if it runs.
stop_demo_service() {
  if [ -n "${SERVICE_PID:-}" ] && kill -0 "$SERVICE_PID" 2>/dev/null; then
    kill -TERM "$SERVICE_PID" 2>/dev/null || true
    wait "$SERVICE_PID" 2>/dev/null || true
  fi
  SERVICE_PID=""
}

# prepare_nginx WORK: a free port of 127.0.0.1 for nginx in NGINX_PORT (as
# demo_on_free_port picks one) and its folders under WORK/nginx.
prepare_nginx() {
  NGINX_PORT="$(python3 "$DEMO_SCRIPTS/free_port.py")"
  mkdir -p "$1/nginx/logs" "$1/nginx/tmp"
}

# nginx_config_head WORK WORKERS [CONNECTIONS]: the start of nginx.conf on
# stdout: the process settings (CONNECTIONS per worker, default 1024) and the
# opening of `http {` with its temporary paths under WORK/nginx; the caller
# writes the rest.
nginx_config_head() {
  local work="$1" workers="$2" connections="${3:-1024}"
  cat <<CONF
worker_processes $workers;
worker_rlimit_nofile $(( connections * 2 + 64 ));
pid $work/nginx/nginx.pid;
error_log $work/nginx/logs/error.log warn;
events { worker_connections $connections; }
http {
  access_log off;
  client_body_temp_path $work/nginx/tmp/body;
  proxy_temp_path $work/nginx/tmp/proxy;
  fastcgi_temp_path $work/nginx/tmp/fastcgi;
  uwsgi_temp_path $work/nginx/tmp/uwsgi;
  scgi_temp_path $work/nginx/tmp/scgi;
CONF
}

# start_nginx_conf NGINX_BIN WORK: runs nginx on WORK/nginx/nginx.conf in the
# background (its pid in NGINX_PID) and waits until it listens on
# NGINX_PORT; the script exits, with nginx's errors, when it does not.
start_nginx_conf() {
  local bin="$1" work="$2"
  "$bin" -p "$work/nginx" -c "$work/nginx/nginx.conf" -g "daemon off;" 2>"$work/nginx/stderr" &
  NGINX_PID=$!
  for _ in $(seq 1 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$NGINX_PORT") 2>/dev/null && return 0
    kill -0 "$NGINX_PID" 2>/dev/null || break
    sleep 0.1
  done
  cat "$work/nginx/stderr" "$work/nginx/logs/error.log" >&2 2>/dev/null
  exit 1
}

# start_nginx_in_front NGINX_BIN WORK [WORKERS] [CONNECTIONS]: nginx on this
# machine in front of the demo service (PORT, PRODUCT's certificate) as
# docs/OPERATIONS.md's "Behind a reverse proxy" sets it up, on a port of its
# own (NGINX_PORT), its pid in NGINX_PID; stop it with stop_nginx.
start_nginx_in_front() {
  local bin="$1" work="$2"
  [ -x "$bin" ] || { echo "nginx not found (package nginx-light)" >&2; exit 2; }
  prepare_nginx "$work"
  { nginx_config_head "$work" "${3:-2}" "${4:-1024}"
    cat <<CONF
  upstream corvana { server 127.0.0.1:$PORT; keepalive 32; }
  server {
    listen 127.0.0.1:$NGINX_PORT ssl;
    ssl_certificate $PRODUCT/Cert/server.crt;
    ssl_certificate_key $PRODUCT/Cert/server.key;
    ssl_protocols TLSv1.2;
    location /cloud/ {
      proxy_pass https://corvana;
      proxy_http_version 1.1;
      proxy_set_header Connection "";
      proxy_set_header X-Forwarded-For \$proxy_add_x_forwarded_for;
      proxy_set_header Forwarded "";
    }
  }
}
CONF
  } >"$work/nginx/nginx.conf"
  start_nginx_conf "$bin" "$work"
}

# stop_nginx: ends the nginx start_nginx_in_front started, if it runs.
stop_nginx() {
  if [ -n "${NGINX_PID:-}" ] && kill "$NGINX_PID" 2>/dev/null; then
    wait "$NGINX_PID" 2>/dev/null || true
  fi
  NGINX_PID=""
}

# service_rss_kb: the resident memory, in kB, of the service that
# start_demo_service started.
service_rss_kb() { sed -n 's/^VmRSS:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$SERVICE_PID/status"; }

# watch_service_memory: the resident memory of the service (SERVICE_PID) now
# in RSS_BEFORE, and its highest from now on, sampled every 0.25 s in the
# background into $WORK/rss.peak, until judge_service_memory.
watch_service_memory() {
  RSS_BEFORE="$(service_rss_kb)"
  echo "$RSS_BEFORE" >"$WORK/rss.peak"
  ( peak="$RSS_BEFORE"
    while kill -0 "$SERVICE_PID" 2>/dev/null; do
      now="$(service_rss_kb)"
      # Renamed into place: ended mid-write, the watch leaves the last whole figure.
      [ -n "$now" ] && [ "$now" -gt "$peak" ] && peak="$now" && echo "$peak" >"$WORK/rss.peak.new" &&
        mv -f "$WORK/rss.peak.new" "$WORK/rss.peak"
      sleep 0.25
    done ) &
  RSS_WATCH=$!
}

# stop_memory_watch: ends watch_service_memory's sampling, if it runs; the
# highest it saw in RSS_PEAK.
stop_memory_watch() {
  if [ -n "${RSS_WATCH:-}" ]; then
    kill "$RSS_WATCH" 2>/dev/null || true
    wait "$RSS_WATCH" 2>/dev/null || true
    RSS_PEAK="$(cat "$WORK/rss.peak")"
  fi
  RSS_WATCH=""
}

# judge_service_memory NAME [peak|shown]: the memory verdicts once a load is
# over: back within 25 % of RSS_BEFORE within RSS_SETTLE s (default 60;
# sampled every second), and with "peak" the highest since
# watch_service_memory at most twice RSS_BEFORE (else that highest is only
# shown); with "shown", the figures now alone, no verdict.
judge_service_memory() {
  local waited=0 now
  stop_memory_watch
  now="$(service_rss_kb)"
  while [ "${2:-}" != shown ] && [ "$now" -gt $(( RSS_BEFORE * 5 / 4 )) ] && [ "$waited" -lt "${RSS_SETTLE:-60}" ]; do
    sleep 1
    waited=$((waited + 1))
    now="$(service_rss_kb)"
  done
  if [ "${2:-}" = shown ]; then
    echo "$1: memory $(( RSS_BEFORE / 1024 )) MB before, highest $(( RSS_PEAK / 1024 )) MB, $(( now / 1024 )) MB at its end"
    return 0
  fi
  if [ "${2:-}" = peak ]; then
    verdict "$1: highest memory" "$([ "$RSS_PEAK" -le $(( RSS_BEFORE * 2 )) ] && echo 1)" \
      "$(( RSS_PEAK / 1024 )) MB from $(( RSS_BEFORE / 1024 )) MB" "at most twice"
  else
    echo "$1: highest memory $(( RSS_PEAK / 1024 )) MB from $(( RSS_BEFORE / 1024 )) MB"
  fi
  verdict "$1: memory after" "$([ "$now" -le $(( RSS_BEFORE * 5 / 4 )) ] && echo 1)" \
    "$(( now / 1024 )) MB after $waited s" "within 25 % of $(( RSS_BEFORE / 1024 )) MB within ${RSS_SETTLE:-60} s"
}

# verdict NAME OK FIGURE GOAL: one line for bench/attacks.sh, "PASS NAME:
# FIGURE (goal GOAL)" when OK is 1, else FAIL; a FAIL is remembered in
# VERDICT_FAILED (the load scripts exit 1 at their end when it is set).
verdict() {
  if [ "$2" = 1 ]; then
    echo "PASS $1: $3 (goal $4)"
  else
    echo "FAIL $1: $3 (goal $4)"
    VERDICT_FAILED=1
  fi
}
