#!/usr/bin/env bash
# Screenshots of a scene (the test scene by default) at the two window sizes we check by
# eye: 1280x720 (16:9) and 2400x1080 (a phone's 20:9), each after FRAMES frames.
#
#   tools/screenshots.sh [BUILD_DIR] [OUT_DIR] [SCENE]
#     BUILD_DIR  where the stuntlane binary is (default: build)
#     OUT_DIR    where the pictures go (default: BUILD_DIR/screenshots)
#     SCENE      a scene name under content/scenes (default: showcase)
#   FRAMES=141 SIZES="1280x720 2400x1080" tools/screenshots.sh
#
# Runs in a virtual X display (xvfb-run) when there is one, otherwise on SDL's offscreen
# driver (EGL, no X server at all). The game plays on a throwaway store, so the player's
# own settings are never touched.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${1:-$ROOT/build}
OUT=${2:-$BUILD/screenshots}
SCENE=${3:-showcase}
FRAMES=${FRAMES:-141}
SIZES=${SIZES:-"1280x720 2400x1080"}
BIN=${STUNTLANE:-$BUILD/stuntlane}

[ -x "$BIN" ] || { echo "screenshots: no game binary at $BIN (build it first: make build)" >&2; exit 1; }
mkdir -p "$OUT"
DATA=$(mktemp -d)
trap 'rm -rf "$DATA"' EXIT
export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
# Smooth edges even on the software renderer, which leaves them off to save time in play.
export SL_MSAA=${SL_MSAA:-4}

status=0
for size in $SIZES; do
    file="$OUT/$SCENE-$size.png"
    rm -f "$file"
    args=(--scene "$SCENE" --frames "$FRAMES" --screenshot "$file" --data "$DATA" --quiet)
    if command -v xvfb-run >/dev/null 2>&1; then
        SL_WINDOW_SIZE=$size xvfb-run -a -s "-screen 0 ${size}x24" "$BIN" "${args[@]}" || true
    else
        SL_WINDOW_SIZE=$size SDL_VIDEODRIVER=offscreen "$BIN" "${args[@]}" || true
    fi
    if [ -s "$file" ]; then
        echo "$file"
    else
        echo "screenshots: no picture for $size" >&2
        status=1
    fi
done
exit $status
