#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the content scripts need.
# Safe to run again: only missing packages are installed. Not root, it uses sudo; with
# neither root nor sudo it prints the command a root shell should run, and fails.
set -euo pipefail
PKGS=(build-essential cmake pkg-config git python3
      libbullet-dev libsdl2-dev libepoxy-dev libsdl2-ttf-dev fonts-dejavu-core
      libopenal-dev libsndfile1-dev libstb-dev libsqlite3-dev nlohmann-json3-dev
      libcli11-dev libfmt-dev libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
      xvfb xauth libgl1-mesa-dri libegl1 libegl-mesa0 sqlite3)
if [ "${1:-}" = "--tools" ]; then PKGS+=(espeak-ng sox libsox-fmt-all vorbis-tools clang); fi
# make bench: the peer game measured beside ours, and what drives and watches its window.
if [ "${1:-}" = "--bench" ]; then PKGS+=(xmoto xdotool x11-apps util-linux); fi
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "install-deps: not root and sudo is not installed; as root, run:" >&2
    echo "  apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  SUDO=(sudo env DEBIAN_FRONTEND=noninteractive)
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
