#!/usr/bin/env bash
# The owner of an account against strangers' log-ins (bench/login_owner_load.py)
# on the demo's service (embedded databases) on a free port.
#
#   bench/login_owner.sh [BUILD_DIR] [SECONDS]
#   (default: build and 20; needs CorvanaSvcService and corvana_make_demo)
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(realpath "${1:-build}")"
. scripts/demo.sh
WORK="$(mktemp -d)"
trap 'stop_demo_service; rm -rf "$WORK"' EXIT
demo_on_free_port "$build" "$WORK"
start_demo_service "$build" ""
python3 -u bench/login_owner_load.py "$PORT" "$PRODUCT/Cert/server.crt" "${2:-20}"
