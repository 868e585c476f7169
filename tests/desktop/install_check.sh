#!/bin/bash
# Installs the build into a fresh folder and checks that the game, its menu
# entry, its icons, its software-centre entry, its manual pages and its
# copyright land where desktops and Debian look for them, and that the entry
# and the metainfo are valid.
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
  games/wobblix
  games/wobblix-sim
  share/applications/$id.desktop
  share/metainfo/$id.metainfo.xml
  share/man/man6/wobblix.6.gz
  share/man/man6/wobblix-sim.6.gz
  share/doc/wobblix/copyright
  share/doc/wobblix/changelog.gz
)
for shot in title scores playing christmas; do
  expect+=("share/games/wobblix/screenshots/wobblix-$shot.png")
done
for size in 16 32 48 64 128 256; do
  expect+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
done
for file in "${expect[@]}"; do
  [ -f "$prefix/$file" ] || fail "$file was not installed"
done
[ -x "$prefix/games/wobblix" ] || fail "games/wobblix is not executable"
version=$("$prefix/games/wobblix" --version | sed -n 's/^wobblix //p')
[ -n "$version" ] || fail "the installed game gives no version"
for size in 16 32 48 64 128 256; do
  got=$(identify -format '%wx%h' "$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png" 2>/dev/null)
  [ "$got" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $got"
done

desktop=$prefix/share/applications/$id.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the desktop entry"
grep -qx 'Categories=Game;LogicGame;' "$desktop" || fail "the desktop entry is not in Game;LogicGame;"
# The full path: the menu finds the game wherever the prefix put it.
grep -qx "Exec=$prefix/games/wobblix" "$desktop" || fail "the desktop entry does not start $prefix/games/wobblix"
grep -qx "Icon=$id" "$desktop" || fail "the desktop entry names another icon"

metainfo=$prefix/share/metainfo/$id.metainfo.xml
# Strict: a warning or a hint fails too. No network here, so the screenshot
# and homepage addresses are not fetched.
appstreamcli validate --strict --no-net --explain "$metainfo" || fail "appstreamcli rejects the metainfo"
grep -q '<component type="desktop-application">' "$metainfo" || fail "the metainfo is not a desktop-application"
grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo has another id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "the metainfo does not launch the desktop entry"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo has no release $version"
grep -q '<project_license>MIT' "$metainfo" || fail "the metainfo does not give the MIT licence"
grep -q '<developer_name>' "$metainfo" || fail "the metainfo names no developer"
for shot in title scores playing christmas; do
  grep -q "https://www.bramblebee.example/screenshots/wobblix-$shot.png" "$metainfo" ||
    fail "the metainfo does not show wobblix-$shot.png"
  got=$(identify -format '%wx%h' "$prefix/share/games/wobblix/screenshots/wobblix-$shot.png" 2>/dev/null)
  [ "$got" = 720x888 ] || fail "the screenshot wobblix-$shot.png is $got, not 3x"
done

for page in wobblix wobblix-sim; do
  man=$prefix/share/man/man6/$page.6.gz
  gzip -t "$man" || fail "$page.6.gz is no gzip file"
  zcat "$man" | grep -q "^\.TH \"$page\" \"6\"" || fail "$page.6.gz is no manual page of section 6"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$man" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man finds faults in $page(6): $warnings"
done
for section in OPTIONS KEYS FILES ENVIRONMENT 'EXIT STATUS'; do
  zcat "$prefix/share/man/man6/wobblix.6.gz" | grep -q "^\.SH \"\?$section\"\?" || fail "wobblix(6) has no $section"
done
echo PASS
