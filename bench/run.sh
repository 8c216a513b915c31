#!/usr/bin/env bash
# make bench: runs every benchmark program and the whole-game measurements (beside the peer X-Moto), shows each
# program's own detail, then one table of every figure with its baseline, ratio and goal.
set -uo pipefail
BUILD=${1:-build}
# The peer (X-Moto) and the tools that drive its window; without them its column is n/a.
bash tools/install-deps.sh --bench || echo "(the peer could not be installed: its figures are n/a)"
export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
rows=$(mktemp)
trap 'rm -f "$rows"' EXIT
for b in "$BUILD"/bench_*; do
    [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    "$b" 2>&1 | tee >(grep '^ROW' >>"$rows") | grep -v '^ROW' || echo "   ($(basename "$b") failed)"
    echo
done
echo "== the game"
python3 bench/game.py "$BUILD/stuntlane" | grep '^ROW' >>"$rows"
echo
echo "== the ghost of the best run"
python3 bench/ghost.py "$BUILD/stuntlane" | tee >(grep '^ROW' >>"$rows") | grep -v '^ROW' || echo "   (bench/ghost.py failed)"
echo
# The browser build's figures, when it has been built (make web): it needs emscripten and Chromium.
WEB_BUILD=${WEB_BUILD:-build-web}
echo "== the browser build"
if [ -f "$WEB_BUILD/index.wasm" ]; then
    bash tools/web/bench.sh "$WEB_BUILD" | tee >(grep '^ROW' >>"$rows") | grep -v '^ROW' || echo "   (the browser benchmark failed)"
else
    echo "   (no browser build in $WEB_BUILD: make web, then make bench)"
fi
echo
echo "| figure | Stuntlane | X-Moto (or baseline) | ratio | goal |"
echo "|---|---|---|---|---|"
awk -F'\t' '{ ratio = "-"; if ($4 != "-" && $4 != "n/a" && $4 + 0 != 0 && $3 + 0 != 0) ratio = sprintf("%.2f", $3 / $4);
              printf "| %s | %s | %s | %s | %s |\n", $2, $3, $4, ratio, $5 }' "$rows"
echo
echo "== the levels, ridden by the human-like rider (bench/levels.py)"
python3 bench/levels.py "$BUILD/stuntlane"
