#!/usr/bin/env bash
# The larger hotel's set-up on a Firebird server of this test's own:
#   1. the REST suites of the booking site and the mobile API (the booking_*
#      and mobile_* tests of test_api) with every fixture database opened
#      through the server;
#   2. the company lookup of instances whose [DB Access] BD is
#      "host/port:path": each finds its company in CONEXIONBD (by localhost,
#      by this machine's name, by a quoted path, by a path with trailing
#      blanks) and takes that company's settings file ("<n>QEWA.ini");
#   3. six failed web log-ins through one instance refuse the right password
#      through another within the wait they began, once their batch is
#      written, a second later at most (the counts live in the database);
# then, with the server in Super mode and again in SuperClassic mode, three
# instances on the demo hotel:
#   4. 20 web saves (text and JSON) split across them for the last 3 free
#      rooms of a night: exactly 3 stored, 17 refused with the save's own
#      text, none for a key or lock conflict;
#   5. 45 new guests at once over the three, every stay fitting: none refused;
#   6. saves and searches going on while the server stops (killed in Super,
#      stopped in SuperClassic) and starts again: every instance answers
#      within 5 s of the server taking connections again, every booking
#      answered as saved is stored and none answered as failed is;
#   7. saves, searches and the health method (Conectado) going on while the
#      server is frozen (SIGSTOP) for 10 s, with a limit of 3 s on a wait for
#      the database ([DB Access] LimiteEsperaBD): every search and health
#      check is answered within the limit + 2 s, and every save too unless
#      its answer waits for the server's return to tell whether its commit
#      was done; the health method says false within the limit + 1 s and no
#      more true until the server goes on; every instance answers within 5 s
#      of the server going on (SIGCONT), and nothing is lost or doubled;
#   8. one instance killed during 30 saves: the others store every save
#      sent to them;
#   9. three instances on a copy of the hotel whose PAIS data pages are
#      corrupt, the third one quiet (it gets no call meanwhile): for 20 s
#      every list of countries on the other two meets a bugcheck ("internal
#      Firebird consistency check"); once the pages are written back, both
#      answer again within 5 s without a restart (in Super mode the server
#      takes the database again only once every instance has closed every
#      attachment to it, the quiet one too);
#  10. one instance alone and quiet gets a save that a trigger holds 5 s,
#      past that limit, while the server answers: a slow request, not a lost
#      database: the save is stored and answered, the health method stays
#      true, the log names the slow statement and no outage, and the next
#      searches answer;
# and after each of 4 to 8 no room is in two overlapping live bookings; each
# outage of 6, 7 and 9 is logged by each instance in one pair of lines ("Sin
# conexión ..." and "... responde de nuevo"), with no other error line.
#
# The server: /usr/sbin/firebird with its own firebird.conf, security
# database, lock and temporary folders under WORK (FIREBIRD, FIREBIRD_LOCK,
# FIREBIRD_TMP), bound to 127.0.0.1 on a free port, run as the firebird user
# (as root; else as the caller), SYSDBA with a password made for each mode,
# stopped by its pid when the script ends, failed or not. A system server on
# 3050 is neither used nor disturbed. The saves come from
# tests/scripts/fbserver_saves.py.
#
#   tests/scripts/fbserver_test.sh TEST_API SERVICE MAKE_DEMO FBSERVER_TOOL WORK
# (ctest -R '^fbserver$' runs it with the build's programs and WORK=build/fbserver.)
# FBSERVER_SUITES=0 leaves out the REST suites; FBSERVER_SHARDS sets how many
# test_api processes share them (3); FBSERVER_MODES the modes of 4 to 10
# ("Super SuperClassic").
set -euo pipefail

TEST_API="$1" SERVICE="$2" MAKE_DEMO="$3" TOOL="$4" WORK="$5"
SRC="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
say() { printf '== [%3ds] %s\n' "$SECONDS" "$*"; }
SAVES="$SRC/tests/scripts/fbserver_saves.py"
fail() { printf 'FAILED: %s\n' "$*" >&2; exit 1; }

. "$SRC/scripts/fbserver.sh"
fbserver_check || fail "$FBSERVER_ERROR"

SERVICE_PIDS=()
# The instances before the server they are attached to.
cleanup() {
  [ ${#SERVICE_PIDS[@]} -eq 0 ] || fbserver_stop_pids "${SERVICE_PIDS[@]}"
  fbserver_stop
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM


# ---------------------------------------------------------------- the server
# WORK/cache is kept between runs: the tests' and the demo's $TMPDIR, whose
# schema cache saves building the template databases again.
if [ -d "$WORK" ]; then find "$WORK" -mindepth 1 -maxdepth 1 ! -name cache -exec rm -rf {} +; fi
mkdir -p "$WORK"/{root,lock,tmp,data,cache}
CACHE="$WORK/cache"

# Every fixture is a database of its own: a small page cache each keeps
# opening them cheap.
FBSERVER_MODE=Super fbserver_start "$WORK" 256 || fail "$FBSERVER_ERROR"
if [ ${#AS_SERVER[@]} -eq 0 ]; then
  say "the Firebird server (Super) on $SERVER as $(id -un) (not root: no change of user)"
else
  say "the Firebird server (Super) on $SERVER as the firebird user"
fi

# SQL on a database of the server's folder; prints the rows without headers.
DATA="$WORK/data"
sql() {
  printf '%s\n' "SET HEADING OFF;" "$2" | env -u FIREBIRD "$ISQL" -q -bail "$SERVER:$DATA/$1" |
    sed '/^\s*$/d;s/^\s*//;s/\s*$//'
}

# ---------------------------------------------------------------- 1. the REST suites
chmod 0711 "$CACHE"  # the fixtures' folders below it are the server's to reach
run_suites() {
  # Every suite of the booking_* and mobile_* files (and their instantiations).
  local filter shards shard pids=() ok=1 ran
  filter="$(grep -ho '^\(TEST\|TEST_F\|TEST_P\|TYPED_TEST\)(\w\+' "$SRC"/tests/api/booking_*.cpp \
    "$SRC"/tests/api/mobile_*.cpp | sed 's/.*(//' | sort -u | sed 's|.*|&.*:*/&.*|' | paste -sd:)"
  # Shards in parallel: a test spends much of its time waiting for the server.
  shards="${FBSERVER_SHARDS:-3}"
  say "1. test_api booking_* and mobile_* suites through $SERVER ($shards shards)"
  for ((shard = 0; shard < shards; ++shard)); do
    env -u FIREBIRD TMPDIR="$CACHE" CORVANA_TEST_FBSERVER="$SERVER" GTEST_TOTAL_SHARDS="$shards" \
      GTEST_SHARD_INDEX="$shard" "$TEST_API" --gtest_filter="$filter" --gtest_brief=1 >"$WORK/test_api.$shard.out" 2>&1 &
    pids+=($!)
  done
  for ((shard = 0; shard < shards; ++shard)); do
    wait "${pids[$shard]}" || ok=0
  done
  ran="$(cat "$WORK"/test_api.*.out | sed -n 's/^\[==========\] \([0-9]*\) tests from.*/\1/p' | awk '{ n += $1 } END { print n + 0 }')"
  grep -h '^\[  \(PASSED\|FAILED\)' "$WORK"/test_api.*.out
  if [ "$ok" != 1 ] || [ "${ran:-0}" -eq 0 ]; then
    cat "$WORK"/test_api.*.out >&2
    fail "the REST suites through the server (${ran:-0} tests ran)"
  fi
  echo "   ${ran} tests passed through the server"
}
[ "${FBSERVER_SUITES:-1}" = 0 ] || run_suites

# ---------------------------------------------------------------- the demo hotel on the server
# The demo's databases, made in-process in the first instance's folder, move
# to the server's folder; LOOKUP1..4.FDB are copies of the hotel whose
# settings are emptied, for the company lookup.
say "the demo data, moved to the server's folder $DATA"
env -u FIREBIRD TMPDIR="$CACHE" bash -c '. "$1/scripts/demo.sh"; prepare_demo_data "$2" "$3"' \
  _ "$SRC" "$(dirname "$MAKE_DEMO")" "$WORK/inst1" >/dev/null
mv "$WORK/inst1/Tavero/Corvana/Datos/HOTEL.FDB" "$WORK/inst1/Tavero/Corvana/Datos/CORVANA.SISTEMA.FDB" "$DATA/"
rm -rf "$WORK/inst1/Tavero/Corvana/Datos"
for k in 1 2 3 4; do cp "$DATA/HOTEL.FDB" "$DATA/LOOKUP$k.FDB"; done
[ ${#AS_SERVER[@]} -eq 0 ] || chown firebird:firebird "$DATA"/*.FDB
for name in inst2 inst3 look1 look2 look3 look4; do cp -r "$WORK/inst1" "$WORK/$name"; done

# The races' stock, sold on the web: TRI with three rooms (for the last rooms
# of a night) and QUA with five (for saves whose stays all fit).
sql HOTEL.FDB "$(cat <<'SQL'
INSERT INTO TIPOHABITACION (TIPOHABITACION_, TIPOHABITACION, NUM_PLAZAS, NUM_CAMAS, MAXIMO, TIPOVENTAENWEB)
  VALUES ('TRI', 'Triple', 3, 3, 0, 'S');
INSERT INTO TIPOHABITACION (TIPOHABITACION_, TIPOHABITACION, NUM_PLAZAS, NUM_CAMAS, MAXIMO, TIPOVENTAENWEB)
  VALUES ('QUA', 'Cuadruple', 4, 4, 0, 'S');
COMMIT;
SQL
)" >/dev/null
for room in TRI:501 TRI:502 TRI:503 QUA:601 QUA:602 QUA:603 QUA:604 QUA:605; do
  sql HOTEL.FDB "INSERT INTO HABITACION (HABITACION_, HABITACION, TIPOHABITACION_, DISPONIBLE, HABVENTAENWEB, FECHAALTA)
    VALUES ('${room#*:}', 'Web ${room#*:}', '${room%:*}', 'S', 'S', '2020-01-01 00:00:00'); COMMIT;" >/dev/null
done

# An instance's settings: NAME on DATABASE of the server (its HTTP port
# kept, or a free one the first time), a wait for the database bounded by
# WAIT_LIMIT seconds.
WAIT_LIMIT=3
declare -A HTTP_PORT INSTANCE_PID FROM
configure() {
  local product="$WORK/$1/Tavero/Corvana"
  [ -n "${HTTP_PORT[$1]:-}" ] || HTTP_PORT[$1]="$(free_port)"
  "$TOOL" ajuste "$product/CorvanaSvc.ini" Server HttpPort "${HTTP_PORT[$1]}"
  "$TOOL" ajuste "$product/CorvanaSvc.ini" "DB Access" BD "$SERVER:$DATA/$2"
  "$TOOL" ajuste "$product/CorvanaSvc.ini" "DB Access" LimiteEsperaBD "$WAIT_LIMIT"
  "$TOOL" password "$product/CorvanaSvc.ini"
  "$TOOL" ajuste "$product/QEWA.ini" Sistema IPServidor "$SERVER"
  "$TOOL" ajuste "$product/QEWA.ini" Sistema RutaBD "$DATA"
}
start_instance() {  # NAME
  # The instance attaches with the password of its settings file only.
  env -u FIREBIRD -u ISC_USER -u ISC_PASSWORD TMPDIR="$CACHE" CORVANA_COMMON_DATA="$WORK/$1" "$SERVICE" \
    >>"$WORK/$1.out" 2>&1 &
  INSTANCE_PID[$1]=$!
  SERVICE_PIDS+=($!)
}
answers() {  # NAME...: each answers a search
  local name
  for name in "$@"; do
    wait_port "${HTTP_PORT[$name]}" 30 "${INSTANCE_PID[$name]}" &&
      curl -sk -o /dev/null --max-time 10 "https://127.0.0.1:${HTTP_PORT[$name]}/cloud/service/TCorvanaSvc/GetTiposTarjetaJSON" ||
      { cat "$WORK/$name.out" "$WORK/$name"/Tavero/Corvana/CorvanaSvc_*.log >&2 2>/dev/null; fail "instance $name did not answer"; }
  done
}
stop_instances() {  # NAME...
  local name pids=()
  for name in "$@"; do pids+=("${INSTANCE_PID[$name]}"); done
  fbserver_stop_pids "${pids[@]}"
}
# The instances' logs are Windows-1252 text.
log_lines() {  # PATTERN NAME...: the lines of their logs that hold PATTERN
  local pattern="$1" name
  shift
  for name in "$@"; do LC_ALL=C grep -ah -- "$pattern" "$WORK/$name"/Tavero/Corvana/CorvanaSvc_*.log || true; done
}
log_length() {  # NAME: the lines its log holds now
  cat "$WORK/$1"/Tavero/Corvana/CorvanaSvc_*.log 2>/dev/null | wc -l
}
# NAME FROM DATABASE [ALLOWED]: how the instance logged an outage of
# DATABASE after line FROM of its log: "LOST/BACK/OTHERS", the lines saying
# the database is lost, those saying it is back, and the other error lines
# (but those holding ALLOWED), which are printed on stderr.
outage_lines() {
  local lines lost back others
  lines="$(cat "$WORK/$1"/Tavero/Corvana/CorvanaSvc_*.log | tail -n +$(($2 + 1)))"
  lost="$(LC_ALL=C grep -ac "Sin conexi.n con la base de datos $SERVER:$DATA/$3" <<<"$lines" || true)"
  back="$(LC_ALL=C grep -ac "La base de datos $SERVER:$DATA/$3 responde de nuevo" <<<"$lines" || true)"
  others="$(LC_ALL=C grep -a ', 2, ' <<<"$lines" | LC_ALL=C grep -av "Sin conexi.n con la base de datos" |
    LC_ALL=C grep -av -- "${4:-^$}" || true)"
  [ -z "$others" ] || printf '%s\n' "$others" | head -n 5 | cut -c 1-300 | sed 's/^/     /' >&2
  echo "$lost/$back/$(grep -c . <<<"$others" || true)"
}
# OUT WHAT: every instance answers a search within 5 s (of WHAT: now), each
# one's time in OUT; the load of saves (LOAD_PID) goes on 2 s more and ends.
answers_again_and_load_ends() {
  local ok=1
  python3 "$SAVES" back "$PORTS" 5 >"$1" || ok=0
  sed 's/^\([0-9]*\)\t\([0-9.]*\)\t\(.*\)/   the instance on port \1: \3 after \2 s/' "$1"
  check "every instance answers within 5 s of $2" [ "$ok" = 1 ]
  sleep 2
  touch "$WORK/load.stop"
  wait "$LOAD_PID" || fail "the load of saves"
}
# WHAT DATABASE NAME...: each instance logged the outage of DATABASE after
# line FROM[NAME] of its log once, its end once, and no other error line.
outage_once() {
  local what="$1" database="$2" name counts
  shift 2
  for name in "$@"; do
    counts="$(outage_lines "$name" "${FROM[$name]}" "$database")"
    echo "   $name logged the $what ${counts%%/*} time(s), its end $(cut -d/ -f2 <<<"$counts") time(s), other error lines ${counts##*/}"
    check "$name logs the $what once, its end once, no other error line" [ "$counts" = 1/1/0 ]
  done
}
# A statement run again on a cursor its failed attachment left open.
reopened_cursors() {
  log_lines "Attempt to reopen an open cursor" inst1 inst2 inst3 | wc -l
}

# ---------------------------------------------------------------- 2. the company lookup
# lookK's BD names LOOKUPK.FDB through the server; CONEXIONBD row 10+K names
# it in another form, under number 10+K: its empty settings take "<10+K>QEWA.ini".
say "2. the company lookup of four instances with BD=$SERVER:path"
i=0
for form in localhost "$(hostname)" quoted blanks; do
  i=$((i + 1))
  ip=127.0.0.1 path="$DATA/LOOKUP$i.FDB"
  case "$form" in
    quoted) path="\"$path\"" ;;
    blanks) path="$path   " ;;
    *) ip="$form" ;;
  esac
  "$TOOL" empresa "$SERVER:$DATA/CORVANA.SISTEMA.FDB" $((10 + i)) $((10 + i)) "$ip" "$PORT" "$path"
  sql "LOOKUP$i.FDB" "DELETE FROM CONFIG; COMMIT;" >/dev/null
  "$TOOL" ajuste "$WORK/look$i/Tavero/Corvana/$((10 + i))QEWA.ini" Empresa Numero $((10 + i))
  "$TOOL" ajuste "$WORK/look$i/Tavero/Corvana/0QEWA.ini" Empresa Numero 0
  configure "look$i" "LOOKUP$i.FDB"
done
# The first one makes the service's system database the others then open.
start_instance look1
answers look1
for i in 2 3 4; do start_instance "look$i"; done
answers look2 look3 look4
lookup_ok=1
i=0
for form in localhost "host name" "quoted path" "trailing blanks"; do
  i=$((i + 1))
  numero="$(sql "LOOKUP$i.FDB" "SELECT OPTIONVALUE FROM CONFIG WHERE OPTIONNAME='Numero';")"
  echo "   the row by $form: the instance took \"${numero:-none}QEWA.ini\" (expected \"$((10 + i))QEWA.ini\")"
  [ "$numero" = $((10 + i)) ] || lookup_ok=0
done
stop_instances look1 look2 look3 look4
[ "$lookup_ok" = 1 ] || fail "the company lookup of an instance with BD=host/port:path"

# ---------------------------------------------------------------- the checks of 3 to 7
# Pairs of live bookings that hold one room on a common night.
double_booked() {
  sql HOTEL.FDB "$(cat <<'SQL'
SELECT COUNT(*) FROM DETALLERESERVA_HOTEL A
  JOIN RESERVA_HOTEL RA ON RA.TIPO_=A.TIPO_ AND RA.SERIE_=A.SERIE_ AND RA.RESERVAHOTEL_=A.RESERVAHOTEL_
  JOIN DETALLERESERVA_HOTEL B ON B.HABITACION_=A.HABITACION_
   AND (B.TIPO_<>A.TIPO_ OR B.SERIE_<>A.SERIE_ OR B.RESERVAHOTEL_<>A.RESERVAHOTEL_)
   AND A.FECHAIN_DETALLE<B.FECHAOUT_DETALLE AND B.FECHAIN_DETALLE<A.FECHAOUT_DETALLE
  JOIN RESERVA_HOTEL RB ON RB.TIPO_=B.TIPO_ AND RB.SERIE_=B.SERIE_ AND RB.RESERVAHOTEL_=B.RESERVAHOTEL_
WHERE COALESCE(RA.ANULADA, 'N')<>'S' AND COALESCE(RB.ANULADA, 'N')<>'S';
SQL
)"
}
# RESULTS TAG: what fbserver_saves.py printed against what is stored; prints
# the counts of each outcome and every disagreement; false on one.
agree() {
  sql HOTEL.FDB "SELECT TITULAR || ' ' || LOCALIZADOR_ FROM RESERVA_HOTEL WHERE TITULAR STARTING WITH '$2-';" \
    >"$1.stored"
  awk -F'\t' -v stored="$1.stored" '
    BEGIN { while ((getline line < stored) > 0) { split(line, f, " "); held[f[1]] = f[2] } }
    { n[$2]++ }
    $2 == "saved" && held[$1] != $3 { print "   answered saved, not stored: " $1 " " $3; bad++ }
    $2 == "failed" && ($1 in held) { print "   answered failed, stored: " $1 " (" $3 ")"; bad++ }
    END { printf "   saved %d, failed %d, unanswered %d\n", n["saved"], n["failed"], n["unanswered"]; exit bad > 0 }' "$1"
}
# The refusals the three hotel instances logged for a key or lock conflict.
conflicts() {
  log_lines ", 2, " inst1 inst2 inst3 | grep -ciE 'PRIMARY or UNIQUE KEY|lock conflict|update conflicts|deadlock|Otra reserva' || true
}
# PAGES DATABASE RELATION: writes the records of every data page of the
# relation over with bytes no record decompresses from, the pages as they
# were kept in PAGES; "restore" as the first word writes PAGES back instead.
corrupt_pages() {
  python3 - "$@" <<'PY'
import struct, sys
args = sys.argv[1:]
restore = args[0] == "restore"
if restore:
    args = args[1:]
pages_file, db, rel = args[0], args[1], int(args[2]) if len(args) > 2 else 0
with open(db, "r+b") as f:
    size = struct.unpack_from("<H", f.read(18), 16)[0]  # the header page's page size
    if restore:
        saved = open(pages_file, "rb").read()
        for i in range(0, len(saved), 4 + size):
            (n,) = struct.unpack_from("<I", saved, i)
            f.seek(n * size)
            f.write(saved[i + 4:i + 4 + size])
        sys.exit(0)
    f.seek(0, 2)
    kept = open(pages_file, "wb")
    for n in range(f.tell() // size):
        f.seek(n * size)
        page = bytearray(f.read(size))
        if page[0] != 5 or struct.unpack_from("<H", page, 20)[0] != rel:  # a data page of the relation
            continue
        kept.write(struct.pack("<I", n) + page)
        for k in range(struct.unpack_from("<H", page, 22)[0]):
            offset, length = struct.unpack_from("<HH", page, 24 + 4 * k)
            page[offset + 14:offset + length] = b"\x7f" * max(0, length - 14)
        f.seek(n * size)
        f.write(page)
    print(kept.tell() // (4 + size))
PY
}
countries() {  # NAME: whether the instance lists the countries
  curl -sk --max-time 30 "https://127.0.0.1:${HTTP_PORT[$1]}/cloud/service/TCorvanaSvc/GetPaisesJSON" | grep -q CODIGO_PAIS
}
room_types() {  # NAME: whether the instance lists the room types
  curl -sk --max-time 30 "https://127.0.0.1:${HTTP_PORT[$1]}/cloud/service/TCorvanaSvc/GetTiposHabitacionJSON" |
    grep -q TIPOHAB
}
# 9. inst1 and inst2 get calls, inst3 none once it has answered one (it
# keeps the attachments of that call).
BAD_PAGES=20
bugcheck_recovered() {
  say "9. three instances on a copy of the hotel with corrupt PAIS pages ($MODE), inst3 quiet: bugchecks for $BAD_PAGES s, then the pages written back"
  cp "$DATA/HOTEL.FDB" "$DATA/BUG.FDB"
  [ ${#AS_SERVER[@]} -eq 0 ] || chown firebird:firebird "$DATA/BUG.FDB"
  local rel pages name t0 waited asked=0 failed=0
  rel="$(sql BUG.FDB "SELECT RDB\$RELATION_ID FROM RDB\$RELATIONS WHERE RDB\$RELATION_NAME='PAIS';")"
  pages="$(corrupt_pages "$WORK/BUG.pages" "$DATA/BUG.FDB" "$rel")"
  echo "   $pages data pages of PAIS made corrupt"
  for name in inst1 inst2 inst3; do
    configure "$name" BUG.FDB
    for f in "$WORK/$name"/Tavero/Corvana/CorvanaSvc_*.log; do [ -f "$f" ] && mv "$f" "$f.before-bug-$MODE"; done
    FROM[$name]=0
    start_instance "$name"
  done
  answers inst1 inst2 inst3
  for name in inst1 inst2 inst3; do room_types "$name" || fail "instance $name did not list the room types"; done
  t0=$SECONDS
  while [ $((SECONDS - t0)) -lt "$BAD_PAGES" ]; do
    for name in inst1 inst2; do
      asked=$((asked + 1))
      countries "$name" || failed=$((failed + 1))
    done
    sleep 0.5
  done
  echo "   lists of countries failed: $failed of $asked"
  check "every list of countries on the corrupt pages fails" [ "$failed" = "$asked" ]
  corrupt_pages restore "$WORK/BUG.pages" "$DATA/BUG.FDB"
  t0="$(date +%s.%N)"
  for name in inst1 inst2; do
    until countries "$name"; do
      awk -v t0="$t0" -v t="$(date +%s.%N)" 'BEGIN { exit !(t - t0 < 30) }' || break
      sleep 0.2
    done
  done
  waited="$(awk -v t0="$t0" -v t="$(date +%s.%N)" 'BEGIN { printf "%.1f", t - t0 }')"
  if countries inst1 && countries inst2; then
    echo "   inst1 and inst2 answer again $waited s after the pages were written back, inst3 asked nothing (load average $(cut -d' ' -f1-3 /proc/loadavg))"
  else
    echo "   FAILED: not both answer $waited s after the pages were written back" >&2
  fi
  check "both busy instances answer again within 5 s of the pages written back, without a restart" \
    awk -v w="$waited" 'BEGIN { exit !(w <= 5) }'
  check "both busy instances answer again after the bugcheck" countries inst1
  check "both busy instances answer again after the bugcheck" countries inst2
  # The end is told at the first call that ends well 10 s after the last
  # bugcheck; the quiet instance's is its next call.
  sleep 11
  for name in inst1 inst2; do countries "$name" || true; done
  room_types inst3 || true
  outage_once bugcheck BUG.FDB inst1 inst2
  counts="$(outage_lines inst3 0 BUG.FDB)"
  echo "   the quiet inst3 logged the failure ${counts%%/*} time(s), its end $(cut -d/ -f2 <<<"$counts") time(s), other error lines ${counts##*/}"
  check "the quiet inst3 logs the bugcheck it met once and its end once, no other error line" \
    [ "$counts" = 1/1/0 -o "$counts" = 0/0/0 ]
  check "no statement ran again on a cursor left open" [ "$(reopened_cursors)" = 0 ]
  stop_instances inst1 inst2 inst3
  rm -f "$DATA/BUG.FDB"
}

# ---------------------------------------------------------------- 7. a frozen server
# Saves, searches and health checks on the three while the server is stopped
# (SIGSTOP) for FROZEN seconds, then goes on (SIGCONT). The times are seconds
# since the epoch; a call "meets" the freeze when it was sent before the
# server went on and answered after it froze.
FROZEN=10
frozen_server() {
  say "7. saves, searches and health checks while the server is frozen for $FROZEN s (a wait for the database bounded by $WAIT_LIMIT s)"
  local name t_stop t_cont calls watch
  for name in inst1 inst2 inst3; do FROM[$name]="$(log_length "$name")"; done
  rm -f "$WORK/load.stop"
  calls="$WORK/calls7.$M.out" watch="$WORK/watch7.$M.out"
  python3 "$SAVES" load "$PORTS" "${M}7" "$((DNI + 50000))" "$WORK/load.stop" QUA $((1400 + 400 * m)) 6 "$calls" \
    >"$WORK/load7.$M.out" &
  LOAD_PID=$!
  python3 "$SAVES" watch "$PORTS" "$WORK/load.stop" "$watch" &
  local watch_pid=$!
  sleep 4
  t_stop="$(date +%s.%N)"
  fbserver_pause
  sleep "$FROZEN"
  t_cont="$(date +%s.%N)"
  fbserver_resume
  answers_again_and_load_ends "$WORK/back7.$M.out" "the server going on"
  wait "$watch_pid" || fail "the health checks"
  echo "   load average $(cut -d' ' -f1-3 /proc/loadavg)"
  # Calls that met the freeze: how many of each kind, the longest wait, the
  # saves answered once the server went on because their commit met the
  # freeze (the instance says so: "La conexión se perdió al confirmar la
  # reserva <locator>, que quedó guardada"), and the calls answered late.
  local n_search most_search n_save most_save after late
  log_lines "La conexi.n se perdi. al confirmar la reserva" inst1 inst2 inst3 |
    LC_ALL=C sed -n 's/.*confirmar la reserva \([0-9A-Za-z]*\),.*/\1/p' >"$WORK/commits7.$M.out"
  read -r n_search most_search n_save most_save after late < <(awk -F'\t' -v s="$t_stop" -v c="$t_cont" -v b="$WAIT_LIMIT" '
    FILENAME != ARGV[2] { confirmed[$1] = 1; next }
    $3 < c && $3 + $4 > s {
      n[$2]++; if ($4 > most[$2]) most[$2] = $4
      if ($4 > b + 2) {
        if ($2 == "save" && $5 == "saved" && ($6 in confirmed)) after++
        else { late++; print "     late: " $0 > "/dev/stderr" }
      }
    }
    END { printf "%d %.1f %d %.1f %d %d\n", n["search"], most["search"], n["save"], most["save"], after, late }' \
    "$WORK/commits7.$M.out" "$calls")
  echo "   met the freeze: $n_search searches (the longest $most_search s), $n_save saves (the longest $most_save s; $after whose commit met it, answered once the server went on); answered later than $((WAIT_LIMIT + 2)) s: $late"
  check "every call that met the freeze answered within the limit + 2 s (but a save whose commit met it)" [ "$late" = 0 ]
  # The health method: how many instances said false while frozen and the
  # latest first false, the longest check, the true answers asked after the
  # limit + 1 s and before the server went on.
  local said last most wrong
  read -r said last most wrong < <(awk -F'\t' -v s="$t_stop" -v c="$t_cont" -v b="$WAIT_LIMIT" '
    $2 < c && $2 + $3 > s { if ($3 > most) most = $3 }
    $2 >= s && $2 < c && $4 == "false" && (!($1 in first) || $2 + $3 < first[$1]) { first[$1] = $2 + $3 }
    $2 > s + b + 1 && $2 + $3 < c && $4 == "true" { wrong++ }
    END { worst = 0; for (p in first) { n++; if (first[p] - s > worst) worst = first[p] - s }
          printf "%d %.1f %.1f %d\n", n, worst, most, wrong }' "$watch")
  echo "   the health method: $said of 3 said false, the last $last s after the freeze; the longest check $most s; true while frozen: $wrong"
  check "the health method says false within the limit + 1 s" \
    awk -v n="$said" -v t="$last" -v b="$WAIT_LIMIT" 'BEGIN { exit !(n == 3 && t <= b + 1) }'
  check "the health method answers within the limit + 2 s, never true while frozen" \
    awk -v t="$most" -v w="$wrong" -v b="$WAIT_LIMIT" 'BEGIN { exit !(t <= b + 2 && w == 0) }'
  check "the answers of the saves across the freeze agree with the database" agree "$WORK/load7.$M.out" "${M}7"
  check "saves stored after the freeze" grep -q $'\tsaved\t' <(tail -n 12 "$WORK/load7.$M.out")
  outage_once "frozen server" HOTEL.FDB inst1 inst2 inst3
}

# ---------------------------------------------------------------- 10. a slow request on a quiet instance
# inst3 alone, quiet (no call since it answered one), gets one save whose
# booking insert a trigger holds SLOW s, longer than the limit, while the
# server answers everything else: the request is slow, not the database
# lost. The save is stored and answered as saved after SLOW s, the health
# method never says false meanwhile, the log says "Petición lenta ..."
# (naming the insert) and no "Sin conexión ...", and the next searches all
# answer.
SLOW=5
slow_request() {
  say "10. a save held $SLOW s by a trigger on the quiet inst3 ($MODE, a limit of $WAIT_LIMIT s): a slow request, not a lost database"
  sql HOTEL.FDB "$(cat <<SQL
CREATE SEQUENCE G_PRUEBA_LENTA;
SET TERM ^;
CREATE TRIGGER T_PRUEBA_LENTA FOR RESERVA_HOTEL BEFORE INSERT AS
  DECLARE desde TIMESTAMP;
  DECLARE n BIGINT;
BEGIN
  IF (GEN_ID(G_PRUEBA_LENTA, 0) > 0) THEN
  BEGIN
    n = GEN_ID(G_PRUEBA_LENTA, -1);
    desde = CAST('NOW' AS TIMESTAMP);
    WHILE (DATEDIFF(MILLISECOND FROM desde TO CAST('NOW' AS TIMESTAMP)) < $SLOW * 1000) DO
      desde = desde;
  END
END^
SET TERM ;^
COMMIT;
SQL
)" >/dev/null
  configure inst3 HOTEL.FDB
  FROM[inst3]="$(log_length inst3)"
  start_instance inst3
  answers inst3
  sleep 3  # quiet: its pool has asked the database on its own since
  sql HOTEL.FDB "ALTER SEQUENCE G_PRUEBA_LENTA RESTART WITH 1; COMMIT;" >/dev/null
  local port="${HTTP_PORT[inst3]}" watch="$WORK/watch10.$M.out" out="$WORK/slow10.$M.out" watch_pid
  rm -f "$WORK/load.stop"
  python3 "$SAVES" watch "$port" "$WORK/load.stop" "$watch" &
  watch_pid=$!
  python3 "$SAVES" race "$port" "${M}10" "$((DNI + 60000))" 1 QUA $((500 + 10 * m)) 1 >"$out"
  touch "$WORK/load.stop"
  wait "$watch_pid" || fail "the health checks"
  local result took searched=0 answered=0 falses slow lost
  result="$(cut -f2 "$out")" took="$(cut -f4 "$out")"
  for _ in 1 2 3 4 5 6; do
    searched=$((searched + 1))
    ! room_types inst3 || answered=$((answered + 1))
  done
  falses="$(awk -F'\t' '$4 != "true"' "$watch" | wc -l)"
  slow="$(log_lines "Petici.n lenta a la base de datos $SERVER:$DATA/HOTEL.FDB" inst3 | grep -c "RESERVA_HOTEL" || true)"
  lost="$(outage_lines inst3 "${FROM[inst3]}" HOTEL.FDB)"
  echo "   the save: $result after $took s; health checks not true: $falses; slow-request lines naming the insert: $slow; lost/back/other error lines: $lost; searches after it answered: $answered of $searched"
  check "the slow save is stored and answered as saved after its $SLOW s" \
    awk -v r="$result" -v t="$took" -v s="$SLOW" 'BEGIN { exit !(r == "saved" && t >= s) }'
  check "the answer of the slow save agrees with the database" agree "$out" "${M}10"
  check "the health method stays true while a request is slow" [ "$falses" = 0 ]
  check "the slow request is logged as slow, naming its statement" [ "$slow" -ge 1 ]
  check "a slow request is no outage" [ "$lost" = 0/0/0 ]
  check "every search after the slow request answers" [ "$answered" = "$searched" ]
  stop_instances inst3
  sql HOTEL.FDB "DROP TRIGGER T_PRUEBA_LENTA; DROP SEQUENCE G_PRUEBA_LENTA; COMMIT;" >/dev/null
}

FAILED_CHECKS=()
check() {  # WHAT CONDITION...: records WHAT when the condition is false
  local what="$1"
  shift
  "$@" || { FAILED_CHECKS+=("$MODE: $what"); echo "   FAILED: $what" >&2; }
}

# ---------------------------------------------------------------- 3. the log-in bound across instances
# A web account of its own: its right password through inst2, five wrong
# ones through inst1, then the right one through inst2 again from the same
# address, refused: the failures are counted in the hotel database (per
# account and address), not in the instance, and so is the address the
# account logged in from (known to it, whichever instance sees it next).
login_bound() {
  say "3. six failed web log-ins through inst1 refuse the right password from that address through inst2"
  sql HOTEL.FDB "INSERT INTO CLIENTE (CLIENTE_, NOMBRE, EMAIL, PASSWEB) VALUES (99001, 'Bound', 'bound@example.com', 'clave-bound'); COMMIT;" >/dev/null
  login() {  # INSTANCE PASSWORD: the answer's result
    curl -sk --max-time 30 "https://127.0.0.1:${HTTP_PORT[$1]}/cloud/service/TCorvanaSvc/HacerLogin/bound%40example.com/$2" |
      sed -n 's/.*"result":\[\(-\?[0-9]*\)\].*/\1/p'
  }
  local logins counted i
  logins="$(login inst2 clave-bound)"
  for i in 1 2 3 4 5; do logins="$logins $(login inst1 "wrong-$i")"; done
  # An instance writes its counts in batches, at most a second later: a sixth
  # failure once the first wait (1 s) is over, then inst2 within the second
  # wait (2 s) once the batch is written.
  sleep 1.1
  logins="$logins $(login inst1 wrong-6)"
  sleep 1.2
  logins="$logins $(login inst2 clave-bound)"
  counted="$(sql HOTEL.FDB "SELECT FIRST 1 FALLOS FROM INTENTOS_ACCESO WHERE TIPO_='W' AND CLAVE_='bound@example.com' AND DIRECCION_='127.0.0.1' ORDER BY NUMERO_ DESC;")"
  known="$(sql HOTEL.FDB "SELECT COUNT(*) FROM ACCESOS_CORRECTOS WHERE TIPO_='W' AND CLAVE_='bound@example.com' AND DIRECCION_='127.0.0.1';")"
  echo "   the log-ins answered: $logins (expected 99001 0 0 0 0 0 0 0); failures counted in the database: ${counted:-none} (expected 6); its address known there: ${known:-none} (expected 1)"
  check "the log-in bound across two instances" [ "$logins $counted $known" = "99001 0 0 0 0 0 0 0 6 1" ]
}

# ---------------------------------------------------------------- 4 to 7, in each mode
MODES="${FBSERVER_MODES:-Super SuperClassic}"
CURRENT_MODE=Super
m=0
for MODE in $MODES; do
  m=$((m + 1))
  M="${MODE:0:1}${MODE: -1}"  # Sr, Sc
  if [ "$MODE" != "$CURRENT_MODE" ]; then
    fbserver_stop
    FBSERVER_MODE="$MODE" fbserver_start "$WORK" 256 || fail "$FBSERVER_ERROR"
    CURRENT_MODE="$MODE"
  fi
  say "the server in $MODE mode on $SERVER; three instances on HOTEL.FDB"
  "$TOOL" empresa "$SERVER:$DATA/CORVANA.SISTEMA.FDB" 1 1 127.0.0.1 "$PORT" "$DATA/HOTEL.FDB"
  for name in inst1 inst2 inst3; do
    configure "$name" HOTEL.FDB
    for f in "$WORK/$name"/Tavero/Corvana/CorvanaSvc_*.log; do [ -f "$f" ] && mv "$f" "$f.before-$MODE"; done
  done
  for name in inst1 inst2 inst3; do start_instance "$name"; done
  answers inst1 inst2 inst3
  PORTS="${HTTP_PORT[inst1]},${HTTP_PORT[inst2]},${HTTP_PORT[inst3]}"
  DNI=$((73000000 + m * 100000))

  say "4. 20 web saves at once (text and JSON) across the three for the last 3 rooms TRI of a night"
  python3 "$SAVES" race "$PORTS" "${M}4" "$((DNI + 10000))" 20 TRI $((40 + m)) 1 >"$WORK/race4.$M.out"
  check "the answers of the race for the last rooms agree with the database" agree "$WORK/race4.$M.out" "${M}4"
  stored="$(grep -c $'\tsaved\t' "$WORK/race4.$M.out" || true)"
  refused="$(grep -c $'\tfailed\tSE HAN PRODUCIDO ERRORES AL GUARDAR LA RESERVA\t' "$WORK/race4.$M.out" || true)"
  echo "   stored $stored (expected 3), refused with the save's text $refused (expected 17)"
  check "3 of 20 stored for the last rooms" [ "$stored/$refused" = 3/17 ]
  check "no refusal for a key or lock conflict" [ "$(conflicts)" = 0 ]

  say "5. 45 new guests at once across the three, every stay fitting (QUA, 9 nights x 5 rooms)"
  python3 "$SAVES" race "$PORTS" "${M}5" "$((DNI + 20000))" 45 QUA $((60 + 10 * m)) 9 >"$WORK/race5.$M.out"
  check "the answers of the race of new guests agree with the database" agree "$WORK/race5.$M.out" "${M}5"
  stored="$(grep -c $'\tsaved\t' "$WORK/race5.$M.out" || true)"
  echo "   stored $stored of 45; the last answered after $(sort -t$'\t' -k4 -n "$WORK/race5.$M.out" | tail -1 | cut -f4) s"
  [ "$stored" = 45 ] || sed -n '/\tsaved\t/!s/^/   /p' "$WORK/race5.$M.out" | sort -t$'\t' -k3 | head -20 >&2
  check "45 new guests stored, none refused" [ "$stored" = 45 ]
  check "no refusal for a key or lock conflict" [ "$(conflicts)" = 0 ]
  [ "$m" != 1 ] || login_bound

  say "6. saves and searches while the server $([ "$MODE" = Super ] && echo "is killed" || echo "stops") and starts again"
  for name in inst1 inst2 inst3; do FROM[$name]="$(log_length "$name")"; done
  rm -f "$WORK/load.stop"
  python3 "$SAVES" load "$PORTS" "${M}6" "$((DNI + 30000))" "$WORK/load.stop" QUA $((200 + 400 * m)) 6 \
    >"$WORK/load6.$M.out" &
  LOAD_PID=$!
  sleep 4
  if [ "$MODE" = Super ]; then fbserver_kill; else fbserver_stop; fi
  sleep 2
  fbserver_launch || fail "$FBSERVER_ERROR"
  answers_again_and_load_ends "$WORK/back6.$M.out" "the server's return"
  check "the answers of the saves across the restart agree with the database" agree "$WORK/load6.$M.out" "${M}6"
  check "saves stored after the restart" grep -q $'\tsaved\t' <(tail -n 12 "$WORK/load6.$M.out")
  # A booking stored just before the server went whose event and channel
  # push were cut off keeps its warning ("La reserva <locator> quedó
  # guardada, pero sin conexión ..."): the line says what the hotel must push
  # again. A failed call writes none.
  outage_once outage HOTEL.FDB inst1 inst2 inst3
  check "no statement ran again on a cursor left open" [ "$(reopened_cursors)" = 0 ]

  frozen_server

  say "8. 30 saves across the three, one instance killed during them"
  python3 "$SAVES" race "$PORTS" "${M}8" "$((DNI + 40000))" 30 QUA $((150 + 10 * m)) 6 "${INSTANCE_PID[inst3]}" 0.3 \
    >"$WORK/race8.$M.out"
  wait "${INSTANCE_PID[inst3]}" 2>/dev/null || true
  check "the answers of the saves with an instance killed agree with the database" agree "$WORK/race8.$M.out" "${M}8"
  others="$(awk -F'\t' '{ split($1, p, "-"); if (p[2] % 3 != 2) n[$2]++ } END { print n["saved"] + 0 "/" n["failed"] + n["unanswered"] + 0 }' "$WORK/race8.$M.out")"
  echo "   the saves sent to the two others: stored/not $others (expected 20/0)"
  check "the other instances store every save sent to them" [ "$others" = 20/0 ]

  rooms="$(double_booked)"
  echo "   rooms in two overlapping live bookings: $rooms"
  check "no room in two overlapping live bookings" [ "$rooms" = 0 ]
  stop_instances inst1 inst2
  bugcheck_recovered
  slow_request
done

if [ ${#FAILED_CHECKS[@]} -gt 0 ]; then
  printf 'FAILED: %s\n' "${FAILED_CHECKS[@]}" >&2
  exit 1
fi
say "all checks passed"
