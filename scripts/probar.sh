#!/usr/bin/env bash
# Installs what is missing, builds from scratch-safe state and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/instalar-dependencias.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)"
cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
