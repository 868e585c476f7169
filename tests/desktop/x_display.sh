# shellcheck shell=bash
# The common ground of the tests that drive the game under a virtual X
# server; sourced, after `set -u`, by a script that needs these tools:
#
#   . "$(dirname "$0")/x_display.sh" xprop ...
#
# Checks for Xvfb, xdotool, xwd, ImageMagick and the tools named (a missing
# one skips with 77), makes `work` (removed at the end, with every process
# in `game_pid` and `pids` killed), starts an X server (77 when none can run
# here) and gives the game a home of its own below `work`.

skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*"; exit 1; }
note() { echo "-- $*"; }

for tool in Xvfb xdotool xwd convert compare "$@"; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done

work=$(mktemp -d)
xvfb_pid=
game_pid=
pids=()
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# -noreset: by default the server resets whenever its last client leaves, and
# a game started during the reset finds no display (between two of a test's
# games, when the machine is busy).
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
[ -s "$work/display" ] || skip "Xvfb cannot run here: $(head -c 300 "$work/xvfb.log")"
export DISPLAY=":$(cat "$work/display")"

export HOME=$work/home XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_DATA_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/audio.raw
scores=$XDG_DATA_HOME/wobblix/Wobblix.dat

window=

# Waits for a window whose title is exactly NAME (a pattern) while PID runs;
# sets `window`. ERRORS, when given, is the file whose text a failure shows.
find_window() {
  local name=$1 pid=$2 errors=${3:-}
  window=
  for _ in $(seq 100); do
    window=$(xdotool search --name "^$name\$" 2>/dev/null | head -1)
    [ -n "$window" ] && return 0
    kill -0 "$pid" 2>/dev/null ||
      fail "the program ended before its window showed${errors:+: $(cat "$errors")}"
    sleep 0.1
  done
  fail "no window named '$name' within 10 s"
}

# Real key events (XTEST) to the window, focused first.
press() {
  xdotool windowfocus --sync "$window" key "$1" 2>/dev/null
}

# The window's pixels as a PNG at PATH.
shot() {
  xwd -silent -id "$window" 2>/dev/null | convert xwd:- "png:$1" 2>/dev/null
}

# Waits up to about 10 s for the window to show the picture at PATH exactly;
# sets `differ` to the pixels that differed at the last look.
wait_until_shows() {
  local picture=$1
  for _ in $(seq 100); do
    shot "$work/now.png"
    differ=$(compare -metric AE "$work/now.png" "$picture" null: 2>&1 | cut -d' ' -f1)
    [ "$differ" = 0 ] && return 0
    sleep 0.1
  done
  return 1
}

# Waits for PID to end within SECONDS; sets `code`. WHAT, when given, is
# what should have ended it.
wait_for_pid() {
  local pid=$1 seconds=$2 what=${3:-}
  code=
  for _ in $(seq $((seconds * 10))); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      code=$?
      return 0
    fi
    sleep 0.1
  done
  fail "pid $pid did not end within $seconds s${what:+ of $what}"
}
