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

# Replays the board plays again: through the menus into game 1, classic
# well, a few moves that differ from one to the next, then games that play
# themselves. The test posts these through the API.
for v in 1 2 3 4 5 6 7 8; do
  {
    echo "# made for the board's page tests"
    for key in space space space app1 app1; do printf 'tick 40\ndown %s\nup %s\n' $key $key; done
    for j in $(seq 12); do
      key=right
      (((j * v) % 3 == 0)) && key=left
      printf 'tick %d\ndown %s\nup %s\n' $((30 + (j * v) % 40)) $key $key
    done
    echo "tick 6000"
  } >"$work/run$v.wob"
done
# Made-up runs straight into the store, for numbers a post would take long to
# reach: two pages of game 2's classic board, a few on game 1's Christmas
# board, none on the last; names from right to left among them.
{
  printf '%s\t2-classic\t%d\t%d\t%d\t%s\n' 'WobbleQueen' 31020 11 9350 "$work/run1.wob"
  printf '%s\t2-classic\t%d\t%d\t%d\t%s\n' 'Marguerite-Antoinette W' 12040 6 5010 "$work/run1.wob"
  for i in $(seq 3 57); do
    printf '%s\t2-classic\t%d\t%d\t%d\t%s\n' "player $i" $((11000 - i * 150)) $((1 + (60 - i) / 8)) $((1500 + i * 40)) "$work/run1.wob"
  done
  printf '%s\t1-christmas\t%d\t%d\t%d\t%s\n' 'Zoë' 9320 5 4400 "$work/run1.wob"
  printf '%s\t1-christmas\t%d\t%d\t%d\t%s\n' 'عمر' 7710 4 3900 "$work/run1.wob"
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
WOBBLIX_BOARD_URL=http://127.0.0.1:$port WOBBLIX_WORK=$work \
  WOBBLIX_HAS_GAME=${#site[@]} WOBBLIX_CHROMIUM=$(command -v chromium) \
  WOBBLIX_PLAYWRIGHT=$driver/node_modules/playwright-core WOBBLIX_AXE=$driver/node_modules/axe-core/axe.min.js \
  node "$here/board_test.mjs"
