#!/usr/bin/env bash
# Builds and starts the administrator's desktop program CorvanaSvcConfig on
# the demo data of scripts/run.sh (demo-data/ of this checkout), with the
# service program beside it so that it can start and stop the demo service.
# Needs a desktop session (X11 or Wayland).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

. scripts/demo.sh

BUILD=build-release
build_service_release "$BUILD"
cmake --build "$BUILD" --target CorvanaSvcConfig -j "$(nproc)"

export CORVANA_COMMON_DATA="$PWD/demo-data"
prepare_demo_data "$BUILD" "$CORVANA_COMMON_DATA"

echo
echo "CorvanaSvcConfig on $CORVANA_COMMON_DATA/Tavero/Corvana (it starts minimised: see the tray or the task bar)"
echo
exec "$BUILD/CorvanaSvcConfig"
