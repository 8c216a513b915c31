#!/usr/bin/env bash
# The command line's contract: headless runs, state dumps, the prefs tool, bad arguments.
set -u
BIN=${1:?usage: cli.sh path/to/stuntlane}
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
fails=0; passes=0
check() {  # check NAME EXPECTED_EXIT command...
    local name=$1 want=$2; shift 2
    "$@" >"$T/out" 2>"$T/err"
    local got=$?
    if [ "$got" -eq "$want" ]; then passes=$((passes+1)); else
        fails=$((fails+1)); echo "FAIL $name: exit $got, wanted $want"; sed 's/^/  /' "$T/err" | head -5; fi
}
expect() {  # expect NAME CONDITION...
    if "${@:2}"; then passes=$((passes+1)); else fails=$((fails+1)); echo "FAIL $1"; fi
}

check "headless run writes a dump" 0 "$BIN" --headless --frames 10 --data "$T/d1" --dump-state "$T/out.json" --quiet
expect "dump has the scene and frame" grep -q '"scene": "MainMenu"' "$T/out.json"
expect "dump counted 10 frames" grep -q '"frame": 10' "$T/out.json"
expect "store file made" test -f "$T/d1/settings.db"

for tv in "int 42" "int -2147483648" "float 0.1" "float -3.5" "string hello world" "string 'quoted;' DROP"; do
    type=${tv%% *}; value=${tv#* }
    check "prefs set $type" 0 "$BIN" prefs set "k_$type" "$type" "$value" --data "$T/d2"
    "$BIN" prefs get "k_$type" --data "$T/d2" >"$T/got" 2>/dev/null
    expect "prefs get $type round-trips '$value'" test "$(cat "$T/got")" = "$type $value"
done
check "prefs list" 0 "$BIN" prefs list --data "$T/d2"
expect "list shows keys" grep -q '^k_int = int' "$T/out"
check "prefs delete" 0 "$BIN" prefs delete k_int --data "$T/d2"
check "prefs get missing" 1 "$BIN" prefs get k_int --data "$T/d2"
check "prefs set bad int" 2 "$BIN" prefs set k int 12abc --data "$T/d2"
check "prefs set bad type" 2 "$BIN" prefs set k double 1 --data "$T/d2"
check "prefs bad verb" 2 "$BIN" prefs frobnicate --data "$T/d2"
check "unknown flag" 2 "$BIN" --no-such-flag
check "bad frames" 2 "$BIN" --headless --frames -3
check "unknown scene" 2 "$BIN" --headless --scene 7 --data "$T/d3"
check "screenshot refused headless" 2 "$BIN" --headless --screenshot "$T/s.png"

# Numbers past their range, NaN and the infinities are refused by the option's name (a NaN
# frame time used to pass the range check and spin for ever); the extremes that are in range
# are taken.
while read -r opt val; do
    check "refused $opt $val" 2 "$BIN" --headless --quiet --data "$T/d6" "$opt" "$val"
    expect "refusal of $opt $val names the option" grep -q -- "^$opt: " "$T/err"
done <<'CASES'
--dt nan
--dt inf
--dt 0
--seconds nan
--seconds inf
--seconds -1
--ad-fill-rate nan
--ad-fill-rate 1.5
--rewarded-load-time nan
--rewarded-load-time -inf
--rewarded-load-time 1e999
--frames 0
--frames 18446744073709551616
--frames 1.5
--seed 18446744073709551616
--seed -1
--level 0
--level 10
CASES
check "empty --data" 2 "$BIN" --headless --frames 1 --data ""
expect "empty --data says so" grep -q "^--data: an empty folder name" "$T/err"
check "empty prefs --data" 2 "$BIN" prefs list --data ""
check "largest seed, frames past 32 bits" 0 timeout 20 "$BIN" --headless --quiet --data "$T/d6" \
    --seed 18446744073709551615 --frames 4294967297 --seconds 0.1 --dump-state "$T/big.json"
expect "the seconds limit ended it" grep -q '"frame": 6,' "$T/big.json"
check "last level" 0 "$BIN" --headless --quiet --data "$T/d6" --level 9 --frames 2

# prefs list: a key or text that could read as something else is printed as a JSON string;
# plain ones stay as they are. Decoding the listing must give back exactly what was set.
tricky=($'two\nlines = int 1' 'a = b' '"quoted' ' lead' $'tab\there' '' 'back\slash' 'plain key')
for k in "${tricky[@]}"; do "$BIN" prefs set "$k" int 7 --data "$T/d7" 2>/dev/null; done
"$BIN" prefs set text string $'v1\nfake = int 9' --data "$T/d7"
"$BIN" prefs set quote string '"x' --data "$T/d7"
check "prefs list of odd keys" 0 "$BIN" prefs list --data "$T/d7"
decode='import json, sys
for line in sys.stdin.read().split("\n")[:-1]:
    if line.startswith("\""):
        key, end = json.JSONDecoder().raw_decode(line)
        rest = line[end:]
    else:
        key, sep, rest = line.partition(" = ")
        rest = sep + rest
    assert rest.startswith(" = "), line
    kind, _, text = rest[3:].partition(" ")
    if kind == "string" and text.startswith("\""):
        text = json.loads(text)
    print(repr((key, kind, text)))'
python3 -c "$decode" <"$T/out" | sort >"$T/decoded"
{ for k in "${tricky[@]}"; do python3 -c 'import sys; print(repr((sys.argv[1], "int", "7")))' "$k"; done
  python3 -c 'print(repr(("text", "string", "v1\nfake = int 9"))); print(repr(("quote", "string", "\"x")))'
} | sort >"$T/wanted"
expect "the listing decodes to the keys and values set" cmp -s "$T/decoded" "$T/wanted"
expect "a plain key is listed bare" grep -qx 'plain key = int 7' "$T/out"
expect "a newline in a key is escaped" grep -qxF '"two\nlines = int 1" = int 7' "$T/out"

# hold_write_lock DB: another program holds SQLite's write lock on DB until release_lock.
hold_write_lock() {
    rm -f "$T/locked" "$T/release"
    python3 -c 'import os, sqlite3, sys, time
c = sqlite3.connect(sys.argv[1], isolation_level=None)
c.execute("BEGIN IMMEDIATE")
open(sys.argv[2], "w").close()
while not os.path.exists(sys.argv[3]): time.sleep(0.02)' "$1" "$T/locked" "$T/release" &
    LOCKER=$!
    while [ ! -e "$T/locked" ] && kill -0 "$LOCKER" 2>/dev/null; do sleep 0.02; done
}
release_lock() { touch "$T/release"; wait "$LOCKER"; }

# The commit trace outlives the engine: the store's last commit, when the engine closes with
# changes still pending, is traced too (it used to call into the freed trace).
"$BIN" prefs set coins int 5 --data "$T/d8" >/dev/null
hold_write_lock "$T/d8/settings.db"
check "run on a locked store with a commit log" 0 timeout 60 "$BIN" --headless --frames 5 --data "$T/d8" --commit-log "$T/d8.log"
release_lock
expect "every trace write worked" test "$(grep -c 'commit log: write failed' "$T/err")" -eq 0

printf '0.0 keydown space\n0.5 frobnicate x\n' >"$T/bad.txt"
check "bad scenario" 2 "$BIN" --headless --script "$T/bad.txt" --data "$T/d4"
expect "scenario error names file and line" grep -q "bad.txt:2: unknown verb" "$T/err"
printf '0.0 key space\n0.2 dump %s\n0.3 quit\n' "$T/mid.json" >"$T/ok.txt"
check "scenario runs and quits" 0 "$BIN" --headless --script "$T/ok.txt" --data "$T/d4" --quiet
expect "scenario dump written" test -f "$T/mid.json"

# A recorded run replays to the same dump; a damaged replay is a clear error.
echo '{"objects": [{"name": "A"}]}' >"$T/tiny.json"
printf '0.1 keydown right\n0.5 keyup right\n0.6 tilt 0.1 -1 0\n1.0 key space\n' >"$T/rec.txt"
check "record" 0 "$BIN" --headless --quiet --scene "$T/tiny.json" --script "$T/rec.txt" --record "$T/run.replay" --data "$T/d5" --seed 9 --dump-state "$T/a.json"
check "replay" 0 "$BIN" --headless --quiet --replay "$T/run.replay" --dump-state "$T/b.json"
strip() { grep -v '"log"' "$1" | python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); d.pop("log"); d.pop("lastSceneLoadMs", None); print(json.dumps(d, sort_keys=True))' "$1"; }
expect "replayed dump matches" test "$(strip "$T/a.json")" = "$(strip "$T/b.json")"
head -n 5 "$T/run.replay" >"$T/cut.replay"
check "truncated replay" 2 "$BIN" --headless --replay "$T/cut.replay"
expect "truncated replay names the file" grep -q "cut.replay:5: truncated" "$T/err"
printf 'not a replay\n' >"$T/wrong.replay"
check "wrong replay" 2 "$BIN" --headless --replay "$T/wrong.replay"
expect "wrong replay says so" grep -q "wrong.replay:1: not a replay file" "$T/err"

echo "$passes passed, $fails failed"
[ "$fails" -eq 0 ]
