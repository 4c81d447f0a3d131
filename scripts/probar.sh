#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds (warnings are errors) and runs every
# test; then builds the core suites with AddressSanitizer and UBSan and runs them again.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/instalar-dependencias.sh

echo "== Formato (clang-format)"
carpetas=(src tests bench)
[ -d fuzz ] && carpetas+=(fuzz)
fuentes=$(find "${carpetas[@]}" -name '*.cpp' -o -name '*.h')
# shellcheck disable=SC2086
clang-format --dry-run --Werror $fuentes

echo "== Compilación y pruebas"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTELPA_ESTRICTO=ON
cmake --build build -j"$(nproc)"
# The suites that use a database run once per engine: the SQLite file and a PostgreSQL server
# of their own, started here and removed at the end.
(cd build && QT_QPA_PLATFORM=offscreen ../scripts/con-postgresql.sh \
    ctest --output-on-failure -j"$(nproc)")

echo "== Núcleo con AddressSanitizer y UBSan"
# Core suites only (they link no widgets); a finding ends the run with a failure.
nucleo=(db evaluation formats platform)
cmake -S . -B build-sanitizado -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTELPA_SANITIZAR=ON \
    -DTELPA_ESTRICTO=ON
cmake --build build-sanitizado -j"$(nproc)" --target "${nucleo[@]/#/test_}"
filtro=$(IFS='|'; echo "^(${nucleo[*]})(_postgresql)?\$")
(cd build-sanitizado && \
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    QT_QPA_PLATFORM=offscreen ../scripts/con-postgresql.sh \
    ctest --output-on-failure -j"$(nproc)" -R "$filtro")
