#!/usr/bin/env bash
# New guests at once over three service instances on one Firebird server of
# this script's own (scripts/fbserver.sh), as the server test's set-up: the
# demo hotel, a room type QUA of five rooms sold on the web, and N web saves
# (text and JSON, each a new customer, each stay one night that fits) let go
# together over the three (tests/scripts/fbserver_saves.py race), on
# instances started for the run (their pools empty, as in the server test).
# Per server mode, N and run: whether every save was answered as stored and
# is stored, and no room is in two overlapping bookings; the last answer's
# seconds and the median's; the CPU seconds of the server and of the
# instances during the saves; the load average. Then per mode and N the last
# answer of each run.
#
#   bench/new_guests_server.sh [BUILD_DIR] [RUNS]        (build, 3)
# Environment: NEW_GUESTS ("45 90"), FBSERVER_MODES ("Super SuperClassic"),
# CPUS (e.g. "0,1": the server, the instances and the saves pinned to those
# cores with taskset, as on a 2-core machine; none by default).
# Exits 1 when a save is not stored.
set -euo pipefail
SRC="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-$SRC/build}" RUNS="${2:-3}"
if [ -n "${CPUS:-}" ] && [ -z "${NEW_GUESTS_PINNED:-}" ]; then
  NEW_GUESTS_PINNED=1 exec taskset -c "$CPUS" "$0" "$@"
fi
SERVICE="$BUILD/CorvanaSvcService" MAKE_DEMO="$BUILD/corvana_make_demo" TOOL="$BUILD/tests/fbserver_tool"
for p in "$SERVICE" "$MAKE_DEMO" "$TOOL"; do
  [ -x "$p" ] || { echo "no $p: build CorvanaSvcService corvana_make_demo fbserver_tool" >&2; exit 1; }
done
SAVES="$SRC/tests/scripts/fbserver_saves.py"
. "$SRC/scripts/fbserver.sh"
fbserver_check || { echo "$FBSERVER_ERROR" >&2; exit 1; }

WORK="$(mktemp -d "${TMPDIR:-/tmp}/new-guests-server.XXXXXX")"
chmod 0711 "$WORK"
: >"$WORK/last"
PIDS=()
cleanup() {
  [ ${#PIDS[@]} -eq 0 ] || fbserver_stop_pids "${PIDS[@]}"
  fbserver_stop
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
DATA="$WORK/data"
sql() {  # SQL on the hotel through the server; the rows without headers
  printf '%s\n' "SET HEADING OFF;" "$1" | env -u FIREBIRD "$ISQL" -q -bail "$SERVER:$DATA/HOTEL.FDB" |
    sed '/^\s*$/d;s/^\s*//;s/\s*$//'
}

# The demo's databases, made once and copied in for each mode.
mkdir -p "$WORK/cache" "$WORK/demo"
env -u FIREBIRD TMPDIR="$WORK/cache" bash -c '. "$1/scripts/demo.sh"; prepare_demo_data "$2" "$3"' \
  _ "$SRC" "$(dirname "$MAKE_DEMO")" "$WORK/inst1" >/dev/null
mv "$WORK/inst1/Tavero/Corvana/Datos/HOTEL.FDB" "$WORK/inst1/Tavero/Corvana/Datos/CORVANA.SISTEMA.FDB" "$WORK/demo/"
rm -rf "$WORK/inst1/Tavero/Corvana/Datos"
for name in inst2 inst3; do cp -r "$WORK/inst1" "$WORK/$name"; done
declare -A HTTP_PORT

# One mode: the server, the demo hotel with its web room type, three instances.
start_mode() {
  FBSERVER_MODE="$1" fbserver_start "$WORK/server.$1" 256 || { echo "$FBSERVER_ERROR" >&2; exit 1; }
  DATA="$WORK/server.$1/data"
  cp "$WORK/demo/"*.FDB "$DATA/"
  [ ${#AS_SERVER[@]} -eq 0 ] || chown firebird:firebird "$DATA"/*.FDB
  sql "INSERT INTO TIPOHABITACION (TIPOHABITACION_, TIPOHABITACION, NUM_PLAZAS, NUM_CAMAS, MAXIMO, TIPOVENTAENWEB)
    VALUES ('QUA', 'Cuadruple', 4, 4, 0, 'S'); COMMIT;" >/dev/null
  local room name
  for room in 601 602 603 604 605; do
    sql "INSERT INTO HABITACION (HABITACION_, HABITACION, TIPOHABITACION_, DISPONIBLE, HABVENTAENWEB, FECHAALTA)
      VALUES ('$room', 'Web $room', 'QUA', 'S', 'S', '2020-01-01 00:00:00'); COMMIT;" >/dev/null
  done
  "$TOOL" empresa "$SERVER:$DATA/CORVANA.SISTEMA.FDB" 1 1 127.0.0.1 "$PORT" "$DATA/HOTEL.FDB"
}
start_instances() {
  PIDS=()
  local name
  for name in inst1 inst2 inst3; do start_instance "$name"; done
}
stop_instances() {
  fbserver_stop_pids "${PIDS[@]}"
  PIDS=()
}
# An instance on a free port; another port when that one was taken meanwhile
# (other programs connect from free ports too).
start_instance() {  # NAME
  local name="$1" product="$WORK/$1/Tavero/Corvana" try pid
  "$TOOL" ajuste "$product/CorvanaSvc.ini" "DB Access" BD "$SERVER:$DATA/HOTEL.FDB"
  "$TOOL" password "$product/CorvanaSvc.ini"
  "$TOOL" ajuste "$product/QEWA.ini" Sistema IPServidor "$SERVER"
  "$TOOL" ajuste "$product/QEWA.ini" Sistema RutaBD "$DATA"
  for try in 1 2 3 4 5; do
    HTTP_PORT[$name]="$(free_port)"
    "$TOOL" ajuste "$product/CorvanaSvc.ini" Server HttpPort "${HTTP_PORT[$name]}"
    env -u FIREBIRD -u ISC_USER -u ISC_PASSWORD TMPDIR="$WORK/cache" CORVANA_COMMON_DATA="$WORK/$name" "$SERVICE" \
      >>"$WORK/$name.out" 2>&1 &
    pid=$!
    if wait_port "${HTTP_PORT[$name]}" 60 "$pid" &&
      curl -sk -o /dev/null --max-time 60 "https://127.0.0.1:${HTTP_PORT[$name]}/cloud/service/TCorvanaSvc/GetTiposTarjetaJSON"; then
      PIDS+=("$pid")
      return
    fi
    fbserver_stop_pids "$pid"
  done
  cat "$WORK/$name.out" >&2
  echo "instance $name did not answer" >&2
  exit 1
}
cpu_of() {  # PID...: their CPU seconds, user and system, threads included
  local pid
  for pid in "$@"; do cat "/proc/$pid/stat"; done | awk '{ s += $14 + $15 } END { print s / 100 }'
}
# Pairs of live bookings that hold one room on a common night.
double_booked() {
  sql "SELECT COUNT(*) FROM DETALLERESERVA_HOTEL A
    JOIN RESERVA_HOTEL RA ON RA.TIPO_=A.TIPO_ AND RA.SERIE_=A.SERIE_ AND RA.RESERVAHOTEL_=A.RESERVAHOTEL_
    JOIN DETALLERESERVA_HOTEL B ON B.HABITACION_=A.HABITACION_
     AND (B.TIPO_<>A.TIPO_ OR B.SERIE_<>A.SERIE_ OR B.RESERVAHOTEL_<>A.RESERVAHOTEL_)
     AND A.FECHAIN_DETALLE<B.FECHAOUT_DETALLE AND B.FECHAIN_DETALLE<A.FECHAOUT_DETALLE
    JOIN RESERVA_HOTEL RB ON RB.TIPO_=B.TIPO_ AND RB.SERIE_=B.SERIE_ AND RB.RESERVAHOTEL_=B.RESERVAHOTEL_
    WHERE COALESCE(RA.ANULADA, 'N')<>'S' AND COALESCE(RB.ANULADA, 'N')<>'S';"
}

# One race: N saves from day FIRST over N/5 nights (five rooms a night);
# prints the figures and returns 1 when a save is not stored.
race() {  # MODE N RUN FIRST DNI
  local mode="$1" n="$2" run="$3" first="$4" dni="$5" tag out stored
  tag="${mode:0:1}${mode: -1}${n}r${run}"
  out="$WORK/race.$tag"
  local server0 instances0
  server0="$(cpu_of "$FB_PID")" instances0="$(cpu_of "${PIDS[@]}")"
  python3 "$SAVES" race "${HTTP_PORT[inst1]},${HTTP_PORT[inst2]},${HTTP_PORT[inst3]}" "$tag" "$dni" "$n" QUA \
    "$first" $(((n + 4) / 5)) >"$out"
  local cpu
  cpu="$(awk -v a="$server0" -v b="$(cpu_of "$FB_PID")" -v c="$instances0" -v d="$(cpu_of "${PIDS[@]}")" \
    'BEGIN { printf "CPU: server %.1f s, instances %.1f s", b - a, d - c }')"
  stored="$(sql "SELECT COUNT(*) FROM RESERVA_HOTEL WHERE TITULAR STARTING WITH '$tag-';")"
  local twice
  twice="$(double_booked)"
  cut -f4 "$out" | sort -n | awk -v mode="$mode" -v n="$n" -v run="$run" -v stored="$stored" -v cpu="$cpu" \
    -v twice="$twice" -v last="$WORK/last" \
    -v saved="$(grep -c $'\tsaved\t' "$out" || true)" -v load="$(cut -d' ' -f1-3 /proc/loadavg)" '
    { t[NR] = $1 }
    END {
      median = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
      printf "%-12s %3d at once, run %d: answered stored %d, stored %d, rooms booked twice %d; last %.1f s, median %.1f s; %s; load average %s\n",
        mode, n, run, saved, stored, twice, t[NR], median, cpu, load
      printf "%s %d %.1f\n", mode, n, t[NR] >> last
      exit !(saved == n && stored == n && twice == 0)
    }' || { grep -v $'\tsaved\t' "$out" | head -5 >&2; return 1; }
}

echo "new guests at once over three instances; cores: ${CPUS:-all $(nproc)}"
ok=1
for mode in ${FBSERVER_MODES:-Super SuperClassic}; do
  start_mode "$mode"
  first=30 dni=76000000
  for n in ${NEW_GUESTS:-45 90}; do
    for ((run = 1; run <= RUNS; ++run)); do
      start_instances
      race "$mode" "$n" "$run" "$first" "$dni" || ok=0
      stop_instances
      first=$((first + (n + 4) / 5 + 1)) dni=$((dni + 1000))
    done
  done
  fbserver_stop
done
echo "the last answer of each run (s):"
awk '{ k = sprintf("%-12s %3d at once", $1, $2); v[k] = v[k] " " $3; if (!(k in seen)) { seen[k] = 1; o[++n] = k } }
  END { for (i = 1; i <= n; ++i) print "  " o[i] ":" v[o[i]] }' "$WORK/last"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
[ "$ok" = 1 ]
