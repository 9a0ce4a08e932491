#!/usr/bin/env bash
# The larger hotel's set-up on a Firebird server of this test's own:
#   1. the REST suites of the booking site and the mobile API (the booking_*
#      and mobile_* tests of test_api) with every fixture database opened
#      through the server;
#   2. two service instances on the demo's databases on that server, and 20
#      web saves split across both for the last 3 free rooms of a stay:
#      exactly 3 stored, 17 refused with the save's own text, none for a key
#      conflict, and no room in two overlapping live bookings;
#   3. an instance whose [DB Access] BD is "host/port:path" finds its company
#      in CONEXIONBD and takes that company's settings file ("<n>QEWA.ini");
#   4. five failed web log-ins through one instance refuse the sixth, with the
#      right password, through the other (the counts live in the database).
#
# The server: /usr/sbin/firebird in Super mode with its own firebird.conf,
# security database, lock and temporary folders under WORK (FIREBIRD,
# FIREBIRD_LOCK, FIREBIRD_TMP), bound to 127.0.0.1 on a free port, run as the
# firebird user (as root; else as the caller), SYSDBA with a password made for
# this run, stopped by its pid when the script ends, failed or not. A system
# server on 3050 is neither used nor disturbed.
#
#   tests/scripts/fbserver_test.sh TEST_API SERVICE MAKE_DEMO FBSERVER_TOOL WORK
# (ctest -R '^fbserver$' runs it with the build's programs and WORK=build/fbserver.)
# FBSERVER_SUITES=0 leaves out the REST suites; FBSERVER_SHARDS sets how many
# test_api processes share them (3).
set -euo pipefail

TEST_API="$1" SERVICE="$2" MAKE_DEMO="$3" TOOL="$4" WORK="$5"
SRC="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
say() { printf '== [%3ds] %s\n' "$SECONDS" "$*"; }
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

# ---------------------------------------------------------------- 2. two instances, one race
# The demo's databases, made in-process in the first instance's folder, move
# to the server's folder; LOOKUP.FDB is a copy of the hotel with empty
# settings, for the company lookup.
INST1="$WORK/inst1/Tavero/Corvana" INST2="$WORK/inst2/Tavero/Corvana" INST3="$WORK/inst3/Tavero/Corvana"
say "2. demo data, moved to the server's folder $DATA"
env -u FIREBIRD TMPDIR="$CACHE" bash -c '. "$1/scripts/demo.sh"; prepare_demo_data "$2" "$3"' \
  _ "$SRC" "$(dirname "$MAKE_DEMO")" "$WORK/inst1" >/dev/null
say "   the company rows, the lookup copy and the race's rooms, through the server"
mv "$INST1/Datos/HOTEL.FDB" "$INST1/Datos/CORVANA.SISTEMA.FDB" "$DATA/"
cp "$DATA/HOTEL.FDB" "$DATA/LOOKUP.FDB"
rm -rf "$INST1/Datos"
[ ${#AS_SERVER[@]} -eq 0 ] || chown firebird:firebird "$DATA"/*.FDB
cp -r "$WORK/inst1" "$WORK/inst2"
cp -r "$WORK/inst1" "$WORK/inst3"

# The company rows at the server's address, the hotel and its lookup copy.
"$TOOL" empresa "$SERVER:$DATA/CORVANA.SISTEMA.FDB" 1 1 127.0.0.1 "$PORT" "$DATA/HOTEL.FDB"
"$TOOL" empresa "$SERVER:$DATA/CORVANA.SISTEMA.FDB" 2 2 127.0.0.1 "$PORT" "$DATA/LOOKUP.FDB"
sql LOOKUP.FDB "DELETE FROM CONFIG; COMMIT;" >/dev/null
"$TOOL" ajuste "$INST3/2QEWA.ini" Empresa Numero 2
"$TOOL" ajuste "$INST3/0QEWA.ini" Empresa Numero 0

# The race's stock: room type TRI, sold on the web, with its three rooms.
sql HOTEL.FDB "$(cat <<'SQL'
INSERT INTO TIPOHABITACION (TIPOHABITACION_, TIPOHABITACION, NUM_PLAZAS, NUM_CAMAS, MAXIMO, TIPOVENTAENWEB)
  VALUES ('TRI', 'Triple', 3, 3, 0, 'S');
INSERT INTO HABITACION (HABITACION_, HABITACION, TIPOHABITACION_, DISPONIBLE, HABVENTAENWEB, FECHAALTA)
  VALUES ('501', 'Triple 501', 'TRI', 'S', 'S', '2020-01-01 00:00:00');
INSERT INTO HABITACION (HABITACION_, HABITACION, TIPOHABITACION_, DISPONIBLE, HABVENTAENWEB, FECHAALTA)
  VALUES ('502', 'Triple 502', 'TRI', 'S', 'S', '2020-01-01 00:00:00');
INSERT INTO HABITACION (HABITACION_, HABITACION, TIPOHABITACION_, DISPONIBLE, HABVENTAENWEB, FECHAALTA)
  VALUES ('503', 'Triple 503', 'TRI', 'S', 'S', '2020-01-01 00:00:00');
COMMIT;
SQL
)" >/dev/null

# instance NAME DATABASE: the settings of instance NAME on the server's
# DATABASE, on a free port, which it prints.
instance() {
  local product="$WORK/$1/Tavero/Corvana" port
  port="$(free_port)"
  "$TOOL" ajuste "$product/CorvanaSvc.ini" Server HttpPort "$port"
  "$TOOL" ajuste "$product/CorvanaSvc.ini" "DB Access" BD "$SERVER:$DATA/$2"
  "$TOOL" password "$product/CorvanaSvc.ini"
  "$TOOL" ajuste "$product/QEWA.ini" Sistema IPServidor "$SERVER"
  "$TOOL" ajuste "$product/QEWA.ini" Sistema RutaBD "$DATA"
  echo "$port"
}
start_instance() {  # NAME PORT
  say "   instance $1 on https://127.0.0.1:$2 (BD=$(sed -n 's/^BD=//p' "$WORK/$1/Tavero/Corvana/CorvanaSvc.ini" | tr -d '\r'))"
  # The instance attaches with the password of its settings file only.
  env -u FIREBIRD -u ISC_USER -u ISC_PASSWORD TMPDIR="$CACHE" CORVANA_COMMON_DATA="$WORK/$1" "$SERVICE" \
    >"$WORK/$1.out" 2>&1 &
  SERVICE_PIDS+=($!)
}
answers() {  # NAME PORT PID
  wait_port "$2" 30 "$3" && curl -sk -o /dev/null --max-time 5 "https://127.0.0.1:$2/cloud/service/TCorvanaSvc/GetTiposTarjetaJSON" ||
    { cat "$WORK/$1.out" "$WORK/$1"/Tavero/Corvana/CorvanaSvc_*.log >&2 2>/dev/null; fail "instance $1 did not answer on $2"; }
}
P1="$(instance inst1 HOTEL.FDB)" P2="$(instance inst2 HOTEL.FDB)" P3="$(instance inst3 LOOKUP.FDB)"
# The first one makes the system database the others then open.
start_instance inst1 "$P1"
answers inst1 "$P1" "${SERVICE_PIDS[0]}"
start_instance inst2 "$P2"
start_instance inst3 "$P3"
answers inst2 "$P2" "${SERVICE_PIDS[1]}"
answers inst3 "$P3" "${SERVICE_PIDS[2]}"

ERROR_TEXT="SE HAN PRODUCIDO ERRORES AL GUARDAR LA RESERVA"
say "   20 web saves at once, split across both instances, each for a new guest, for the last 3 rooms TRI"
python3 - "$P1" "$P2" >"$WORK/race.out" <<'PY'
# One GuardarReserva per thread, each on a TLS connection of its own, all let
# go together; prints each answer's result[0] (or the HTTP failure), one a line.
import datetime, http.client, json, ssl, sys, threading, urllib.parse
ports = [int(p) for p in sys.argv[1:]]
day = lambda n: (datetime.date.today() + datetime.timedelta(days=n)).isoformat()
seg = lambda s: urllib.parse.quote(s, safe="-_.~")
def path(i):
    header = f"Guest {i}--600111222--{day(0)}--0--5--20,5--Llegada tarde--sin ruido"
    customer = (f"DNI--{71000000 + i}R--2015-06-01--Guest{i}--Ruiz--Sanz--M--1980-02-29--724--Calle Mayor 1--"
                "Bilbao--48--16--724--944000000--600000000--48001--guest@example.com--VISA--4111111111111111--"
                "2026-03-31--")
    line = f"[TRI--AD--{day(40)}--{day(43)}--N--N--N--N--N--N--N--0--2--0--2--330--------------]"
    return "/cloud/service/TCorvanaSvc/GuardarReserva/" + "/".join(seg(x) for x in (header, customer, line))
results = [None] * 20
go = threading.Barrier(20)
def save(i):
    c = http.client.HTTPSConnection("127.0.0.1", ports[i % len(ports)], context=ssl._create_unverified_context(),
                                    timeout=60)
    try:
        c.connect()
        go.wait()
        c.request("GET", path(i))
        r = c.getresponse()
        body = r.read().decode("utf-8", "replace")
        results[i] = json.loads(body)["result"][0] if r.status == 200 else f"HTTP {r.status}: {body}"
    except Exception as e:
        results[i] = f"failed: {e}"
    finally:
        c.close()
threads = [threading.Thread(target=save, args=(i,)) for i in range(20)]
for t in threads: t.start()
for t in threads: t.join()
print("\n".join(str(r) for r in results))
PY
stored="$(grep -cE '^[[:alnum:]]{20}$' "$WORK/race.out" || true)"
refused="$(grep -cxF "$ERROR_TEXT" "$WORK/race.out" || true)"
# The instances' logs are Windows-1252 text; a refusal's line names its cause.
refusals() { cat "$INST1"/CorvanaSvc_*.log "$INST2"/CorvanaSvc_*.log | LC_ALL=C grep -a ", 2, $ERROR_TEXT" || true; }
key_conflicts="$(refusals | grep -ciE 'PRIMARY or UNIQUE KEY|lock conflict|update conflicts|deadlock' || true)"
rooms="$(sql HOTEL.FDB "SELECT COUNT(DISTINCT HABITACION_) || '/' || COUNT(*) FROM DETALLERESERVA_HOTEL WHERE TIPOHABITACION_='TRI';")"
double_booked="$(sql HOTEL.FDB "$(cat <<'SQL'
SELECT COUNT(*) FROM DETALLERESERVA_HOTEL A
  JOIN RESERVA_HOTEL RA ON RA.TIPO_=A.TIPO_ AND RA.SERIE_=A.SERIE_ AND RA.RESERVAHOTEL_=A.RESERVAHOTEL_
  JOIN DETALLERESERVA_HOTEL B ON B.HABITACION_=A.HABITACION_
   AND (B.TIPO_<>A.TIPO_ OR B.SERIE_<>A.SERIE_ OR B.RESERVAHOTEL_<>A.RESERVAHOTEL_)
   AND A.FECHAIN_DETALLE<B.FECHAOUT_DETALLE AND B.FECHAIN_DETALLE<A.FECHAOUT_DETALLE
  JOIN RESERVA_HOTEL RB ON RB.TIPO_=B.TIPO_ AND RB.SERIE_=B.SERIE_ AND RB.RESERVAHOTEL_=B.RESERVAHOTEL_
WHERE COALESCE(RA.ANULADA, 'N')<>'S' AND COALESCE(RB.ANULADA, 'N')<>'S';
SQL
)")"
echo "   stored $stored, refused with the save's text $refused, key conflicts logged $key_conflicts," \
     "TRI rooms/lines $rooms, rooms in two overlapping live bookings $double_booked"
race_ok=1
[ "$stored" = 3 ] && [ "$refused" = 17 ] && [ "$key_conflicts" = 0 ] && [ "$rooms" = 3/3 ] && [ "$double_booked" = 0 ] ||
  race_ok=0
if [ "$race_ok" != 1 ]; then
  echo "   the answers: $(sort "$WORK/race.out" | uniq -c | paste -sd';')" >&2
  echo "   the refusals logged:" >&2
  refusals | sed 's/^[^,]*, 2, /   /' | sort | uniq -c >&2
fi

# ---------------------------------------------------------------- 3. the company lookup
# inst3's BD names LOOKUP.FDB through the server; CONEXIONBD names it by IP,
# port and path under number 2: its empty settings take "2QEWA.ini".
numero="$(sql LOOKUP.FDB "SELECT OPTIONVALUE FROM CONFIG WHERE OPTIONNAME='Numero';")"
echo "   3. the instance on $SERVER:$DATA/LOOKUP.FDB took the settings of \"${numero:-none}QEWA.ini\" (expected \"2QEWA.ini\")"
lookup_ok=1
[ "$numero" = 2 ] || lookup_ok=0

# ---------------------------------------------------------------- 4. the log-in bound across instances
# A web account of its own: its right password through inst2, five wrong
# ones through inst1, then the right one through inst2 again from the same
# address, refused: the failures are counted in the hotel database (per
# account and address), not in the instance.
say "4. five failed web log-ins through inst1 refuse the right password from that address through inst2"
sql HOTEL.FDB "INSERT INTO CLIENTE (CLIENTE_, NOMBRE, EMAIL, PASSWEB) VALUES (99001, 'Bound', 'bound@example.com', 'clave-bound'); COMMIT;" >/dev/null
login() {  # PORT PASSWORD: the answer's result
  curl -sk --max-time 30 "https://127.0.0.1:$1/cloud/service/TCorvanaSvc/HacerLogin/bound%40example.com/$2" |
    sed -n 's/.*"result":\[\(-\?[0-9]*\)\].*/\1/p'
}
logins="$(login "$P2" clave-bound)"
for i in 1 2 3 4 5; do logins="$logins $(login "$P1" "wrong-$i")"; done
logins="$logins $(login "$P2" clave-bound)"
counted="$(sql HOTEL.FDB "SELECT FALLOS FROM INTENTOS_ACCESO WHERE TIPO_='W' AND CLAVE_='bound@example.com' AND DIRECCION_='127.0.0.1';")"
echo "   the log-ins answered: $logins (expected 99001 0 0 0 0 0 0); failures counted in the database: ${counted:-none}"
bound_ok=1
[ "$logins" = "99001 0 0 0 0 0 0" ] && [ "$counted" = 5 ] || bound_ok=0

[ "$race_ok" = 1 ] || fail "the race across two instances"
[ "$lookup_ok" = 1 ] || fail "the company lookup of an instance with BD=host/port:path"
[ "$bound_ok" = 1 ] || fail "the log-in bound across two instances"
say "all checks passed"
