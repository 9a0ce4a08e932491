#!/usr/bin/env bash
# Sets up and runs the service on an embedded demo database.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
echo "The service program arrives with the next step of the project; nothing to run yet."
