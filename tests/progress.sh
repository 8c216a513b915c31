#!/usr/bin/env bash
# Progress carried between data folders: export from one, import into another with the same
# listing after; damaged, foreign, newer and out-of-range files refused with nothing changed;
# the previous store kept as a backup that restores; refused while a game holds the folder.
set -u
BIN=${1:?usage: progress.sh path/to/stuntlane}
T=$(mktemp -d)
GAME=
trap '[ -n "$GAME" ] && kill "$GAME" 2>/dev/null; rm -rf "$T"' EXIT
fails=0; passes=0
check() {  # check NAME EXPECTED_EXIT command...
    local name=$1 want=$2; shift 2
    "$@" >"$T/out" 2>"$T/err" </dev/null
    local got=$?
    if [ "$got" -eq "$want" ]; then passes=$((passes+1)); else
        fails=$((fails+1)); echo "FAIL $name: exit $got, wanted $want"; sed 's/^/  /' "$T/err" | head -5; fi
}
expect() {  # expect NAME CONDITION...
    if "${@:2}"; then passes=$((passes+1)); else fails=$((fails+1)); echo "FAIL $1"; fi
}
listing() { "$BIN" prefs list --data "$1" 2>/dev/null; }

# A played folder: the menu's keys, then a finished level 1 (coins, stars, its ghost track).
A=$T/a B=$T/b
"$BIN" --headless --quiet --frames 30 --data "$A" >/dev/null 2>&1
"$BIN" --headless --quiet --level 1 --autopilot --seconds 40 --data "$A" >/dev/null 2>&1
expect "the source folder has a finished level" grep -q '^GhostTrack1 = string' <(listing "$A")
check "export" 0 "$BIN" progress export "$T/p.json" --data "$A"
expect "the game's own values export without a warning" test ! -s "$T/err"
# The other machine: a menu start and a few coins of its own.
"$BIN" --headless --quiet --frames 30 --data "$B" >/dev/null 2>&1
"$BIN" prefs set coins int 7 --data "$B" >/dev/null 2>&1
listing "$B" >"$T/b.before"

check "dry run" 0 "$BIN" progress import "$T/p.json" --data "$B" --dry-run
expect "it shows each change as key: old -> new" grep -qx "coins: 7 -> $("$BIN" prefs get coins --data "$A" | cut -d' ' -f2)" "$T/out"
expect "a new key shows (none) before it" grep -q '^GhostTrack1: (none) -> "' "$T/out"
expect "the dry run changed nothing" cmp -s "$T/b.before" <(listing "$B")
check "not confirmed" 1 "$BIN" progress import "$T/p.json" --data "$B"
expect "it says nothing was changed" grep -qx "stuntlane progress: not confirmed; nothing was changed" "$T/err"
expect "an unconfirmed import changed nothing" cmp -s "$T/b.before" <(listing "$B")

# Damaged and foreign files: refused with a message naming the file and what is wrong, and the
# store, its folder and its backups untouched. `make` writes a variant of the export; where
# the values change, the checksum is worked out again so that only the value is at fault.
make() {  # make KIND OUT
    python3 - "$T/p.json" "$2" "$1" <<'PY'
import hashlib, json, sys
src, out, kind = sys.argv[1:]
raw = open(src, "rb").read()
def sealed(values):
    d = {"format": "stuntlane-progress", "version": 1, "values": values}
    canon = json.dumps(values, sort_keys=True, separators=(",", ":"), ensure_ascii=False)
    d["checksum"] = "sha256:" + hashlib.sha256(canon.encode()).hexdigest()
    return json.dumps(d, indent=1).encode()
doc = json.loads(raw)
v = doc["values"]
if kind == "flipped":      # one bit of one byte inside the ghost track's text
    i = raw.index(b'"GhostTrack1"') + 200
    raw = raw[:i] + bytes([raw[i] ^ 1]) + raw[i + 1:]
elif kind == "truncated":
    raw = raw[: len(raw) // 2]
elif kind == "empty":
    raw = b""
elif kind == "checksum":
    doc["checksum"] = "sha256:" + "0" * 64
    raw = json.dumps(doc).encode()
elif kind == "foreign":
    raw = b'{"name": "some other game", "values": {"coins": 5}}'
elif kind == "newer":
    doc["version"] = 2
    raw = json.dumps(doc).encode()
elif kind == "range":
    v["star0"] = {"type": "int", "value": 7}; raw = sealed(v)
elif kind == "wrongtype":
    v["coins"] = {"type": "string", "value": "lots"}; raw = sealed(v)
elif kind == "notint":
    v["coins"] = {"type": "int", "value": 1.5}; raw = sealed(v)
elif kind == "nan":
    v["TimeSpent"] = {"type": "float", "value": None}; raw = sealed(v)
elif kind == "unknown":
    v["SomeLaterSetting"] = {"type": "int", "value": 1}; raw = sealed(v)
open(out, "wb").write(raw)
PY
}
ls -R "$B" >"$T/b.files"
while IFS='|' read -r kind message; do
    make "$kind" "$T/$kind.json"
    check "refused: $kind" 1 "$BIN" progress import "$T/$kind.json" --data "$B" --yes
    expect "refusal of $kind says why" grep -qF "stuntlane progress: $T/$kind.json $message" "$T/err"
    expect "refusal of $kind ends with nothing was changed" grep -q "nothing was changed" "$T/err"
    expect "refused $kind changed no value" cmp -s "$T/b.before" <(listing "$B")
    expect "refused $kind left no file behind" cmp -s "$T/b.files" <(ls -R "$B")
done <<'CASES'
flipped|is damaged: its checksum does not match its values
truncated|is damaged: it ends before its JSON does
empty|is empty
checksum|is damaged: its checksum does not match its values
foreign|is not a Stuntlane progress file
newer|was written by a newer version of the game (progress file version 2; this one reads version 1)
range|holds values this game cannot take
wrongtype|holds values this game cannot take
notint|holds values this game cannot take
nan|holds values this game cannot take
CASES
expect "an out-of-range value is named" grep -qx "  star0: is 7, outside 0 to 3" <(make range "$T/r.json"; "$BIN" progress import "$T/r.json" --data "$B" --yes 2>&1)
expect "a wrong type is named" grep -qx "  coins: is a string; the game keeps an int here" <(make wrongtype "$T/w.json"; "$BIN" progress import "$T/w.json" --data "$B" --yes 2>&1)
check "missing file" 1 "$BIN" progress import "$T/no-such.json" --data "$B" --yes
expect "a missing file is named" grep -qF "cannot read $T/no-such.json (No such file or directory); nothing was changed" "$T/err"

# While a game holds the folder: refused as prefs set is; a dry run still reads.
"$BIN" --headless --quiet --frames 100000000 --data "$B" 2>/dev/null &
GAME=$!
for _ in $(seq 400); do [ "$(cat "$B/stuntlane.lock" 2>/dev/null)" = "$GAME" ] && break; sleep 0.05; done
check "import while the game runs" 1 "$BIN" progress import "$T/p.json" --data "$B" --yes
expect "it says the game is running" grep -qF "stuntlane progress: the game is already running with the data folder $B (process $GAME); nothing was changed" "$T/err"
check "dry run while the game runs" 0 "$BIN" progress import "$T/p.json" --data "$B" --dry-run
kill "$GAME"; wait "$GAME" 2>/dev/null; GAME=
listing "$B" >"$T/b.before"  # the game's own last writes

# The import: every value in one go, the old store kept beside it.
check "import" 0 "$BIN" progress import "$T/p.json" --data "$B" --yes
expect "both folders list the same" cmp -s <(listing "$A") <(listing "$B")
backup=$(ls "$B"/settings.db.backup-* 2>/dev/null | head -1)
expect "the previous store is kept beside it" test -f "$backup"
expect "the import says where" grep -qF "the previous store is kept in $backup" "$T/out"
check "import again" 0 "$BIN" progress import "$T/p.json" --data "$B" --yes
expect "a second import has nothing to change" grep -q "^nothing to change" "$T/out"
expect "and keeps no second backup" test "$(ls "$B"/settings.db.backup-* | wc -l)" -eq 1
check "restore the backup" 0 "$BIN" progress restore "$backup" --data "$B" --yes
expect "the restore brings back the store before the import" cmp -s "$T/b.before" <(listing "$B")
check "restore a file that is not a store" 1 "$BIN" progress restore "$T/p.json" --data "$B" --yes

# A key this version does not use is left out with a line; the rest is imported.
make unknown "$T/unknown.json"
check "a file with an unknown key" 0 "$BIN" progress import "$T/unknown.json" --data "$B" --yes
expect "the unknown key is named" grep -qx "skipped SomeLaterSetting: not a key this version of the game uses" "$T/out"
expect "the rest is imported" cmp -s <(listing "$A") <(listing "$B")

echo "$passes passed, $fails failed"
[ "$fails" -eq 0 ]
