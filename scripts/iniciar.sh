#!/usr/bin/env bash
# Installs what is missing, builds and starts the application on its default database.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/instalar-dependencias.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)"
exec build/telpavidu "$@"
