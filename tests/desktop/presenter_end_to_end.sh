#!/bin/bash
# How the picture reaches the window, under a virtual X server: by default,
# and with SDL's software renderer asked for by --renderer or by SDL's own
# variable, the window shows the sim's shots pixel for pixel and no graphics
# driver is loaded; OpenGL, asked for, shows the same pixels. A window made
# larger, to a whole factor or not, shows the picture at the new factor,
# centred on black.
#
# usage: presenter_end_to_end.sh WOBBLIX WOBBLIX_SIM
# Exits 77 (skipped) only when no X server can be started here.
set -u
game=$1
sim=$2

. "$(dirname "$0")/x_display.sh"

printf 'tick 11\npress space\ntick 1\nshot %s/title.png\ntick 10\npress space\ntick 11\npress space\ntick 11\ndown left\ntick 1\nshot %s/theme.png\n' \
  "$work" "$work" | "$sim" - || fail "the sim could not make the reference shots"
for s in 2 3; do
  for name in title theme; do
    convert "$work/$name.png" -sample "$((s * 100))%" "$work/$name-x$s.png"
  done
done
convert "$work/theme-x3.png" -background black -gravity center -extent 800x950 "$work/theme-odd.png"

start_game() {
  rm -rf "$work/home"
  mkdir -p "$work/home"
  env HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_STATE_HOME="$work/home/state" \
    XDG_CONFIG_HOME="$work/home/config" "$@" "$game" --no-record --scale 2 ${args[@]+"${args[@]}"} \
    2>"$work/game.err" &
  game_pid=$!
  find_window "Wobblix V3\\.1" "$game_pid" "$work/game.err"
}

differing() {
  shot "$work/now.png" || { echo 999999; return; }
  compare -metric AE "$work/now.png" "$1" null: 2>&1 | cut -d' ' -f1
}

# Waits for the window to show a reference picture, pressing KEY now and then.
reach() {
  local picture=$1 key=${2:-}
  for _ in $(seq 100); do
    [ "$(differing "$picture")" = 0 ] && return 0
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended before showing $(basename "$picture")"
    [ -n "$key" ] && press "$key"
    sleep 0.1
  done
  fail "the window never showed $(basename "$picture") exactly ($(differing "$picture") pixels differ)"
}

stop_game() {
  kill "$game_pid"
  wait "$game_pid" 2>/dev/null
  game_pid=
}

no_graphics_driver() {
  if grep -qE 'libGLX|libGL\.so|libEGL|_dri\.so|libLLVM|libvulkan' "/proc/$game_pid/maps"; then
    fail "a graphics driver is loaded: $(grep -oE '[^/ ]*(GL|EGL|dri|LLVM|vulkan)[^/ ]*$' "/proc/$game_pid/maps" | sort -u | tr '\n' ' ')"
  fi
}

for way in default "--renderer software" "SDL_RENDER_DRIVER=software"; do
  note "$way: the sim's pictures, and no graphics driver"
  args=()
  envs=()
  case $way in
  --renderer*) args=($way) ;;
  *=*) envs=("$way") ;;
  esac
  start_game ${envs[@]+"${envs[@]}"}
  reach "$work/title-x2.png" space
  reach "$work/theme-x2.png" Left
  no_graphics_driver
  stop_game
done

note "--renderer opengl: the same pictures"
args=(--renderer opengl)
start_game
reach "$work/title-x2.png" space
reach "$work/theme-x2.png" Left
stop_game

note "a larger window shows the picture at the new whole factor, centred on black"
args=()
start_game
reach "$work/title-x2.png" space
reach "$work/theme-x2.png" Left
xdotool windowmove --sync "$window" 0 0
xdotool windowsize --sync "$window" 720 888
reach "$work/theme-x3.png"
xdotool windowsize --sync "$window" 800 950
reach "$work/theme-odd.png"
stop_game
[ -s "$work/game.err" ] && fail "the game wrote to stderr: $(cat "$work/game.err")"
echo "PASS"
