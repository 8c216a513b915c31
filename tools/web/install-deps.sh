#!/usr/bin/env bash
# What the browser build and its test need on a Debian 12 machine: Debian's emscripten and
# Chromium (and the tools the library build uses) from apt, then the libraries built once into
# the cache folder (build-deps.sh). Safe to run again: only what is missing is done.
#
#   tools/web/install-deps.sh [--test]     --test: also puppeteer-core from npm, into the cache
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
CACHE=${SL_WEB_CACHE:-$HOME/.cache/stuntlane-web}
PKGS=(emscripten cmake ninja-build dpkg-dev gcc make tcl python3 libopenal-dev nlohmann-json3-dev
      libcli11-dev fonts-dejavu-core gzip)
if [ "${1:-}" = "--test" ]; then
  PKGS+=(chromium)
  # node and npm: Debian's packages unless a node with its own npm is there already
  command -v node >/dev/null || PKGS+=(nodejs)
  command -v npm >/dev/null || PKGS+=(npm)
fi
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
bash "$HERE/build-deps.sh" "$CACHE"
if [ "${1:-}" = "--test" ]; then
  npm_dir=$CACHE/npm
  mkdir -p "$npm_dir"
  if ! cmp -s "$HERE/test/package-lock.json" "$npm_dir/package-lock.json" ||
     [ ! -d "$npm_dir/node_modules/puppeteer-core" ]; then
    cp "$HERE/test/package.json" "$HERE/test/package-lock.json" "$npm_dir/"
    # The versions the lock file pins; Chromium is Debian's (puppeteer-core downloads no browser).
    (cd "$npm_dir" && npm ci --no-audit --no-fund --loglevel=error)
  fi
fi
