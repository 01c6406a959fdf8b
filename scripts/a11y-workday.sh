#!/usr/bin/env bash
# A working day driven from outside through the accessibility interface (AT-SPI),
# as a screen reader drives it, on a copy of the staged installation under Xvfb;
# then every figure it read is compared with the account set's database.
#   bash scripts/a11y-workday.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
work=$(mktemp -d /tmp/shdgl-a11y.XXXXXX)
cleanup() {
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
day() {
rm -rf "$work/inst" "$work/figures.txt" "$work/status"
cp -r "$build/stage" "$work/inst"
rm -rf "$work/inst/fblock"
mkdir -p "$work/run" && chmod 700 "$work/run"

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
export XDG_RUNTIME_DIR="$work/run" WORK="$work" HERE="$here"

dbus-run-session -- bash -c '
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
  sleep 1
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb "$WORK/inst/shdgl" >"$WORK/app.log" 2>&1 &
  app=$!
  PYTHONPATH="$HERE/tests/a11y" /usr/bin/python3 "$HERE/tests/a11y/workday.py" "$WORK/figures.txt"
  status=$?
  # the day ends with the program closed by its own menu
  for _ in $(seq 100); do kill -0 $app 2>/dev/null || break; sleep 0.1; done
  kill $app 2>/dev/null && { echo "the program did not end"; status=1; }
  echo $status >"$WORK/status"
' 2>&1 | grep -v -e "fd limit" -e "dbind-WARNING" -e "g_object_unref" -e "get_desktop(i)" || true
kill "$xvfb" 2>/dev/null || true
xvfb=
}
# A key the keyboard lost while typing (status 3, said before anything is saved)
# starts the day once more on a fresh copy; every other stop fails at once.
day
if [ "$(cat "$work/status" 2>/dev/null)" = 3 ]; then
  echo "typing lost a key; the day starts again"
  day
fi
if [ "$(cat "$work/status" 2>/dev/null)" != 0 ]; then
  echo "the working day stopped; the program said:"
  tail -20 "$work/app.log"
  exit 1
fi
/usr/bin/python3 "$here/tests/a11y/check.py" "$work/inst" "$work/figures.txt"
