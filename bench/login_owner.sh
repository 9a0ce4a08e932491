#!/usr/bin/env bash
# The owner of an account against strangers' log-ins (bench/login_owner_load.py)
# on the demo's service (embedded databases) on a free port: its verdict
# lines (exits 1 when one failed), and the service's memory through it.
#
#   bench/login_owner.sh [BUILD_DIR] [SECONDS]
#   (default: build and 20; needs CorvanaSvcService and corvana_make_demo)
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(realpath "${1:-build}")"
. scripts/demo.sh
WORK="$(mktemp -d)"
trap 'stop_memory_watch; stop_demo_service; rm -rf "$WORK"' EXIT
demo_on_free_port "$build" "$WORK"
start_demo_service "$build" ""
VERDICT_FAILED=""
watch_service_memory
python3 -u bench/login_owner_load.py "$PORT" "$PRODUCT/Cert/server.crt" "${2:-20}" || VERDICT_FAILED=1
# Shown, not judged: its log-ins leave REST sessions, kept for 40 idle minutes.
judge_service_memory "owners against strangers' log-ins" shown
[ -z "$VERDICT_FAILED" ]
