#!/usr/bin/env bash
# The booking-site search (build/bench/booking_search_load) on the season
# hotel embedded and through a Firebird server (Super) of this script's own,
# one after the other, with the searches per second of both side by side and
# their ratio, and the Firebird server's own CPU per search.
#
#   bench/booking_search_server.sh [BUILD_DIR] [CONNECTIONS] [SECONDS] [LOAD OPTIONS...]   (build, 8, 10)
# (--types-only 1 measures the search's first call alone, the free room types;
# FBSERVER_MODE=SuperClassic in the environment serves in that mode instead of Super.)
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
rate_of() { awk -v n="$CONNECTIONS" '$1 == n { print $2 }' "$1"; }

echo "== embedded"
TMPDIR="$HOTEL_TMP" "$LOAD" --connections "$CONNECTIONS" --seconds "$SECONDS_EACH" "${EXTRA[@]}" | tee "$WORK/embedded.out"
echo "== through the Firebird server $SERVER (${FBSERVER_MODE:-Super})"
before="$(cpu_of "$FB_PID")"
TMPDIR="$HOTEL_TMP" "$LOAD" --server "$SERVER" --connections "$CONNECTIONS" --seconds "$SECONDS_EACH" "${EXTRA[@]}" |
  tee "$WORK/server.out"
after="$(cpu_of "$FB_PID")"

embedded="$(rate_of "$WORK/embedded.out")" server="$(rate_of "$WORK/server.out")"
awk -v e="$embedded" -v s="$server" -v n="$CONNECTIONS" -v c0="$before" -v c1="$after" -v t="$SECONDS_EACH" \
  'BEGIN { printf "booking search, %d connection(s): embedded / Firebird server: %.1f / %.1f searches/s (server / embedded %.2fx); the Firebird server'"'"'s CPU %.1f ms a search (hotel build and warm-up included)\n", n, e, s, s / e, 1000 * (c1 - c0) / (s * t) }'
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
