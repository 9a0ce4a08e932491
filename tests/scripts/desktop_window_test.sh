#!/usr/bin/env bash
# The one test with a real window: CorvanaSvcConfig on a fixture folder (the
# demo data) on the X server that xvfb-run gives, under a window manager that
# frames its windows (openbox), the screen grabbed by grab_screen; the picture
# must not be blank. A second start brings the main window up, as the tray
# does: its whole frame, title bar and close box included, is on the screen's
# available area. Then SIGTERM ends it cleanly.
#   desktop_window_test.sh <CorvanaSvcConfig> <grab_screen> <corvana_make_demo>
set -euo pipefail
PROGRAMA="$1" CAPTURA="$2" DEMO="$3"
command -v openbox >/dev/null || { echo "openbox not found (scripts/install-deps.sh)" >&2; exit 1; }
DIR=$(mktemp -d)
PID=""
GESTOR=""
fin() {
  if [ -n "$PID" ]; then
    kill -9 "$PID" 2>/dev/null || true
    wait "$PID" 2>/dev/null || true
  fi
  if [ -n "$GESTOR" ]; then
    kill "$GESTOR" 2>/dev/null || true
    wait "$GESTOR" 2>/dev/null || true
  fi
  rm -rf "$DIR"
}
trap fin EXIT

# The main window's frame (x y width height, from its client's place and the
# frame extents the window manager sets) and the available area (x y width
# height); empty while the window is not mapped.
marco() {
  local id="" candidato
  # Of the program's windows of that title, the one mapped and larger than a helper's.
  for candidato in $(xwininfo -root -tree | awk '/"Corvana Web Service"/ { print $1 }'); do
    if xwininfo -id "$candidato" | grep -q IsViewable &&
      [ "$(xwininfo -id "$candidato" | awk '/Width:/ { print $2 }')" -gt 100 ]; then
      id=$candidato
      break
    fi
  done
  [ -n "$id" ] || return 0
  local x y w h bordes
  x=$(xwininfo -id "$id" | awk '/Absolute upper-left X/ { print $4 }')
  y=$(xwininfo -id "$id" | awk '/Absolute upper-left Y/ { print $4 }')
  w=$(xwininfo -id "$id" | awk '/Width:/ { print $2 }')
  h=$(xwininfo -id "$id" | awk '/Height:/ { print $2 }')
  bordes=$(xprop -id "$id" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ' ')
  [ -n "$bordes" ] || bordes=0,0,0,0
  IFS=, read -r izq der arr aba <<<"$bordes"
  echo "$((x - izq)) $((y - arr)) $((w + izq + der)) $((h + arr + aba))" \
    "$(xprop -root _NET_WORKAREA | sed -n 's/.*= *//p' | cut -d, -f1-4 | tr -d ',')"
}

export CORVANA_COMMON_DATA="$DIR/comun" XDG_DATA_HOME="$DIR/usuario" XDG_RUNTIME_DIR="$DIR/run"
mkdir -p "$CORVANA_COMMON_DATA" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
"$DEMO" "$CORVANA_COMMON_DATA" >/dev/null
# No echo page and no update service on the test machine.
INI="$CORVANA_COMMON_DATA/Tavero/Corvana/CorvanaSvc.ini"
printf '[No-Ip]\r\nURLIPPublica=http://127.0.0.1:1/\r\n' >>"$INI"

openbox >/dev/null 2>&1 &
GESTOR=$!
QT_QPA_PLATFORM=xcb "$PROGRAMA" &
PID=$!
# The window is up once the program has run a moment; then the screen is grabbed.
for _ in $(seq 1 40); do
  sleep 0.25
  if ! kill -0 "$PID" 2>/dev/null; then echo "CorvanaSvcConfig ended early" >&2; exit 1; fi
  if QT_QPA_PLATFORM=xcb "$CAPTURA" "$DIR/pantalla.png"; then
    # Brought up by a second start (it ends at once), framed and placed a moment later.
    QT_QPA_PLATFORM=xcb "$PROGRAMA"
    dentro=""
    for _ in $(seq 1 50); do
      sleep 0.1
      medida=$(marco)
      [ -n "$medida" ] || continue
      read -r fx fy fw fh ax ay aw ah <<<"$medida"
      if [ "$fx" -ge "$ax" ] && [ "$fy" -ge "$ay" ] && [ $((fx + fw)) -le $((ax + aw)) ] &&
        [ $((fy + fh)) -le $((ay + ah)) ]; then
        dentro=1
        break
      fi
    done
    if [ -z "$dentro" ]; then
      echo "the main window's frame ${fw:-?}x${fh:-?} at ${fx:-?},${fy:-?} is not within the available area" \
        "${aw:-?}x${ah:-?} at ${ax:-?},${ay:-?}" >&2
      exit 1
    fi
    kill -TERM "$PID"
    for _ in $(seq 1 100); do
      if ! kill -0 "$PID" 2>/dev/null; then
        ESTADO=0; wait "$PID" || ESTADO=$?; PID=""
        [ "$ESTADO" -eq 0 ] || { echo "CorvanaSvcConfig ended with $ESTADO on SIGTERM" >&2; exit 1; }
        exit 0
      fi
      sleep 0.1
    done
    echo "CorvanaSvcConfig did not end on SIGTERM" >&2
    exit 1
  fi
done
echo "the screen stayed blank" >&2
exit 1
