#!/usr/bin/env bash
# The desktop window opens as it was left: the size and full-screen state in the store are
# used at the start and written back as they stand (a full-screen window keeps the size to go
# back to). Runs a real window on SDL's offscreen driver, no display needed.
set -u
BIN=${1:?usage: window.sh path/to/stuntlane}
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
fails=0; passes=0
n=0
# Mesa's GL driver leaves allocations behind when SDL unloads it, which LeakSanitizer reports:
# the sanitizer build does not open windows here.
if grep -q '^SL_SANITIZE:BOOL=ON' "${SL_BUILD_DIR:-$(dirname "$BIN")}/CMakeCache.txt" 2>/dev/null; then
    echo "no windows under AddressSanitizer; skipped"; exit 0
fi
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
unset SL_WINDOW_SIZE
# stored WindowWidth WindowHeight FullScreen (- for none) | after the run
while IFS='|' read -r stored want; do
    n=$((n+1)); d=$T/d$n
    set -- $stored
    for kv in "WindowWidth $1" "WindowHeight $2" "FullScreen $3"; do
        [ "${kv#* }" = - ] || "$BIN" prefs set ${kv% *} int ${kv#* } --data "$d" >/dev/null 2>&1
    done
    if ! "$BIN" --frames 5 --quiet --data "$d" >"$T/out" 2>&1; then
        if grep -q "cannot open its window" "$T/out"; then echo "no window here; skipped"; exit 0; fi
        fails=$((fails+1)); echo "FAIL run with $stored"; head -3 "$T/out"; continue
    fi
    got=$("$BIN" prefs list --data "$d" | awk '$1=="WindowWidth"{w=$4} $1=="WindowHeight"{h=$4} $1=="FullScreen"{f=$4} END{print w, h, f}')
    if [ "$got" = "$want" ]; then passes=$((passes+1)); else fails=$((fails+1)); echo "FAIL $stored: got $got, wanted $want"; fi
done <<'CASES'
- - -|1280 720 0
900 500 -|900 500 0
900 500 1|900 500 1
100 50 0|320 240 0
CASES
echo "$passes passed, $fails failed"
[ "$fails" -eq 0 ]
