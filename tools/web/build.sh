#!/usr/bin/env bash
# Builds the browser version into build-web/: index.html (the page), index.js, index.wasm,
# index.data (the content and fonts), the web app manifest, its icons and the service worker.
# Installs what is missing first (install-deps.sh). The libraries come from the cache folder
# ($SL_WEB_CACHE, default ~/.cache/stuntlane-web).
#
#   tools/web/build.sh [BUILD_DIR]        default: build-web
# JOBS (default 5) caps parallel compiles.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
OUT=$(realpath -m "${1:-$ROOT/build-web}")
export SL_WEB_CACHE=${SL_WEB_CACHE:-$HOME/.cache/stuntlane-web}
[ "${SL_WEB_SKIP_DEPS:-0}" = 1 ] || bash "$HERE/install-deps.sh"
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}  # the acorn emscripten's optimizer needs
PREFIX=$SL_WEB_CACHE/prefix

if [ ! -f "$OUT/build.ninja" ]; then
  emcmake cmake -S "$HERE" -B "$OUT" -G Ninja -DCMAKE_BUILD_TYPE=Release "-DSL_WEB_PREFIX=$PREFIX" >/dev/null
fi
cmake --build "$OUT" -j"${JOBS:-5}"

cp "$ROOT/web/manifest.webmanifest" "$OUT/"
python3 "$HERE/make_icons.py" "$OUT"
# The service worker's cache is named after this build, so a new build replaces the phone's copy.
stamp=$(cat "$OUT/index.html" "$OUT/index.js" "$OUT/index.wasm" "$OUT/index.data" "$ROOT/web/sw.js" \
        "$ROOT/web/manifest.webmanifest" | sha256sum | cut -c1-16)
sed "s/__BUILD__/$stamp/" "$ROOT/web/sw.js" > "$OUT/sw.js"
echo "web build in $OUT:"
for f in index.wasm index.js index.data; do
  printf '  %-11s %10d bytes (gzip %d)\n' "$f" "$(stat -c %s "$OUT/$f")" "$(gzip -9 -c "$OUT/$f" | wc -c)"
done
