#!/usr/bin/env bash
# Serves a board of made-up runs with wobblix-board and drives its pages in
# headless Chromium through playwright-core and axe-core (pinned by
# package-lock.json). The game in the watch page's player is the site that
# web.browser built into BUILD_DIR/web/site; without it the board serves no
# game and the checks of the player are left out.
#
# usage: board.sh BUILD_DIR WOBBLIX_BOARD SEED_BOARD
# WOBBLIX_SHOTS=DIR writes the screenshots of the pages there.
# Exits 77 (skipped) only when a tool from outside the project is missing.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
board=$2
seed=$3

skip() { echo "SKIP: $*"; exit 77; }
for tool in node npm chromium; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done

driver=$build/web-test
"$here/install_driver.sh" "$driver" ||
  skip "npm could not install playwright-core and axe-core (is the package registry reachable?)"

work=$(mktemp -d)
server=
cleanup() {
  [[ -n $server ]] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A replay the player can play: through the menus into game 1, classic
# well, then a few minutes of games left to play themselves.
{
  echo "# made for the board's page tests"
  for key in space space space app1 app1; do printf 'tick 40\ndown %s\nup %s\n' $key $key; done
  echo "tick 6000"
} >"$work/idle.wob"
# 60 runs on game 1's classic board (two pages), a few on two others, none
# on the last; names with markup and from right to left among them.
{
  printf '%s\t1-classic\t%d\t%d\t%d\t%s\n' '<script>pwned=1</script>' 18450 7 5210 "$work/idle.wob"
  printf '%s\t1-classic\t%d\t%d\t%d\t%s\n' 'Tom & "Jerry"' 20110 8 6020 "$work/idle.wob"
  printf '%s\t1-classic\t%d\t%d\t%d\t%s\n' 'Bramble Knight' 24300 9 7811 "$work/idle.wob"
  for i in $(seq 4 60); do
    printf '%s\t1-classic\t%d\t%d\t%d\t%s\n' "player $i" $((16000 - i * 150)) $((1 + (60 - i) / 8)) $((1500 + i * 40)) "$work/idle.wob"
  done
  printf '%s\t1-christmas\t%d\t%d\t%d\t%s\n' 'Zoë' 9320 5 4400 "$work/idle.wob"
  printf '%s\t1-christmas\t%d\t%d\t%d\t%s\n' 'عمر' 7710 4 3900 "$work/idle.wob"
  printf '%s\t2-classic\t%d\t%d\t%d\t%s\n' 'WobbleQueen' 31020 11 9350 "$work/idle.wob"
  printf '%s\t2-classic\t%d\t%d\t%d\t%s\n' 'Marguerite-Antoinette W' 12040 6 5010 "$work/idle.wob"
} >"$work/runs.tsv"
db="sqlite:$work/board.sqlite"
"$seed" "$db" <"$work/runs.tsv" >"$work/ids.txt" || { echo "FAIL: the board could not be filled"; exit 1; }

site=()
[[ -f $build/web/site/index.html ]] && site=(--site "$build/web/site")
"$board" serve --listen 127.0.0.1:0 --db "$db" --posts-per-minute 0 "${site[@]}" 2>"$work/board.log" &
server=$!
for _ in $(seq 100); do
  grep -q 'listening on' "$work/board.log" && break
  sleep 0.1
done
port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/board.log")
[[ -n $port ]] || { echo "FAIL: the board did not start"; cat "$work/board.log"; exit 1; }

echo "-- driving the board's pages in $(chromium --version 2>/dev/null)"
WOBBLIX_BOARD_URL=http://127.0.0.1:$port WOBBLIX_RUNS=$work/runs.tsv WOBBLIX_IDS=$work/ids.txt \
  WOBBLIX_HAS_GAME=${#site[@]} WOBBLIX_CHROMIUM=$(command -v chromium) \
  WOBBLIX_PLAYWRIGHT=$driver/node_modules/playwright-core WOBBLIX_AXE=$driver/node_modules/axe-core/axe.min.js \
  node "$here/board_test.mjs"
