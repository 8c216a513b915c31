#!/usr/bin/env bash
# The browser build's benchmark figures (ROW lines for bench/run.sh): serves BUILD_DIR on
# 127.0.0.1 and measures it in headless Chromium (test/bench.mjs).
#   tools/web/bench.sh [BUILD_DIR]        default build-web (make web builds it)
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
BUILD=$(realpath -m "${1:-$ROOT/build-web}")
export SL_WEB_CACHE=${SL_WEB_CACHE:-$HOME/.cache/stuntlane-web}
export SL_NODE_MODULES=$SL_WEB_CACHE/npm/node_modules
[ -f "$BUILD/index.wasm" ] || { echo "no browser build in $BUILD (make web)" >&2; exit 1; }
bash "$HERE/install-deps.sh" --test >&2
WORK=$BUILD/bench
mkdir -p "$WORK"
python3 -u "$HERE/serve.py" "$BUILD" --port 0 --quiet > "$WORK/serve.log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true' EXIT
url=""
for _ in $(seq 100); do
  url=$(sed -nE 's/.* at (http:[^ ]+)$/\1/p' "$WORK/serve.log")
  [ -n "$url" ] && break
  sleep 0.1
done
[ -n "$url" ] || { echo "the server did not start" >&2; exit 1; }
node "$HERE/test/bench.mjs" "${url}index.html" "$BUILD" "$WORK"
