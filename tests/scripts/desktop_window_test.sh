#!/usr/bin/env bash
# The one test with a real window: CorvanaSvcConfig on a fixture folder (the
# demo data) on the X server that xvfb-run gives, the screen grabbed by
# grab_screen; the picture must not be blank. Then SIGTERM ends it cleanly.
#   desktop_window_test.sh <CorvanaSvcConfig> <grab_screen> <corvana_make_demo>
set -euo pipefail
PROGRAMA="$1" CAPTURA="$2" DEMO="$3"
DIR=$(mktemp -d)
PID=""
fin() {
  if [ -n "$PID" ]; then
    kill -9 "$PID" 2>/dev/null || true
    wait "$PID" 2>/dev/null || true
  fi
  rm -rf "$DIR"
}
trap fin EXIT

export CORVANA_COMMON_DATA="$DIR/comun" XDG_DATA_HOME="$DIR/usuario" XDG_RUNTIME_DIR="$DIR/run"
mkdir -p "$CORVANA_COMMON_DATA" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
"$DEMO" "$CORVANA_COMMON_DATA" >/dev/null
# No echo page and no update service on the test machine.
INI="$CORVANA_COMMON_DATA/Tavero/Corvana/CorvanaSvc.ini"
printf '[No-Ip]\r\nURLIPPublica=http://127.0.0.1:1/\r\n' >>"$INI"

QT_QPA_PLATFORM=xcb "$PROGRAMA" &
PID=$!
# The window is up once the program has run a moment; then the screen is grabbed.
for _ in $(seq 1 40); do
  sleep 0.25
  if ! kill -0 "$PID" 2>/dev/null; then echo "CorvanaSvcConfig ended early" >&2; exit 1; fi
  if QT_QPA_PLATFORM=xcb "$CAPTURA" "$DIR/pantalla.png"; then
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
