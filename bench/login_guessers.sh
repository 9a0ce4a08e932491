#!/usr/bin/env bash
# Many guessers of one staff name against its owner: phase 4 of
# bench/login_owner_load.py with 40 and with 100 guessers (the second takes
# every parked place of the name), each on a service and demo data of its own,
# the two side by side. Verdicts: every log-in of the owner (a new address
# every 15 s) answered within 65 s, let in or told the wait it has to keep;
# the guessers' passwords checked no more than the name's bound lets. Exits 1
# when one failed.
#
#   bench/login_guessers.sh [BUILD_DIR] [SECONDS] ["COUNTS"]
#   (default: build, 60 and "40 100"; needs CorvanaSvcService and corvana_make_demo)
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(realpath "${1:-build}")"
seconds="${2:-60}"
counts="${3:-40 100}"
. scripts/demo.sh
TOP="$(mktemp -d)"
pids=""
trap 'for p in $pids; do kill -TERM "$p" 2>/dev/null; done; wait; rm -rf "$TOP"' EXIT
loads=""
for n in $counts; do
  WORK="$TOP/$n"
  mkdir -p "$WORK"
  demo_on_free_port "$build" "$WORK"
  start_demo_service "$build" ""
  pids="$pids $SERVICE_PID"
  GUESSERS="$n" GUESSER_SECONDS="$seconds" PHASES="4" \
    python3 -u bench/login_owner_load.py "$PORT" "$PRODUCT/Cert/server.crt" >"$TOP/$n.out" 2>&1 &
  loads="$loads $!"
done
status=0
for p in $loads; do wait "$p" || status=1; done
for n in $counts; do cat "$TOP/$n.out"; done
exit $status
