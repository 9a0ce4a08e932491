#!/usr/bin/env bash
# The owner of an account against strangers' log-ins (bench/login_owner_load.py)
# on the demo's service (embedded databases) on a free port: its verdict
# lines (exits 1 when one failed), and the service's memory through it; the
# stranger at 9 a second on a second service of its own.
#
#   bench/login_owner.sh [BUILD_DIR] [SECONDS]
#   (default: build and 20; needs CorvanaSvcService and corvana_make_demo)
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(realpath "${1:-build}")"
. scripts/demo.sh
WORK="$(mktemp -d)"
TOP="$WORK"
trap 'stop_memory_watch; stop_demo_service; rm -rf "$TOP"' EXIT
demo_on_free_port "$build" "$WORK"
start_demo_service "$build" ""
VERDICT_FAILED=""
watch_service_memory
PHASES="1 2 3 4" python3 -u bench/login_owner_load.py "$PORT" "$PRODUCT/Cert/server.crt" "${2:-20}" ||
  VERDICT_FAILED=1
# Shown, not judged: its log-ins leave REST sessions, kept for 40 idle minutes.
judge_service_memory "owners against strangers' log-ins" shown
# The stranger at 9 a second on a service and data of its own: it begins on
# the name's clean hour, as the one guesser did.
stop_demo_service
WORK="$TOP/fresh"
mkdir -p "$WORK"
demo_on_free_port "$build" "$WORK"
start_demo_service "$build" ""
PHASES="5" python3 -u bench/login_owner_load.py "$PORT" "$PRODUCT/Cert/server.crt" "${2:-20}" || VERDICT_FAILED=1
WORK="$TOP"
[ -z "$VERDICT_FAILED" ]
