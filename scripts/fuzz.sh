#!/bin/sh
# Builds the libFuzzer harnesses of fuzz/ with clang in build-fuzz/ and runs
# each for a bounded time: scripts/fuzz.sh [seconds per harness, default 60] [harness ...]
# Findings (crash-*, leak-*, timeout-*) are left in build-fuzz/findings/<harness>/;
# the corpus grows in build-fuzz/corpus/<harness>/ (seeded from fuzz/corpus/).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
[ $# -gt 0 ] && shift
build=$root/build-fuzz

# The build's packages, and clang for libFuzzer (not needed by the other builds).
"$root/scripts/install-deps.sh"
if [ -z "${CXX_FUZZ:-}" ] && ! command -v clang++ >/dev/null; then
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends clang libclang-rt-14-dev >/dev/null
fi

CXX=${CXX_FUZZ:-clang++} cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCORVANA_FUZZ=ON -DCORVANA_TESTS=OFF -DCORVANA_BENCH=OFF >/dev/null
cmake --build "$build" -j4

harnesses=${*:-$(cd "$root/fuzz" && ls fuzz_*.cpp | sed 's/\.cpp$//')}
status=0
for h in $harnesses; do
  mkdir -p "$build/corpus/$h" "$build/findings/$h"
  echo "== $h: ${seconds}s"
  # Large inputs are what the body and request harnesses are about.
  if ! "$build/fuzz/$h" -max_total_time="$seconds" -max_len=262144 -timeout=10 -rss_limit_mb=4096 \
      -print_final_stats=1 -artifact_prefix="$build/findings/$h/" \
      "$build/corpus/$h" "$root/fuzz/corpus/$h" 2>"$build/findings/$h/log.txt"; then
    status=1
    echo "   FOUND something: see $build/findings/$h/"
  fi
  grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$build/findings/$h/log.txt" | sed 's/^/   /' || true
done
exit $status
