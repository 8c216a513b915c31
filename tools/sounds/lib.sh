# shellcheck shell=bash disable=SC2034  # globals shared across the sourced recipe files
# Helpers shared by the sound recipes; sourced by tools/make_sounds.sh.
# Every clip is built in $TMP from synthesised or spoken raw material and only
# the finished clip is encoded into $OUT.

SR=44100     # effects, loops and music
VO_SR=22050  # voices: espeak-ng speaks at this rate, resampling up adds nothing

die() {
  echo "make_sounds: $*" >&2
  exit 1
}

w() { echo "$TMP/$1.wav"; }

# sox in repeatable mode, so noise and dither use fixed seeds and a rebuild is
# byte-identical. A clipping warning anywhere in a chain fails the build: the
# recipes keep headroom on purpose, clipped intermediates sound harsh.
sx() {
  local log
  log=$(mktemp "$TMP/sox.XXXXXX")
  if ! sox -R -V2 "$@" 2>"$log"; then
    cat "$log" >&2
    die "sox failed: sox $*"
  fi
  if grep -q "clipped" "$log"; then
    cat "$log" >&2
    die "clipping in: sox $*"
  fi
  cat "$log" >&2
  rm -f "$log"
}

# gen OUT LEN SYNTH-ARGS... [-- EFFECTS...]: a mono synth at $SR, 12 dB down
# before any effect so filters and boosts have room.
gen() {
  local out=$1 len=$2
  shift 2
  local synth=() fx=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    synth+=("$1")
    shift
  done
  [ $# -gt 0 ] && shift
  fx=("$@")
  sx -r "$SR" -c 1 -n -b 32 "$out" synth "$len" "${synth[@]}" gain -12 "${fx[@]}"
}

# silence OUT SECONDS (or "Ns" for samples)
silence() { sx -r "$SR" -c 1 -n -b 32 "$1" trim 0 "$2"; }

# mix OUT VOL FILE [VOL FILE]... [-- EFFECTS...]: sum the inputs with the given
# linear gains; shorter inputs are padded with silence.
mix() {
  local out=$1
  shift
  local ins=() n=0
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    ins+=(-v "$1" "$2")
    n=$((n + 1))
    shift 2
  done
  [ $# -gt 0 ] && shift
  if [ "$n" -eq 1 ]; then
    sx "${ins[@]}" "$out" "$@"
  else
    sx -m "${ins[@]}" "$out" "$@"
  fi
}

# at OUT SECONDS IN: IN delayed by SECONDS (to place events before a mix)
at() { sx "$3" "$1" pad "$2"; }

# cat_wavs OUT IN...: play the inputs one after another
cat_wavs() {
  local out=$1
  shift
  sx "$@" "$out"
}

# loopify IN OUT LEN XFADE: cut a loop of LEN seconds out of IN (which must run
# at least LEN+XFADE) and hide the seam: the audio that would follow the loop
# end is cross-faded into the loop start, so sample LEN-1 runs on into sample 0.
loopify() {
  local in=$1 out=$2 len=$3 xf=$4
  local n x
  n=$(awk -v s="$len" -v r="$SR" 'BEGIN { printf "%d", s * r + 0.5 }')
  x=$(awk -v s="$xf" -v r="$SR" 'BEGIN { printf "%d", s * r + 0.5 }')
  sx "$in" "$TMP/lp_head.wav" trim 0 "${x}s" fade h "${x}s"
  sx "$in" "$TMP/lp_tail.wav" trim "${n}s" "${x}s" fade h 0 "${x}s" "${x}s"
  sx "$in" "$TMP/lp_body.wav" trim "${x}s" "$((n - x))s"
  mix "$TMP/lp_seam.wav" 1 "$TMP/lp_head.wav" 1 "$TMP/lp_tail.wav"
  cat_wavs "$out" "$TMP/lp_seam.wav" "$TMP/lp_body.wav"
}

# second_pass IN OUT LEN: IN holds the same loop twice in a row after effects
# with memory (reverb, compander); the second copy already carries the first
# copy's tails at its start, exactly what follows its own end when looping.
second_pass() {
  local n
  n=$(awk -v s="$3" -v r="$SR" 'BEGIN { printf "%d", s * r + 0.5 }')
  sx "$1" "$2" trim "${n}s" "${n}s"
}

# publish IN NAME RATE [PEAK_DB [loop]]: resample, normalise the peak (default
# -1.5 dBFS, which leaves room for the encoder's overshoot), 16-bit, then Ogg
# Vorbis quality 3 with a fixed stream serial so rebuilds are identical. A
# one-shot also loses its inaudible tail (below -60 dBFS) and ends on a 10 ms
# fade; a loop keeps its exact length.
publish() {
  local in=$1 name=$2 rate=$3 peak=${4:--1.5} kind=${5:-once}
  local norm="$TMP/norm_$name.wav" fin="$TMP/final_$name.wav"
  sx "$in" -c 1 -b 32 -e floating-point "$norm" rate -v "$rate" gain -n "$peak"
  if [ "$kind" = once ]; then
    sx "$norm" "$TMP/rev_$name.wav" reverse silence 1 0.002 -60d reverse
    sx "$TMP/rev_$name.wav" "$norm" fade t 0 -0 0.01
  fi
  sx "$norm" -b 16 -e signed-integer "$fin"
  oggenc -Q -q 3 --serial 7301 -o "$OUT/$name.ogg" "$fin" || die "oggenc failed on $name"
}

# A small seeded generator for the recipes' "random" choices, so they are the
# same on every machine and every run. rnd N sets RND to 0..N-1.
RND_STATE=12345
rnd() {
  RND_STATE=$(((RND_STATE * 1103515245 + 12345) % 2147483648))
  RND=$(((RND_STATE / 65536) % $1))
}

# semi NOTE: semitones from A4 for a note name such as C4, F#3 or Bb2
semi() {
  local n=$1 pc
  case ${n:0:1} in
    C) pc=0 ;; D) pc=2 ;; E) pc=4 ;; F) pc=5 ;; G) pc=7 ;; A) pc=9 ;; B) pc=11 ;;
    *) die "bad note $n" ;;
  esac
  n=${n:1}
  case ${n:0:1} in
    '#') pc=$((pc + 1)) n=${n:1} ;;
    b) pc=$((pc - 1)) n=${n:1} ;;
  esac
  echo $(((n - 4) * 12 + pc - 9))
}
