#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#   scripts/test.sh            normal build in build/, sanitizer build of the platform in build-asan/
#   scripts/test.sh --werror   the same, failing on any compiler warning (what CI runs)
set -euo pipefail
cd "$(dirname "$0")/.."
WERROR=OFF
[ "${1:-}" = "--werror" ] && WERROR=ON
# The include layers first: a violation fails in a second, before any build.
scripts/check-includes.sh
scripts/install-deps.sh
# Then the house format (.clang-format): the files it would change are listed
# and fail the run, in seconds, before any build.
scripts/format.sh --check

JOBS=$(nproc)
GEN=()
command -v ninja >/dev/null && GEN=(-G Ninja)

# The users' optimisation (-O3, the Release build of scripts/run.sh), so a
# warning only the optimiser raises fails here as it would show for them.
# Line tables (-g1) are enough for a backtrace and keep the objects and the
# links small on a 2-core machine; configure with -g for a debugger.
cmake -S . -B build "${GEN[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O3 -g1 -DNDEBUG" -DCORVANA_WERROR=$WERROR >/dev/null
cmake --build build -j "$JOBS"

# The platform layers run once more under AddressSanitizer and UBSan.
cmake -S . -B build-asan "${GEN[@]}" -DCMAKE_BUILD_TYPE=Debug -DCORVANA_SANITIZE=ON \
      -DCORVANA_ONLY_PLATFORM=ON -DCORVANA_BENCH=OFF -DCORVANA_WERROR=$WERROR >/dev/null
cmake --build build-asan -j "$JOBS"

export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1
(cd build-asan && ctest --output-on-failure -j "$JOBS" --timeout 600)
(cd build && ctest --output-on-failure -j "$JOBS" --timeout 600)
# Each test program once more as one process, its tests in a random order: a
# test that leans on what another one left behind (a hook, a setting, a file)
# fails here. The seed is printed first; CORVANA_TEST_SEED=N repeats it.
scripts/test-one-process.sh "$JOBS" build-asan/tests build/tests
