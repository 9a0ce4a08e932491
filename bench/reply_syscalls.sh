#!/usr/bin/env bash
# The system calls the service makes per reply of one method (the calendar's
# by default): build/bench/booking_search_load serves the season hotel and
# calls the method alone on one connection while strace counts the service
# process's system calls (every thread), then the count is divided by the
# calls made. strace slows the service down: the figure is the calls made,
# not their cost. Prints the load average.
#
#   bench/reply_syscalls.sh [BUILD_DIR] [METHOD] [SECONDS]   (build, GetDatosCalendarioJSON, 6)
set -euo pipefail
SRC="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-$SRC/build}" METHOD="${2:-GetDatosCalendarioJSON}" SECONDS_EACH="${3:-6}"
LOAD="$BUILD/bench/booking_search_load"
[ -x "$LOAD" ] || { echo "no $LOAD: build with -DCORVANA_BENCH=ON" >&2; exit 1; }
command -v strace > /dev/null || { echo "strace is not installed" >&2; exit 1; }
WORK="$(mktemp -d "${TMPDIR:-/tmp}/reply-syscalls.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT

"$LOAD" --only-method "$METHOD" --connections 1 --seconds "$SECONDS_EACH" > "$WORK/load.out" 2>&1 &
parent=$!
# The service is the program's child; it reports its process once serving.
for _ in $(seq 600); do grep -q "the stay searched" "$WORK/load.out" && break; sleep 0.1; done
service="$(pgrep -P "$parent" | head -1)"
[ -n "$service" ] || { cat "$WORK/load.out" >&2; exit 1; }
strace -f -c -q -p "$service" -o "$WORK/strace.out" &
tracer=$!
wait "$parent"
kill -INT "$tracer" 2> /dev/null || true
wait "$tracer" 2> /dev/null || true
cat "$WORK/load.out"
calls="$(awk '/calls timed/ { print $1 }' "$WORK/load.out")"
total="$(awk '$NF == "total" { print $4 }' "$WORK/strace.out")"
echo "== system calls of the service while the method ran alone:"
grep -v "^-" "$WORK/strace.out" | head -15
awk -v t="$total" -v c="$calls" -v m="$METHOD" \
  'BEGIN { printf "%s: %d system calls over %d calls (warm-up included): %.1f a reply\n", m, t, c, t / c }'
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
