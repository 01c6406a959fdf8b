#!/usr/bin/env bash
# A private Firebird 3 server for the tests of the networked edition: its own root
# folder (configuration, security database, lock files, log, databases), listening
# on the loopback only, on a free port, SRP authentication only and encryption on
# the wire required. Nothing of the machine's own Firebird configuration is used or
# changed, and several runs can live side by side.
#
#   eval "$(bash scripts/fb-server.sh start)"   # prints the variables the tests read
#   bash scripts/fb-server.sh stop "$SHDGL_TEST_FB_DIR"
#   bash scripts/fb-server.sh down|up "$SHDGL_TEST_FB_DIR"   # the server away and back
#
# The tests read SHDGL_TEST_FB_HOST and SHDGL_TEST_FB_PORT (where the server
# listens), SHDGL_TEST_FB_FOLDER (the only folder its databases may lie in) and
# SHDGL_TEST_FB_ADMIN_PASSWORD (the administrator's password, made up for this run:
# tests set up account sets and operators with it, as the person who sets up a
# server does; the program never holds it).
set -euo pipefail

FB_LIB=/usr/lib/x86_64-linux-gnu/firebird/3.0
# the installed server, or the one scripts/install-deps.sh --with-tests unpacked
SERVER=/usr/sbin/firebird
[ -x "$SERVER" ] || SERVER=/var/cache/shdgl-tests/firebird-server/usr/sbin/firebird

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

start() {
  [ -x "$SERVER" ] && [ -d "$FB_LIB" ] \
    || { echo "fb-server: no Firebird server binary (scripts/install-deps.sh --with-tests unpacks one)" >&2; exit 1; }
  local dir port password
  dir=$(mktemp -d /tmp/shdgl-fbserver.XXXXXX)
  chmod 700 "$dir"
  mkdir -p "$dir/db" "$dir/lock"
  chmod 700 "$dir/db" "$dir/lock"
  # the engine looks for its configuration, messages and character sets in its root
  # folder: the installed ones, except the two files that make this server private
  for f in "$FB_LIB"/*; do
    case "$(basename "$f")" in
      firebird.conf | databases.conf) ;;
      *) ln -s "$f" "$dir/$(basename "$f")" ;;
    esac
  done
  port=$(free_port)
  password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
  cat >"$dir/firebird.conf" <<EOF
RemoteBindAddress = 127.0.0.1
RemoteServicePort = $port
RemoteAuxPort = 0
ServerMode = Super
AuthServer = Srp
AuthClient = Srp
UserManager = Srp
WireCrypt = Required
SecurityDatabase = $dir/security3.fdb
DatabaseAccess = Restrict $dir/db
IpcName = shdgl_fbserver_$port
EOF
  cat >"$dir/databases.conf" <<EOF
security.db = $dir/security3.fdb
{
	RemoteAccess = false
}
EOF
  # the administrator of this server, with a password made up for the run, and the
  # guest every workstation lists account sets and operators as (its grants come
  # with the schema)
  # (made by the machine's configuration: this server's own restricts it to db/)
  FIREBIRD_LOCK="$dir/lock" isql-fb -q -user SYSDBA >/dev/null <<EOF \
    || { echo "fb-server: no security database" >&2; stop "$dir"; exit 1; }
create database '$dir/security3.fdb';
EOF
  FIREBIRD="$dir" FIREBIRD_LOCK="$dir/lock" isql-fb -q -user SYSDBA "$dir/security3.fdb" <<EOF \
    || { echo "fb-server: the administrator could not be made" >&2; stop "$dir"; exit 1; }
create user SYSDBA password '$password' using plugin Srp;
create user SHDGL_GUEST password 'shdgl-guest' using plugin Srp;
commit;
EOF
  chmod 600 "$dir/security3.fdb"
  echo "$port" >"$dir/port"
  if ! launch "$dir"; then
    echo "fb-server: the server did not start (see $dir/server.log)" >&2
    stop "$dir"
    exit 1
  fi
  cat <<EOF
export SHDGL_TEST_FB_DIR=$dir
export SHDGL_TEST_FB_HOST=127.0.0.1
export SHDGL_TEST_FB_PORT=$port
export SHDGL_TEST_FB_FOLDER=$dir/db
export SHDGL_TEST_FB_ADMIN_PASSWORD=$password
EOF
}

# Runs the server of a folder made by start and waits until it listens.
launch() {
  local dir=$1 port
  port=$(cat "$dir/port")
  FIREBIRD="$dir" FIREBIRD_LOCK="$dir/lock" "$SERVER" >>"$dir/server.log" 2>&1 &
  echo $! >"$dir/server.pid"
  for _ in $(seq 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# Ends the server process and waits until it is gone; its folder stays.
halt() {
  local dir=$1 pid
  [ -f "$dir/server.pid" ] || return 0
  pid=$(cat "$dir/server.pid")
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$pid" 2>/dev/null || true
  rm -f "$dir/server.pid"
}

private_dir() {
  case "$1" in /tmp/shdgl-fbserver.*) ;; *) echo "fb-server: not a private server: $1" >&2; exit 2 ;; esac
}

stop() {
  local dir=${1:?folder of the private server}
  private_dir "$dir"
  halt "$dir"
  rm -rf "$dir"
}

case "${1:-}" in
  start) start ;;
  stop) stop "${2:-}" ;;
  # the server goes away and comes back on the same port with the same databases, as
  # a server that is stopped or loses its network does (the networked edition's tests)
  down) private_dir "${2:-}"; halt "$2" ;;
  up) private_dir "${2:-}"; [ -f "$2/server.pid" ] || launch "$2" || { echo "fb-server: the server did not start again" >&2; exit 1; } ;;
  *) echo "usage: $0 start | stop <folder> | down <folder> | up <folder>" >&2; exit 2 ;;
esac
