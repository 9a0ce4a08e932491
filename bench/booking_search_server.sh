#!/usr/bin/env bash
# The booking-site search (build/bench/booking_search_load) on the season
# hotel embedded and through a Firebird server (Super) of this script's own,
# one after the other, with the searches per second of both side by side and
# their ratio, and the Firebird server's own CPU per search.
#
#   bench/booking_search_server.sh [BUILD_DIR] [CONNECTIONS] [SECONDS] [LOAD OPTIONS...]   (build, 8, 10)
# CONNECTIONS may be a list, 1,4: one line each.
# (--types-only 1 measures the search's first call alone, the free room types;
# FBSERVER_MODE=SuperClassic in the environment serves in that mode instead of Super.)
# SERVICE_CPUS=0,1 in the environment pins the service (every thread of the
# program's child) to those cores; pin the rest with taskset, e.g.
#   SERVICE_CPUS=0,1 taskset -c 2-7 bench/booking_search_server.sh build 1,4
set -euo pipefail
SRC="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-$SRC/build}" CONNECTIONS="${2:-8}" SECONDS_EACH="${3:-10}"
EXTRA=("${@:4}")
LOAD="$BUILD/bench/booking_search_load"
[ -x "$LOAD" ] || { echo "no $LOAD: build with -DCORVANA_BENCH=ON" >&2; exit 1; }
. "$SRC/scripts/fbserver.sh"
fbserver_check || { echo "$FBSERVER_ERROR" >&2; exit 1; }

WORK="$(mktemp -d "${TMPDIR:-/tmp}/booking-search-server.XXXXXX")"
chmod 0711 "$WORK"
trap 'fbserver_stop; rm -rf "$WORK"' EXIT
fbserver_start "$WORK" || { echo "$FBSERVER_ERROR" >&2; exit 1; }
# The season hotel is built here and handed to the server.
HOTEL_TMP="$WORK/data/hotel"
mkdir -p "$HOTEL_TMP"
chmod 0777 "$HOTEL_TMP"

cpu_of() { awk '{ print ($14 + $15) / 100 }' "/proc/$1/stat"; }
rate_of() { awk -v n="$1" '$1 == n { print $2 }' "$2"; }

# The load program with its output in $1; its service child moved to
# SERVICE_CPUS once it reports its process.
run_load() {
  local out="$1"
  shift
  TMPDIR="$HOTEL_TMP" "$LOAD" "$@" >"$out" 2>&1 &
  local load=$! pid=""
  if [ -n "${SERVICE_CPUS:-}" ]; then
    while kill -0 "$load" 2>/dev/null && [ -z "$pid" ]; do
      pid="$(sed -n 's/^serving the season hotel in process \([0-9]*\).*/\1/p' "$out")"
      [ -n "$pid" ] || sleep 0.2
    done
    [ -z "$pid" ] || taskset -a -p -c "$SERVICE_CPUS" "$pid" >/dev/null
  fi
  local rc=0
  wait "$load" || rc=$?
  cat "$out"
  return "$rc"
}

echo "== embedded${SERVICE_CPUS:+ (service on cores $SERVICE_CPUS)}"
run_load "$WORK/embedded.out" --connections "$CONNECTIONS" --seconds "$SECONDS_EACH" "${EXTRA[@]}"
echo "== through the Firebird server $SERVER (${FBSERVER_MODE:-Super})"
before="$(cpu_of "$FB_PID")"
run_load "$WORK/server.out" --server "$SERVER" --connections "$CONNECTIONS" --seconds "$SECONDS_EACH" "${EXTRA[@]}"
after="$(cpu_of "$FB_PID")"

# One line per number of connections: both rates and their ratio.
IFS=, read -r -a counts <<<"$CONNECTIONS"
for n in "${counts[@]}"; do
  embedded="$(rate_of "$n" "$WORK/embedded.out")" server="$(rate_of "$n" "$WORK/server.out")"
  awk -v e="$embedded" -v s="$server" -v n="$n" \
    'BEGIN { printf "booking search, %d connection(s): embedded / Firebird server: %.1f / %.1f searches/s (server / embedded %.2fx)\n", n, e, s, s / e }'
done
awk -v c0="$before" -v c1="$after" \
  'BEGIN { printf "the Firebird server'"'"'s CPU over the server run (hotel build and warm-up included): %.1f s\n", c1 - c0 }'
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
