#!/bin/bash
# Kills the game again and again while it records, at every kind of moment:
# during start-up (when the folder is pruned), on the picture screens, in
# play, and just after a score entered the best scores. The folder starts
# with runs of its own: ordinary older ones, older ones that hold a new best,
# runs from a clock once set years ahead, and files that are no runs at all.
#
# After every kill: the run's own file is there and is a script the sim
# takes (as a replay it judges, or one it runs to its end), no run that holds
# a new best has gone, and no other file was touched. At the end every run
# file left is such a script.
#
# usage: kill_during_recording.sh WOBBLIX WOBBLIX_SIM [KILLS [BEST_RUNS [SEED]]]
#   KILLS     how many runs are started and killed (default 12)
#   BEST_RUNS how many of them play a game to its end first (default 0; a
#             game takes about 100 s)
# Exits 77 (skipped) only when no X server can be started here.
set -u
game=$1
sim=$2
kills=${3:-12}
best_runs=${4:-0}
seed=${5:-$$}
RANDOM=$seed

set --
. "$(dirname "$0")/x_display.sh"
export XDG_STATE_HOME=$work/state
replays=$XDG_STATE_HOME/wobblix/replays
mkdir -p "$replays"
chmod 700 "$XDG_STATE_HOME" "$XDG_STATE_HOME/wobblix" "$replays"
note "seed $seed: $kills kills, $best_runs of them after a game that set a new best"

# --- The folder as the player left it ----------------------------------------------
block=$(printf 'dump -\n' | "$sim" | sed -n 's/.*"highScoreBlock":"\([0-9a-f]*\)".*/\1/p')
[ ${#block} -eq 398 ] || fail "no table from the sim"
# A run's file as the recorder starts it: NAME, the start it records, its best.
old_run() {
  printf '# Wobblix replay, format 1\n# program: wobblix 3.1.0\n# started: %s\n# new best score: %s\nset highScoreBlock %s\ntick 100\n' \
    "$2" "$3" "$block" >"$replays/$1"
}
for minute in $(seq 10 29); do
  old_run "2026-06-01T09-$minute-00.wob" "2026-06-01T09:$minute:00+0200" -----
done
for minute in 01 02 03; do
  old_run "2026-05-01T08-$minute-00.wob" "2026-05-01T08:$minute:00+0200" "0$minute""00"
done
# Started while the clock was years ahead, more than the folder keeps: each
# seems later than any run to come.
for second in $(seq -w 0 24); do
  old_run "2099-01-01T00-00-$second.wob" "2099-01-01T00:00:$second+0000" -----
done
# The player's own files, and things that are no run files.
echo "my notes" >"$replays/notes.txt"
old_run my-best.wob "2020-01-01T00:00:00+0000" -----
old_run 2020-01-01T00-00-00.wob.bak "2020-01-01T00:00:00+0000" -----
old_run 2020-13-01T00-00-00x.wob "2020-01-01T00:00:00+0000" -----
mkdir "$replays/2020-01-01T00-00-01.wob"
ln -s "$replays/notes.txt" "$replays/2020-01-01T00-00-02.wob"
mkfifo "$replays/2020-01-01T00-00-03.wob"
foreign=(notes.txt my-best.wob 2020-01-01T00-00-00.wob.bak 2020-13-01T00-00-00x.wob 2020-01-01T00-00-01.wob
  2020-01-01T00-00-02.wob 2020-01-01T00-00-03.wob)
foreign_state() {
  local name
  for name in "${foreign[@]}"; do
    stat -c '%n %F %s %Y' "$replays/$name"
    [ -f "$replays/$name" ] && [ ! -L "$replays/$name" ] && md5sum <"$replays/$name"
  done
}
foreign_before=$(foreign_state)
bests=(2026-05-01T08-01-00.wob 2026-05-01T08-02-00.wob 2026-05-01T08-03-00.wob)

run_files() {
  find "$replays" -maxdepth 1 -type f -regextype posix-extended \
    -regex '.*/[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}-[0-9]{2}-[0-9]{2}(-[0-9]+)?\.wob' -printf '%f\n' | sort
}
holds_best() {
  head -c 512 "$1" | grep -q '^# new best score: [0-9]\{5\}$'
}
# Whether the sim takes the run file NAME: as a replay it judges (one with a
# scored game), or as a script it runs to its end. Counts which in `judged`
# and `ran`.
judged=0
ran=0
takes() {
  if "$sim" --replay "$replays/$1" >/dev/null 2>"$work/judge.err"; then
    judged=$((judged + 1))
  elif "$sim" "$replays/$1" >/dev/null 2>"$work/run.err"; then
    ran=$((ran + 1))
  else
    fail "$1 is no script: $(cat "$work/judge.err") / $(cat "$work/run.err")"
  fi
}

# --- Runs started and killed ------------------------------------------------------------
# Moments after the start, in seconds; those from 2 on come after the window shows.
moments=(0 0.02 0.05 0.1 0.2 0.3 0.5 0.8 1.2 2 3 5 8)
started_files=0
best_sessions=0
for i in $(seq "$kills"); do
  before=$(run_files)
  playing=0
  [ "$best_runs" -gt 0 ] && [ $(((i - 1) % (kills / best_runs))) -eq 0 ] &&
    [ $(((i - 1) / (kills / best_runs))) -lt "$best_runs" ] && playing=1
  moment=${moments[$((RANDOM % ${#moments[@]}))]}
  "$game" 2>"$work/game.err" &
  game_pid=$!
  if [ "$playing" -eq 1 ]; then
    # The default table, so that the game's score enters it.
    rm -f "$scores"
    find_window "Wobblix V3\\.1" "$game_pid" "$work/game.err"
    for key in space space space Right Left; do
      sleep 0.8
      press "$key"
    done
    mine=
    for _ in $(seq 1800); do
      mine=$(comm -13 <(echo "$before") <(run_files) | head -1)
      [ -n "$mine" ] && holds_best "$replays/$mine" && break
      kill -0 "$game_pid" 2>/dev/null || fail "run $i ended by itself: $(cat "$work/game.err")"
      sleep 0.1
    done
    holds_best "$replays/$mine" || fail "run $i set no new best within 180 s"
    moment=0.$((RANDOM % 10))$((RANDOM % 10))
    [ $((RANDOM % 3)) -eq 0 ] && moment=$((RANDOM % 4)).$((RANDOM % 10))
    sleep "$moment"
  elif [[ $moment == [0-9]* && ${moment%%.*} -ge 2 ]]; then
    find_window "Wobblix V3\\.1" "$game_pid" "$work/game.err"
    sleep "$moment"
  else
    sleep "$moment"
  fi
  kill -KILL "$game_pid" 2>/dev/null
  wait "$game_pid" 2>/dev/null
  game_pid=
  mine=$(comm -13 <(echo "$before") <(run_files))
  [ "$(echo "$mine" | grep -c .)" -le 1 ] || fail "run $i left more than one file: $mine"
  if [ -n "$mine" ]; then
    started_files=$((started_files + 1))
    takes "$mine"
    if holds_best "$replays/$mine"; then
      bests+=("$mine")
      [ "$playing" -eq 1 ] && best_sessions=$((best_sessions + 1))
    fi
  elif [ "$playing" -eq 1 ] || [[ ${moment%%.*} -ge 2 ]]; then
    fail "run $i (killed ${moment}s after its window showed) has no file of its own"
  fi
  for name in "${bests[@]}"; do
    [ -f "$replays/$name" ] || fail "after run $i the run with a new best $name is gone"
  done
  [ "$(foreign_state)" = "$foreign_before" ] || fail "after run $i a file that is no run was touched"
  after=
  [ "$playing" -eq 1 ] && after=" after a new best"
  echo "run $i: killed at ${moment}s$after, file ${mine:-none}"
done

note "$kills kills, $best_sessions after a new best; $started_files runs made a file, each a script:" \
  "$judged judged as replays, $ran run to their end"

# --- What is left -----------------------------------------------------------------------
judged=0
ran=0
for name in $(run_files); do
  takes "$name"
done
note "$((judged + ran)) run files left, each a script: $judged judged as replays, $ran run to their end;" \
  "${#bests[@]} runs with a new best, all kept; ${#foreign[@]} other files untouched"
[ "$best_sessions" -ge "$best_runs" ] || fail "only $best_sessions of $best_runs runs set a new best"
exit 0
