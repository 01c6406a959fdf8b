#!/usr/bin/env bash
# Builds the Debian package from the build folder, checks it with lintian, installs
# it, starts the installed program under Xvfb as a throwaway user whose home is a
# fresh temporary folder, sees the account-set chooser and the user's seeded data
# folder, checks that nothing was written outside that home, and removes the
# package again. Run as root after the build (scripts/test.sh calls it).
set -euo pipefail
# installing a package and making a user need root
[ "$(id -u)" -eq 0 ] || exec sudo bash "$0" "$@"
here=$(pwd)
cd "$(dirname "$0")/.."
BUILD=$(cd "$here" && cd "${1:-$PWD/build}" && pwd)   # default: the checkout's build/
APP_ID=example.qitong_soft.shdgl
CHOOSER_TITLE='账套选择'
step() { printf '\n== %s (%ss)\n' "$*" "$SECONDS"; }
fail() { printf 'package test FAILED: %s\n' "$*" >&2; exit 1; }
purge_installed() {
  if dpkg-query -W -f='${Status}' shdgl 2>/dev/null | grep -q "install ok installed"; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -q shdgl >/dev/null
  fi
}

work=$(mktemp -d /tmp/shdgl-pkgtest.XXXXXX)
chmod 711 "$work"   # the user's home lies inside
user="shdgltest$$"
prog_pid="" xvfb_pid=""
cleanup() {
  set +e
  [ -n "$prog_pid" ] && kill "$prog_pid" 2>/dev/null && wait "$prog_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  if id "$user" >/dev/null 2>&1; then
    # whatever the program left running as the throwaway user (nothing, normally)
    for pid in $(pgrep -u "$user"); do kill "$pid"; done
    sleep 0.5
    userdel "$user"
  fi
  purge_installed
  rm -rf "$work"
}
trap cleanup EXIT

step "package"
rm -f "$BUILD"/shdgl_*.deb
(cd "$BUILD" && cpack -G DEB >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$BUILD"/shdgl_*.deb)
dpkg-deb -f "$deb" Package Version Depends
for dep in libqt6widgets6 libqt6sql6-ibase libfbclient2 firebird3.0-server-core fonts-noto-cjk fonts-liberation2 \
           libsodium23 libfreexl1 libxlsxwriter qt6-translations-l10n; do
  dpkg-deb -f "$deb" Depends | grep -q "$dep" || fail "Depends lacks $dep"
done

step "lintian"
# errors fail the test; warnings and notes are printed (the README says why each stays)
lintian --fail-on error --display-info "$deb" || fail "lintian reports an error"

step "install"
# a package left by an interrupted run would make apt keep the old build
purge_installed
DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get install"; }
[ "$(command -v shdgl)" = /usr/bin/shdgl ] || fail "shdgl is not on the PATH"
desktop-file-validate "/usr/share/applications/$APP_ID.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "/usr/share/metainfo/$APP_ID.metainfo.xml" || fail "appstreamcli validate"
for size in 16 22 24 32 48 64 128 256; do
  [ -s "/usr/share/icons/hicolor/${size}x${size}/apps/shdgl.png" ] || fail "no ${size}px icon"
done

step "start the installed program as a fresh user"
home="$work/home"
mkdir -p "$home/.run"
useradd --no-create-home --home-dir "$home" --shell /usr/sbin/nologin "$user"
chown -R "$user:" "$home"
chmod 700 "$home" "$home/.run"
Xvfb -displayfd 5 -nolisten tcp -ac -screen 0 1280x800x24 5>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
display=":$(head -1 "$work/display")"
# a session without a running bus (no bus is autolaunched that would outlive the program)
setpriv --reuid="$user" --regid="$user" --init-groups \
  env -i HOME="$home" XDG_RUNTIME_DIR="$home/.run" DBUS_SESSION_BUS_ADDRESS="unix:path=$home/.run/bus" \
  DISPLAY="$display" PATH=/usr/bin:/bin LANG=C.UTF-8 \
  QT_LOGGING_RULES=shdgl.startup.info=true shdgl >"$work/program.log" 2>&1 &
prog_pid=$!
found=""
for _ in $(seq 120); do
  found=$(DISPLAY="$display" xdotool search --onlyvisible --name "^${CHOOSER_TITLE}\$" 2>/dev/null || true)
  [ -n "$found" ] && break
  kill -0 "$prog_pid" 2>/dev/null || { cat "$work/program.log"; fail "the program ended"; }
  sleep 0.5
done
[ -n "$found" ] || { cat "$work/program.log"; fail "no window titled $CHOOSER_TITLE"; }
echo "window $found: $(DISPLAY="$display" xdotool getwindowname "$found")"

step "the user's data folder"
data="$home/.local/share/shdgl"
for f in data/main.mdb set fblock; do [ -e "$data/$f" ] || fail "$data/$f missing"; done
# the open database's header changes, its size does not
[ "$(stat -c %s "$data/data/main.mdb")" = "$(stat -c %s /usr/lib/shdgl/data/main.mdb)" ] \
  || fail "main.mdb not seeded from the installation"
[ "$(stat -c %a "$data")" = 700 ] || fail "$data is not private"
[ "$(stat -c %a "$data/data/main.mdb")" = 600 ] || fail "main.mdb is not private"
[ "$(stat -c %U "$data/data/main.mdb")" = "$user" ] || fail "main.mdb does not belong to the user"
# the program ends on SIGTERM as on closing its window
kill "$prog_pid"
for _ in $(seq 40); do kill -0 "$prog_pid" 2>/dev/null || break; sleep 0.25; done
kill -0 "$prog_pid" 2>/dev/null && { kill -9 "$prog_pid"; fail "the program did not end on SIGTERM"; }
wait "$prog_pid" || true
prog_pid=""

step "nothing written outside the user's home"
# an unprivileged user can write only where others may too; /usr/lib/shdgl is
# checked against the package below
stray=$(find /etc /var /opt /srv /tmp /run /dev/shm /home /root \
          -path "$home" -prune -o -user "$user" -print 2>/dev/null || true)
[ -z "$stray" ] || fail "files of the user outside its home: $stray"
dpkg --verify shdgl || fail "installed files changed"
extra=$(comm -13 <(dpkg -L shdgl | sort) <(find /usr/lib/shdgl | sort))
[ -z "$extra" ] || fail "new files in the installation folder: $extra"

step "remove"
purge_installed
[ ! -e /usr/lib/shdgl ] && [ ! -e /usr/bin/shdgl ] || fail "the package left files behind"
echo "package test passed (${SECONDS}s)"
