#!/usr/bin/env bash
# Builds every sound of the game in content/sounds from nothing: sox synthesis
# and espeak-ng voices shaped with sox, encoded with oggenc. A rebuild is
# byte-identical (fixed noise seeds, fixed Ogg serial), so the committed clips
# only change when a recipe does.
#
#   tools/make_sounds.sh            rebuild every clip, then check them all
#   tools/make_sounds.sh NAME...    rebuild the named clips only, then check all
#   tools/make_sounds.sh --check    only measure the clips in content/sounds
#
# The check fails (exit 1) on a missing, silent, clipped, stereo or wrongly
# sized clip, and on a loop whose seam jumps harder than the audio around it.
# The recipes live in tools/sounds/; content/sounds/README.md lists the clips.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
OUT=${SOUNDS_OUT:-$ROOT/content/sounds}  # override only to try the check on other files
SOUNDS_DIR=$ROOT/tools/sounds

# name | loop or once | shortest and longest acceptable length in seconds
CLIPS=(
  "engine_loop      loop 0.9 1.1"
  "button_click     once 0.01 0.2"
  "typing_tick      once 0.005 0.05"
  "multi_click      loop 0.3 1.0"
  "alert            once 0.3 1.2"
  "notification     once 0.3 1.5"
  "unlock           once 0.4 1.5"
  "collect          once 0.1 0.8"
  "upgrade          once 0.5 2.0"
  "achievement      once 0.8 2.5"
  "money_tree       once 0.5 2.5"
  "checkpoint_chime once 0.5 2.5"
  "coin             once 0.1 0.8"
  "bone_crack       once 0.08 0.6"
  "hit              once 0.1 0.8"
  "crowd_gasp       once 0.8 3.0"
  "crowd_cheer      once 1.5 5.0"
  "crowd_ambience   loop 3.0 10.0"
  "explosion        once 1.0 4.0"
  "helicopter       loop 0.9 4.0"
  "music_normal     loop 15.0 30.0"
  "music_fast       loop 15.0 30.0"
  "vo_three         once 0.2 1.5"
  "vo_two           once 0.2 1.5"
  "vo_one           once 0.2 1.5"
  "vo_go            once 0.2 1.5"
  "vo_checkpoint    once 0.3 2.0"
  "vo_amazing       once 0.3 2.0"
  "vo_keep_going    once 0.3 2.0"
  "vo_enjoying_it   once 0.3 2.0"
  "vo_watch_it      once 0.3 2.0"
  "vo_wow           once 0.2 2.0"
)
MAX_PEAK=0.99          # linear; at or above this a clip counts as clipped
MIN_PEAK_DB=-12        # every clip is normalised close to full scale
MIN_RMS_DB=-40         # below this a clip counts as (nearly) silent
MAX_FOLDER_BYTES=1500000

need() {
  command -v "$1" >/dev/null 2>&1 || {
    echo "make_sounds: '$1' is missing; install it with: bash tools/install-deps.sh --tools" >&2
    exit 2
  }
}

# seam FILE: prints the loop seam's jump |x[0] - x[N-1]| and the largest
# sample-to-sample step within 5 ms either side of it. A seam that jumps much
# harder than the audio around it is a click; one that does not is as smooth as
# the clip itself (an attack that starts the loop is part of the music).
seam() {
  sox "$1" -t dat - 2>/dev/null | awk -v w=220 '
    /^;/ { next }
    { x = $2 + 0; n++
      if (n == 1) first = x
      else if (n <= w) { d = x - prev; if (d < 0) d = -d; if (d > near) near = d }
      ring[n % w] = x; prev = x }
    END {
      for (i = n - w + 2; i <= n; i++) { d = ring[i % w] - ring[(i - 1) % w]; if (d < 0) d = -d; if (d > near) near = d }
      j = first - prev; if (j < 0) j = -j
      printf "%.4f %.4f\n", j, near }'
}

check() {
  need sox
  need awk
  sox -h 2>/dev/null | grep -q 'FILE FORMATS:.* vorbis' ||
    { echo "make_sounds: sox cannot read Ogg Vorbis; install libsox-fmt-all" >&2; exit 2; }
  local fail=0 desc name kind lo hi f
  printf '%-18s %-4s %5s %5s %7s %7s %8s  %s\n' clip kind rate sec "peak" "rms dB" bytes notes
  for desc in "${CLIPS[@]}"; do
    read -r name kind lo hi <<<"$desc"
    f=$OUT/$name.ogg
    if [ ! -f "$f" ]; then
      echo "$name: MISSING"
      fail=1
      continue
    fi
    local st rate chans len peak pkdb rms notes=""
    st=$(sox "$f" -n stats 2>&1)
    rate=$(soxi -r "$f")
    chans=$(soxi -c "$f")
    len=$(awk '/^Length s/ { print $3 }' <<<"$st")
    peak=$(awk '/^Min level/ { a = -$3 } /^Max level/ { b = $3 } END { print (a > b ? a : b) }' <<<"$st")
    pkdb=$(awk '/^Pk lev dB/ { print $4 }' <<<"$st")
    rms=$(awk '/^RMS lev dB/ { print $4 }' <<<"$st")
    [ "$chans" = 1 ] || notes+=" NOT-MONO"
    case $rate in 22050 | 44100) ;; *) notes+=" BAD-RATE" ;; esac
    awk -v p="$peak" -v m="$MAX_PEAK" 'BEGIN { exit !(p >= m) }' && notes+=" CLIPPED"
    awk -v p="$pkdb" -v m="$MIN_PEAK_DB" 'BEGIN { exit !(p < m) }' && notes+=" TOO-QUIET"
    awk -v r="$rms" -v m="$MIN_RMS_DB" 'BEGIN { exit !(r == "-inf" || r < m) }' && notes+=" SILENT"
    awk -v l="$len" -v lo="$lo" -v hi="$hi" 'BEGIN { exit !(l < lo || l > hi) }' && notes+=" BAD-LENGTH($lo..$hi)"
    if [ "$kind" = loop ]; then
      local j near
      read -r j near <<<"$(seam "$f")"
      # the slack covers the codec's small error at the two ends of a file
      awk -v j="$j" -v m="$near" 'BEGIN { exit !(j > 2 * m + 0.01) }' && notes+=" SEAM-CLICK"
      notes+=" seam jump $j, steps near it up to $near"
    fi
    case $notes in *[A-Z][A-Z]*) fail=1 ;; esac
    printf '%-18s %-4s %5s %5.2f %7.4f %7s %8s %s\n' "$name" "$kind" "$rate" "$len" "$peak" "$rms" \
      "$(stat -c %s "$f")" "$notes"
  done
  local extra
  for f in "$OUT"/*.ogg; do
    extra=$(basename "$f" .ogg)
    printf '%s\n' "${CLIPS[@]}" | grep -q "^$extra " || echo "note: $extra.ogg is not made by this script"
  done
  local total
  total=$(cat "$OUT"/*.ogg | wc -c)
  echo "folder: $total bytes of Ogg (limit $MAX_FOLDER_BYTES)"
  [ "$total" -le "$MAX_FOLDER_BYTES" ] || { echo "folder too large"; fail=1; }
  if [ $fail != 0 ]; then
    echo "make_sounds: check FAILED" >&2
    return 1
  fi
  echo "make_sounds: all ${#CLIPS[@]} clips pass"
}

build() {
  need sox
  need soxi
  need espeak-ng
  need oggenc
  need awk
  local names=("$@") desc
  if [ ${#names[@]} -eq 0 ]; then
    for desc in "${CLIPS[@]}"; do names+=("${desc%% *}"); done
  fi
  # shellcheck source-path=SCRIPTDIR/sounds disable=SC1091
  source "$SOUNDS_DIR/lib.sh"
  source "$SOUNDS_DIR/sfx.sh"
  source "$SOUNDS_DIR/voice.sh"
  source "$SOUNDS_DIR/music.sh"
  local name
  for name in "${names[@]}"; do
    declare -F "make_$name" >/dev/null || die "no recipe for '$name'"
  done
  mkdir -p "$OUT"

  WORK=$(mktemp -d)
  trap 'rm -rf "$WORK"' EXIT
  # one job per clip, each in its own scratch folder (the recipes share no
  # files); a job marks success by leaving NAME.ok behind
  local running=0 max
  max=$(nproc 2>/dev/null || echo 4)
  for name in "${names[@]}"; do
    (
      TMP=$WORK/$name
      mkdir -p "$TMP"
      "make_$name"
      touch "$WORK/$name.ok"
    ) >"$WORK/$name.log" 2>&1 &
    running=$((running + 1))
    if [ $running -ge "$max" ]; then
      wait -n || true
      running=$((running - 1))
    fi
  done
  wait || true
  local failed=0
  for name in "${names[@]}"; do
    if [ ! -f "$WORK/$name.ok" ]; then
      echo "--- $name failed:" >&2
      cat "$WORK/$name.log" >&2
      failed=1
    elif [ -s "$WORK/$name.log" ]; then
      sed "s/^/$name: /" "$WORK/$name.log" >&2
    fi
  done
  [ $failed = 0 ] || die "some clips failed to build"
  echo "built ${#names[@]} clip(s) into $OUT"
}

case ${1:-} in
  --check) check ;;
  -h | --help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//' ;;
  *)
    build "$@"
    check
    ;;
esac
