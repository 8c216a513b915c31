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
--rider-variant -1
--rider-variant 2147483648
--rider-variant 1.5
--rider-variant nan
--rider-continues -1
--rider-continues 100
CASES
check "empty --data" 2 "$BIN" --headless --frames 1 --data ""
expect "empty --data says so" grep -q "^--data: an empty folder name" "$T/err"
check "empty prefs --data" 2 "$BIN" prefs list --data ""
check "largest seed, frames past 32 bits" 0 timeout 20 "$BIN" --headless --quiet --data "$T/d6" \
    --seed 18446744073709551615 --frames 4294967297 --seconds 0.1 --dump-state "$T/big.json"
expect "the seconds limit ended it" grep -q '"frame": 6,' "$T/big.json"
check "last level" 0 "$BIN" --headless --quiet --data "$T/d6" --level 9 --frames 2
check "largest rider variant" 0 "$BIN" --headless --quiet --data "$T/d6" --level 1 --rider human \
    --rider-variant 2147483647 --frames 2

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
check "run on a locked store with a commit log" 1 timeout 60 "$BIN" --headless --frames 5 --data "$T/d8" --commit-log "$T/d8.log"
expect "every trace write worked" test "$(grep -c 'commit log: write failed' "$T/err")" -eq 0
# What could not be saved is an error that names it.
expect "the run says what was not saved" grep -q '^stuntlane: progress not saved: .* were not saved (database is locked): .*PopCount' "$T/err"
check "prefs set on a locked store" 1 "$BIN" prefs set coins int 6 --data "$T/d8"
expect "prefs set says what was not saved" grep -q '^stuntlane prefs: not saved: .*(database is locked): coins' "$T/err"
release_lock
# A full disk (a file size limit here): the change is not saved and the command says so.
big=$(head -c 100000 /dev/zero | tr '\0' x)
check "prefs set on a full disk" 1 bash -c 'ulimit -f 48; trap "" XFSZ; exec "$@"' _ "$BIN" prefs set big string "$big" --data "$T/d8"
expect "the full disk's change is named" grep -q '^stuntlane prefs: not saved: .*: big$' "$T/err"
"$BIN" prefs get coins --data "$T/d8" >"$T/got" 2>/dev/null
expect "the store kept its value" test "$(cat "$T/got")" = "int 5"

# One game at a time on a data folder. A second game, and any change from prefs, is refused
# with the same message while the first runs; reading goes on.
"$BIN" prefs set coins int 10 --data "$T/d9" >/dev/null
"$BIN" --headless --quiet --frames 100000000 --data "$T/d9" 2>/dev/null &
GAME=$!
for _ in $(seq 400); do [ "$(cat "$T/d9/stuntlane.lock" 2>/dev/null)" = "$GAME" ] && break; sleep 0.05; done
busy="the game is already running with the data folder $T/d9 (process $GAME)"
check "second game on the folder" 1 "$BIN" --headless --quiet --frames 3 --data "$T/d9"
expect "second game says the game is running" grep -qF "stuntlane: $busy" "$T/err"
check "prefs set while the game runs" 1 "$BIN" prefs set coins int 99 --data "$T/d9"
expect "prefs set says the game is running" grep -qF "stuntlane prefs: $busy; nothing was changed" "$T/err"
check "prefs delete while the game runs" 1 "$BIN" prefs delete coins --data "$T/d9"
expect "prefs delete says the game is running" grep -qF "$busy" "$T/err"
check "prefs get while the game runs" 0 "$BIN" prefs get coins --data "$T/d9"
expect "prefs get reads the value" test "$(cat "$T/out")" = "int 10"
check "prefs list while the game runs" 0 "$BIN" prefs list --data "$T/d9"
expect "prefs list reads the game's writes" grep -q '^PopCount = int 1$' "$T/out"
kill "$GAME"; wait "$GAME" 2>/dev/null
check "the folder is free once the game is gone" 0 "$BIN" prefs set coins int 11 --data "$T/d9"
# Two games started together: exactly one plays.
for i in 1 2; do "$BIN" --headless --quiet --frames 200 --data "$T/d10" 2>"$T/pair$i" & done
wait -n; r1=$?; wait -n; r2=$?
expect "of two games started together one is refused" test "$((r1 + r2))" -eq 1
expect "the refused one says why" grep -q "already running" "$T/pair1" "$T/pair2"

# A store that can be read but not written: the real progress, a notice on screen and in the
# dump, nothing written, and the run ends saying its changes were not saved. Run as another
# user under root, who writes through any permission.
as_other=(); [ "$(id -u)" -eq 0 ] && as_other=(setpriv --reuid 65534 --regid 65534 --clear-groups)
src_dir=$(cd "$(dirname "$0")/.." && pwd)
# The other user must reach the binary and the content: a checkout inside a private folder hides
# them, and then this part cannot run here.
if [ "${#as_other[@]}" -gt 0 ] && ! "${as_other[@]}" test -x "$BIN" -a -r "$src_dir/content/layers.json" 2>/dev/null; then
  echo "skipped: read-only store (uid 65534 cannot read $src_dir or $BIN)"
else
  "$BIN" prefs set coins int 4321 --data "$T/ro" >/dev/null
  "$BIN" --headless --quiet --frames 5 --data "$T/ro"
  rm -f "$T/ro/stuntlane.lock"
  mkdir -p "$T/ro-out"; chmod 777 "$T/ro-out"; chmod 755 "$T"; chmod 555 "$T/ro"
  sum_before=$(cd "$T/ro" && ls -A && sha1sum *)
  check "read-only store plays" 1 "${as_other[@]}" "$BIN" --headless --quiet --frames 30 --data "$T/ro" --dump-state "$T/ro-out/dump.json"
  expect "read-only run says its changes were not saved" grep -q "^stuntlane: progress not saved: .*cannot be written" "$T/err"
  expect "nothing in the folder changed" test "$(cd "$T/ro" && ls -A && sha1sum *)" = "$sum_before"
  ro_dump() { python3 -c 'import json, sys; d = json.load(open(sys.argv[1])); print(eval(sys.argv[2]))' "$T/ro-out/dump.json" "$1"; }
  expect "the saved coins are shown" test "$(ro_dump 'd["prefs"]["coins"]["value"]')" = "4321"
  expect "the dump says the store is read-only" test "$(ro_dump 'd["store"]["access"]')" = "read-only"
  expect "the notice is on screen" test "$(ro_dump 'd["objects"]["StoreNotice/Strip/Text"]["activeInHierarchy"]')" = "True"
  check "prefs set on a read-only store" 1 "${as_other[@]}" "$BIN" prefs set coins int 1 --data "$T/ro"
  expect "prefs set says the folder cannot be written" grep -q "cannot be written.*nothing was changed" "$T/err"
  check "prefs get on a read-only store" 0 "${as_other[@]}" "$BIN" prefs get coins --data "$T/ro"
  chmod 755 "$T/ro"
fi
# A data folder that cannot be made: the game plays in memory, says so on screen and at the end.
echo x >"$T/afile"
check "data folder under a file" 1 "$BIN" --headless --quiet --frames 5 --data "$T/afile/sub" --dump-state "$T/nf.json"
expect "it says what was not saved" grep -q "^stuntlane: progress not saved: .*cannot create the data folder" "$T/err"
expect "its notice is on screen" grep -q "data folder cannot be used" "$T/nf.json"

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

# progress export: every value, versioned, with a checksum of the values' canonical form.
check "progress export" 0 "$BIN" progress export "$T/progress.json" --data "$T/d2"
expect "export checksum is the values' SHA-256" python3 -c '
import hashlib, json, sys
d = json.load(open(sys.argv[1]))
canon = json.dumps(d["values"], sort_keys=True, separators=(",", ":"), ensure_ascii=False)
assert d["format"] == "stuntlane-progress" and d["version"] == 1, d
assert d["values"]["k_float"] == {"type": "float", "value": -3.5}, d["values"]
assert d["checksum"] == "sha256:" + hashlib.sha256(canon.encode()).hexdigest()
' "$T/progress.json"
check "progress export into a missing folder" 1 "$BIN" progress export "$T/no/such/dir/p.json" --data "$T/d2"
check "progress bad verb" 2 "$BIN" progress frobnicate --data "$T/d2"

# A pad through scenario verbs on the real scenes: B goes back in the menu and the ring's
# focus is in the dump; in a ride the right trigger rides, the ride buttons fade, Start pauses.
cat >"$T/pad.txt" <<PAD
0.3 tap No
0.6 pad b
1.0 dump $T/pad-menu.json
1.1 quit
PAD
check "pad in the menu" 0 "$BIN" --headless --quiet --data "$T/d8" --script "$T/pad.txt"
expect "B opened the quit dialog and the focus is on it" python3 -c '
import json, sys
o = json.load(open(sys.argv[1]))["objects"]
assert o["Canvas/QuitPanel"]["active"], "quit dialog"
focused = [p for p, v in o.items() if v.get("focused")]
assert len(focused) == 1, focused
' "$T/pad-menu.json"
cat >"$T/pad-ride.txt" <<PAD
6.0 padaxis rt 1
7.5 dump $T/pad-ride.json
7.6 pad start
8.2 dump $T/pad-pause.json
8.3 quit
PAD
check "pad in a ride" 0 "$BIN" --headless --quiet --data "$T/d8" --level 1 --script "$T/pad-ride.txt"
expect "the trigger rode, the ride buttons faded, Start paused" python3 -c '
import json, sys
ride, pause = (json.load(open(f))["objects"] for f in sys.argv[1:3])
body = next(v for p, v in ride.items() if p.endswith("/body") and "velocity" in v and p.count("/") == 1)
assert body["velocity"][0] > 3, body
assert ride["Canvas/HUD/Controls"]["fade"] == 0, ride["Canvas/HUD/Controls"]
assert pause["Canvas/LevelPausePanel"]["active"], "paused"
assert any(v.get("focused") for p, v in pause.items() if p.startswith("Canvas/LevelPausePanel/")), "focus on the panel"
' "$T/pad-ride.json" "$T/pad-pause.json"

echo "$passes passed, $fails failed"
[ "$fails" -eq 0 ]
