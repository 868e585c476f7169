#!/bin/bash
# The player's own keys and the window's words, under a virtual X server.
# Two runs play one game with their input at the same ticks (the game is held
# at each through WOBBLIX_TICK_LIMIT_FILE): one with the default keys and a
# single click to end it, the other with keys of its own, a pause on its own
# key and confirm-tap's two clicks. Their recordings must be the same bytes,
# and the second's window must show the pause label and the tap's question.
# Then a run without a sound device and with a screenshot, each said over
# the picture.
#
# usage: keys_end_to_end.sh WOBBLIX WOBBLIX_SIM X11_PROBE
# Exits 77 (skipped) only when no X server can be started here.
set -u
game=$1
sim=$2
probe=$3

. "$(dirname "$0")/x_display.sh"
export WOBBLIX_TICK_COUNT_FILE=$work/ticks WOBBLIX_TICK_LIMIT_FILE=$work/limit

# --- Helpers -------------------------------------------------------------------
ticks() {
  cat "$WOBBLIX_TICK_COUNT_FILE" 2>/dev/null || echo 0
}

# Lets the game have N ticks in all, and waits until it has had them.
run_to() {
  echo "$1" >"$work/limit.new" && mv "$work/limit.new" "$WOBBLIX_TICK_LIMIT_FILE"
  for _ in $(seq 600); do
    [ "$(ticks)" -ge "$1" ] && return 0
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended before tick $1: $(cat "$work/game.err")"
    sleep 0.05
  done
  fail "the game never got to tick $1 (it is at $(ticks))"
}

# How many pixels of a PNG have the colour of a label's edge: none in the
# game's own pictures.
label_pixels() {
  convert "$1" -fill black +opaque '#707080' -fill white -opaque '#707080' -format '%[fx:round(mean*w*h)]' info:
}

# Waits until the window shows a label (want=1) or none (want=0).
until_label() {
  local want=$1 what=$2
  for _ in $(seq 200); do
    shot "$work/now.png"
    local n
    n=$(label_pixels "$work/now.png")
    { [ "$want" = 1 ] && [ "$n" -gt 0 ]; } || { [ "$want" = 0 ] && [ "$n" -eq 0 ]; } && return 0
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended waiting for $what"
    sleep 0.05
  done
  fail "the window never showed $what"
}

# A fresh player: settings (text, maybe empty), no scores, no replays.
fresh() {
  rm -rf "$work/player"
  export XDG_CONFIG_HOME=$work/player/config XDG_DATA_HOME=$work/player/data XDG_STATE_HOME=$work/player/state \
    XDG_PICTURES_DIR=$work/player/pictures
  mkdir -p "$XDG_CONFIG_HOME/wobblix"
  [ -n "$1" ] && printf '%s' "$1" >"$XDG_CONFIG_HOME/wobblix/settings.ini"
  rm -f "$WOBBLIX_TICK_COUNT_FILE"
  echo 0 >"$WOBBLIX_TICK_LIMIT_FILE"
}

start_game() {
  "$game" 2>"$work/game.err" &
  game_pid=$!
  find_window "Wobblix V3\\.1" "$game_pid" "$work/game.err"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  scale=$((WIDTH / 240))
  xdotool windowfocus --sync "$window"
}

# One game through the menus, steered and paused, at fixed ticks. LEFT, RIGHT
# and PAUSE are the keys that do it; CLICKS clicks on the picture end it.
# The recording, less its start time, goes to replay-NAME.wob.
play() {
  local left=$1 right=$2 pause=$3 clicks=$4 name=$5
  start_game
  run_to 25
  press Return
  run_to 50
  press Return
  run_to 75
  press Return
  run_to 100
  press "$right"  # game type 2
  run_to 130
  press "$left"  # the classic well: the game starts
  for step in "140 $left" "150 $left" "160 $right" "170 $right" "180 $left"; do
    run_to "${step% *}"
    press "${step#* }"
  done
  run_to 190
  shot "$work/before-pause.png"
  press "$pause"
  until_label 1 "the pause label"
  cp "$work/now.png" "$work/paused.png"
  press "$pause"
  until_label 0 "the picture without the pause label"
  run_to 200
  xdotool mousemove --window "$window" $((120 * scale)) $((148 * scale)) click 1
  if [ "$clicks" -eq 2 ]; then
    until_label 1 "the question after one click"
    cp "$work/now.png" "$work/asked.png"
    kill -0 "$game_pid" 2>/dev/null || fail "one click ended the game under confirm-tap"
    xdotool click 1
  fi
  wait_for_pid "$game_pid" 10 "the click on the picture"
  game_pid=
  [ "$code" -eq 0 ] || fail "the click ended the game with $code"
  local files=("$XDG_STATE_HOME"/wobblix/replays/*.wob)
  [ -f "${files[0]}" ] || fail "no recording"
  # The start time is the one line that differs from run to run.
  grep -v '^# started: ' "${files[0]}" >"$work/replay-$name.wob"
  cp "${files[0]}" "$work/replay-$name-whole.wob"
}

# --- 1: the same game with the default keys and with the player's own ---------
note "the default keys, a single click"
fresh ""
play Left Right Escape 1 default
grep -q '^down 0x25$' "$work/replay-default.wob" && grep -q '^down 0x27$' "$work/replay-default.wob" ||
  fail "the default keys did not steer: $(grep -E '^(down|up)' "$work/replay-default.wob" | sort | uniq -c)"
[ "$(grep -c '^tap$' "$work/replay-default.wob")" -eq 1 ] || fail "the recording has not one tap"

note "keys of one's own (J and L steer, F1 pauses), confirm-tap and two clicks"
fresh $'confirm-tap = true\n[keys]\nleft = J, Keypad 4\nright = L\npause = F1\nquit = X\n'
play j l F1 2 own
[ -s "$work/game.err" ] && fail "the game complained: $(cat "$work/game.err")"
cmp -s "$work/replay-default.wob" "$work/replay-own.wob" ||
  fail "the recordings differ: $(diff "$work/replay-default.wob" "$work/replay-own.wob" | head -20)"
"$sim" "$work/replay-own-whole.wob" 2>"$work/sim.err" || fail "the sim does not prove the recording: $(cat "$work/sim.err")"

note "the labels were over the picture, and only there"
[ "$(label_pixels "$work/before-pause.png")" -eq 0 ] || fail "a label was up before the pause"
[ "$(label_pixels "$work/paused.png")" -gt 0 ] || fail "no pause label"
[ "$(label_pixels "$work/asked.png")" -gt 0 ] || fail "no question after the first click"

# --- 2: no sound device, a screenshot ------------------------------------------
note "without a sound device the start says so over the picture, and then F12 names its file there"
fresh ""
SDL_AUDIODRIVER=nonesuch start_game
run_to 1  # the sound opens once the first frame is up
until_label 1 "the no-sound label"
until_label 0 "the picture once the no-sound label went"
grep -q "^wobblix: no sound: " "$work/game.err" || fail "no word of the sound on stderr: $(cat "$work/game.err")"
press F12
until_label 1 "the screenshot's label"
shots=("$XDG_PICTURES_DIR"/Wobblix/Wobblix-*.png)
[ -f "${shots[0]}" ] || fail "F12 wrote no picture"
[ "$(label_pixels "${shots[0]}")" -eq 0 ] || fail "the screenshot holds a label"
until_label 0 "the picture once the screenshot's label went"
"$probe" close "$window" || fail "could not send the close request"
wait_for_pid "$game_pid" 10 "the close request"
game_pid=
echo "PASS"
