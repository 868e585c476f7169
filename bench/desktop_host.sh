#!/bin/bash
# Measures the desktop game under a virtual X server: time from start to the
# first frame on screen, resident memory and CPU while a game is played at
# 25 ticks a second, and the real tick period (with a gdb breakpoint).
#
# usage: bench/desktop_host.sh BUILD_DIR [SECONDS]
set -u
build=$1
seconds=${2:-10}
game=$build/platform/sdl/wobblix
sim=$build/wobblix-sim
probe=$build/tests/desktop/x11_probe

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
export HOME=$work/home XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run SDL_AUDIODRIVER=dummy
mkdir -p "$HOME" "$XDG_DATA_HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"

echo "first frame on screen (ms from exec), five cold starts:"
for i in 1 2 3 4 5; do
  read -r ms pid < <("$probe" first-frame "$game")
  echo "  $ms"
  kill "$pid"
  while kill -0 "$pid" 2>/dev/null; do sleep 0.05; done
done

printf 'tick 11\npress space\ntick 11\npress space\ntick 11\npress space\ntick 11\ndown left\ntick 1\nshot %s/theme.png\n' \
  "$work" | "$sim" -
"$game" &
game_pid=$!
pids+=($game_pid)
for _ in $(seq 100); do
  window=$(xdotool search --name '^Wobblix V3\.1$' 2>/dev/null | head -1)
  [ -n "$window" ] && break
  sleep 0.1
done
convert "$work/theme.png" -sample 300% "$work/theme3.png"
shows_theme() {
  xwd -silent -id "$window" | convert xwd:- "png:$work/now.png"
  compare -metric AE "$work/now.png" "$work/theme3.png" null: 2>/dev/null
}
for _ in 1 2 3 4; do sleep 0.5; xdotool windowfocus --sync "$window" key space; done
until shows_theme; do xdotool windowfocus --sync "$window" key Left; sleep 0.2; done
while shows_theme; do xdotool windowfocus --sync "$window" key Left; sleep 0.2; done
sleep 0.5

ticks() { awk '{print $14 + $15}' "/proc/$game_pid/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks)
start=$(date +%s%N)
sleep "$seconds"
elapsed_ns=$(($(date +%s%N) - start))
after=$(ticks)
echo "while playing, over $seconds s:"
awk '/VmRSS|VmHWM/ {printf "  %s %s kB\n", $1, $2}' "/proc/$game_pid/status"
awk -v t=$((after - before)) -v hz="$hz" -v ns="$elapsed_ns" \
  'BEGIN { printf "  CPU: %.1f %% of one core\n", 100 * t / hz / (ns / 1e9) }'

# The real tick period: a breakpoint on the tick handler that only notes the
# time. The deadline is absolute, so the breakpoint's own delay does not
# shift the mean.
if command -v gdb >/dev/null; then
  timeout $((seconds + 30)) gdb -q -batch -p "$game_pid" -ex "set pagination off" -ex "python
import gdb, os, signal, threading, time
times = []
class Tick(gdb.Breakpoint):
    def stop(self):
        times.append(time.monotonic())
        return False
Tick('TickDriver')
def stop_later():
    time.sleep($seconds)
    os.kill($game_pid, signal.SIGINT)
threading.Thread(target=stop_later, daemon=True).start()
" -ex continue -ex "python print('  ticks: %d in %.2f s, mean period %.3f ms' % (len(times), times[-1] - times[0], 1000 * (times[-1] - times[0]) / (len(times) - 1)))" 2>/dev/null |
    grep 'ticks:'
fi
