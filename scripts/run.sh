#!/usr/bin/env bash
# Installs what the program needs, builds it and starts it from its staged installation folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target shdgl
exec build/stage/shdgl
