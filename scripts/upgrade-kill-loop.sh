#!/usr/bin/env bash
# A long loop of kill trials on the upgrade of an account set made by the first
# schema: each trial kills the upgrade (tools/upgradetrial) with SIGKILL at a random
# moment of its share of one upgrade's run, then checks that the account set is
# either upgraded or exactly as before and that the next start says so and finishes.
#
#   bash scripts/upgrade-kill-loop.sh [-n TRIALS] [-b BUILD_DIR]
set -euo pipefail
trials=100
build=build
while getopts "n:b:" opt; do
  case $opt in
    n) trials=$OPTARG ;;
    b) build=$OPTARG ;;
    *) echo "usage: $0 [-n TRIALS] [-b BUILD_DIR]" >&2; exit 2 ;;
  esac
done
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
cmake --build "$build" --target tst_SchemaUpgradeSafety upgradetrial -j2 >/dev/null
build=$(cd "$build" && pwd)
SHDGL_UPGRADE_TRIALS=$trials QT_QPA_PLATFORM=offscreen SHDGL_STAGE_DIR="$build/stage" SHDGL_SOURCE_DIR="$here" \
  SHDGL_BUILD_DIR="$build" "$build/tests/dataservice/tst_SchemaUpgradeSafety" killedHalfWay
