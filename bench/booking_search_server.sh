#!/usr/bin/env bash
# The booking-site search (build/bench/booking_search_load) on the season
# hotel embedded and through a Firebird server (Super) of this script's own,
# one after the other, with the searches per second of both side by side and
# their ratio, and the Firebird server's own CPU per search; the round trips
# the service made to the server per search; then each call's
# one round trip to the database, bare, both ways, and on one connection the
# ratio those round trips alone leave (of the first round). ROUNDS=N in the
# environment runs the pair N times in turn and adds the median ratio: runs
# minutes apart on a shared machine differ by more than the pair does.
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
rate_of() { awk -v n="$1" '$1 == n { print $2; exit }' "$2"; }
trips_of() { awk -v n="$1" '$1 == n { print $10; exit }' "$2"; }
round_trip_of() { sed -n 's/^a call.s read of the change counters, bare through fbclient: \([0-9.]*\) us.*/\1/p' "$1"; }

# The load program with its output in $1; its service child moved to
# SERVICE_CPUS once it reports its process.
run_load() {
  local out="$1"
  shift
  TMPDIR="$HOTEL_TMP" "$LOAD" "$@" >"$out" 2>&1 &
  local load=$! pid=""
  if [ -n "${SERVICE_CPUS:-}" ]; then
    while kill -0 "$load" 2>/dev/null && [ -z "$pid" ]; do
      # (the program may not have made its output file yet)
      pid="$(sed -n 's/^serving the season hotel in process \([0-9]*\).*/\1/p' "$out" 2>/dev/null || true)"
      [ -n "$pid" ] || sleep 0.2
    done
    [ -z "$pid" ] || taskset -a -p -c "$SERVICE_CPUS" "$pid" >/dev/null
  fi
  local rc=0
  wait "$load" || rc=$?
  cat "$out"
  return "$rc"
}

IFS=, read -r -a counts <<<"$CONNECTIONS"
ROUNDS="${ROUNDS:-1}"
before="$(cpu_of "$FB_PID")"
for ((r = 1; r <= ROUNDS; r++)); do
  [ "$ROUNDS" = 1 ] || echo "== round $r of $ROUNDS"
  echo "== embedded${SERVICE_CPUS:+ (service on cores $SERVICE_CPUS)}"
  run_load "$WORK/embedded.$r.out" --connections "$CONNECTIONS" --seconds "$SECONDS_EACH" "${EXTRA[@]}"
  echo "== through the Firebird server $SERVER (${FBSERVER_MODE:-Super})"
  run_load "$WORK/server.$r.out" --server "$SERVER" --connections "$CONNECTIONS" --seconds "$SECONDS_EACH" "${EXTRA[@]}"
done
after="$(cpu_of "$FB_PID")"

# One line per round and number of connections: both rates and their ratio;
# with several rounds, the median ratio of each number of connections.
for n in "${counts[@]}"; do
  for ((r = 1; r <= ROUNDS; r++)); do
    embedded="$(rate_of "$n" "$WORK/embedded.$r.out")" server="$(rate_of "$n" "$WORK/server.$r.out")"
    awk -v e="$embedded" -v s="$server" -v n="$n" \
      'BEGIN { printf "booking search, %d connection(s): embedded / Firebird server: %.1f / %.1f searches/s (server / embedded %.2fx)\n", n, e, s, s / e }'
  done | tee "$WORK/ratios.$n"
  [ "$ROUNDS" = 1 ] || sed 's/.*(server \/ embedded \([0-9.]*\)x)/\1/' "$WORK/ratios.$n" | sort -n |
    awk -v n="$n" '{ v[NR] = $1 } END { printf "booking search, %d connection(s): median server / embedded %.2fx over %d rounds\n", n, v[int((NR + 1) / 2)], NR }'
done
# The round trips the service made to the server per search (its requests,
# of the load program's table), of the first round.
for n in "${counts[@]}"; do
  echo "booking search, $n connection(s): $(trips_of "$n" "$WORK/server.1.out") round trips to the Firebird server a search"
done
# Each call's one round trip (its read of the change counters), bare; on one
# connection a search's 7 calls wait for them one after another, so they
# alone bound the ratio there.
rt_embedded="$(round_trip_of "$WORK/embedded.1.out")" rt_server="$(round_trip_of "$WORK/server.1.out")"
echo "a call's read of the change counters, bare through fbclient: $rt_embedded us embedded, $rt_server us through the server"
if [ "${counts[0]}" = 1 ]; then
  awk -v re="$rt_embedded" -v rs="$rt_server" -v e="$(rate_of 1 "$WORK/embedded.1.out")" \
    'BEGIN { t = 1000 / e; extra = 7 * (rs - re) / 1000;
             printf "on 1 connection the 7 round trips add %.3f ms to a search of %.3f ms embedded: server / embedded %.2fx at most from them alone\n", extra, t, t / (t + extra) }'
fi
awk -v c0="$before" -v c1="$after" \
  'BEGIN { printf "the Firebird server'"'"'s CPU over the server runs (hotel builds and warm-ups included): %.1f s\n", c1 - c0 }'
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
