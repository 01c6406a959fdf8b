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
         lintian desktop-file-utils appstream)
fi

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
apt_lists_empty() {
  [ -z "$(ls -A /var/lib/apt/lists 2>/dev/null | grep -v -E '^(lock|partial|auxfiles)$')" ]
}

missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if apt_lists_empty || ! apt-cache show "${missing[0]}" >/dev/null 2>&1; then
    $SUDO apt-get update
  fi
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The networked edition's tests run Firebird's server binary privately (scripts/fb-server.sh).
# It is unpacked, not installed: the package would add the system user "firebird", and
# the embedded engine of every test would then hand its lock files to that user.
if [ "${1:-}" = "--with-tests" ]; then
  server_dir=/var/cache/shdgl-tests/firebird-server
  if [ ! -x "$server_dir/usr/sbin/firebird" ] && [ ! -x /usr/sbin/firebird ]; then
    apt_lists_empty && $SUDO apt-get update
    tmp=$(mktemp -d)
    chmod 755 "$tmp"   # apt's download user writes there
    (cd "$tmp" && apt-get download firebird3.0-server)
    $SUDO mkdir -p "$server_dir"
    $SUDO dpkg -x "$tmp"/firebird3.0-server_*.deb "$server_dir"
    rm -rf "$tmp"
  fi
fi
