#!/usr/bin/env bash
# Resident memory of the service before, during and after a background
# write load (bench/write_memory_load.py: searches at 1, 4 and 16
# connections, then web saves at 5 a second over 16 connections with searches
# going on, then idle), and the load average. What the idle service holds
# after the writes is meant to be within 25 % of what it held before them.
#
#   bench/write_memory.sh                                       (build in build-release/)
#   SEARCH=20 WRITE=120 IDLE=60 BUILD=build NO_BUILD=1 bench/write_memory.sh
#
# Builds the Release service as scripts/run.sh does (NO_BUILD=1 takes BUILD as
# it is) and runs it on fresh demo data (its databases embedded) in a
# temporary CORVANA_COMMON_DATA folder, on a free port; SERVER_LINES are more
# lines for its [Server] section. Needs python3 and openssl. Not a test: CI
# does not run it.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
. scripts/demo.sh
bench_service_bin "$ROOT"

WORK="$(mktemp -d "${TMPDIR:-/tmp}/corvana-write-memory-XXXXXX")"
SERVICE_PID=""
cleanup() {
  stop_demo_service
  rm -rf "$WORK"
}
trap cleanup EXIT

demo_on_free_port "$BIN" "$WORK"
start_demo_service "$BIN" "${SERVER_LINES:-}"
python3 "$ROOT/bench/write_memory_load.py" "$PORT" "$SERVICE_PID" "${SEARCH:-20}" "${WRITE:-120}" "${IDLE:-60}" \
  "$(( 70000000 + RANDOM * 100 ))"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
