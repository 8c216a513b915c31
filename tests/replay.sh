#!/usr/bin/env bash
# A recorded ride replays bit for bit: bike positions, velocities, time, flips, store.
set -u
BIN=${1:?usage: replay.sh path/to/stuntlane}
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
passes=0; fails=0
strip() { python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); d.pop("log"); d.pop("lastSceneLoadMs", None); print(json.dumps(d, sort_keys=True))' "$1"; }
for level in 1 3; do
    # Steering by scripted keys on top of the autopilot, so recorded input matters.
    printf '2.0 keydown left\n2.4 keyup left\n5 key space\n' >"$T/s.txt"
    if "$BIN" --headless --quiet --level $level --autopilot --seconds 25 --seed $level --script "$T/s.txt" \
            --data "$T/d$level" --record "$T/r$level" --dump-state "$T/a$level.json" &&
       "$BIN" --headless --quiet --replay "$T/r$level" --dump-state "$T/b$level.json" &&
       [ "$(strip "$T/a$level.json")" = "$(strip "$T/b$level.json")" ] &&
       grep -q '"position"' "$T/a$level.json"; then
        passes=$((passes+1))
    else
        fails=$((fails+1)); echo "FAIL level $level: the replay differs from the recorded run"
    fi
done
echo "$passes passed, $fails failed"
[ "$fails" -eq 0 ]
