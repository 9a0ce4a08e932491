# A Firebird server of a caller's own, for the server test and the load
# program (tests/scripts/fbserver_test.sh, bench/booking_search_server.sh).
# Source it; it defines functions (and the folder it is in) only.
#
# /usr/sbin/firebird in Super mode with its own firebird.conf, security
# database, lock and temporary folders under WORK (FIREBIRD, FIREBIRD_LOCK,
# FIREBIRD_TMP), bound to 127.0.0.1 on a free port outside the kernel's
# ephemeral range (free_port), run as the firebird user
# (when the caller is root; else as the caller), SYSDBA with a password made
# for this run. A system server on 3050 is neither used nor disturbed.
#
#   fbserver_check || fail "$FBSERVER_ERROR"
#   fbserver_start WORK [CACHE_PAGES]   # sets SERVER ("127.0.0.1/port"), PORT,
#                                       # FB_PID, AS_SERVER and exports ISC_USER,
#                                       # ISC_PASSWORD; WORK/data is the server's
#   ...
#   fbserver_stop                       # by its pid (the caller's EXIT trap)
#   fbserver_kill                       # SIGKILL, as a crash of the server
#   fbserver_pause / fbserver_resume    # SIGSTOP and SIGCONT: a server that
#                                       # stops answering, and goes on again
#   fbserver_launch                     # the same server again: same port,
#                                       # password, databases (after a stop or kill)
#
# FBSERVER_MODE=SuperClassic in the environment starts that mode instead of Super.

FIREBIRD_BIN=/usr/sbin/firebird
ISQL=isql-fb
FB_PID=""

# Whether the server and its tools are installed; FBSERVER_ERROR says what is missing.
fbserver_check() {
  FBSERVER_ERROR=""
  if [ ! -x "$FIREBIRD_BIN" ]; then
    FBSERVER_ERROR="$FIREBIRD_BIN not found: scripts/install-deps.sh installs firebird3.0-server"
  elif ! command -v "$ISQL" >/dev/null; then
    FBSERVER_ERROR="$ISQL not found (firebird3.0-utils)"
  else
    SYSROOT=""
    local d
    for d in /usr/lib/*/firebird/3.0 /usr/lib/firebird/3.0; do
      [ -d "$d/plugins" ] && [ -f "$d/firebird.msg" ] && { SYSROOT="$d"; break; }
    done
    [ -n "$SYSROOT" ] || FBSERVER_ERROR="no Firebird 3 folder with plugins/ and firebird.msg"
  fi
  [ -z "$FBSERVER_ERROR" ]
}

FBSERVER_SCRIPTS="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# A port of 127.0.0.1 outside the kernel's ephemeral range that nobody holds
# (scripts/free_port.py): no outgoing connection takes it meanwhile, so the
# server gets it now and again after a stop or kill.
free_port() { python3 "$FBSERVER_SCRIPTS/free_port.py"; }

wait_port() {  # PORT SECONDS PID: until the port takes a connection
  local i
  for ((i = 0; i < $2 * 10; ++i)); do
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0
    kill -0 "$3" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

fbserver_stop_pids() {  # PID...: asked to end, killed after 10 seconds
  local pid i
  for pid in "$@"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "$@"; do
    for ((i = 0; i < 100; ++i)); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}

fbserver_stop() {
  # A stopped server (fbserver_pause) could not hear the TERM.
  [ -z "$FB_PID" ] || { kill -CONT "$FB_PID" 2>/dev/null || true; fbserver_stop_pids "$FB_PID"; }
  FB_PID=""
}

fbserver_kill() {
  [ -z "$FB_PID" ] || { kill -KILL "$FB_PID" 2>/dev/null || true; wait "$FB_PID" 2>/dev/null || true; }
  FB_PID=""
}

fbserver_pause() { [ -z "$FB_PID" ] || kill -STOP "$FB_PID"; }
fbserver_resume() { [ -z "$FB_PID" ] || kill -CONT "$FB_PID"; }

# Starts the server on WORK (root/, lock/, tmp/ and data/ made there) with
# CACHE_PAGES pages of cache per database (the Super default without it);
# returns 1 with FBSERVER_ERROR set when it does not answer.
fbserver_start() {
  local work="$1" pages="${2:-}"
  mkdir -p "$work"/{root,lock,tmp,data}
  local root="$work/root" name
  for name in plugins.conf plugins UDF lib firebird.msg; do ln -sfn "$SYSROOT/$name" "$root/$name"; done
  # The engine loads the character sets' module only from a real file.
  mkdir -p "$root/intl"
  cp "$SYSROOT/intl/libfbintl.so" "$root/intl/"
  ln -sfn "$SYSROOT/intl/fbintl.conf" "$root/intl/fbintl.conf"
  : >"$root/databases.conf"
  rm -f "$root/security3.fdb"
  PORT="$(free_port)"
  cat >"$root/firebird.conf" <<EOC
ServerMode = ${FBSERVER_MODE:-Super}
RemoteBindAddress = 127.0.0.1
RemoteServicePort = $PORT
SecurityDatabase = $root/security3.fdb
AuthServer = Srp
UserManager = Srp
WireCrypt = Enabled
UdfAccess = None
${pages:+DefaultDbCachePages = $pages}
EOC
  SERVER="127.0.0.1/$PORT"
  # Read by fbclient for every attachment that names no password.
  export ISC_USER=SYSDBA
  ISC_PASSWORD="$(openssl rand -hex 16)"
  export ISC_PASSWORD

  # SYSDBA's password, set in-process in a security database of our own (isql
  # reads it on stdin: it never shows in a process list).
  local server_env=(env FIREBIRD="$root" FIREBIRD_LOCK="$work/lock" FIREBIRD_TMP="$work/tmp")
  if ! printf "CREATE DATABASE '%s';\nCREATE USER SYSDBA PASSWORD '%s' USING PLUGIN Srp;\nCOMMIT;\n" \
    "$root/security3.fdb" "$ISC_PASSWORD" | "${server_env[@]}" "$ISQL" -q -user SYSDBA >/dev/null; then
    FBSERVER_ERROR="could not make the server's security database in $root"
    return 1
  fi

  : >"$root/firebird.log"
  AS_SERVER=()
  if [ "$(id -u)" -eq 0 ] && id firebird >/dev/null 2>&1; then
    chown -R firebird:firebird "$root/security3.fdb" "$root/firebird.log" "$work/lock" "$work/tmp" "$work/data"
    AS_SERVER=(setpriv --reuid=firebird --regid=firebird --clear-groups)
    if ! "${AS_SERVER[@]}" test -w "$work/data"; then
      FBSERVER_ERROR="the firebird user cannot reach $work/data: every folder above it needs o+x"
      return 1
    fi
  fi
  FBSERVER_WORK="$work"
  fbserver_launch
}

# Runs the server fbserver_start set up (again after fbserver_stop or
# fbserver_kill) and waits until its port takes a connection.
fbserver_launch() {
  local work="$FBSERVER_WORK" root="$FBSERVER_WORK/root"
  (cd "$work" && exec env FIREBIRD="$root" FIREBIRD_LOCK="$work/lock" FIREBIRD_TMP="$work/tmp" "${AS_SERVER[@]}" \
    "$FIREBIRD_BIN") >>"$work/server.out" 2>&1 &
  FB_PID=$!
  if ! wait_port "$PORT" 20 "$FB_PID"; then
    cat "$work/server.out" "$root/firebird.log" >&2
    FBSERVER_ERROR="the server did not answer on $PORT"
    return 1
  fi
}
