#!/usr/bin/env bash
# The demo tool's arguments: --help and -h answer the usage line; any other
# argument that starts with a dash (and a missing folder) is refused with the
# usage line and makes nothing. Each case runs in an empty folder.
#   make_demo_args_test.sh PATH/TO/corvana_make_demo
set -uo pipefail
TOOL=$(realpath "$1")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

failures=0
# expect: the exit code, and "out" or "err" for where the usage line goes.
check() {
  local what=$1 rc_expected=$2 stream=$3 rc
  shift 3
  rm -rf "$WORK/run" && mkdir "$WORK/run"
  (cd "$WORK/run" && "$TOOL" "$@" >"$WORK/out" 2>"$WORK/err"); rc=$?
  if [ $rc -eq "$rc_expected" ] && grep -q '^usage: .*\[--anterior\] FOLDER$' "$WORK/$stream" &&
    [ -z "$(ls -A "$WORK/run")" ]; then
    return
  fi
  echo "FAILED: $what (expected exit $rc_expected and the usage line on std$stream, nothing made; exit $rc):"
  cat "$WORK/out" "$WORK/err"
  ls -A "$WORK/run"
  failures=$((failures + 1))
}

check "--help" 0 out --help
check "-h" 0 out -h
check "help after the older-generation switch" 0 out --anterior --help
check "help after a folder" 0 out demo -h
check "no argument" 2 err
check "the older-generation switch without a folder" 2 err --anterior
check "an unknown long option" 2 err --version
check "an unknown short option" 2 err -x
check "an option for a folder after the switch" 2 err --anterior --verbose
check "the switch after the folder" 2 err demo --anterior
check "two folders" 2 err demo otra

[ $failures -eq 0 ] && echo "all cases passed"
exit $((failures > 0))
