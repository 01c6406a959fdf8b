#!/usr/bin/env bash
# A private CUPS for the tests: its own cupsd (own configuration, spool and logs in
# one folder, listening only on a Unix socket in that folder), with one cups-pdf
# queue whose PDFs land in that folder. Nothing of the machine's own CUPS is used
# or changed, and several runs can live side by side.
#
#   eval "$(bash scripts/test-cups.sh start)"   # prints the variables the tests read
#   bash scripts/test-cups.sh stop "$SHDGL_TEST_CUPS_DIR"
#
# The tests read CUPS_SERVER (libcups and so Qt list this server's queues),
# SHDGL_TEST_PDF_QUEUE (the queue) and SHDGL_TEST_PDF_OUT (where its PDFs land).
# cupsd runs as root, because the cups-pdf backend only runs as root.
set -euo pipefail

queue_name() { echo "shdgl-pdf-$(basename "$1" | tr -cd 'a-zA-Z0-9')"; }

start() {
  command -v cupsd >/dev/null && [ -x /usr/lib/cups/backend/cups-pdf ] \
    || { echo "test-cups: cups and printer-driver-cups-pdf are not installed" >&2; exit 1; }
  [ "$(id -u)" -eq 0 ] || { echo "test-cups: needs root (cupsd runs the cups-pdf backend as root)" >&2; exit 1; }
  local dir
  dir=$(mktemp -d /tmp/shdgl-cups.XXXXXX)
  chmod 755 "$dir"   # the filters run as lp and read the spool through it
  mkdir -p "$dir"/{spool,cache,state,log,ppd,out,anon}
  chmod 1777 "$dir/spool" "$dir/anon"
  chmod 755 "$dir/out"
  local queue
  queue=$(queue_name "$dir")
  cat >"$dir/cups-files.conf" <<EOF
ServerRoot $dir
RequestRoot $dir/spool
CacheDir $dir/cache
StateDir $dir/state
TempDir $dir/spool
ServerBin /usr/lib/cups
DataDir /usr/share/cups
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
SystemGroup root
User lp
Group lp
EOF
  cat >"$dir/cupsd.conf" <<EOF
LogLevel info
Listen $dir/cups.sock
Browsing No
WebInterface No
DefaultAuthType None
PreserveJobHistory Yes
PreserveJobFiles Yes
<Location />
  Order allow,deny
  Allow localhost
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
  # cups-pdf reads the settings of an instance from /etc/cups/cups-pdf-<instance>.conf
  cat >"/etc/cups/cups-pdf-$queue.conf" <<EOF
Out $dir/out
AnonDirName $dir/anon
Spool $dir/spool
Grp root
Label 2
TitlePref 1
EOF
  /usr/sbin/cupsd -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" >"$dir/log/cupsd.out" 2>&1 &
  echo $! >"$dir/cupsd.pid"
  for _ in $(seq 50); do [ -S "$dir/cups.sock" ] && break; sleep 0.1; done
  [ -S "$dir/cups.sock" ] || { echo "test-cups: cupsd did not start (see $dir/log)" >&2; stop "$dir"; exit 1; }
  if ! CUPS_SERVER="$dir/cups.sock" lpadmin -p "$queue" -E -v "cups-pdf:/$queue" \
      -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd -o printer-error-policy=abort-job >&2; then
    echo "test-cups: the queue could not be created" >&2; stop "$dir"; exit 1
  fi
  cat <<EOF
export SHDGL_TEST_CUPS_DIR=$dir
export CUPS_SERVER=$dir/cups.sock
export SHDGL_TEST_PDF_QUEUE=$queue
export SHDGL_TEST_PDF_OUT=$dir/out
EOF
}

stop() {
  local dir=${1:?folder of the private CUPS}
  if [ -f "$dir/cupsd.pid" ]; then
    local pid
    pid=$(cat "$dir/cupsd.pid")
    kill "$pid" 2>/dev/null || true
    # cupsd writes its state on the way out: its folder goes once it is gone
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  fi
  rm -f "/etc/cups/cups-pdf-$(queue_name "$dir").conf"
  rm -rf "$dir"
}

case "${1:-}" in
  start) start ;;
  stop) stop "${2:-}" ;;
  *) echo "usage: $0 start | stop <folder>" >&2; exit 2 ;;
esac
