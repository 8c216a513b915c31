#!/usr/bin/env bash
# Runs every benchmark program of a build and prints their tables.
set -euo pipefail
BUILD=${1:-build}
export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
status=0
for b in "$BUILD"/bench_*; do
    [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    "$b" || { echo "   ($(basename "$b") failed)"; status=1; }
    echo
done
exit $status
