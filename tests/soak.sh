#!/usr/bin/env bash
# A short soak (tools/soak.py): levels 1-3 once each and a three-level run through the
# menus in one process. In the sanitizer build's test pass this is where ASan, UBSan and
# LeakSanitizer watch whole runs of the game.
set -u
BIN=${1:?usage: soak.sh path/to/stuntlane}
HERE=$(cd "$(dirname "$0")" && pwd)
exec python3 "$HERE/../tools/soak.py" --binary "$BIN" --runs 3 --levels 1,2,3 --long-levels 3 --jobs 2 --seed 5
