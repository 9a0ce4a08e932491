#!/usr/bin/env bash
# The server test and the service tests while another program keeps the
# ephemeral ports busy (bench/outgoing_connections.py, thousands of outgoing
# connections a second, most of the range held): each run's result, its
# length and the load average, then how many of the runs passed.
#
#   bench/ports_under_load.sh [BUILD_DIR] [RUNS]   (default build and 5)
#
# BUILD_DIR holds a built tree with the tests (test_service, and what the
# ctest test fbserver needs); FBSERVER_SUITES and FBSERVER_MODES reach the
# server test as usual.
set -uo pipefail
cd "$(dirname "$0")/.."
build="$(realpath "${1:-build}")"
runs="${2:-5}"
work="$(mktemp -d)"
load=""
trap '[ -n "$load" ] && kill "$load" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT

python3 -u bench/outgoing_connections.py >"$work/load.out" 2>&1 &
load=$!
sleep 10  # the range filled
passed=0
for ((run = 1; run <= runs; ++run)); do
  start=$(date +%s)
  ok=yes
  (cd "$build" && ctest -R '^fbserver$' --output-on-failure) >"$work/fbserver.$run.out" 2>&1 || ok=no
  "$build/tests/test_service" --gtest_brief=1 >"$work/service.$run.out" 2>&1 || ok=no
  [ "$ok" = yes ] && passed=$((passed + 1))
  echo "run $run: $ok in $(($(date +%s) - start)) s, load average $(cut -d' ' -f1-3 /proc/loadavg)," \
    "load: $(tail -n 1 "$work/load.out")"
  if [ "$ok" = no ]; then
    grep -h -E 'FAILED|\[  FAILED' "$work/fbserver.$run.out" "$work/service.$run.out" | head -n 20
  fi
done
kill "$load" 2>/dev/null
echo "$passed of $runs runs passed"
[ "$passed" -eq "$runs" ]
