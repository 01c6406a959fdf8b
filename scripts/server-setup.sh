#!/usr/bin/env bash
# Prepares this machine as the server of the networked edition: installs Firebird 3's
# server, allows SRP authentication only and requires encryption on the wire, keeps
# every database in one folder of its own, makes the account-set list (main.mdb) and
# the guest that lets workstations list account sets before anyone logs in. Run it
# once as root from a checkout of the program; running it again keeps what exists.
#
#   sudo bash scripts/server-setup.sh [--port 2449] [--folder DIR] [--listen ADDRESS]
#
# The administrator's password is the one Debian made at installation, kept in
# /etc/firebird/3.0/SYSDBA.password (readable by root only); no workstation needs it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
port=3050
folder=/var/lib/shdgl/server
listen=0.0.0.0
while [ $# -gt 0 ]; do
  case "$1" in
    --port) port=${2:?}; shift 2 ;;
    --folder) folder=${2:?}; shift 2 ;;
    --listen) listen=${2:?}; shift 2 ;;
    *) echo "usage: $0 [--port N] [--folder DIR] [--listen ADDRESS]" >&2; exit 2 ;;
  esac
done
[ "$(id -u)" -eq 0 ] || { echo "server-setup: run as root" >&2; exit 1; }
case "$port" in '' | *[!0-9]*) echo "server-setup: --port takes a number" >&2; exit 2 ;; esac
case "$folder" in /*) ;; *) echo "server-setup: --folder takes an absolute path" >&2; exit 2 ;; esac
folder=${folder%/}

# 1. the server, not started before it is configured
if ! dpkg-query -W -f='${Status}' firebird3.0-server 2>/dev/null | grep -q "install ok installed"; then
  printf '#!/bin/sh\nexit 101\n' >/usr/sbin/policy-rc.d
  chmod 755 /usr/sbin/policy-rc.d
  trap 'rm -f /usr/sbin/policy-rc.d' EXIT
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
    firebird3.0-server firebird3.0-utils cmake
  rm -f /usr/sbin/policy-rc.d
  trap - EXIT
fi

# 2. its settings: each key set once, the file's other keys left as they are
conf=/etc/firebird/3.0/firebird.conf
set_key() {
  local key=$1 value=$2
  if grep -qE "^[[:space:]]*$key[[:space:]]*=" "$conf"; then
    sed -i -E "s|^[[:space:]]*$key[[:space:]]*=.*|$key = $value|" "$conf"
  else
    printf '%s = %s\n' "$key" "$value" >>"$conf"
  fi
}
set_key RemoteServicePort "$port"
set_key RemoteBindAddress "$listen"
set_key AuthServer Srp
set_key AuthClient Srp
set_key UserManager Srp
set_key WireCrypt Required
set_key DatabaseAccess "Restrict $folder"

# 3. the folder of the databases: the server's, nobody else's
install -d -o firebird -g firebird -m 0770 "$folder"

# 4. the account-set list, made by the program's own schema steps
# (made inside the folder: the engine on this machine now reaches no other)
if [ ! -e "$folder/main.mdb" ]; then
  work=$(mktemp -d "$folder/.make.XXXXXX")
  cmake -DISQL="$(command -v isql-fb)" -DGFIX="$(command -v gfix)" -DSTEPS="$here/schema/main" \
    -DVERSION_SQL="$here/schema/version.sql" -DOUT="$work/main.mdb" -DLOCKDIR="$work/lock" \
    -P "$here/cmake/MakeDb.cmake"
  install -o firebird -g firebird -m 0660 "$work/main.mdb" "$folder/main.mdb"
  rm -rf "$work"
fi

# 5. the server with these settings
if command -v systemctl >/dev/null && [ -d /run/systemd/system ]; then
  systemctl restart firebird3.0
else
  /etc/init.d/firebird3.0 restart
fi
# shellcheck disable=SC1091
. /etc/firebird/3.0/SYSDBA.password
for _ in $(seq 50); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.2; done

# 6. the guest: it reads the account-set names and folders (ztlb_public, made here)
# and each account set's operator names (czy_public, made by the schema steps),
# nothing else
isql-fb -q -user SYSDBA -password "$ISC_PASSWORD" "127.0.0.1/$port:$folder/main.mdb" <<EOF
create or alter user SHDGL_GUEST password 'shdgl-guest' using plugin Srp;
commit;
EOF
isql-fb -q -bail -user SYSDBA -password "$ISC_PASSWORD" -i "$here/schema/server/main.sql" \
  "127.0.0.1/$port:$folder/main.mdb"

cat <<EOF
The server is ready. Each workstation writes into the [Server] section of its
installation settings file (set/Set.Ini):

[Server]
Host=$(hostname -I 2>/dev/null | awk '{print $1}')
Port=$port
Folder=$folder
EOF
