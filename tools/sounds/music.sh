# shellcheck shell=bash
# The two gameplay music loops, sequenced and synthesised with sox. Sourced by
# tools/make_sounds.sh after lib.sh.
#
# A track is a pattern of sixteenth-note steps. Tempos are chosen so a step is
# a whole number of samples (6300 at 105 BPM, 4410 at 150 BPM): every note
# then starts on an exact sample and the loop length is exact too.

# voices WAVE TOKEN: synth generator arguments, one per note of a chord token
# (C4+E4+G4) or a single note; sets NV to the number of voices
voices() {
  local notes n
  IFS=+ read -r -a notes <<<"$2"
  VOICES=()
  for n in "${notes[@]}"; do VOICES+=("$1" "%$(semi "$n")"); done
  NV=${#notes[@]}
}

# Instruments: inst_NAME OUT TOKEN SAMPLES renders one note of exactly SAMPLES.
# Chord voices run on separate channels and are averaged, so each note of a
# chord is equally loud.
inst_bass() {
  local len=${3}s s
  s=$(semi "$2")
  sx -r "$SR" -c 2 -n -b 32 "$1" synth "$len" sawtooth "%$s" sine "%$((s - 12))" \
    remix 1v0.6,2v0.4 gain -12 lowpass 900 lowpass 900 fade t 0.004 "$len" 0.03
}
inst_pad() {
  local len=${3}s
  voices triangle "$2"
  sx -r "$SR" -c "$NV" -n -b 32 "$1" synth "$len" "${VOICES[@]}" remix - gain -12 \
    lowpass 2500 fade h 0.06 "$len" 0.12
}
inst_stab() {
  local len=${3}s
  voices square "$2"
  sx -r "$SR" -c "$NV" -n -b 32 "$1" synth "$len" "${VOICES[@]}" remix - gain -12 \
    lowpass 1800 fade l 0.003 "$len" "$len"
}
inst_pluck() {
  local len=${3}s
  gen "$1" "$len" pluck "%$(semi "$2")" -- lowpass 5000 fade h 0.002 "$len" "$len"
}
inst_lead() {
  local len=${3}s
  gen "$1" "$len" square "%$(semi "$2")" -- lowpass 2200 tremolo 5.5 12 fade t 0.01 "$len" 0.04
}

# Drum hits (a token "x"); the sequencer pads or cuts each to its step length.
hit_kick() {
  gen "$TMP/kick_body.wav" 0.32 sine 150/45 -- fade q 0 0.32 0.3
  gen "$TMP/kick_click.wav" 0.006 whitenoise -- lowpass 3000 fade l 0 0.006 0.006
  mix "$1" 1 "$TMP/kick_body.wav" 0.4 "$TMP/kick_click.wav"
}
hit_snare() {
  gen "$TMP/snare_noise.wav" 0.2 whitenoise -- bandpass 2200 0.6q fade l 0 0.2 0.2
  gen "$TMP/snare_tone.wav" 0.09 sine 210/170 -- fade l 0 0.09 0.09
  mix "$1" 1 "$TMP/snare_noise.wav" 0.7 "$TMP/snare_tone.wav"
}
hit_hat() { gen "$1" 0.05 whitenoise -- highpass 7000 fade l 0 0.05 0.05; }
hit_openhat() { gen "$1" 0.28 whitenoise -- highpass 6500 fade l 0 0.28 0.28; }

# seq_track OUT STEP_SAMPLES INSTRUMENT PATTERN
# Notes: a token starts a note (C4, or a chord C4+E4+G4), "-" holds it and "."
# rests. Drums (instrument hit_*): "x" strikes, and a hit rings on until the
# next one. Rendered notes are cached per pitch and length.
seq_track() {
  local out=$1 step=$2 inst=$3
  local toks
  read -r -a toks <<<"$4"
  local n=${#toks[@]} i=0 parts=() t len seg samples
  local drum=0
  [ "${inst#hit_}" != "$inst" ] && drum=1
  while [ "$i" -lt "$n" ]; do
    t=${toks[$i]}
    len=1
    while [ $((i + len)) -lt "$n" ]; do
      case ${toks[$((i + len))]} in
        -) ;;
        .) [ $drum = 1 ] || [ "$t" = . ] || break ;;
        *) break ;;
      esac
      len=$((len + 1))
    done
    samples=$((len * step))
    if [ "$t" = . ] || [ "$t" = - ]; then
      seg="$TMP/rest_$samples.wav"
      [ -f "$seg" ] || silence "$seg" "${samples}s"
    elif [ $drum = 1 ]; then
      seg="$TMP/${inst}_$samples.wav"
      if [ ! -f "$seg" ]; then
        [ -f "$TMP/$inst.wav" ] || "$inst" "$TMP/$inst.wav"
        local have
        have=$(soxi -s "$TMP/$inst.wav")
        if [ "$have" -ge "$samples" ]; then
          sx "$TMP/$inst.wav" "$seg" trim 0 "${samples}s" fade t 0 "${samples}s" 0.003
        else
          sx "$TMP/$inst.wav" "$seg" pad 0 "$((samples - have))s"
        fi
      fi
    else
      local key=${t//#/s}
      seg="$TMP/${inst}_${key//+/_}_$samples.wav"
      [ -f "$seg" ] || "$inst" "$seg" "$t" "$samples"
    fi
    parts+=("$seg")
    i=$((i + len))
  done
  if [ ${#parts[@]} -eq 1 ]; then
    sx "${parts[0]}" "$out"
  else
    cat_wavs "$out" "${parts[@]}"
  fi
}

# rep N WORDS...: the words repeated N times (patterns that repeat per bar)
rep() {
  local n=$1 i
  shift
  for ((i = 0; i < n; i++)); do printf '%s ' "$@"; done
}

# eighths NOTE...: each note held for two steps, "." rests for two
eighths() {
  local t
  for t in "$@"; do
    if [ "$t" = . ]; then printf '. . '; else printf '%s - ' "$t"; fi
  done
}

# The song, in C major over C - G - Am - F, twice round with the tune varied.
CHORDS=(C4+E4+G4 B3+D4+G4 A3+C4+E4 A3+C4+F4)
ROOTS=(C2 G1 A1 F1)
FIFTHS=(G2 D2 E2 C3)
TUNE_A="$(eighths E5 G5 C6 G5 E5 D5 E5 .) $(eighths D5 G5 B5 G5 D5 B4 D5 .) \
  $(eighths C5 E5 A5 E5 C5 B4 C5 .) $(eighths A4 C5 F5 A5 G5 F5 E5 D5)"
TUNE_B="$(eighths E5 G5 C6 D6 E6 D6 C6 G5) $(eighths B5 G5 D5 G5 B5 C6 D6 B5) \
  $(eighths C6 A5 E5 A5 C6 B5 A5 E5) $(eighths F5 A5 C6 A5 G5 F5 E5 D5)"

# pad_bars: one held chord per bar, four bars
pad_bars() {
  local c
  for c in "${CHORDS[@]}"; do printf '%s %s' "$c" "$(rep 15 -)"; done
}
# stab_bars: chords on the off-beats, four bars
stab_bars() {
  local c
  for c in "${CHORDS[@]}"; do printf '%s' "$(rep 4 . . "$c" -)"; done
}
# bass_bars STYLE: four bars of bass; "lazy" bounces, "drive" pumps eighths
bass_bars() {
  local i r f
  for i in 0 1 2 3; do
    r=${ROOTS[$i]} f=${FIFTHS[$i]}
    if [ "$1" = lazy ]; then
      printf '%s - - . . . %s - . . %s - %s - . . ' "$r" "$r" "${r%?}$((${r: -1} + 1))" "$f"
    else
      printf '%s' "$(eighths "$r" "$r" "${r%?}$((${r: -1} + 1))" "$r" "$r" "$r" "$f" "$r")"
    fi
  done
}
# arp_bars: sixteenth arpeggios up and down each chord, an octave up
arp_bars() {
  local c a b d
  for c in "${CHORDS[@]}"; do
    IFS=+ read -r a b d <<<"$c"
    local a5=${a%?}$((${a: -1} + 1)) b5=${b%?}$((${b: -1} + 1)) d5=${d%?}$((${d: -1} + 1))
    printf '%s' "$(rep 2 "$a5" "$b5" "$d5" "${a%?}$((${a: -1} + 2))" "$d5" "$b5" "$a5" "$b5")"
  done
}

# rms_db FILE: the RMS level of a file in dBFS
rms_db() { sox "$1" -n stats 2>&1 | awk '/^RMS lev dB/ { print $4 }'; }

# render_song NAME STEP TRACK...: each TRACK is "instrument|level|effects|
# pattern", level being the track's RMS in the mix in dB (levels by loudness
# rather than by peak: a sparse snare peaks high but sounds quiet). The mix is
# played twice through the effects with memory and the second pass is kept,
# so reverb and echo tails run across the loop seam as they would in a loop.
render_song() {
  local name=$1 step=$2
  shift 2
  local k=0 desc inst level fx pat parts=() steps="" count rms
  for desc in "$@"; do
    IFS='|' read -r inst level fx pat <<<"$desc"
    count=$(wc -w <<<"$pat")
    [ -z "$steps" ] || [ "$count" = "$steps" ] || die "$name: track $inst has $count steps, not $steps"
    steps=$count
    seq_track "$TMP/trk_$k.wav" "$step" "$inst" "$pat"
    cat_wavs "$TMP/trk2_$k.wav" "$TMP/trk_$k.wav" "$TMP/trk_$k.wav"
    # shellcheck disable=SC2086  # the effects are a word list on purpose
    sx "$TMP/trk2_$k.wav" "$TMP/trkfx_$k.wav" gain -n -24 $fx
    rms=$(rms_db "$TMP/trkfx_$k.wav")
    parts+=("$(awk -v t="$level" -v r="$rms" 'BEGIN { printf "%.4f", 10 ^ ((t - r) / 20) }')" "$TMP/trkfx_$k.wav")
    k=$((k + 1))
  done
  local len
  len=$(awk -v n="$steps" -v s="$step" -v r="$SR" 'BEGIN { printf "%.6f", n * s / r }')
  mix "$TMP/song2.wav" "${parts[@]}" -- gain -n -10 \
    compand 0.01,0.25 -60,-60,-30,-22,-10,-10,0,-6 0 -90 0.02 gain -n -3
  second_pass "$TMP/song2.wav" "$(w "$name")" "$len"
}

# Normal music: 105 BPM, eight bars (18.3 s), relaxed.
make_music_normal() {
  local step=6300 echo_fx="echo 0.8 0.7 429 0.25"
  render_song music_normal $step \
    "inst_bass|-27|lowpass 700|$(bass_bars lazy) $(bass_bars lazy)" \
    "inst_pad|-35|chorus 0.6 0.9 50 0.4 0.25 2 -t reverb 50 50 80|$(pad_bars) $(pad_bars)" \
    "inst_pluck|-30|$echo_fx reverb 30 50 60|$TUNE_A $TUNE_B" \
    "hit_kick|-28||$(rep 8 x . . . . . . . x . x . . . . .)" \
    "hit_snare|-35|reverb 20 50 40|$(rep 8 . . . . x . . . . . . . x . . .)" \
    "hit_hat|-41||$(rep 8 x . x . x . x . x . x . x . x x)"
  publish "$(w music_normal)" music_normal "$SR" -1.5 loop
}

# Faster music: 150 BPM, sixteen bars (25.6 s), the same tune pushed harder:
# four-on-the-floor, pumping bass and off-beat stabs, then arpeggios under a
# square lead.
make_music_fast() {
  local step=4410 echo_fx="echo 0.8 0.7 300 0.2"
  render_song music_fast $step \
    "inst_bass|-27|lowpass 800|$(bass_bars drive) $(bass_bars drive) $(bass_bars drive) $(bass_bars drive)" \
    "inst_stab|-37|reverb 30 50 50|$(stab_bars) $(stab_bars) $(stab_bars) $(stab_bars)" \
    "inst_pad|-38|chorus 0.6 0.9 50 0.4 0.25 2 -t reverb 50 50 80|$(rep 64 .) $(pad_bars) $(pad_bars) $(pad_bars)" \
    "inst_pluck|-31|$echo_fx reverb 30 50 60|$TUNE_A $TUNE_B $(arp_bars) $(arp_bars)" \
    "inst_lead|-34|reverb 30 50 60|$(rep 128 .) $TUNE_A $TUNE_B" \
    "hit_kick|-27||$(rep 16 x . . . x . . . x . . . x . . .)" \
    "hit_snare|-34|reverb 20 50 40|$(rep 16 . . . . x . . . . . . . x . . x)" \
    "hit_hat|-40||$(rep 16 x x x . x x x . x x x . x x x .)" \
    "hit_openhat|-42||$(rep 16 . . . x . . . x . . . x . . . x)"
  publish "$(w music_fast)" music_fast "$SR" -1.5 loop
}
