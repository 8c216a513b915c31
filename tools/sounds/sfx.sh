# shellcheck shell=bash disable=SC2034  # globals shared across the sourced recipe files
# Synthesised effects: engine, interface sounds, crash sounds, explosion,
# helicopter. Sourced by tools/make_sounds.sh after lib.sh.

# Engine: one second of a single-cylinder's firing pulses at 60 Hz, so the
# game's pitch range 0.5..1.8 spans a 30 Hz idle putter to a 108 Hz scream.
# Every tonal part runs at a whole number of hertz and so repeats exactly once
# per second; only the combustion noise needs the cross-fade at the seam.
make_engine_loop() {
  local len=1.2
  # firing pulses, plus a weaker pulse every second revolution for the lope
  gen "$(w eng_fire)" $len exp 60 0 0 12 100 -- highpass 25
  gen "$(w eng_lope)" $len exp 30 0 0 20 100 -- highpass 25 lowpass 500
  gen "$(w eng_body)" $len sawtooth 120 -- lowpass 700
  # combustion noise, gated by the firing rhythm
  gen "$(w eng_noise)" $len brownnoise -- synth $len exp amod 60 0 0 25 100 highpass 80 lowpass 2500
  mix "$(w eng_mix)" 1 "$(w eng_fire)" 0.5 "$(w eng_lope)" 0.25 "$(w eng_body)" 1.6 "$(w eng_noise)" -- \
    gain -n -12 equalizer 110 1q +5 equalizer 900 2q -4 lowpass 3000 overdrive 8 gain -n -6
  loopify "$(w eng_mix)" "$(w engine_loop)" 1.0 0.15
  publish "$(w engine_loop)" engine_loop "$SR" -1.5 loop
}

# Interface click: a short bright tick with a touch of noise for the "snap".
make_button_click() {
  gen "$(w clk_tone)" 0.045 sine 1900 -- fade l 0 0.045 0.045
  gen "$(w clk_snap)" 0.006 whitenoise -- highpass 2500 fade l 0 0.006 0.006
  gen "$(w clk_body)" 0.03 sine 420 -- fade l 0 0.03 0.03
  mix "$(w button_click)" 1 "$(w clk_tone)" 0.8 "$(w clk_snap)" 0.6 "$(w clk_body)" -- fade t 0.001 0 0
  publish "$(w button_click)" button_click "$SR" -3
}

# Typing tick: shorter and higher than the click; it repeats every 0.05 s.
make_typing_tick() {
  gen "$(w tick_tone)" 0.025 sine 3200 -- fade l 0 0.025 0.025
  gen "$(w tick_snap)" 0.004 whitenoise -- highpass 4000 fade l 0 0.004 0.004
  mix "$(w typing_tick)" 1 "$(w tick_tone)" 0.7 "$(w tick_snap)" -- fade t 0.0005 0 0
  publish "$(w typing_tick)" typing_tick "$SR" -4
}

# Repeated clicking that the menu can start and stop: six soft ticks in half
# a second, seamless when looped.
make_multi_click() {
  local i parts=()
  gen "$(w mc_tick)" 0.03 sine 2300 -- fade l 0 0.03 0.03
  for i in 0 1 2 3 4 5; do
    at "$(w mc_$i)" "$(awk -v i="$i" 'BEGIN { print i / 12 }')" "$(w mc_tick)"
    parts+=(1 "$(w mc_$i)")
  done
  mix "$(w mc_all)" "${parts[@]}" -- pad 0 0.1 trim 0 0.5
  publish "$(w mc_all)" multi_click "$SR" -4 loop
}

# bell OUT FREQ LEN: a struck bell from inharmonic partials that die away
# faster the higher they are.
bell() {
  local out=$1 f=$2 len=$3 i p parts=()
  local ratios=(1 2.0 2.76 5.40 8.93) gains=(1 0.35 0.45 0.2 0.1)
  for i in 0 1 2 3 4; do
    p=$(awk -v f="$f" -v r="${ratios[$i]}" 'BEGIN { printf "%.2f", f * r }')
    # partials past 12 kHz only add a glassy whistle
    awk -v p="$p" 'BEGIN { exit !(p > 12000) }' && continue
    local d
    d=$(awk -v l="$len" -v i="$i" 'BEGIN { printf "%.3f", l / (1 + i * 0.8) }')
    gen "$TMP/bell_$i.wav" "$d" sine "$p" -- fade l 0.002 "$d" "$d"
    parts+=("${gains[$i]}" "$TMP/bell_$i.wav")
  done
  mix "$out" "${parts[@]}"
}

# tone_note OUT WAVE FREQ LEN: a short synth note with a soft attack and an
# exponential decay
tone_note() {
  gen "$1" "$4" "$2" "$3" -- fade l 0.004 "$4" "$4"
}

# Notification: two soft bell strikes a fourth apart.
make_notification() {
  bell "$(w nt_a)" 784 1.4
  bell "$(w nt_b)" 1047 1.6
  at "$(w nt_b2)" 0.14 "$(w nt_b)"
  mix "$(w notification)" 0.8 "$(w nt_a)" 1 "$(w nt_b2)" -- pad 0 0.4 reverb 30 50 40
  publish "$(w notification)" notification "$SR" -3
}

# Alert: two bright two-tone beeps, attention without alarm.
make_alert() {
  local f parts=() t=0 i=0
  for f in 988 1319 988 1319; do
    gen "$(w al_$i)" 0.11 triangle "$f" -- lowpass 4000 fade t 0.005 0.11 0.03
    at "$(w al_p$i)" "$t" "$(w al_$i)"
    parts+=(1 "$(w al_p$i)")
    t=$(awk -v t="$t" -v i="$i" 'BEGIN { print t + (i % 2 ? 0.2 : 0.12) }')
    i=$((i + 1))
  done
  mix "$(w alert)" "${parts[@]}" -- pad 0 0.4 reverb 20 50 30
  publish "$(w alert)" alert "$SR" -2
}

# Collect: a quick rising blip and a higher echo of it.
make_collect() {
  gen "$(w co_a)" 0.09 sine 700/1400 -- fade l 0.003 0.09 0.09
  gen "$(w co_b)" 0.16 sine 1400/2100 -- fade l 0.003 0.16 0.16
  gen "$(w co_sq)" 0.16 square 1400/2100 -- lowpass 3500 fade l 0.003 0.16 0.16
  at "$(w co_b2)" 0.07 "$(w co_b)"
  at "$(w co_sq2)" 0.07 "$(w co_sq)"
  mix "$(w collect)" 1 "$(w co_a)" 1 "$(w co_b2)" 0.15 "$(w co_sq2)" -- pad 0 0.4 reverb 15 50 20
  publish "$(w collect)" collect "$SR" -2
}

# Coin: the two-note square-wave ding every arcade game taught players.
make_coin() {
  gen "$(w cn_a)" 0.07 square 988 -- lowpass 5000 fade t 0.002 0.07 0.005
  gen "$(w cn_b)" 0.35 square 1319 -- lowpass 5000 fade l 0.002 0.35 0.33
  cat_wavs "$(w coin)" "$(w cn_a)" "$(w cn_b)"
  publish "$(w coin)" coin "$SR" -3
}

# Money tree: a shower of coin dings at scattered pitches and times.
make_money_tree() {
  local i parts=() f t
  local notes=(1319 1568 1760 1976 2093 2349 2637)
  RND_STATE=4242
  for i in 0 1 2 3 4 5 6 7 8 9 10 11; do
    rnd 7
    f=${notes[$RND]}
    rnd 100
    t=$(awk -v i="$i" -v r="$RND" 'BEGIN { printf "%.3f", i * 0.075 + r * 0.0004 }')
    gen "$(w mt_$i)" 0.25 square "$f" -- lowpass 5000 fade l 0.002 0.25 0.23
    at "$(w mt_p$i)" "$t" "$(w mt_$i)"
    parts+=("$(awk -v i="$i" 'BEGIN { printf "%.2f", 1 - i * 0.04 }')" "$(w mt_p$i)")
  done
  mix "$(w money_tree)" "${parts[@]}" -- gain -n -6 pad 0 0.4 reverb 40 50 60
  publish "$(w money_tree)" money_tree "$SR" -3
}

# Unlock: the clack of a latch, then a rising sparkle up a major chord.
make_unlock() {
  local i parts=() f
  gen "$(w un_clk1)" 0.03 whitenoise -- bandpass 2200 1.5q fade l 0 0.03 0.03
  gen "$(w un_clk2)" 0.05 whitenoise -- bandpass 1400 1.5q fade l 0 0.05 0.05
  at "$(w un_clk2p)" 0.06 "$(w un_clk2)"
  parts=(0.8 "$(w un_clk1)" 1 "$(w un_clk2p)")
  i=0
  for f in 1047 1319 1568 2093; do
    bell "$(w un_n$i)" "$f" 0.5
    at "$(w un_p$i)" "$(awk -v i="$i" 'BEGIN { print 0.15 + i * 0.07 }')" "$(w un_n$i)"
    parts+=(0.6 "$(w un_p$i)")
    i=$((i + 1))
  done
  mix "$(w unlock)" "${parts[@]}" -- gain -n -6 pad 0 0.4 reverb 30 50 40
  publish "$(w unlock)" unlock "$SR" -2
}

# Upgrade: a filtered sweep that climbs into a bright major chord.
make_upgrade() {
  local parts=() f i=0
  gen "$(w up_sweep)" 0.45 sawtooth 220/880 -- lowpass 2500 fade t 0.02 0.45 0.05
  parts=(0.6 "$(w up_sweep)")
  for f in 880 1109 1319 1760; do
    gen "$(w up_c$i)" 0.8 triangle "$f" -- fade l 0.01 0.8 0.75
    at "$(w up_cp$i)" 0.42 "$(w up_c$i)"
    parts+=(0.5 "$(w up_cp$i)")
    i=$((i + 1))
  done
  mix "$(w upgrade)" "${parts[@]}" -- gain -n -6 chorus 0.7 0.9 55 0.4 0.25 2 -t pad 0 0.4 reverb 30 50 50
  publish "$(w upgrade)" upgrade "$SR" -2
}

# brass OUT FREQ LEN: a bright square-ish horn note with a little vibrato
brass() {
  gen "$1" "$3" square "$2" -- lowpass 2800 tremolo 6 15 fade t 0.015 "$3" 0.06
}

# Achievement: a short fanfare, three rising notes and a held chord.
make_achievement() {
  local parts=() i=0 f
  for f in 523 659 784; do
    brass "$(w ac_$i)" "$f" 0.14
    at "$(w ac_p$i)" "$(awk -v i="$i" 'BEGIN { print i * 0.13 }')" "$(w ac_$i)"
    parts+=(0.8 "$(w ac_p$i)")
    i=$((i + 1))
  done
  for f in 523 659 784 1047; do
    brass "$(w ac_$i)" "$f" 0.9
    at "$(w ac_p$i)" 0.39 "$(w ac_$i)"
    parts+=(0.45 "$(w ac_p$i)")
    i=$((i + 1))
  done
  bell "$(w ac_bell)" 2093 0.9
  at "$(w ac_bellp)" 0.39 "$(w ac_bell)"
  parts+=(0.5 "$(w ac_bellp)")
  mix "$(w achievement)" "${parts[@]}" -- gain -n -6 pad 0 0.4 reverb 40 50 60
  publish "$(w achievement)" achievement "$SR" -2
}

# Checkpoint chime: two bell strikes, the second a fifth up.
make_checkpoint_chime() {
  bell "$(w ck_a)" 1319 2.0
  bell "$(w ck_b)" 1976 2.2
  at "$(w ck_b2)" 0.12 "$(w ck_b)"
  mix "$(w checkpoint_chime)" 1 "$(w ck_a)" 0.9 "$(w ck_b2)" -- gain -n -6 pad 0 0.4 reverb 40 50 50
  publish "$(w checkpoint_chime)" checkpoint_chime "$SR" -2
}

# Bone crack: a dull thud under a quick run of dry snaps.
make_bone_crack() {
  local parts=() i t
  gen "$(w bc_thud)" 0.12 sine 160/60 -- fade l 0 0.12 0.12
  parts=(0.7 "$(w bc_thud)")
  local times=(0 0.018 0.041 0.058 0.097) gains=(1 0.8 0.9 0.5 0.35) bands=(2600 1900 3200 2200 1700)
  for i in 0 1 2 3 4; do
    gen "$(w bc_s$i)" 0.025 whitenoise -- bandpass "${bands[$i]}" 0.8q fade l 0 0.025 0.025
    at "$(w bc_p$i)" "${times[$i]}" "$(w bc_s$i)"
    parts+=("${gains[$i]}" "$(w bc_p$i)")
  done
  mix "$(w bone_crack)" "${parts[@]}" -- gain -n -6 overdrive 4 pad 0 0.4 reverb 10 50 15
  publish "$(w bone_crack)" bone_crack "$SR" -1.5
}

# Hit: a body landing hard, a low thump with a smack on top.
make_hit() {
  gen "$(w ht_thump)" 0.35 sine 110/42 -- fade l 0 0.35 0.35
  gen "$(w ht_rumble)" 0.2 brownnoise -- lowpass 500 fade l 0 0.2 0.2
  gen "$(w ht_smack)" 0.04 whitenoise -- bandpass 1200 1q fade l 0 0.04 0.04
  mix "$(w hit)" 1 "$(w ht_thump)" 1.2 "$(w ht_rumble)" 0.6 "$(w ht_smack)" -- gain -n -6 overdrive 6 pad 0 0.4 reverb 15 50 20
  publish "$(w hit)" hit "$SR" -1.5
}

# Explosion: a sharp crack, a falling boom and a long rumbling tail.
make_explosion() {
  gen "$(w ex_crack)" 0.08 whitenoise -- lowpass 6000 fade l 0 0.08 0.08
  gen "$(w ex_boom)" 1.4 sine 90/28 -- fade q 0 1.4 1.35
  gen "$(w ex_rumble)" 2.4 brownnoise -- lowpass 900 fade q 0.01 2.4 2.3
  gen "$(w ex_debris)" 1.2 pinknoise -- bandpass 2500 1q tremolo 23 60 fade l 0.05 1.2 1.1
  at "$(w ex_debris2)" 0.15 "$(w ex_debris)"
  mix "$(w explosion)" 0.8 "$(w ex_crack)" 1 "$(w ex_boom)" 1.6 "$(w ex_rumble)" 0.4 "$(w ex_debris2)" -- \
    gain -n -8 overdrive 10 lowpass 5000 pad 0 0.6 reverb 50 50 80
  publish "$(w explosion)" explosion "$SR" -1
}

# Helicopter: blade slap at 13 Hz over a low rotor thump and a turbine whine,
# two seconds so the loop does not drone.
make_helicopter() {
  local len=2.25
  gen "$(w hc_chop)" $len pinknoise -- synth $len exp amod 13 0 0 30 100 lowpass 1800 highpass 90
  gen "$(w hc_thump)" $len exp 13 0 0 30 100 -- lowpass 120 highpass 20
  gen "$(w hc_tail)" $len sawtooth 78 -- lowpass 600 tremolo 4 30
  gen "$(w hc_whine)" $len sine 1150 -- tremolo 0.5 20
  mix "$(w hc_mix)" 3 "$(w hc_chop)" 1 "$(w hc_thump)" 0.12 "$(w hc_tail)" 0.012 "$(w hc_whine)" -- gain -n -10 overdrive 5 gain -n -6
  loopify "$(w hc_mix)" "$(w helicopter)" 2.0 0.25
  publish "$(w helicopter)" helicopter "$SR" -2 loop
}
