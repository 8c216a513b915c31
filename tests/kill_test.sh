#!/usr/bin/env bash
# The store survives SIGKILL: a short run of tools/kill_test.py (`make kill-test` runs 500).
# Three levels of the chain keep it quick; the seed is fixed so a failure can be rerun.
set -u
BIN=${1:?usage: kill_test.sh path/to/stuntlane}
HERE=$(cd "$(dirname "$0")" && pwd)
exec python3 "$HERE/../tools/kill_test.py" --binary "$BIN" --count "${KILL_COUNT:-25}" --levels 3 --jobs 2 --seed 11
