#!/usr/bin/env bash
# Installs what is missing, builds from scratch-safe state and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/instalar-dependencias.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)"
# The suites that use a database run once per engine: the SQLite file and a PostgreSQL server
# of their own, started here and removed at the end.
cd build && QT_QPA_PLATFORM=offscreen ../scripts/con-postgresql.sh \
    ctest --output-on-failure -j"$(nproc)"
