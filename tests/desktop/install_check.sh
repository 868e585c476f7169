#!/bin/bash
# Installs the build into a fresh folder and checks that the game, its menu
# entry, its icons and its software-centre entry land where desktops look for
# them, and that the entry and the metainfo are valid.
#
# usage: install_check.sh BUILD_DIR
set -u
build=$1
fail() { echo "FAIL: $*"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || fail "cmake --install: $(tail -5 "$work/install.log")"

id=org.wobblix.Wobblix
expect=(
  bin/wobblix
  share/applications/$id.desktop
  share/metainfo/$id.metainfo.xml
)
for size in 16 32 48 64 128 256; do
  expect+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
done
for file in "${expect[@]}"; do
  [ -f "$prefix/$file" ] || fail "$file was not installed"
done
[ -x "$prefix/bin/wobblix" ] || fail "bin/wobblix is not executable"
for size in 16 32 48 64 128 256; do
  got=$(identify -format '%wx%h' "$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png" 2>/dev/null)
  [ "$got" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $got"
done

desktop=$prefix/share/applications/$id.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the desktop entry"
grep -qx 'Categories=Game;LogicGame;' "$desktop" || fail "the desktop entry is not in Game;LogicGame;"
grep -qx 'Exec=wobblix' "$desktop" || fail "the desktop entry does not start wobblix"
grep -qx "Icon=$id" "$desktop" || fail "the desktop entry names another icon"

metainfo=$prefix/share/metainfo/$id.metainfo.xml
appstreamcli validate --no-net --explain "$metainfo" || fail "appstreamcli rejects the metainfo"
grep -q '<component type="desktop-application">' "$metainfo" || fail "the metainfo is not a desktop-application"
grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo has another id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "the metainfo does not launch the desktop entry"
echo PASS
