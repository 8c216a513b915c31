#!/usr/bin/env bash
# make web-test: builds the browser version, serves it on 127.0.0.1 (a free port) and drives
# Debian's Chromium headless through it (test/test.mjs). Screenshots and the page's console go to
# build-web/test/.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
BUILD=$(realpath -m "${1:-$ROOT/build-web}")
export SL_WEB_CACHE=${SL_WEB_CACHE:-$HOME/.cache/stuntlane-web}
bash "$HERE/install-deps.sh" --test
SL_WEB_SKIP_DEPS=1 bash "$HERE/build.sh" "$BUILD"
export SL_NODE_MODULES=$SL_WEB_CACHE/npm/node_modules

OUT=$BUILD/test
mkdir -p "$OUT"
python3 -u "$HERE/serve.py" "$BUILD" --port 0 --quiet > "$BUILD/serve.log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true' EXIT
url=""
for _ in $(seq 100); do
  url=$(sed -nE 's/.* at (http:[^ ]+)$/\1/p' "$BUILD/serve.log")
  [ -n "$url" ] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.1
done
[ -n "$url" ] || { echo "the server did not start:" >&2; cat "$BUILD/serve.log" >&2; exit 1; }
echo "testing $url in headless Chromium"
node "$HERE/test/test.mjs" "${url}index.html" "$OUT"
