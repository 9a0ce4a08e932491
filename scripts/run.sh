#!/usr/bin/env bash
# Sets up and runs the service on an embedded demo database.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

. scripts/demo.sh

# Release build of the service and of the demo-data tool only.
BUILD=build-release
build_service_release "$BUILD"

# The demo's data live in demo-data/ of this checkout (no root needed): the
# product folder, its settings files, the embedded databases and the logs.
export CORVANA_COMMON_DATA="$PWD/demo-data"
PRODUCT="$CORVANA_COMMON_DATA/Tavero/Corvana"
prepare_demo_data "$BUILD" "$CORVANA_COMMON_DATA"

PORT=$(sed -n 's/^HttpPort=\([0-9]*\).*/\1/p' "$PRODUCT/CorvanaSvc.ini" | head -n 1)
PORT=${PORT:-8090}
echo
echo "CorvanaSvc on https://localhost:$PORT/cloud/service/TCorvanaSvc/  (Ctrl-C stops it)"
echo "  try:  curl -k https://localhost:$PORT/cloud/service/TCorvanaSvc/GetTiposTarjetaJSON"
echo "  log:  $PRODUCT/CorvanaSvc_$(date +%Y-%m).log"
echo
exec "$BUILD/CorvanaSvcService"
