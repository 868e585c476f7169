#!/bin/bash
# What scripts/play says where there is no display names things that work
# once it has built: the game, its manual, and the headless sim's line.
#
# usage: play_hint_check.sh SOURCE_DIR BUILD_DIR
set -u
root=$1
build=$2
fail() { echo "FAIL: $*"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The hint as scripts/play prints it, for a user standing in a folder of
# their own (so every path in it is a full one).
body=$(sed -n '/^  cat >&2 <<TEXT$/,/^TEXT$/p' "$root/scripts/play" | sed '1d;$d')
[ -n "$body" ] || fail "scripts/play has no hint for a machine without a display"
rel=$(sed -n 's/^ *\(rel() {.*}\)$/\1/p' "$root/scripts/play")
[ -n "$rel" ] || fail "scripts/play has no rel()"
cd "$work" || exit 1
eval "$rel"
hint=$(eval "cat <<TEXT
$body
TEXT")
echo "$hint"

game=$(sed -n 's/^The game is built: start \(.*\) on a desktop session\.$/\1/p' <<<"$hint")
[ -x "$game" ] || fail "the hint names '$game' as the game"
"$game" --version >/dev/null || fail "$game --version failed"

manual=$(sed -n 's/^Its manual: man -l \(.*\)$/\1/p' <<<"$hint")
[ -f "$manual" ] || fail "the hint names '$manual' as the manual"
MANWIDTH=80 man -l "$manual" 2>&1 | grep -q '^NAME' || fail "man -l $manual shows no manual page"

# Every indented line is a command to type.
commands=$(sed -n 's/^    //p' <<<"$hint")
[ -n "$commands" ] || fail "the hint gives no command to run"
while IFS= read -r line; do
  bash -c "$line" >"$work/command.log" 2>&1 || fail "'$line' failed: $(cat "$work/command.log")"
done <<<"$commands"
[ -s first-game.gif ] || fail "the sim's line wrote no first-game.gif"
[ "$(head -c 6 first-game.gif)" = GIF89a ] || fail "first-game.gif is no GIF"
echo PASS
