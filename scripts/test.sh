#!/usr/bin/env bash
# Installs what the build and the tests need, builds everything, runs every test,
# then builds the Debian package and tests it installed (scripts/package-test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --with-tests
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build

# The print tests print on a cups-pdf queue of a private cupsd (Unix socket only);
# the networked edition's tests use a private Firebird server (loopback only). Both
# are started here and stopped when the run ends, however it ends.
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
CUPS_SCRIPT="$(pwd)/scripts/test-cups.sh"
FB_SCRIPT="$(pwd)/scripts/fb-server.sh"
stop_services() {
  [ -n "${SHDGL_TEST_CUPS_DIR:-}" ] && $SUDO bash "$CUPS_SCRIPT" stop "$SHDGL_TEST_CUPS_DIR"
  [ -n "${SHDGL_TEST_FB_DIR:-}" ] && bash "$FB_SCRIPT" stop "$SHDGL_TEST_FB_DIR"
  return 0
}
trap stop_services EXIT
CUPS_ENV=$($SUDO bash "$CUPS_SCRIPT" start)   # fails the run when CUPS does not come up
eval "$CUPS_ENV"
FB_ENV=$(bash "$FB_SCRIPT" start)             # fails the run when the server does not come up
eval "$FB_ENV"
export SHDGL_REQUIRE_CUPS=1 SHDGL_REQUIRE_FBSERVER=1

(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2)
bash scripts/package-test.sh build
