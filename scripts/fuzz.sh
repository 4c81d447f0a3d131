#!/usr/bin/env bash
# Builds the fuzz targets of the file readers with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs each for SEGUNDOS seconds (default 60),
# one after the other. What a run finds (crashes, timeouts, leaks, running out of memory) is
# written under $TELPA_FUZZ_SALIDA (default /tmp/telpavidu-fuzz), outside the repository, as
# the inputs to reproduce it; the corpus grown by the runs is kept there too, and the seeds in
# fuzz/semillas/ are never changed. Exits 1 when a target failed.
# Usage: scripts/fuzz.sh [SEGUNDOS] [OBJETIVO...]   (campana_texto, xlsx, indicadores)
# Reproduce one:  build-fuzz/fuzz/fuzz_xlsx /tmp/telpavidu-fuzz/xlsx/crash-…
set -euo pipefail
cd "$(dirname "$0")/.."
segundos="${1:-60}"
shift || true
objetivos=("$@")
if [ ${#objetivos[@]} -eq 0 ]; then
    objetivos=(campana_texto xlsx indicadores)
fi
salida="${TELPA_FUZZ_SALIDA:-/tmp/telpavidu-fuzz}"

lanzador=()
if command -v ccache > /dev/null; then
    lanzador=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# Only the core library and the targets: no tests, benchmarks or program to build.
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DTELPA_FUZZ=ON -DTELPA_PRUEBAS=OFF -DTELPA_ESTRICTO=ON "${lanzador[@]}" > /dev/null
cmake --build build-fuzz -j2 --target "${objetivos[@]/#/fuzz_}"

# Longest input per target: text and tables a few tens of kilobytes, workbooks more, since a
# zip holds little in few bytes.
declare -A largo=([campana_texto]=65536 [xlsx]=262144 [indicadores]=65536)
fallas=0
for o in "${objetivos[@]}"; do
    mkdir -p "$salida/$o/corpus"
    echo "== $o: $segundos s (hallazgos en $salida/$o)"
    # The grown corpus first: libFuzzer adds what it finds to the first folder only.
    if ! QT_QPA_PLATFORM=offscreen "build-fuzz/fuzz/fuzz_$o" "$salida/$o/corpus" \
        "fuzz/semillas/$o" -max_total_time="$segundos" -max_len="${largo[$o]:-65536}" \
        -rss_limit_mb=2048 -timeout=30 -print_final_stats=1 \
        -artifact_prefix="$salida/$o/" 2> "$salida/$o/registro.txt"; then
        echo "   FALLA: vea $salida/$o/registro.txt y los archivos crash-*, timeout-*, oom-*"
        tail -n 40 "$salida/$o/registro.txt"
        fallas=1
    else
        grep -E "^stat::(number_of_executed_units|peak_rss_mb)" "$salida/$o/registro.txt" |
            sed 's/^/   /'
    fi
done
exit "$fallas"
