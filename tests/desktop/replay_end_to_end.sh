#!/bin/bash
# Replays as a player meets them, under a virtual X server: a real run in
# the window (menus, a game steered by X keys to its end, the best scores, a
# tap) is recorded; the recording runs through the sim with its checks and
# ends with the very bytes of the best-scores file; watched again in the
# window it ends on the sim's last picture, with sound, touching neither the
# best scores nor the replays; with marks on in the settings, one cut short
# in its game ends on the sim's picture with marks. Also: a bad replay is
# refused in the sim's words, a killed run leaves a valid script, and a
# replay folder that cannot be made costs one line.
#
# usage: replay_end_to_end.sh WOBBLIX WOBBLIX_SIM X11_PROBE
# Exits 77 (skipped) only when no X server can be started here.
set -u
game=$1
sim=$2
probe=$3

. "$(dirname "$0")/x_display.sh" xprop
export XDG_STATE_HOME=$work/state
replays=$XDG_STATE_HOME/wobblix/replays

# --- Helpers -------------------------------------------------------------------
title() {
  xprop -id "$window" _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'
}

# --- 1: a run played and recorded ---------------------------------------------
note "a run: the menus by key, game type 2, a game steered to its end, the best scores, a tap"
"$game" 2>"$work/game.err" &
game_pid=$!
pids+=("$game_pid")
find_window "Wobblix V3\\.1" "$game_pid" "$work/game.err"
eval "$(xdotool getwindowgeometry --shell "$window")"
scale=$((WIDTH / 240))
# Each picture screen takes a key once it has been up for 0.4 s.
for key in space space space Right Left; do
  sleep 0.8
  press "$key"
done
# Steer now and then until the game has ended and its score is saved (the
# save comes with the final best scores), then tap the picture.
for i in $(seq 1500); do
  [ -f "$scores" ] && break
  kill -0 "$game_pid" 2>/dev/null || fail "the game ended by itself: $(cat "$work/game.err")"
  case $((i % 8)) in 0) press Left ;; 4) press Right ;; esac
  sleep 0.1
done
[ -f "$scores" ] || fail "no game ended within 150 s"
sleep 0.5
xdotool mousemove --window "$window" $((120 * scale)) $((148 * scale)) click 1
wait_for_pid "$game_pid" 10
[ "$code" -eq 0 ] || fail "the tap ended the game with $code"
[ -s "$work/game.err" ] && fail "the game wrote to stderr: $(cat "$work/game.err")"

files=("$replays"/*.wob)
[ "${#files[@]}" -eq 1 ] && [ -f "${files[0]}" ] || fail "expected one replay, found: $(ls -A "$replays" 2>&1)"
replay=${files[0]}
[[ $(basename "$replay") =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}-[0-9]{2}-[0-9]{2}\.wob$ ]] ||
  fail "the replay is named $(basename "$replay")"
grep -q '^down 0x25$' "$replay" && grep -q '^down 0x27$' "$replay" || fail "the replay has no steering keys"
grep -q '^# new best score: [0-9]\{5\}$' "$replay" || fail "the replay does not say a best score was set"
[ "$(tail -4 "$replay" | head -1)" = tap ] || fail "the replay does not end with the tap: $(tail -4 "$replay")"

note "the sim replays it: its checks hold and it ends with the bytes of the best-scores file"
"$sim" "$replay" 2>"$work/sim.err" || fail "the sim says: $(cat "$work/sim.err")"
{ cat "$replay"; echo "dump -"; } | "$sim" - >"$work/dump.json" || fail "the sim could not dump the end"
grep -q "\"highScoreBlock\":\"$(od -An -tx1 -v "$scores" | tr -d " \n")\"" "$work/dump.json" ||
  fail "the replay's final best scores are not the file's"
grep -q '"ended":true' "$work/dump.json" || fail "the replay does not end the program"

# --- 2: watching it ------------------------------------------------------------------------
note "watched at 16x while a game runs: its own window, with sound, ending on the sim's last picture"
cp "$scores" "$work/scores.before"
scores_time=$(stat -c "%.9Y %i" "$scores")
replays_before=$(ls -A "$replays")
{ cat "$replay"; echo "shot $work/last.png"; } | "$sim" - || fail "the sim could not take the last picture"
convert "$work/last.png" -sample "$((scale * 100))%" "$work/last-x$scale.png"

"$game" --no-record 2>"$work/other.err" &
other_pid=$!
pids+=("$other_pid")
find_window "Wobblix V3\\.1" "$other_pid"
other_window=$window

SDL_DISKAUDIOFILE=$work/watch.raw "$game" --replay "$replay" --speed 16 2>"$work/watch.err" &
watch_pid=$!
pids+=("$watch_pid")
find_window "Wobblix V3\\.1 - replay" "$watch_pid"
kill -0 "$other_pid" 2>/dev/null || fail "watching ended the running game"

note "Pause pauses and plays on"
sleep 1
press Escape
for _ in $(seq 30); do [ "$(title)" = "Wobblix V3.1 - replay, paused" ] && break; sleep 0.1; done
[ "$(title)" = "Wobblix V3.1 - replay, paused" ] || fail "Escape did not pause the replay: '$(title)'"
shot "$work/p1.png"
sleep 0.5
shot "$work/p2.png"
[ "$(compare -metric AE "$work/p1.png" "$work/p2.png" null: 2>&1 | cut -d' ' -f1)" = 0 ] ||
  fail "the paused replay went on moving"
press Escape

for _ in $(seq 600); do
  [ "$(title)" = "Wobblix V3.1 - replay over" ] && break
  kill -0 "$watch_pid" 2>/dev/null || fail "watching ended by itself: $(cat "$work/watch.err")"
  sleep 0.1
done
[ "$(title)" = "Wobblix V3.1 - replay over" ] || fail "the replay was not over within 60 s: '$(title)'"
# The label that says so goes after a while, uncovering the last picture.
shot "$work/now.png"
differ=$(compare -metric AE "$work/now.png" "$work/last-x$scale.png" null: 2>&1 | cut -d' ' -f1)
[ "$differ" != 0 ] || fail "no label over the picture says the replay is over"
wait_until_shows "$work/last-x$scale.png"
[ "$differ" = 0 ] || fail "the replay ended on another picture than the sim's ($differ pixels differ)"
press q
wait_for_pid "$watch_pid" 10
[ "$code" -eq 0 ] || fail "watching ended with $code: $(cat "$work/watch.err")"
[ "$(cat "$work/watch.err")" = "wobblix: the replay is over and its 3 checks hold" ] ||
  fail "watching said: $(cat "$work/watch.err")"
[ "$(tr -d '\000' <"$work/watch.raw" | head -c 1 | wc -c)" -eq 1 ] || fail "the replay played no sound"
cmp -s "$scores" "$work/scores.before" && [ "$(stat -c "%.9Y %i" "$scores")" = "$scores_time" ] ||
  fail "watching touched the best-scores file"
[ "$(ls -A "$replays")" = "$replays_before" ] || fail "watching recorded something: $(ls -A "$replays")"

note "the close button ends a replay half-way, and nothing is said of checks not reached"
"$game" --replay "$replay" 2>"$work/closed.err" &
closed_pid=$!
pids+=("$closed_pid")
find_window "Wobblix V3\\.1 - replay" "$closed_pid"
sleep 1
"$probe" close "$window" || fail "could not send the close request"
wait_for_pid "$closed_pid" 10
[ "$code" -eq 0 ] || fail "closing a replay half-way ended with $code"
[ -s "$work/closed.err" ] && fail "closing a replay half-way said: $(cat "$work/closed.err")"
window=$other_window
"$probe" close "$window"
wait_for_pid "$other_pid" 10

note "with marks = on in the settings, a replay cut short in its game ends on the sim's --marks picture"
cut=$(grep -n '^down 0x25$' "$replay" | sed -n 6p | cut -d: -f1)
[ -n "$cut" ] || fail "the replay steers left fewer than six times"
head -n "$cut" "$replay" >"$work/half.wob"
{ cat "$work/half.wob"; echo "shot $work/half.png"; } | "$sim" - || fail "the sim could not take the plain picture"
{ cat "$work/half.wob"; echo "shot $work/half-marks.png"; } | "$sim" --marks - ||
  fail "the sim could not take the picture with marks"
[ "$(compare -metric AE "$work/half.png" "$work/half-marks.png" null: 2>&1 | cut -d' ' -f1)" != 0 ] ||
  fail "the sim's picture with marks shows none"
convert "$work/half-marks.png" -sample "$((scale * 100))%" "$work/half-marks-x$scale.png"
mkdir -p "$work/marks-config/wobblix"
echo "marks = on" >"$work/marks-config/wobblix/settings.ini"
XDG_CONFIG_HOME=$work/marks-config "$game" --replay "$work/half.wob" --speed 16 2>"$work/marks.err" &
marks_pid=$!
pids+=("$marks_pid")
find_window "Wobblix V3\\.1 - replay" "$marks_pid"
for _ in $(seq 600); do
  [ "$(title)" = "Wobblix V3.1 - replay over" ] && break
  kill -0 "$marks_pid" 2>/dev/null || fail "watching with marks ended by itself: $(cat "$work/marks.err")"
  sleep 0.1
done
# Once the label that says the replay is over has gone.
wait_until_shows "$work/half-marks-x$scale.png"
[ "$differ" = 0 ] || fail "the replay with marks ended on another picture than the sim's ($differ pixels differ)"
press q
wait_for_pid "$marks_pid" 10
[ "$code" -eq 0 ] || fail "watching with marks ended with $code: $(cat "$work/marks.err")"

note "a replay that is not a script is refused before any window, in the sim's words"
{ head -5 "$replay"; echo "tick 10"; echo "down lefty"; } >"$work/bad.wob"
"$sim" "$work/bad.wob" 2>"$work/bad.sim.err"
DISPLAY= "$game" --replay "$work/bad.wob" 2>"$work/bad.err"
[ $? -eq 2 ] || fail "a bad replay did not end with 2"
cmp -s "$work/bad.err" "$work/bad.sim.err" ||
  fail "a bad replay said '$(cat "$work/bad.err")', the sim '$(cat "$work/bad.sim.err")'"
[ "$(wc -l <"$work/bad.err")" -eq 1 ] || fail "a bad replay said more than one line"

# --- 3: a killed run, a folder that cannot be made ------------------------------------
note "a run killed once its replay holds 10 s of play leaves a script of at least that"
rm -rf "$replays"
"$game" 2>"$work/killed.err" &
killed_pid=$!
pids+=("$killed_pid")
find_window "Wobblix V3\\.1" "$killed_pid"
# The ticks a replay on disk holds, or 0 while it is none.
replay_ticks() {
  local file
  file=$(ls "$replays"/*.wob 2>/dev/null | head -1)
  [ -n "$file" ] || { echo 0; return; }
  { cat "$file"; echo "dump -"; } | "$sim" - 2>"$work/killed.sim.err" |
    sed -n 's/.*"ticks":\([0-9]*\).*/\1/p'
}
# It goes out at least every 10 s of play: waited for, not timed, since a
# busy machine gives the game fewer ticks a second.
held=0
for _ in $(seq 120); do
  held=$(replay_ticks)
  [ "${held:-0}" -ge 250 ] && break
  sleep 0.5
done
[ "${held:-0}" -ge 250 ] || fail "after a minute the running game's replay held ${held:-0} ticks"
kill -KILL "$killed_pid"
wait "$killed_pid" 2>/dev/null
files=("$replays"/*.wob)
[ -f "${files[0]}" ] || fail "the killed run left no replay"
{ cat "${files[0]}"; echo "dump -"; } | "$sim" - >"$work/killed.json" 2>"$work/killed.sim.err" ||
  fail "the killed run's replay is no script: $(cat "$work/killed.sim.err")"
ticks=$(sed -n 's/.*"ticks":\([0-9]*\).*/\1/p' "$work/killed.json")
[ "${ticks:-0}" -ge "$held" ] || fail "the killed run's replay holds $ticks ticks, fewer than the $held it held before"

note "a replay folder that cannot be made: one line, and the game plays on"
touch "$work/not-a-folder"
XDG_STATE_HOME=$work/not-a-folder "$game" 2>"$work/nofolder.err" &
nofolder_pid=$!
pids+=("$nofolder_pid")
find_window "Wobblix V3\\.1" "$nofolder_pid"
sleep 1.5
kill -0 "$nofolder_pid" 2>/dev/null || fail "the game ended without a replay folder"
kill -TERM "$nofolder_pid"
wait_for_pid "$nofolder_pid" 10
[ "$code" -eq 0 ] || fail "the game without a replay folder ended with $code"
[ "$(cat "$work/nofolder.err")" = \
  "wobblix: replays are not recorded: $work/not-a-folder/wobblix/replays: Not a directory" ] ||
  fail "without a replay folder the game said: $(cat "$work/nofolder.err")"

echo "PASS"
