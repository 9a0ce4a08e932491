#!/usr/bin/env bash
# Runs every test program of the given build folders as one process each, the
# tests in a random order (--gtest_shuffle), JOBS programs at a time, as ctest
# would run them (from the programs' folder, CORVANA_TEST_BIN naming the build
# folder). Prints the output of the programs that fail and exits 1 if any does.
# The order's seed is printed first; CORVANA_TEST_SEED=N repeats that order.
# A program found in several folders runs from the first only (the sanitizer
# build's test_platform stands for the normal build's: same tests, same order).
#   scripts/test-one-process.sh JOBS DIR...     e.g. scripts/test-one-process.sh 2 build/tests
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS="$1"
shift
programs=()
declare -A seen=()
for dir in "$@"; do
  for p in "$dir"/test_*; do
    [ -f "$p" ] && [ -x "$p" ] || continue
    [ -n "${seen[$(basename "$p")]:-}" ] && continue
    seen[$(basename "$p")]=1
    programs+=("$(cd "$(dirname "$p")" && pwd)/$(basename "$p")")
  done
done
[ ${#programs[@]} -eq 0 ] && exit 0
SEED="${CORVANA_TEST_SEED:-$((RANDOM % 99999 + 1))}"
export SEED
echo "one process, shuffled: seed $SEED (CORVANA_TEST_SEED=$SEED repeats it)"
logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT
run_one() {
  local program="$1" logs="$2" log
  log="$logs/$(echo "$program" | tr / _).log"
  if (cd "$(dirname "$program")" && CORVANA_TEST_BIN="$(cd .. && pwd)" "$program" --gtest_shuffle \
        --gtest_random_seed="$SEED" --gtest_brief=1) \
      >"$log" 2>&1; then
    echo "one process, shuffled: $program passed"
  else
    echo "one process, shuffled: $program FAILED"
    cat "$log"
    return 1
  fi
}
export -f run_one
printf "%s\n" "${programs[@]}" | xargs -P "$JOBS" -I{} bash -c 'run_one "$1" "$2"' _ {} "$logs" || exit 1
