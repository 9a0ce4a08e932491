#!/usr/bin/env bash
# Installs the Debian 12 packages that the build, the tests and the demo need.
# Skips the work when everything is already there.
set -euo pipefail

PACKAGES=(
  cmake g++ make ninja-build ccache mold pkg-config git clang-format
  libboost-dev libboost-system-dev libssl-dev openssl libcurl4-openssl-dev
  nlohmann-json3-dev libpugixml-dev libfmt-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  firebird3.0-server firebird3.0-server-core firebird3.0-utils firebird-dev libfbclient2
  nginx-light wrk curl
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libzip-dev libpng-dev fonts-dejavu-core
  libxlsxwriter-dev xvfb xauth openbox x11-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
# The packaged nginx would start a system-wide server; the benchmark starts its own.
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
if [ -d /run/systemd/system ] && systemctl is-active --quiet nginx 2>/dev/null; then
  $SUDO systemctl disable --now nginx >/dev/null 2>&1 || true
fi
# So would firebird3.0-server, on port 3050: the server test and the load script start
# servers of their own. Only a server this script has just installed is stopped; one the
# machine already had may be serving a hotel.
if [[ " ${missing[*]} " == *" firebird3.0-server "* ]] && [ -d /run/systemd/system ] &&
   systemctl is-active --quiet firebird3.0 2>/dev/null; then
  $SUDO systemctl disable --now firebird3.0 >/dev/null 2>&1 || true
fi
