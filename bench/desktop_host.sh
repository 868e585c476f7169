#!/bin/bash
# Measures the desktop game under a virtual X server, for the default way of
# drawing and for each --renderer and SDL_RENDER_DRIVER override: time from
# exec to the first frame on screen, resident memory and CPU while a game is
# played at 25 ticks a second, and the real tick period (with a gdb
# breakpoint). Each runs at 3x, and the default and OpenGL again at 9x, the
# scale of a full-screen window on a 4K display turned on its side (the
# probe's look at a window that size slows the first frame it sees).
#
# usage: bench/desktop_host.sh BUILD_DIR [SECONDS] [CONFIG...]
#   CONFIG: default software opengl opengles2 env-software default-9x opengl-9x
#   (all of them when none is named)
set -u
build=$1
seconds=${2:-10}
shift $(($# < 2 ? $# : 2))
configs=("$@")
[ ${#configs[@]} -eq 0 ] && configs=(default software opengl opengles2 env-software default-9x opengl-9x)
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

# A large screen, so that a 9x window (2160 x 2664) fits as well.
Xvfb -displayfd 3 -screen 0 2400x2800x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
export XDG_RUNTIME_DIR=$work/run SDL_AUDIODRIVER=dummy
mkdir -m 700 "$XDG_RUNTIME_DIR"

printf 'tick 11\npress space\ntick 11\npress space\ntick 11\npress space\ntick 11\ndown left\ntick 1\nshot %s/theme.png\n' \
  "$work" | "$sim" -

# Every run starts from a fresh home: no settings, no scores, no replays.
fresh_home() {
  rm -rf "$work/home"
  mkdir -p "$work/home"
  export HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_STATE_HOME=$work/home/state \
    XDG_CONFIG_HOME=$work/home/config
}

measure() {
  local name=$1 scale=$2
  shift 2
  local env=() args=()
  for word in "$@"; do
    case $word in
    *=*) env+=("$word") ;;
    *) args+=("$word") ;;
    esac
  done
  echo "== $name: ${env[*]} wobblix ${args[*]}"

  local starts=()
  for i in 1 2 3 4 5; do
    fresh_home
    read -r ms pid < <(env "${env[@]}" "$probe" first-frame "$game" "${args[@]}")
    starts+=("$ms")
    kill "$pid"
    while kill -0 "$pid" 2>/dev/null; do sleep 0.05; done
  done
  echo "  first frame on screen (ms from exec), five cold starts: ${starts[*]}"

  fresh_home
  env "${env[@]}" "$game" "${args[@]}" &
  local game_pid=$!
  pids+=($game_pid)
  local window=
  for _ in $(seq 100); do
    window=$(xdotool search --name '^Wobblix V3\.1$' 2>/dev/null | head -1)
    [ -n "$window" ] && break
    sleep 0.1
  done
  convert "$work/theme.png" -sample "$((scale * 100))%" "$work/theme-x$scale.png"
  shows_theme() {
    xwd -silent -id "$window" | convert xwd:- "png:$work/now.png"
    compare -metric AE "$work/now.png" "$work/theme-x$scale.png" null: 2>/dev/null
  }
  for _ in 1 2 3 4; do sleep 0.5; xdotool windowfocus --sync "$window" key space; done
  local tries=0
  until shows_theme; do
    xdotool windowfocus --sync "$window" key Left
    sleep 0.2
    tries=$((tries + 1))
    [ $tries -gt 50 ] && { echo "  never reached the theme menu"; kill "$game_pid"; return; }
  done
  while shows_theme; do xdotool windowfocus --sync "$window" key Left; sleep 0.2; done
  sleep 0.5

  ticks() { awk '{print $14 + $15}' "/proc/$game_pid/stat"; }
  local hz before start elapsed_ns after
  hz=$(getconf CLK_TCK)
  before=$(ticks)
  start=$(date +%s%N)
  sleep "$seconds"
  elapsed_ns=$(($(date +%s%N) - start))
  after=$(ticks)
  echo "  while playing, over $seconds s:"
  awk '/VmRSS|VmHWM/ {printf "    %s %s kB\n", $1, $2}' "/proc/$game_pid/status"
  echo "    threads: $(awk '/Threads/ {print $2}' "/proc/$game_pid/status")"
  awk -v t=$((after - before)) -v hz="$hz" -v ns="$elapsed_ns" \
    'BEGIN { printf "    CPU: %.1f %% of one core\n", 100 * t / hz / (ns / 1e9) }'

  # The real tick period: a breakpoint on the tick handler that only notes
  # the time. The deadline is absolute, so the breakpoint's own delay does
  # not shift the mean.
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
" -ex continue -ex "python print('    ticks: %d in %.2f s, mean period %.3f ms' % (len(times), times[-1] - times[0], 1000 * (times[-1] - times[0]) / (len(times) - 1)))" 2>/dev/null |
      grep 'ticks:'
  fi
  kill "$game_pid" 2>/dev/null
  wait "$game_pid" 2>/dev/null
}

for config in "${configs[@]}"; do
  case $config in
  default) measure "default" 3 --scale 3 ;;
  software | opengl | opengles2) measure "$config" 3 --scale 3 --renderer "$config" ;;
  env-software) measure "SDL's own variable" 3 SDL_RENDER_DRIVER=software --scale 3 ;;
  default-9x) measure "default at 9x" 9 --scale 9 ;;
  opengl-9x) measure "opengl at 9x" 9 --renderer opengl --scale 9 ;;
  *) echo "unknown configuration: $config" >&2 ;;
  esac
done
