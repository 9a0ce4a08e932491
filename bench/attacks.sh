#!/usr/bin/env bash
# Every load attack the service has been made to withstand, run again on its
# Release build, each figure held against its goal: one "PASS ..." or
# "FAIL ..." line per figure, then "attacks: N PASS, M FAIL" and the minutes it
# took. Exits 1 when any figure fails. Run it before a change to platform/rest,
# platform/turn, the bounds in api/ or the database pool lands (CONTRIBUTING).
#
#   bench/attacks.sh BUILD_DIR
#
# BUILD_DIR holds CorvanaSvcService and corvana_make_demo (built there as
# scripts/run.sh builds them, Release, with $JOBS jobs (default 3) when
# missing). The scripts it runs, each on fresh demo data and a service of its
# own (scripts/demo.sh), and what they hold against:
#   bench/login_parallel.sh     one user's parallel log-ins all accepted within
#                               5 s; 200 strangers' log-ins in flight: site,
#                               gateway and staff app 100 % within 1 s and no
#                               503, staff at his address 100 % within 3 s;
#                               guessers of two names: owners at their address
#                               100 % within 3 s; memory through the attacks
#                               at most twice and back within 25 % within a
#                               minute; the log's growth through them at most
#                               300 KB a minute; the stop within 60 s;
#   bench/login_owner.sh        owners' log-ins at once, strangers from new
#                               addresses, 200 wrong at once from a known
#                               address, one stranger at 9 a second (memory
#                               shown, not judged: its log-ins' REST sessions
#                               are kept 40 minutes);
#   bench/login_guessers.sh     40 and 100 guessers of a staff name: every
#                               log-in of its owner answered within 65 s (let
#                               in, or told the wait it has to keep), the
#                               name's checked passwords within its bound;
#   bench/credential_guessing.sh  [Web]'s pair guessed through a proxy on this
#                               machine left unnamed, and through nginx: the
#                               site served within 1 s, at most 5 pairs checked;
#   bench/rest_connections_memory.sh  a burst of 2,000 TLS connections all
#                               served and memory back after it; 10,000 raw
#                               connections from one address kept to 200, a
#                               normal client's calls all within 3 s;
#   bench/rest_floods.sh        connection floods (raw, TLS, from the proxy's
#                               address), churn, a burst, slow headers and
#                               bodies from 2,000 addresses, pipelining, bodies
#                               paced at 600 B/s (10 x 200, 2,000 x 1), parked
#                               log-ins (directly and through nginx): a normal
#                               client 19 of 20 within 3 s, memory back within
#                               25 % within a minute of the flood's end, and
#                               for paced bodies and parked log-ins at most
#                               twice at its highest;
#   the same in a network namespace of its own (unshare -rn), when this
#   machine allows one: slow headers from 2,000 addresses of one IPv6 /64,
#   paced bodies from 2,000 /64s of one /48; otherwise a "LEFT OUT" line.
# Each script's whole output is kept in the folder named at the end.
# Shorter than the scripts alone (10 s log-in floods, two guessing scenarios) to
# stay within 15 minutes on an 8-core machine. Needs python3, openssl, nginx
# and some 5,000 descriptors (the scripts raise the soft limit).
set -uo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
. scripts/demo.sh
[ $# -eq 1 ] || { echo "usage: bench/attacks.sh BUILD_DIR" >&2; exit 2; }
mkdir -p "$1"
BUILD="$(realpath "$1")"
if [ ! -x "$BUILD/CorvanaSvcService" ] || [ ! -x "$BUILD/corvana_make_demo" ]; then
  build_service_release "$BUILD" "${JOBS:-3}" >/dev/null || exit 2
fi
LOGS="$(mktemp -d "${TMPDIR:-/tmp}/corvana-attacks-XXXXXX")"
STARTED="$(date +%s)"
PASSED=0
FAILED=0
LEFT_OUT=""

# stage NAME SECONDS COMMAND...: runs COMMAND (at most SECONDS), its output in
# $LOGS/NAME.log, its verdict lines shown and counted; a stage that ends
# otherwise than its verdicts say (no verdict, or out of time) is one FAIL more.
stage() {
  local name="$1" limit="$2" status pass fail began
  shift 2
  began="$(date +%s)"
  timeout -k 20 "$limit" "$@" >"$LOGS/$name.log" 2>&1
  status=$?
  echo "== $name: $(( $(date +%s) - began )) s"
  grep -E '^(PASS|FAIL) ' "$LOGS/$name.log"
  pass="$(grep -c '^PASS ' "$LOGS/$name.log")"
  fail="$(grep -c '^FAIL ' "$LOGS/$name.log")"
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    echo "FAIL $name: still running after $limit s (goal done in time)"
    fail=$((fail + 1))
  elif [ "$status" -ne 0 ] && [ "$fail" -eq 0 ]; then
    echo "FAIL $name: ended with status $status (goal 0); see $LOGS/$name.log"
    fail=$((fail + 1))
  fi
  PASSED=$((PASSED + pass))
  FAILED=$((FAILED + fail))
}

FLOODS="raw tls proxy spread spreadbody churn burst pipe pacedbody pacedspread parked parkednginx"
export BUILD NO_BUILD=1 GUESSES=2000  # for the scripts that take them from the environment
stage login_parallel 300 bench/login_parallel.sh "$BUILD" 10
stage login_owner 300 bench/login_owner.sh "$BUILD" 10
# The two guessing scenarios side by side, 10 s apart: each guesses for a few
# seconds, then waits a minute for the log's counts; the guessers of a staff
# name meanwhile, on services of their own.
stage guessing 300 bash -c 'bench/login_guessers.sh "$BUILD" 90 & guessers=$!
  ONLY=unnamed bench/credential_guessing.sh & unnamed=$!; sleep 10
  ONLY=nginx bench/credential_guessing.sh; nginx=$?
  wait $unnamed; unnamed=$?; wait $guessers; guessers=$?
  [ "$nginx" -eq 0 ] && [ "$unnamed" -eq 0 ] && [ "$guessers" -eq 0 ]'
stage rest_connections_memory 300 bench/rest_connections_memory.sh
stage rest_floods 1200 env ONLY="$FLOODS" bench/rest_floods.sh
if unshare -rn true 2>/dev/null; then
  # Firebird's lock folder of its own: /tmp/firebird's owner is no user in there.
  mkdir -p "$LOGS/firebird-lock"
  stage rest_floods_ipv6 400 unshare -rn sh -c \
    'ip link set lo up && exec env ONLY="slash64 paced48" FIREBIRD_LOCK="$0" bench/rest_floods.sh' "$LOGS/firebird-lock"
else
  LEFT_OUT=" (left out: the IPv6 floods, no network namespace of their own here)"
  echo "LEFT OUT rest_floods_ipv6: unshare -rn is not allowed here"
fi

took=$(( $(date +%s) - STARTED ))
echo "outputs: $LOGS"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "attacks: $PASSED PASS, $FAILED FAIL in $((took / 60)) min $((took % 60)) s$LEFT_OUT"
[ "$FAILED" -eq 0 ]
