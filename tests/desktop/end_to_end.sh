#!/bin/bash
# The desktop game as a player meets it, under a virtual X server: real X
# input through the menus into a game, screenshots compared pixel for pixel
# with the sim's shots of the same screens, a second start, a tap, the close
# button and SIGTERM, each of which must save a running game and exit 0. Then
# the window's own keys: pause (the game gets no tick), F12, the volume, Q
# while paused, the click that only brings the window to the front, and the
# command line.
#
# usage: end_to_end.sh WOBBLIX WOBBLIX_SIM X11_PROBE
# Exits 77 (skipped) only when no X server can be started here.
set -u
game=$1
sim=$2
probe=$3

. "$(dirname "$0")/x_display.sh"
export XDG_CONFIG_HOME=$work/config XDG_PICTURES_DIR=$work/pictures WOBBLIX_TICK_COUNT_FILE=$work/ticks

# --- What each static screen must look like ----------------------------------
cat >"$work/screens.sim" <<EOF
tick 1
shot $work/splash.png
tick 10
press space
tick 1
shot $work/title.png
tick 10
press space
tick 1
shot $work/best.png
tick 10
press space
tick 1
shot $work/menu.png
tick 10
down left
tick 1
shot $work/theme.png
EOF
"$sim" "$work/screens.sim" || fail "the sim could not make the reference shots"

# --- Helpers -------------------------------------------------------------------
scale=

launch=()  # what the game is started under, if anything
game_args=()  # options for the game, if any
start_game() {
  "${launch[@]}" "$game" "${game_args[@]}" "$@" 2>"$work/game.err" &
  game_pid=$!
  find_window "Wobblix V3\\.1" "$game_pid" "$work/game.err"
  local width height
  eval "$(xdotool getwindowgeometry --shell "$window")"
  width=$WIDTH
  height=$HEIGHT
  [ $((width % 240)) -eq 0 ] && [ $((width / 240 * 296)) -eq "$height" ] ||
    fail "the window is $width x $height, not a whole multiple of 240 x 296"
  scale=$((width / 240))
  for name in splash title best menu theme; do
    convert "$work/$name.png" -sample "$((scale * 100))%" "$work/$name-x$scale.png"
  done
}

# Pixels that differ between the window now and a reference shot.
differing() {
  shot "$work/now.png" || { echo 999999; return; }
  compare -metric AE "$work/now.png" "$work/$1-x$scale.png" null: 2>&1 | cut -d' ' -f1
}

# The timer messages the game has been given so far.
ticks() {
  cat "$WOBBLIX_TICK_COUNT_FILE" 2>/dev/null || echo 0
}

shows() {
  [ "$(differing "$1")" = 0 ]
}

# Waits for a screen, pressing KEY now and then when one is given.
reach() {
  local name=$1 key=${2:-} limit=${3:-100}
  for _ in $(seq "$limit"); do
    shows "$name" && return 0
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended before showing $name"
    [ -n "$key" ] && press "$key"
    sleep 0.1
  done
  fail "the window never showed $name exactly ($(differing "$name") pixels differ)"
}

# Presses KEY until the window no longer shows the screen NAME.
leave() {
  local name=$1 key=$2
  for _ in $(seq 100); do
    shows "$name" || return 0
    press "$key"
    sleep 0.1
  done
  fail "the window stayed on $name"
}

# Waits for the game to end; sets `code`.
wait_for_end() {
  wait_for_pid "$game_pid" 10 "$1"
  game_pid=
}

into_a_game() {
  reach splash
  reach title space
  reach best space
  reach menu space
  reach theme Left
  leave theme Left
  shows menu && fail "a left key in the theme menu went back to the game-type menu"
}

# --- 1: through the menus by keyboard, a second start, a tap ------------------
start_game
note "the window is at ${scale}x; splash, title, best scores, game type and theme menus by keyboard"
into_a_game

raised="wobblix: the game is already running; its window was brought to the front"
note "a second start says so, ends at once with 0 and leaves the game running, also from where there is no display"
for display in "$DISPLAY" ""; do
  before=$(date +%s%N)
  DISPLAY=$display WAYLAND_DISPLAY= timeout 10 "$game" 2>"$work/second.err"
  second=$?
  elapsed=$((($(date +%s%N) - before) / 1000000))
  [ "$second" -eq 0 ] || fail "the second start (DISPLAY='$display') exited $second: $(cat "$work/second.err")"
  [ "$(cat "$work/second.err")" = "$raised" ] ||
    fail "the second start (DISPLAY='$display') said: $(cat "$work/second.err")"
  [ "$elapsed" -lt 3000 ] || fail "the second start (DISPLAY='$display') took $elapsed ms"
done
[ "$(xdotool search --name '^Wobblix V3\.1$' | wc -l)" -eq 1 ] || fail "a second window appeared"
kill -0 "$game_pid" 2>/dev/null || fail "the second start ended the first"
shot "$work/a.png"
sleep 0.3
shot "$work/b.png"
[ "$(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 | cut -d' ' -f1)" != 0 ] ||
  fail "the game stood still after the second start"

note "with the running game stopped, six more starts each give up within about two seconds and exit 0"
kill -STOP "$game_pid"
before=$(date +%s%N)
starts=()
for i in 1 2 3 4 5 6; do
  timeout 10 "$game" 2>"$work/stopped-$i.err" &
  starts+=($!)
done
for i in 1 2 3 4 5 6; do
  wait "${starts[$((i - 1))]}"
  status=$?
  [ "$status" -eq 0 ] || fail "start $i beside a stopped game exited $status: $(cat "$work/stopped-$i.err")"
  [ "$(cat "$work/stopped-$i.err")" = "wobblix: the game is already running but does not answer" ] ||
    fail "start $i beside a stopped game said: $(cat "$work/stopped-$i.err")"
done
elapsed=$((($(date +%s%N) - before) / 1000000))
kill -CONT "$game_pid"
[ "$elapsed" -lt 4000 ] || fail "the starts beside a stopped game took $elapsed ms"
[ "$(xdotool search --name '^Wobblix V3\.1$' | wc -l)" -eq 1 ] || fail "a second window appeared"
note "(they took $elapsed ms)"
timeout 10 "$game" 2>"$work/second.err" || fail "a start after the game went on exited $?: $(cat "$work/second.err")"
[ "$(cat "$work/second.err")" = "$raised" ] || fail "a start after the game went on said: $(cat "$work/second.err")"

[ -s "$SDL_DISKAUDIOFILE" ] || fail "nothing came out of the sound device"
[ "$(tr -d '\000' <"$SDL_DISKAUDIOFILE" | head -c 1 | wc -c)" -eq 1 ] || fail "the menu keys played no sound"

note "a tap during the game saves the best scores and ends the program"
xdotool mousemove --window "$window" $((120 * scale)) $((148 * scale)) click 1
wait_for_end "the tap"
[ "$code" -eq 0 ] || fail "the tap ended the game with $code"
[ -f "$scores" ] || fail "no best-scores file after a tap during a game"
[ "$(stat -c %s "$scores")" -eq 199 ] || fail "the best-scores file is not 199 bytes"
[ -e "$XDG_RUNTIME_DIR/wobblix.socket" ] && fail "the instance socket outlived the game"
[ -s "$work/game.err" ] && fail "the game wrote to stderr: $(cat "$work/game.err")"

# --- 2: letterboxing, a click beside the picture, the close button ------------
note "resized: the picture stays whole and centred; a click beside it is no tap"
rm -f "$scores"
start_game
reach splash
xdotool windowsize "$window" $((240 * scale + 100)) $((296 * scale + 60))
for _ in $(seq 50); do
  eval "$(xdotool getwindowgeometry --shell "$window")"
  [ "$WIDTH" -eq $((240 * scale + 100)) ] && break
  sleep 0.1
done
[ "$WIDTH" -eq $((240 * scale + 100)) ] || fail "the window could not be resized"
# Whichever screen it is by then: on a busy machine the splash may time out
# before the resized window is looked at.
centred=
for _ in $(seq 50); do
  xwd -silent -id "$window" | convert xwd:- -crop "$((240 * scale))x$((296 * scale))+50+30" +repage "png:$work/crop.png"
  for name in splash title best menu theme; do
    compare -metric AE "$work/crop.png" "$work/$name-x$scale.png" null: 2>/dev/null && centred=$name && break
  done
  [ -n "$centred" ] && break
  sleep 0.1
done
[ -n "$centred" ] || fail "the resized window does not show the picture centred at the same scale"
xdotool mousemove --window "$window" 10 10 click 1
xdotool mousemove --window "$window" $((240 * scale + 90)) 200 click 1
sleep 0.5
kill -0 "$game_pid" 2>/dev/null || fail "a click beside the picture ended the game"
xdotool windowsize "$window" $((240 * scale)) $((296 * scale))
for _ in $(seq 50); do
  eval "$(xdotool getwindowgeometry --shell "$window")"
  [ "$WIDTH" -eq $((240 * scale)) ] && break
  sleep 0.1
done

# The splash has long timed out by now on a busy machine: a new game starts
# from it for the close button.
"$probe" close "$window" || fail "could not send the close request"
wait_for_end "the close request at the splash"
[ "$code" -eq 0 ] || fail "the close button ended the resized game with $code"
rm -f "$scores"

note "the close button during a game saves and ends with 0"
start_game
into_a_game
[ -f "$scores" ] && fail "the best scores were saved before the game ended"
"$probe" close "$window" || fail "could not send the close request"
wait_for_end "the close request"
[ "$code" -eq 0 ] || fail "the close button ended the game with $code"
[ -f "$scores" ] || fail "the close button did not save the running game"

# --- 3: full screen that is not granted ---------------------------------------------
# This X server has no window manager, so a request for full screen goes
# unanswered: the window keeps its size, and so must the picture and the clicks.
note "full screen refused: the picture stays where it was, and a click on it is a tap"
start_game
reach splash
eval "$(xdotool getwindowgeometry --shell "$window")"
asked_w=$WIDTH asked_h=$HEIGHT
press F11
sleep 1
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" -eq "$asked_w" ] && [ "$HEIGHT" -eq "$asked_h" ] ||
  fail "expected no full screen here, but the window is now $WIDTH x $HEIGHT"
reach title space
press F11
sleep 1
reach title
# The picture's top-left corner: off the picture if it were laid out for the whole screen.
xdotool mousemove --window "$window" 10 10 click 1
wait_for_end "a click on the picture after F11"
[ "$code" -eq 0 ] || fail "the click ended the game with $code"

# --- 4: SIGTERM ------------------------------------------------------------------
note "SIGTERM during a game saves and ends with 0"
rm -f "$scores"
start_game
into_a_game
kill -TERM "$game_pid"
wait_for_end "SIGTERM"
[ "$code" -eq 0 ] || fail "SIGTERM ended the game with $code"
[ -f "$scores" ] || fail "SIGTERM did not save the running game"

note "a stale socket from a killed game does not stop the next start"
start_game
kill -KILL "$game_pid"
wait "$game_pid" 2>/dev/null
game_pid=
[ -S "$XDG_RUNTIME_DIR/wobblix.socket" ] || fail "expected the killed game's socket to be left behind"
start_game
reach splash
kill -TERM "$game_pid"
wait_for_end "SIGTERM"

# --- 5: best-scores files that cannot be used -------------------------------------
tap_the_game() {
  xdotool mousemove --window "$window" $((120 * scale)) $((148 * scale)) click 1
  wait_for_end "the tap"
  [ "$code" -eq 0 ] || fail "the tap ended the game with $code"
}

note "a link at the best-scores file's place: the game plays, never saves over it, and says why"
rm -f "$scores"
printf 'precious' >"$work/elsewhere.dat"
ln -s "$work/elsewhere.dat" "$scores"
start_game
into_a_game
tap_the_game
[ -L "$scores" ] && [ "$(readlink "$scores")" = "$work/elsewhere.dat" ] || fail "the save replaced the link"
[ "$(cat "$work/elsewhere.dat")" = precious ] || fail "the save wrote through the link"
[ "$(cat "$work/game.err")" = "wobblix: the best scores will not be saved: $scores is not a regular file" ] ||
  fail "the game said: $(cat "$work/game.err")"
rm -f "$scores"

note "under a file-size limit a save fails, the old file stays, and the game ends with 0"
printf 'set screenState 7\ntick 1\n' | "$sim" --score-file "$scores" || fail "the sim could not write a table"
cp "$scores" "$work/old.dat"
old_inode=$(stat -c %i "$scores")
# No sound file this time: it would outgrow the limit before any save.
launch=(env SDL_AUDIODRIVER=dummy prlimit --fsize=190)  # the 199-byte save goes past it; the message does not
game_args=(--no-record)  # a replay would outgrow the limit first, and so would its message
start_game
launch=()
game_args=()
into_a_game
tap_the_game
cmp -s "$scores" "$work/old.dat" && [ "$(stat -c %i "$scores")" = "$old_inode" ] ||
  fail "the failed save replaced the best-scores file"
grep -qxF "wobblix: the best scores were not saved: $scores: File too large" "$work/game.err" ||
  fail "the game said: $(cat "$work/game.err")"
[ "$(ls -A "$(dirname "$scores")")" = Wobblix.dat ] || fail "the failed save left files behind"

# --- 5: the window's own keys -----------------------------------------------------
note "in the game-type menu, keys it would read as 'right' but the window keeps never reach it"
rm -f "$scores"
start_game
reach splash
reach title q  # Q is the game's while it plays on: it skips a picture
reach best space
note "while paused the game hears no key: a picture screen stays"
sleep 0.5  # past the picture's guard, when a key would skip it
press Pause
for key in space Left a Return; do
  press "$key"
done
press Pause
sleep 0.2
shows best || fail "a key reached the game while it was paused"
reach menu space
press F12
# Its label names the file for a while; under it the menu stays as it was.
reach menu
shots=("$work"/pictures/Wobblix/Wobblix-*.png)
[ "${#shots[@]}" -eq 1 ] && [ -f "${shots[0]}" ] || fail "F12 wrote no picture into \$XDG_PICTURES_DIR/Wobblix"
[ "$(compare -metric AE "${shots[0]}" "$work/now.png" null: 2>&1 | cut -d' ' -f1)" = 0 ] ||
  fail "the F12 picture is not the window"

note "Pause: no tick reaches the game for a second, the picture is dimmed; then it plays on"
press Pause
sleep 0.3
before=$(ticks)
sleep 1
after=$(ticks)
[ "$before" -gt 0 ] || fail "no tick count in \$WOBBLIX_TICK_COUNT_FILE"
[ "$before" = "$after" ] || fail "the game got $((after - before)) ticks while paused"
shows menu && fail "the paused picture is not dimmed"
press F12
sleep 0.3
shots=("$work"/pictures/Wobblix/Wobblix-*.png)
[ "${#shots[@]}" -eq 2 ] || fail "F12 while paused wrote no picture"
[ "$(compare -metric AE "${shots[1]}" "$work/menu-x$scale.png" null: 2>&1 | cut -d' ' -f1)" = 0 ] ||
  fail "the picture taken while paused is not the game's own picture"
press Pause
sleep 0.5
[ "$(ticks)" -gt "$after" ] || fail "the ticks did not come back after the pause"
reach menu
# The game-type menu moves on after eight seconds of play, and the labels
# above take most of them (more on a busy machine): the next checks start
# from a fresh menu.
press Pause
sleep 0.3
press q
wait_for_end "Q while paused"
rm -f "$scores"
start_game
reach splash
reach title space
reach best space
reach menu space

note "volume keys show a label and are remembered; Esc pauses and plays on"
for key in equal KP_Add minus; do
  press "$key"
done
sleep 0.2
shows menu && fail "the volume label is not shown"
reach menu "" 30
grep -qx 'volume = 90' "$XDG_CONFIG_HOME/wobblix/settings.ini" ||
  fail "the volume was not remembered: $(cat "$XDG_CONFIG_HOME/wobblix/settings.ini" 2>&1)"
press Escape
sleep 0.3
shows menu && fail "Esc did not pause"
press Escape
reach menu "" 20

note "Esc then Q during a game saves and ends with 0"
reach theme Left
leave theme Left
press Escape
sleep 0.3
press q
wait_for_end "Esc then Q"
[ "$code" -eq 0 ] || fail "Q while paused ended the game with $code"
[ -f "$scores" ] && [ "$(stat -c %s "$scores")" -eq 199 ] || fail "Q while paused did not save the running game"
[ -s "$work/game.err" ] && fail "the game wrote to stderr: $(cat "$work/game.err")"

note "a click that only brings the window to the front is no tap; the next click is"
start_game --pause-on-focus-loss
reach splash
xdotool windowfocus --sync "$window"
sleep 0.3
"$probe" unfocus || fail "could not take the focus away"
sleep 0.3
before=$(ticks)
sleep 0.5
[ "$(ticks)" = "$before" ] || fail "--pause-on-focus-loss did not pause when the focus went"
xdotool mousemove --window "$window" $((120 * scale)) $((148 * scale)) click 1
sleep 0.5
kill -0 "$game_pid" 2>/dev/null || fail "a click on the window without the focus ended the game"
# As a window manager does it: the focus first, the click at once.
xdotool windowfocus "$window" click 1
sleep 0.5
kill -0 "$game_pid" 2>/dev/null || fail "the click that brought the focus ended the game"
xdotool click 1
wait_for_end "the second click"
[ "$code" -eq 0 ] || fail "the second click ended the game with $code"

# --- 6: the command line -----------------------------------------------------------
note "--help, --version and a bad option"
"$game" --help >"$work/help.out" 2>"$work/help.err"
[ $? -eq 0 ] || fail "--help did not exit 0"
[ -s "$work/help.err" ] && fail "--help wrote to stderr"
for word in --fullscreen --window --scale --volume --mute --pause-on-focus-loss --renderer --no-record --replay \
  --speed --help --version Esc Pause F11 F12 Start; do
  grep -q -- "$word" "$work/help.out" || fail "--help does not name $word"
done
"$game" --version | grep -qx 'wobblix [0-9.]*' || fail "--version does not print the version"
"$game" --frobnicate >"$work/bad.out" 2>"$work/bad.err"
[ $? -eq 2 ] || fail "an unknown option did not exit 2"
[ -s "$work/bad.out" ] && fail "an unknown option wrote to stdout"
[ "$(head -1 "$work/bad.err")" = "wobblix: unknown option '--frobnicate'" ] ||
  fail "an unknown option said: $(head -1 "$work/bad.err")"
grep -q '^usage: wobblix' "$work/bad.err" || fail "an unknown option did not show the usage"
DISPLAY= WAYLAND_DISPLAY= "$game" --scale 0 2>/dev/null
[ $? -eq 2 ] || fail "a bad value did not exit 2"

note "without a display: exit 1 and one line"
DISPLAY= WAYLAND_DISPLAY= "$game" 2>"$work/nodisplay.err"
[ $? -eq 1 ] || fail "with no display the game did not exit 1"
[ "$(wc -l <"$work/nodisplay.err")" -eq 1 ] || fail "with no display the game said: $(cat "$work/nodisplay.err")"

echo "PASS"
