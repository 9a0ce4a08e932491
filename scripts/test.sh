#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#   scripts/test.sh            normal build in build/, sanitizer build of the platform in build-asan/
set -euo pipefail
cd "$(dirname "$0")/.."
# The include layers first: a violation fails in a second, before any build.
scripts/check-includes.sh
scripts/install-deps.sh

JOBS=$(nproc)
GEN=()
command -v ninja >/dev/null && GEN=(-G Ninja)

# Line tables (-g1) are enough for a backtrace and keep the objects and the
# links small on a 2-core machine; configure with -g for a debugger.
cmake -S . -B build "${GEN[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" >/dev/null
cmake --build build -j "$JOBS"

# The platform layers run once more under AddressSanitizer and UBSan.
cmake -S . -B build-asan "${GEN[@]}" -DCMAKE_BUILD_TYPE=Debug -DCORVANA_SANITIZE=ON \
      -DCORVANA_ONLY_PLATFORM=ON -DCORVANA_BENCH=OFF >/dev/null
cmake --build build-asan -j "$JOBS"

export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1
(cd build-asan && ctest --output-on-failure -j "$JOBS" --timeout 600)
(cd build && ctest --output-on-failure -j "$JOBS" --timeout 600)
