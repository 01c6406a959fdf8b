#!/usr/bin/env bash
# Installs the Debian packages the program and its tests need. Safe to run again.
set -euo pipefail

PKGS=(
  g++ cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev qt6-translations-l10n
  libqt6sql6-ibase
  firebird3.0-server-core firebird3.0-utils firebird-dev libfbclient2
  zlib1g-dev libsodium-dev libxlsxwriter-dev libfreexl-dev libcups2-dev
  fonts-noto-cjk
  # faces with the metrics of the fonts templates name (Arial, Arial Narrow, Times New Roman,
  # Courier New, Calibri, 宋体, 黑体, 楷体)
  fonts-liberation2 fonts-urw-base35 fonts-crosextra-carlito fonts-arphic-uming fonts-arphic-ukai fonts-wqy-zenhei
  dpkg-dev file
)
# --with-tests: what only the test run needs (LibreOffice reads back exported sheets;
# the working day is driven through the accessibility bus under Xvfb; a private CUPS
# with a cups-pdf queue takes the test print jobs, scripts/test-cups.sh; the package
# test checks the package and runs the installed program on a virtual screen; the
# networked edition's tests run a private Firebird server, scripts/fb-server.sh)
if [ "${1:-}" = "--with-tests" ]; then
  PKGS+=(libreoffice-calc-nogui poppler-utils cups printer-driver-cups-pdf
         xvfb xdotool dbus dbus-bin at-spi2-core python3-pyatspi
         lintian desktop-file-utils appstream firebird3.0-server)
fi

missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
if [ -z "$(ls -A /var/lib/apt/lists 2>/dev/null | grep -v -E '^(lock|partial|auxfiles)$')" ] \
   || ! apt-cache show "${missing[0]}" >/dev/null 2>&1; then
  $SUDO apt-get update
fi
# The server package would start the machine's own Firebird server at once; the
# tests start a private one of their own instead (scripts/fb-server.sh), so nothing may
# start services while these packages are installed.
deny_start=""
if [ ! -e /usr/sbin/policy-rc.d ]; then
  printf '#!/bin/sh\nexit 101\n' | $SUDO tee /usr/sbin/policy-rc.d >/dev/null
  $SUDO chmod 755 /usr/sbin/policy-rc.d
  deny_start=1
fi
status=0
$SUDO apt-get install -y --no-install-recommends "${missing[@]}" || status=$?
[ -n "$deny_start" ] && $SUDO rm -f /usr/sbin/policy-rc.d
exit $status
