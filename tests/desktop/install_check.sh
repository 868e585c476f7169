#!/bin/bash
# Installs the build the ways the README gives and checks that the game, its
# menu entry, its icons, its software-centre entry, its manual pages and its
# copyright land where desktops and Debian look for them, that a login shell
# finds the game and its manual after a home install, that the install's
# manifest undoes it, and that the entry and the metainfo are valid.
#
# usage: install_check.sh BUILD_DIR
set -u
build=$1
fail() { echo "FAIL: $*"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home=$work/home
prefix=$home/.local
id=org.wobblix.Wobblix

# The programs go where the prefix's own PATH looks: /usr/games on the
# system, bin anywhere else. Each row: prefix, DESTDIR, the programs' folder.
layouts=(
  "$prefix||bin"
  "/usr|$work/system|games"
  "/usr/|$work/system-slash|games"
  "/usr/local|$work/local|bin"
)
for row in "${layouts[@]}"; do
  IFS='|' read -r at destdir programs <<<"$row"
  DESTDIR=$destdir cmake --install "$build" --prefix "$at" >"$work/install.log" 2>&1 ||
    fail "cmake --install --prefix $at: $(tail -5 "$work/install.log")"
  [ "$at" = "$prefix" ] && cp "$build/install_manifest.txt" "$work/manifest"
  top=$destdir${at%/}
  for program in wobblix wobblix-sim; do
    [ -x "$top/$programs/$program" ] || fail "under --prefix $at, $programs/$program is not installed"
  done
  for other in bin games; do
    [ "$other" = "$programs" ] && continue
    # The board server is no game: it goes to bin/ everywhere.
    stray=$(ls "$top/$other" 2>/dev/null | grep -vx wobblix-board)
    [ -n "$stray" ] && fail "under --prefix $at, something went to $other/: $stray"
  done
  grep -qx "Exec=${at%/}/$programs/wobblix" "$top/share/applications/$id.desktop" ||
    fail "under --prefix $at, the menu entry says $(grep ^Exec= "$top/share/applications/$id.desktop")"
done

# A login shell of a Debian user whose .profile is the system's default.
if [ -f /etc/skel/.profile ]; then
  cp /etc/skel/.profile "$home/"
  login() { env -i HOME="$home" TERM=dumb bash -lc "$1" 2>"$work/login.err"; }
  found=$(login 'command -v wobblix')
  [ "$found" = "$prefix/bin/wobblix" ] || fail "a login shell finds wobblix at '$found' $(cat "$work/login.err")"
  if command -v man >/dev/null; then
    page=$(login 'man -w 6 wobblix')
    [ "$page" = "$prefix/share/man/man6/wobblix.6.gz" ] ||
      fail "man 6 wobblix in a login shell finds '$page' $(cat "$work/login.err")"
  fi
fi

expect=(
  bin/wobblix
  bin/wobblix-sim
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
version=$("$prefix/bin/wobblix" --version | sed -n 's/^wobblix //p')
[ -n "$version" ] || fail "the installed game gives no version"
for size in 16 32 48 64 128 256; do
  got=$(identify -format '%wx%h' "$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png" 2>/dev/null)
  [ "$got" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $got"
done

desktop=$prefix/share/applications/$id.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the desktop entry"
grep -qx 'Categories=Game;LogicGame;' "$desktop" || fail "the desktop entry is not in Game;LogicGame;"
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
# The README's uninstall: the manifest names every file the install made.
find "$prefix" -type f | sort >"$work/installed"
sort "$work/manifest" >"$work/listed"
diff "$work/listed" "$work/installed" >"$work/manifest.diff" ||
  fail "the install's manifest and its files differ: $(cat "$work/manifest.diff")"
xargs -d '\n' rm -- <"$work/manifest" || fail "removing the manifest's files failed"
left=$(find "$prefix" -type f)
[ -z "$left" ] || fail "files are left after the uninstall: $left"
echo PASS
