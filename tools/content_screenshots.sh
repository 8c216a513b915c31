#!/usr/bin/env bash
# Pictures of the game's content to look at by eye: the menu's screens, the pause and fail
# panels, and each level at its start, in the middle of the autopilot's ride, in a crash and
# at the complete panel, at each window size.
#
#   tools/content_screenshots.sh [BUILD_DIR] [OUT_DIR]
#     BUILD_DIR  where the stuntlane binary is (default: build)
#     OUT_DIR    where the pictures go, one folder a size (default: BUILD_DIR/screenshots/content)
#   SIZES="1280x720 2400x1080" LEVELS="1 5 9" JOBS=4 tools/content_screenshots.sh
#   (LEVELS="" leaves the levels out)
#
# Every picture is its own windowed run (in a virtual X display) on a throwaway store; the
# game runs in real time there, so the runs go a few at a time.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${1:-$ROOT/build}
OUT=${2:-$BUILD/screenshots/content}
SIZES=${SIZES:-${SIZE:-"1280x720 2400x1080"}}
LEVELS=${LEVELS-"1 2 3 4 5 6 7 8 9"}
JOBS=${JOBS:-3}
BIN=${STUNTLANE:-$BUILD/stuntlane}
[ -x "$BIN" ] || { echo "content_screenshots: no game binary at $BIN (build it first: make build)" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "content_screenshots: needs xvfb-run (apt-get install xvfb)" >&2; exit 1; }
ROOT_OUT=$OUT
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2

# shot NAME SECONDS [KEY:TYPE:VALUE...] -- [game options...]: one run on a store holding
# those values (consent given unless said otherwise), one picture at its end
shot() {
    local name=$1 seconds=$2
    shift 2
    local data="$WORK/$SIZE-$name"
    mkdir -p "$data"
    "$BIN" prefs set ConsentAccepted int 1 --data "$data" >/dev/null
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do
        IFS=: read -r key type value <<< "$1"
        "$BIN" prefs set "$key" "$type" "$value" --data "$data" >/dev/null
        shift
    done
    [ "${1:-}" = "--" ] && shift
    SL_WINDOW_SIZE=$SIZE xvfb-run -a -s "-screen 0 ${SIZE}x24" "$BIN" --data "$data" --seconds "$seconds" \
        --screenshot "$OUT/$name.png" --quiet "$@" >/dev/null 2>&1 || true
    if [ -s "$OUT/$name.png" ]; then echo "$OUT/$name.png"; else echo "content_screenshots: no picture for $name" >&2; fi
}

# the menu's screens, reached by taps
menu_shot() {
    local name=$1 seconds=$2
    shift 2
    printf '%s\n' "$@" > "$WORK/$SIZE-$name.txt"
    shot "$name" "$seconds" coins:int:5200 UnlockedLevel:int:6 star0:int:3 star1:int:2 star2:int:1 star3:int:3 \
        CurrentEnergy:float:64 LastPlayedTime:string:"$(printf %016d "$(( $(date +%s) + 62135596800 ))")" -- --script "$WORK/$SIZE-$name.txt"
}

# a scripted ride of level N: throttle from GO with the bike leaned back, so it loops over
# and lands on the rider (the crash), then the fail panel with its banner
ride_shot() {
    local name=$1 seconds=$2 n=$3
    shift 3
    printf '%s\n' "$@" > "$WORK/$SIZE-$name.txt"
    shot "$name" "$seconds" -- --level "$n" --script "$WORK/$SIZE-$name.txt"
}

jobs_running() { jobs -rp | wc -l; }
wait_slot() { while [ "$(jobs_running)" -ge "$JOBS" ]; do sleep 0.5; done; }

for SIZE in $SIZES; do
OUT=$ROOT_OUT/$SIZE
mkdir -p "$OUT"
wait_slot; menu_shot menu-main 2.0 &
wait_slot; menu_shot menu-levels 3.0 "0.8 tap career" &
wait_slot; menu_shot menu-garage 4.0 "0.8 tap garage" "1.5 tap nextB" &
wait_slot; menu_shot menu-settings 2.5 "0.8 tap setting" &
wait_slot; menu_shot menu-stats 2.5 "0.8 tap ShowStats" &
wait_slot; menu_shot menu-energy 2.5 "0.8 tap ShowEnergyStorePanel" &
wait_slot; shot menu-consent 2.0 ConsentAccepted:int:0 -- &
wait_slot; ride_shot level1-pause 8.0 1 "5.0 keydown up" "6.5 tap LevelPause" &
wait_slot; ride_shot level1-fail 14.5 1 "5.0 keydown up" "5.0 keydown left" &
# the accessibility settings: the settings with them on, the touch layout screen after a drag
# of the throttle, a level with a layout of the player's, the hazard cues, larger text and a
# subtitle (the throttle's centre is 165 canvas units in from the bottom right corner)
ACCESS="HazardCues:int:1 LargeText:int:1 Subtitles:int:1"
W=${SIZE%x*} H=${SIZE#*x}
script_file() { local f="$WORK/$SIZE-$1.txt"; shift; printf '%s\n' "$@" > "$f"; echo "$f"; }
wait_slot; shot menu-settings-access 2.5 $ACCESS -- --script "$(script_file settings-access "0.8 tap setting")" &
wait_slot; menu_shot menu-touch-layout 4.5 "0.8 tap setting" "1.4 tap TouchLayout" \
    "2.0 touch $(( W - H * 165 / 1080 )) $(( H * 165 / 1080 ))" "2.5 touch $(( W * 82 / 100 )) $(( H * 30 / 100 ))" \
    "3.0 untouch" &
wait_slot; shot level1-own-layout 6.0 TouchXthrottle:float:0.08 TouchYthrottle:float:0.15 \
    TouchSizethrottle:float:1.3 TouchXbrake:float:0.22 TouchYbrake:float:0.12 TouchXleft:float:0.75 \
    TouchYleft:float:0.12 TouchXright:float:0.9 TouchYright:float:0.12 TouchXJumpButton:float:0.1 \
    TouchYJumpButton:float:0.45 TouchXNosButton:float:0.92 TouchYNosButton:float:0.4 -- --level 1 &
wait_slot; shot level1-subtitle 2.3 $ACCESS -- --level 1 &
wait_slot; shot level2-cues 9.0 $ACCESS -- --level 2 --autopilot &
wait_slot; shot level6-cues 9.5 $ACCESS -- --level 6 --autopilot &
wait_slot; shot level7-cues 9.8 $ACCESS -- --level 7 --autopilot &
wait_slot; shot level1-pause-large 8.0 $ACCESS -- --level 1 \
    --script "$(script_file pause-large "5.0 keydown up" "6.5 tap LevelPause")" &
wait_slot; shot level1-fail-large 14.5 $ACCESS -- --level 1 \
    --script "$(script_file fail-large "5.0 keydown up" "5.0 keydown left")" &

# each level: the countdown, the middle of the ride, a crash, the complete panel (the
# autopilot ends the run a few seconds after the finish, which is when the last picture is
# taken)
for n in $LEVELS; do
    case $n in 1|2|4) mid=16 ;; 3|5) mid=18 ;; 6|7) mid=20 ;; 8) mid=24 ;; *) mid=28 ;; esac
    wait_slot; shot "level$n-start" 3.0 -- --level "$n" --autopilot &
    wait_slot; shot "level$n-ride" "$mid" -- --level "$n" --autopilot &
    wait_slot; ride_shot "level$n-crash" 5.7 "$n" "5.0 keydown up" "5.0 keydown left" &
    wait_slot; shot "level$n-complete" 120 -- --level "$n" --autopilot &
done
done
wait
