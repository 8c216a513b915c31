# shellcheck shell=bash disable=SC2034  # globals shared across the sourced recipe files
# Spoken lines and crowds, from espeak-ng voices shaped with sox. Sourced by
# tools/make_sounds.sh after lib.sh.

VO_VOICE=en-us+m3

# speak OUT TEXT VOICE SPEED PITCH: raw speech at $VO_SR, leading silence cut
# so a countdown line starts on its beat
speak() {
  local raw="${1%.wav}_espeak.wav"
  espeak-ng -v "$3" -s "$4" -p "$5" -w "$raw" "$2" || die "espeak-ng failed on \"$2\""
  sx "$raw" -b 32 "$1" gain -3 silence 1 0.005 -45d
}

# Announcer: a slightly deepened voice, levelled by a compander so short and
# long words come out equally loud, with a touch of presence and a small hall.
make_vo() {
  local name=$1 text=$2 speed=${3:-150} pitch=${4:-45}
  speak "$(w "${name}_raw")" "$text" "$VO_VOICE" "$speed" "$pitch"
  sx "$(w "${name}_raw")" "$(w "$name")" \
    pitch -150 highpass 110 equalizer 2800 1.2q +4 \
    compand 0.005,0.15 -70,-70,-45,-24,-20,-10,0,-5 -3 -90 0.01 \
    gain -n -6 pad 0 0.35 reverb 25 60 45 100 10 -8
  publish "$(w "$name")" "$name" "$VO_SR" -1.5
}

make_vo_three() { make_vo vo_three "Three!" 140 45; }
make_vo_two() { make_vo vo_two "Two!" 140 45; }
make_vo_one() { make_vo vo_one "One!" 140 45; }
make_vo_go() { make_vo vo_go "Go!" 130 60; }
make_vo_checkpoint() { make_vo vo_checkpoint "Checkpoint!" 150 50; }
make_vo_amazing() { make_vo vo_amazing "Amazing!" 145 55; }
make_vo_keep_going() { make_vo vo_keep_going "Keep going!" 150 50; }
make_vo_enjoying_it() { make_vo vo_enjoying_it "Enjoying it?" 150 50; }
make_vo_watch_it() { make_vo vo_watch_it "Watch it!" 150 50; }
make_vo_wow() { make_vo vo_wow "Wow!" 120 60; }

# crowd_voices OUT SPREAD_S WORD...: a crowd of espeak voices (varied voice,
# pitch, speed and start time, all from the seeded generator) shouting words
# CROWD_TEMPO below 1 draws the words out.
CROWD_TEMPO=1
crowd_voices() {
  local out=$1 spread=$2
  shift 2
  local words=("$@") variants=(m1 m2 m3 m4 m5 m6 m7 f1 f2 f3 f4 f5)
  local i parts=() v p s t word
  for i in $(seq 0 13); do
    rnd ${#variants[@]}
    v=en-us+${variants[$RND]}
    rnd 60
    p=$((20 + RND))
    rnd 50
    s=$((130 + RND))
    rnd ${#words[@]}
    word=${words[$RND]}
    rnd 1000
    t=$(awk -v r="$RND" -v s="$spread" 'BEGIN { printf "%.3f", r / 1000 * s }')
    speak "$TMP/cv_$i.wav" "$word" "$v" "$s" "$p"
    rnd 400
    sx "$TMP/cv_$i.wav" "$TMP/cvp_$i.wav" pitch $((RND - 200)) tempo -s "$CROWD_TEMPO" rate -v "$SR" pad "$t"
    rnd 50
    parts+=("$(awk -v r="$RND" 'BEGIN { printf "%.2f", 0.5 + r / 100 }')" "$TMP/cvp_$i.wav")
  done
  mix "$out" "${parts[@]}" -- gain -n -6
}

# crowd_bed OUT LEN: the roar of a large crowd, band-limited noise with a slow,
# uneven swell
crowd_bed() {
  gen "$1" "$2" pinknoise -- bandpass 900 0.7q highpass 200 lowpass 3500 tremolo 0.37 25 tremolo 1.3 15
}

# Crowd gasp: a falling "oooh" from many throats as the rider goes down.
make_crowd_gasp() {
  RND_STATE=771
  CROWD_TEMPO=0.6
  crowd_voices "$(w cg_voices)" 0.15 "ooooh" "oooh" "oh!" "whoa" "ooooh"
  crowd_bed "$(w cg_bed)" 1.6
  sx "$(w cg_bed)" "$(w cg_bed2)" fade h 0.15 1.6 1.2
  mix "$(w cg_mix)" 1 "$(w cg_voices)" 0.3 "$(w cg_bed2)" -- \
    gain -n -8 chorus 0.6 0.9 50 0.4 0.25 2 -t pitch -100 pad 0 0.6 reverb 60 50 80 100 20 -4
  publish "$(w cg_mix)" crowd_gasp "$SR" -2
}

# Crowd cheer: a roar that swells with shouts on top, for the finish line.
make_crowd_cheer() {
  RND_STATE=913
  crowd_voices "$(w cc_voices)" 0.6 "yeah!" "woo!" "hey!" "yay!" "whoo-hoo!" "yes!" "wooo!"
  RND_STATE=1913
  crowd_voices "$(w cc_voices2)" 0.7 "yeah!" "woo!" "wooo!" "hooray!" "alright!"
  at "$(w cc_voices2p)" 0.6 "$(w cc_voices2)"
  crowd_bed "$(w cc_bed)" 3.2
  sx "$(w cc_bed)" "$(w cc_bed2)" fade h 0.25 3.2 1.6
  mix "$(w cc_mix)" 1 "$(w cc_voices)" 0.8 "$(w cc_voices2p)" 0.5 "$(w cc_bed2)" -- \
    gain -n -8 chorus 0.6 0.9 50 0.4 0.25 2 -t pad 0 0.6 reverb 60 50 90 100 20 -4
  publish "$(w cc_mix)" crowd_cheer "$SR" -1.5
}

# Crowd ambience: a stadium murmur to loop under a level, far-off chatter
# (speech blurred past recognition) over a soft roar.
make_crowd_ambience() {
  local i parts=() lines=("what a ride that was" "did you see him go" "over there look"
    "here he comes now" "I think it is the next one" "come on come on" "that was close"
    "hello there how are you" "where are we sitting" "let us go and get a drink")
  RND_STATE=3131
  for i in 0 1 2 3 4 5 6 7 8 9; do
    local v p t variants=(m1 m2 m4 m6 m7 f1 f2 f3 f4)
    rnd ${#variants[@]}
    v=en-us+${variants[$RND]}
    rnd 50
    p=$((25 + RND))
    rnd 1000
    t=$(awk -v r="$RND" 'BEGIN { printf "%.3f", r / 1000 * 4.5 }')
    speak "$TMP/ca_$i.wav" "${lines[$i]}" "$v" 165 "$p"
    sx "$TMP/ca_$i.wav" "$TMP/cap_$i.wav" rate -v "$SR" lowpass 1200 pad "$t"
    parts+=(0.5 "$TMP/cap_$i.wav")
  done
  silence "$(w ca_len)" 6.6
  mix "$(w ca_talk)" "${parts[@]}" 1 "$(w ca_len)" -- gain -n -10 trim 0 6.6
  crowd_bed "$(w ca_bed)" 6.6
  mix "$(w ca_mix)" 0.6 "$(w ca_talk)" 1 "$(w ca_bed)" -- \
    gain -n -10 chorus 0.6 0.9 50 0.4 0.25 2 -t reverb 70 60 100 100 30 -2 gain -n -6
  loopify "$(w ca_mix)" "$(w crowd_ambience)" 6.0 0.6
  publish "$(w crowd_ambience)" crowd_ambience "$SR" -3 loop
}
