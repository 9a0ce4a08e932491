#!/usr/bin/env bash
# Sets up and runs the service on an embedded demo database.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

# Release build of the service and of the demo-data tool only.
BUILD=build-release
GEN=()
command -v ninja >/dev/null && GEN=(-G Ninja)
cmake -S . -B "$BUILD" "${GEN[@]}" -DCMAKE_BUILD_TYPE=Release -DCORVANA_TESTS=OFF -DCORVANA_BENCH=OFF >/dev/null
cmake --build "$BUILD" --target CorvanaSvcService corvana_make_demo -j "$(nproc)"

# The demo's data live in demo-data/ of this checkout (no root needed): the
# product folder, its settings files, the embedded databases and the logs.
export CORVANA_COMMON_DATA="$PWD/demo-data"
PRODUCT="$CORVANA_COMMON_DATA/Tavero/Corvana"
"$BUILD/corvana_make_demo" "$CORVANA_COMMON_DATA"

# A self-signed certificate for https://localhost, made once.
if [ ! -f "$PRODUCT/Cert/server.crt" ] || [ ! -f "$PRODUCT/Cert/server.key" ]; then
  mkdir -p "$PRODUCT/Cert"
  (umask 077 && openssl req -x509 -newkey rsa:2048 -nodes -days 825 -subj "/CN=localhost" \
      -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" \
      -keyout "$PRODUCT/Cert/server.key" -out "$PRODUCT/Cert/server.crt" 2>/dev/null)
  echo "Made a self-signed certificate in $PRODUCT/Cert"
fi

PORT=$(sed -n 's/^HttpPort=\([0-9]*\).*/\1/p' "$PRODUCT/CorvanaSvc.ini" | head -n 1)
PORT=${PORT:-8090}
echo
echo "CorvanaSvc on https://localhost:$PORT/cloud/service/TCorvanaSvc/  (Ctrl-C stops it)"
echo "  try:  curl -k https://localhost:$PORT/cloud/service/TCorvanaSvc/GetTiposTarjetaJSON"
echo "  log:  $PRODUCT/CorvanaSvc_$(date +%Y-%m).log"
echo
exec "$BUILD/CorvanaSvcService"
