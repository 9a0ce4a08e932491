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
work="$(mktemp -d)"
pid=""
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$work"' EXIT
demo_on_free_port "$build" "$work"
"$build/CorvanaSvcService" >"$work/service.out" 2>&1 &
pid=$!
for _ in $(seq 1 100); do
  python3 -c "import socket,sys; socket.create_connection(('127.0.0.1', $PORT), 0.2)" 2>/dev/null && break
  sleep 0.2
done
python3 -u bench/login_owner_load.py "$PORT" "$PRODUCT/Cert/server.crt" "${2:-20}"
kill -TERM "$pid"
wait "$pid" 2>/dev/null || true
pid=""
