#!/usr/bin/env bash
# Guessing [Web]'s Basic pair (Usuario/Password) while the booking site calls
# with the right one: how many guesses the service checked, whether the right
# pair from the guesser's address is then served, and the site's calls served
# and its slowest answer throughout.
#
#   bench/credential_guessing.sh                            (build in build-release/)
#   BUILD=build NO_BUILD=1 bench/credential_guessing.sh
#   ONLY="one many" GUESSES=5000 SECONDS_MANY=20 bench/credential_guessing.sh
#
# Scenarios (bench/credential_guessing_load.py says more), each on a service
# of its own with [Web] Usuario and Password set:
#   one      GUESSES wrong pairs from one address (127.0.0.66), as fast as the
#            service answers them on 16 kept-alive connections;
#   many     wrong pairs from 300 addresses for SECONDS_MANY seconds;
#   proxy    GUESSES through a proxy named in [Server] ProxiesDeConfianza
#            (127.0.0.1, naming the guesser and the site in X-Forwarded-For);
#   unnamed  the same with ProxiesDeConfianza empty: a proxy on this machine,
#            trusted while the setting names none;
#   leftout  the same with ProxiesDeConfianza naming another proxy only
#            (192.0.2.1): every caller counts under the proxy's address;
#   nginx    GUESSES through nginx on this machine (a port of its own, passing
#            X-Forwarded-For as docs/OPERATIONS.md shows) from 127.0.0.66, the
#            site through it from 127.0.0.2, ProxiesDeConfianza empty.
# The site calls every 50 ms from a second before the guesses to a second
# after them. "Checked" comes from the service's log: one error line per wrong
# pair checked ("Credenciales incorrectas de [Web] desde ..."), which the log
# writes once a minute per address and counts the rest of; so each scenario
# waits out that minute before it reads the log. Prints the load average.
# Each scenario then gives verdict lines (scripts/demo.sh's verdict): the site
# served every call within 1 s; the guesses checked at most 5 per guesser
# (one, proxy, unnamed, nginx: one guesser's address) or past the first 50 at
# most one a second (many); leftout's guesses are each compared, by design.
# Exits 1 when one fails.
#
# Builds the Release service as scripts/run.sh does (NO_BUILD=1 takes BUILD as
# it is; BUILD may be absolute) and runs it on fresh demo data in a temporary
# CORVANA_COMMON_DATA folder, on a free port. Needs python3 and openssl. Not a
# test: CI does not run it.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
. scripts/demo.sh
GUESSES="${GUESSES:-5000}"
SECONDS_MANY="${SECONDS_MANY:-20}"
ONLY="${ONLY:-one many proxy unnamed leftout nginx}"
NGINX_BIN="${NGINX_BIN:-$(command -v nginx || echo /usr/sbin/nginx)}"
LOAD="$ROOT/bench/credential_guessing_load.py"
bench_service_bin "$ROOT"

WORK="$(mktemp -d "${TMPDIR:-/tmp}/corvana-guessing-XXXXXX")"
SERVICE_PID=""
NGINX_PID=""
VERDICT_FAILED=""
cleanup() {
  stop_nginx
  stop_demo_service
  rm -rf "$WORK"
}
trap cleanup EXIT

demo_on_free_port "$BIN" "$WORK"

# [Web] Usuario and Password (scrambled as the settings file keeps them) in
# the settings that every start copies.
python3 - "$PRODUCT/CorvanaSvc.ini" <<'PY'
import sys
def scramble(plain, key=21431, c1=52845, c2=22719):
    k, out = key & 0xFFFF, ""
    for b in plain.encode():
        x = b ^ (k >> 8)
        k = ((x + k) * c1 + c2) & 0xFFFF
        out += "%02X" % x
    return out
path = sys.argv[1]
lines = [l for l in open(path, encoding="latin-1", newline="").read().split("\r\n")]
out, section = [], None
for l in lines:
    if l.startswith("["):
        section = l.strip()
    if section == "[Web]" and l.split("=", 1)[0] in ("Usuario", "Password", "IPsPermitidas"):
        continue
    out.append(l)
    if l.strip() == "[Web]":
        out += ["Usuario=reservas-web", "Password=" + scramble("s3cr3t-web")]
if "[Web]" not in (x.strip() for x in lines):
    out[-1:-1] = ["[Web]", "Usuario=reservas-web", "Password=" + scramble("s3cr3t-web")]
open(path, "w", encoding="latin-1", newline="").write("\r\n".join(out))
PY

# The verdicts on a scenario, from the attack's and the log's figures.
judge_guessing() {
  local scenario="$1" served="" calls="" slowest="" total="" took=""
  read -r served calls slowest < <(sed -n 's/^site: \([0-9]*\) of \([0-9]*\) served, slowest \([0-9.]*\) s.*/\1 \2 \3/p' "$WORK/attack.out") || true
  verdict "section guessing ($scenario): the booking site" \
    "$([ "$served" = "$calls" ] && python3 -c "import sys; sys.exit(0 if $slowest <= 1.0 else 1)" && echo 1)" \
    "$served of $calls served, slowest $slowest s" "all within 1 s"
  total="$(sed -n 's/^checked in all: //p' "$WORK/checked.out")"
  case "$scenario" in
    one | proxy | unnamed | nginx)
      verdict "section guessing ($scenario): wrong pairs checked" "$([ "$total" -le 5 ] && echo 1)" \
        "$total of $(sed -n 's/^guesses: \([0-9]*\) .*/\1/p' "$WORK/attack.out")" "at most 5" ;;
    many)
      took="$(sed -n 's/^seconds: //p' "$WORK/attack.out")"
      verdict "section guessing (many): wrong pairs checked past the first 50" \
        "$(python3 -c "import sys; sys.exit(0 if $total - 50 <= $took + 1 else 1)" && echo 1)" \
        "$(( total > 50 ? total - 50 : 0 )) in $took s" "at most one a second" ;;
  esac
}

for scenario in $ONLY; do
  case "$scenario" in
    one | many) extra="" ;;
    proxy) extra="ProxiesDeConfianza=127.0.0.1" ;;
    unnamed | nginx) extra="" ;;
    leftout) extra="ProxiesDeConfianza=192.0.2.1" ;;
    *) echo "unknown scenario $scenario" >&2; exit 2 ;;
  esac
  rm -f "$PRODUCT"/CorvanaSvc_*.log
  start_demo_service "$BIN" "$extra"
  TARGET_PORT="$PORT"
  if [ "$scenario" = nginx ]; then
    start_nginx_in_front "$NGINX_BIN" "$WORK"
    TARGET_PORT="$NGINX_PORT"
  fi
  case "$scenario" in
    one) echo "$GUESSES wrong pairs from one address:" ;;
    many) echo "wrong pairs from 300 addresses for $SECONDS_MANY s:" ;;
    proxy) echo "$GUESSES wrong pairs through a proxy named in ProxiesDeConfianza:" ;;
    unnamed) echo "$GUESSES wrong pairs through a proxy on this machine, ProxiesDeConfianza empty:" ;;
    leftout) echo "$GUESSES wrong pairs through a proxy on this machine, ProxiesDeConfianza naming another only:" ;;
    nginx) echo "$GUESSES wrong pairs through nginx on this machine, ProxiesDeConfianza empty:" ;;
  esac
  python3 "$LOAD" attack "$TARGET_PORT" "$scenario" --guesses "$GUESSES" --seconds "$SECONDS_MANY" | tee "$WORK/attack.out" |
    grep -v '^seconds:' | sed 's/^/  /'
  # The log's counts of a minute are written with the first line after it.
  sleep 62
  python3 - "$PORT" <<'PY'
import http.client, ssl, sys
c = http.client.HTTPSConnection("127.0.0.1", int(sys.argv[1]), context=ssl._create_unverified_context(),
                                source_address=("127.0.0.3", 0))
c.request("GET", "/cloud/service/TCorvanaSvc/GetHabitacionesNoLibres/2020-01-01/2020-01-02")
c.getresponse().read()
PY
  sleep 1
  python3 "$LOAD" checked "$(ls "$PRODUCT"/CorvanaSvc_*.log | head -1)" >"$WORK/checked.out"
  sed 's/^/  /' "$WORK/checked.out"
  if [ "$scenario" = many ]; then
    total="$(sed -n 's/^checked in all: //p' "$WORK/checked.out")"
    took="$(sed -n 's/^seconds: //p' "$WORK/attack.out")"
    python3 -c "t=$total; s=$took; print(f'  checked past the first 50: {max(0, t - 50)} in {s:.1f} s ({max(0, t - 50) / s:.2f} a second)')"
  fi
  judge_guessing "$scenario"
  kill -0 "$SERVICE_PID" 2>/dev/null || { echo "the service ended" >&2; cat "$WORK/service.out" >&2; exit 1; }
  stop_nginx
  stop_demo_service
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
[ -z "$VERDICT_FAILED" ]
