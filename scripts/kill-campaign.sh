#!/usr/bin/env bash
# Kill campaign: saves and edits of notes with many lines through the data service,
# each run ended by SIGKILL at a random moment; then the program's next start; then,
# after every trial, every note's line count must agree through the primary key
# index, by a natural scan and with the count the note records, and
# "gfix -v -full" must report nothing. The engine's sweep ("gfix -sweep") then runs
# and everything is checked again: a database the program has started on must not
# let a sweep bring back a killed transaction's rows.
#
#   bash scripts/kill-campaign.sh [-n TRIALS] [-b BUILD_DIR] [-k save|edit|entry|both|backup|template|all] [-s SEED]
#
# "entry" trials kill the delivery note entry window itself (offscreen) while it saves
# note after note as a user does: every note must be whole or absent afterwards
# (bash scripts/kill-campaign.sh -n 50 -k entry).
#
# "backup" trials kill a loop of account-set backups to one file name instead: after
# the next start no temporary backup file may be left, and a file under the chosen
# name must be a complete backup (gbak restores it).
#
# "template" trials kill a loop of template saves (the designer's and the import's:
# data.mdb, then dymb.mdb) instead: after the next start both copies of every template
# must be equal, and "gfix -v -full" must report nothing on data.mdb, dymb.mdb and
# main.mdb (bash scripts/kill-campaign.sh -n 30 -k template).
#
# Prints one "name = value unit" line per figure at the end; the trial log and the
# work folder are kept (their paths are printed). A trial that finds a fault gives
# the next trial a fresh copy of the account set, so faults are counted per trial.
set -euo pipefail

trials=30
build=build
kinds="save edit"
seed=$RANDOM
while getopts "n:b:k:s:" opt; do
  case $opt in
    n) trials=$OPTARG ;;
    b) build=$OPTARG ;;
    k) case $OPTARG in
         both) kinds="save edit" ;; all) kinds="save edit entry backup template" ;;
         save|edit|entry|backup|template) kinds=$OPTARG ;;
         *) echo "-k save|edit|entry|both|backup|template|all" >&2; exit 2 ;;
       esac ;;
    s) seed=$OPTARG ;;
    *) echo "usage: $0 [-n TRIALS] [-b BUILD_DIR] [-k save|edit|entry|both|backup|template|all] [-s SEED]" >&2; exit 2 ;;
  esac
done

here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
cmake --build "$build" --target killtrial -j2 >/dev/null
tool=$(find "$build/tools/killtrial" -maxdepth 1 -name killtrial -type f | head -n1)
[ -x "$tool" ] || { echo "killtrial was not built in $build" >&2; exit 1; }
tool=$(readlink -f "$tool")

work=$(mktemp -d /tmp/kill-campaign.XXXXXX)
export FIREBIRD_LOCK=$work/fblock
mkdir -p "$FIREBIRD_LOCK"
log=$work/trials.log
RANDOM=$seed
echo "# seed $seed, work folder $work" | tee "$log"

# gfix's validation, read-only (-n) so that the check itself mends nothing before
# the sweep. It prints nothing for a sound database, else a summary of "errors" and
# "warnings" lines. Returns 1 on any error (or a failing run, or text that is not
# the summary); warnings are counted in $warned.
validate() {
  local out rc=0
  out=$(gfix -v -full -n "$1" -user sysdba 2>&1) || rc=$?
  warned=0
  [ -z "$out" ] && [ $rc = 0 ] && return 0
  echo "$out" >>"$log"
  grep -q 'Number of .* warnings' <<<"$out" && warned=1
  if [ $rc != 0 ] || grep -q 'Number of .* errors' <<<"$out" \
     || grep -v -e 'Summary of validation errors' -e 'Number of .* warnings' <<<"$out" | grep -q '[^[:space:]]'; then
    return 1
  fi
  return 0
}

declare -A figure

# Backups killed at a random moment: a partial file under the chosen name would pass
# for a good backup, and a temporary file must not outlive the next start.
backup_trials() {
  local base=$work/base-backup inst=$work/inst-backup
  "$tool" setup "$base" >>"$log"
  rm -rf "$inst"; cp -a "$base" "$inst"
  local chosen=$inst/backups/kt.KvBak
  figure[backup_partial_files]=0; figure[backup_complete_files]=0; figure[backup_temp_left_after_start]=0
  figure[backup_killed_mid_write]=0
  for ((t = 1; t <= trials; t++)); do
    rm -f "$chosen"
    out=$work/work.out
    "$tool" work backup "$inst" >"$out" 2>&1 &
    pid=$!
    for _ in $(seq 1 600); do grep -qs '^ready' "$out" && break; sleep 0.05; done
    sleep "$(printf '0.%03d' $((RANDOM % 300)))"
    kill -KILL $pid 2>/dev/null || true
    wait $pid 2>/dev/null || true
    done_before=$(grep -c '^# .* backups' "$out" || true)
    # the kill hit a backup while it wrote: its temporary file is there
    mid=$(find "$inst" -name '*.part' | wc -l)
    [ "$mid" -gt 0 ] && figure[backup_killed_mid_write]=$((figure[backup_killed_mid_write] + 1))
    "$tool" start "$inst" >>"$log" 2>&1 || true
    state=absent
    if [ -e "$chosen" ]; then
      rm -f "$work/probe.fdb"
      if gbak -c "$chosen" "$work/probe.fdb" -user sysdba >>"$log" 2>&1; then
        state=complete; figure[backup_complete_files]=$((figure[backup_complete_files] + 1))
      else
        state=partial; figure[backup_partial_files]=$((figure[backup_partial_files] + 1))
      fi
    fi
    left=$(find "$inst" -name '*.part' | wc -l)
    [ "$left" -gt 0 ] && figure[backup_temp_left_after_start]=$((figure[backup_temp_left_after_start] + 1))
    echo "backup trial $t: backups done=$done_before killed mid-write=$mid chosen name=$state temporary files left after start=$left" | tee -a "$log"
  done
}

# Runs "killtrial work KIND INST" and kills it at a random moment within 0.2 .. 2.2 s
# of writing; $writes is then the number of ten-write steps it reported.
kill_work() {
  local out=$work/work.out pid
  "$tool" work "$1" "$2" $((RANDOM * 32768 + RANDOM)) >"$out" 2>&1 &
  pid=$!
  for _ in $(seq 1 600); do grep -qs '^ready' "$out" && break; sleep 0.05; done
  sleep "$(printf '0.%03d' $((RANDOM % 1000)))"
  sleep "$(printf '%d.%03d' $((RANDOM % 2)) $((RANDOM % 1000)))"
  kill -KILL $pid 2>/dev/null || true
  wait $pid 2>/dev/null || true
  writes=$(grep -c '^# .* writes' "$out" || true)
}

# Template saves killed at a random moment: the two copies must agree after the next
# start, and none of the three databases may be damaged.
template_trials() {
  local base=$work/base-template inst=$work/inst-template
  "$tool" setup "$base" >>"$log"
  rm -rf "$inst"; cp -a "$base" "$inst"
  for k in copies_differ finished_at_start validation_errors; do figure[template_$k]=0; done
  for ((t = 1; t <= trials; t++)); do
    kill_work template "$inst"
    start_out=$("$tool" start "$inst" 2>&1 || true)
    finished=0
    grep -q 'template save finished at start' <<<"$start_out" && finished=1
    figure[template_finished_at_start]=$((figure[template_finished_at_start] + finished))
    differ=0
    "$tool" templates "$inst" >"$work/templates.out" 2>&1 || differ=1
    figure[template_copies_differ]=$((figure[template_copies_differ] + differ))
    bad=0
    for db in "$inst/data/kt/data.mdb" "$inst/data/kt/dymb.mdb" "$inst/data/main.mdb"; do
      validate "$db" || bad=1
    done
    figure[template_validation_errors]=$((figure[template_validation_errors] + bad))
    echo "template trial $t: writes~$((writes * 10)) finished-at-start=$finished copies-differ=$differ validate=$bad" | tee -a "$log"
    if [ $((differ + bad)) -gt 0 ]; then
      { echo "--- templates"; cat "$work/templates.out"; } >>"$log"
      rm -rf "$inst"; cp -a "$base" "$inst"
    fi
  done
}

for kind in $kinds; do
  if [ "$kind" = backup ]; then backup_trials; continue; fi
  if [ "$kind" = template ]; then template_trials; continue; fi
  base=$work/base-$kind
  inst=$work/inst-$kind
  "$tool" setup "$base" >>"$log"
  rm -rf "$inst"; cp -a "$base" "$inst"
  db=$inst/data/kt/data.mdb
  for k in faults_before_sweep validation_errors_before_sweep validation_warnings_before_sweep \
           faults_after_sweep validation_errors_after_sweep repaired_at_start repair_failed_at_start dead_transaction_at_start \
           validation_findings_at_start; do
    figure[${kind}_$k]=0
  done
  for ((t = 1; t <= trials; t++)); do
    kill_work "$kind" "$inst"

    start_out=$("$tool" start "$inst" 2>&1 || true)
    repaired=0
    if grep -q '修复完毕' <<<"$start_out"; then repaired=1; figure[${kind}_repaired_at_start]=$((figure[${kind}_repaired_at_start] + 1)); fi
    if grep -q '修复失败' <<<"$start_out"; then repaired=failed; figure[${kind}_repair_failed_at_start]=$((figure[${kind}_repair_failed_at_start] + 1)); fi
    if grep -q '未完成的事务' <<<"$start_out"; then figure[${kind}_dead_transaction_at_start]=$((figure[${kind}_dead_transaction_at_start] + 1)); fi
    if grep -q 'progress: Number of' <<<"$start_out"; then figure[${kind}_validation_findings_at_start]=$((figure[${kind}_validation_findings_at_start] + 1)); fi

    fault=0
    c1=0; v1=0; c2=0; v2=0
    "$tool" check "$inst" >"$work/check1.out" 2>&1 || c1=1
    validate "$db" || v1=1
    w1=$warned
    gfix -sweep "$db" -user sysdba >>"$log" 2>&1 || true
    "$tool" check "$inst" >"$work/check2.out" 2>&1 || c2=1
    validate "$db" || v2=1
    [ $c1 = 1 ] && figure[${kind}_faults_before_sweep]=$((figure[${kind}_faults_before_sweep] + 1))
    [ $v1 = 1 ] && figure[${kind}_validation_errors_before_sweep]=$((figure[${kind}_validation_errors_before_sweep] + 1))
    [ $w1 = 1 ] && figure[${kind}_validation_warnings_before_sweep]=$((figure[${kind}_validation_warnings_before_sweep] + 1))
    [ $c2 = 1 ] && figure[${kind}_faults_after_sweep]=$((figure[${kind}_faults_after_sweep] + 1))
    [ $v2 = 1 ] && figure[${kind}_validation_errors_after_sweep]=$((figure[${kind}_validation_errors_after_sweep] + 1))
    [ $((c1 + v1 + c2 + v2)) -gt 0 ] && fault=1

    echo "$kind trial $t: writes~$((writes * 10)) repaired=$repaired check=$c1 validate=$v1 warnings=$w1 after-sweep: check=$c2 validate=$v2" | tee -a "$log"
    grep -v 'progress: gbak:' <<<"$start_out" >>"$log" || true
    if [ $fault = 1 ]; then
      { echo "--- check before sweep"; cat "$work/check1.out";
        echo "--- check after sweep"; cat "$work/check2.out"; } >>"$log"
      rm -rf "$inst"; cp -a "$base" "$inst"
    fi
  done
done

echo "# log: $log"
for kind in $kinds; do
  if [ "$kind" = backup ]; then
    echo "kill_backup_trials = $trials trials"
    for k in killed_mid_write partial_files complete_files temp_left_after_start; do echo "kill_backup_$k = ${figure[backup_$k]} trials"; done
    continue
  fi
  if [ "$kind" = template ]; then
    echo "kill_template_trials = $trials trials"
    for k in finished_at_start copies_differ validation_errors; do echo "kill_template_$k = ${figure[template_$k]} trials"; done
    continue
  fi
  echo "kill_${kind}_trials = $trials trials"
  for k in faults_before_sweep validation_errors_before_sweep validation_warnings_before_sweep \
           faults_after_sweep validation_errors_after_sweep repaired_at_start repair_failed_at_start dead_transaction_at_start \
           validation_findings_at_start; do
    echo "kill_${kind}_$k = ${figure[${kind}_$k]} trials"
  done
done
