#!/usr/bin/env bash
# Installs what the build and the tests need, builds everything, runs every test,
# then builds the Debian package and tests it installed (scripts/package-test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --with-tests
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2)
bash scripts/package-test.sh build
