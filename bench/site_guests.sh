#!/usr/bin/env bash
# A booking site's guests against a stranger (bench/site_guests.py) on the
# demo's service (embedded databases) on a free port, the site at 127.0.0.20:
# first passing no guest's address ([Web] IPsPermitidas names the site), then
# set up as docs/OPERATIONS.md says (the site named in [Server]
# ProxiesDeConfianza too, each guest's address in X-Forwarded-For).
#
#   bench/site_guests.sh [BUILD_DIR] [SECONDS]
#   (default: build and 60; needs CorvanaSvcService and corvana_make_demo)
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(realpath "${1:-build}")"
seconds="${2:-60}"
. scripts/demo.sh
WORK="$(mktemp -d)"
trap 'stop_demo_service; rm -rf "$WORK"' EXIT
demo_on_free_port "$build" "$WORK"
# [Web] names the site's address (a section of its own at the file's end).
cp "$PRODUCT/CorvanaSvc.ini" "$WORK/defaults.ini"
python3 - "$WORK/defaults.ini" <<'PY'
import re, sys
path = sys.argv[1]
text = open(path, encoding="latin-1", newline="").read()
text = re.sub(r"\[Web\]\r?\n(?:[^\[].*\r?\n)*", "", text)
open(path, "w", encoding="latin-1", newline="").write(text + "\r\n[Web]\r\nIPsPermitidas=127.0.0.20\r\n")
PY
for setup in sin-direcciones documentada; do
  extra=""
  [ "$setup" = documentada ] && extra="ProxiesDeConfianza=127.0.0.20"
  start_demo_service "$build" "$extra"
  python3 -u bench/site_guests.py "$PORT" "$PRODUCT/Cert/server.crt" "$setup" "$seconds"
  LC_ALL=C grep -ah "La web llama desde" "$PRODUCT"/CorvanaSvc_*.log 2>/dev/null | tail -1 | sed 's/^/    log: /' || true
  stop_demo_service
  # The next set-up starts on fresh data: the bounds' counts are the database's.
  rm -rf "$CORVANA_COMMON_DATA"
  mkdir -p "$PRODUCT"
  printf '[Server]\r\nHttpPort=%s\r\n' "$PORT" >"$PRODUCT/CorvanaSvc.ini"
  prepare_demo_data "$build" "$CORVANA_COMMON_DATA" >/dev/null
done
