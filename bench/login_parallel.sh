#!/usr/bin/env bash
# The staff app's log-in under parallel load against the real service, then
# strangers' log-ins against the service's own clients, then its stop: the
# demo's service (embedded databases) on a free port, the load of
# bench/login_parallel_load.py (one user from one address: 8 threads for
# 12 s, then 50 at once; another user and the catalogue meanwhile), the two
# attacks of bench/login_flood_load.py (200 strangers' log-ins in flight for
# FLOOD_SECONDS while the booking site, the gateway, the staff app and a
# staff member call; then guessers of two names from ever new addresses
# while their owners log in), then SIGTERM and how long the service takes to
# end (systemd gives it 60 s), with how fast the log grew during the attacks
# (a verdict: at most 300 KB a minute). The service's log then says how many of the
# refusals were passwords found wrong and whether the attempt bound locked
# or slowed the user (a refusal of the right password that neither explains
# is a wrong one). The load scripts' verdict lines, the service's memory
# through the attacks (scripts/demo.sh's judge_service_memory), then one on the
# stop (within the 60 s systemd gives); exits 1 when one failed. The flood's
# log-ins checked a second are printed beside the rate the machine's cores
# would check at the CPU bench_login_limit finds a wrong password costs (run
# for a few seconds first, when built), with the CPU the service and the load
# script used meanwhile.
#
#   bench/login_parallel.sh [BUILD_DIR] [FLOOD_SECONDS]
#   (default: build and 20; needs CorvanaSvcService and corvana_make_demo)
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(realpath "${1:-build}")"
. scripts/demo.sh
WORK="$(mktemp -d)"
work="$WORK"
pid=""
trap 'stop_memory_watch; [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$work"' EXIT
demo_on_free_port "$build" "$work"
# The CPU a wrong password of a stranger costs the attempt bound, and the same
# SQL bare (bench_login_limit, when built): the flood's CPU-bound rate.
limit_bench="$build/bench/bench_login_limit"
if [ -x "$limit_bench" ] && "$limit_bench" --benchmark_filter='BM_LimiteFallo$|BM_BareFalloEnLote$' \
  --benchmark_min_time=0.3 --benchmark_out="$work/limit.json" --benchmark_out_format=json >/dev/null 2>&1; then
  read -r CHECK_CPU_MS BARE_CHECK_CPU_MS < <(python3 - "$work/limit.json" <<'PY'
import json, sys
ms = {b["name"]: b["cpu_time"] / 1000.0 for b in json.load(open(sys.argv[1]))["benchmarks"]}
print("%.3f %.3f" % (ms.get("BM_LimiteFallo", 0), ms.get("BM_BareFalloEnLote", 0)))
PY
  )
  export CHECK_CPU_MS BARE_CHECK_CPU_MS
fi
start_demo_service "$build" ""
pid="$SERVICE_PID"
export SERVICE_PID
VERDICT_FAILED=""
python3 -u bench/login_parallel_load.py "$PORT" "$PRODUCT/Cert/server.crt" || VERDICT_FAILED=1
watch_service_memory
log_bytes() { find "$work" -name 'CorvanaSvc_*.log' -exec cat {} + 2>/dev/null | wc -c; }
flood_start=$(date +%s.%N)
flood_log=$(log_bytes)
python3 -u bench/login_flood_load.py "$PORT" "$PRODUCT/Cert/server.crt" "${2:-20}" || VERDICT_FAILED=1
growth=$(python3 -c "print('%.0f' % (($(log_bytes) - $flood_log) / 1024 / (($(date +%s.%N) - $flood_start) / 60)))")
verdict "log growth during the strangers' attacks" "$([ "$growth" -le 300 ] && echo 1)" "$growth KB a minute" \
  "at most 300 KB a minute"
judge_service_memory "strangers' log-ins and guessers" peak
start=$(date +%s.%N)
kill -TERM "$pid"
ended=no
for _ in $(seq 1 700); do
  if ! kill -0 "$pid" 2>/dev/null; then ended=yes; break; fi
  sleep 0.1
done
stop=$(python3 -c "print('%.1f' % ($(date +%s.%N) - $start))")
if [ "$ended" = yes ]; then echo "stopped ${stop} s after SIGTERM"; else echo "still running ${stop} s after SIGTERM"; fi
[ "$ended" = yes ] && pid=""
log="$(find "$work" -name 'CorvanaSvc_*.log' | head -1)"
if [ -n "$log" ]; then
  echo "passwords found wrong (log lines; strangers' too, once a minute per address): $(grep -ac "Usuario o contrase" "$log" || true)"
  echo "windows locked by the attempt bound (log): $(grep -ac "Acceso rechazado durante 15 minutos" "$log" || true)"
  echo "names slowed by the attempt bound (log): $(grep -ac "Acceso frenado" "$log" || true)"
fi
verdict "the service's stop after SIGTERM" "$([ "$ended" = yes ] && python3 -c "import sys; sys.exit(0 if $stop <= 60 else 1)" && echo 1)" \
  "$([ "$ended" = yes ] && echo "ended" || echo "still running") after $stop s" "ended within 60 s"
[ -z "$VERDICT_FAILED" ]
