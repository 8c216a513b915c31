#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs each for SECONDS (default 60).
# Corpora grow in fuzz/corpus/<target>/ (kept between runs; seeds are committed).
set -euo pipefail
SECONDS_EACH=${1:-60}
cd "$(dirname "$0")/.."
BUILD=build-fuzz
CC=clang CXX=clang++ cmake -S . -B $BUILD -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSL_FUZZ=ON >/dev/null
targets=$(ls fuzz/*.cpp | xargs -n1 basename | sed 's/\.cpp$//')
cmake --build $BUILD -j"$(nproc)" --target $(for t in $targets; do printf 'fuzz_%s ' "$t"; done)
export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
status=0
for t in $targets; do
    mkdir -p "fuzz/corpus/$t" "$BUILD/fuzz-new/$t"
    echo "== fuzz_$t for ${SECONDS_EACH}s"
    log="$BUILD/fuzz_$t.log"
    if ! "$BUILD/fuzz_$t" -max_total_time="$SECONDS_EACH" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
        "$BUILD/fuzz-new/$t" "fuzz/corpus/$t" >"$log" 2>&1; then
        echo "   FAILED: see $log"; grep -E 'ERROR|SUMMARY|Test unit written' "$log" | head -5
        status=1
    fi
    grep -E 'DONE' "$log" | tail -1 || true
    echo "   corpus: $(ls "$BUILD/fuzz-new/$t" "fuzz/corpus/$t" | wc -l) inputs"
done
exit $status
