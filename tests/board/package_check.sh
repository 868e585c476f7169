#!/bin/bash
# The board's own Debian package: lintian finds no error and no warning, the
# files are where Debian and systemd look for them, the unit is one systemd
# takes as it stands, and cmake --install puts the same files in a prefix.
#
# usage: package_check.sh BUILD_DIR
set -u
build=$1
fail() { echo "FAIL: $*"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(umask 002 && cd "$build" && SOURCE_DATE_EPOCH=1797000000 cpack --config CPackBoardConfig.cmake -B "$work" \
  >"$work/cpack.log" 2>&1) || fail "cpack: $(tail -5 "$work/cpack.log")"
deb=$(ls "$work"/wobblix-board_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "cpack made no package"

lintian --fail-on error,warning --display-info "$deb" >"$work/lintian.log" 2>&1
code=$?
cat "$work/lintian.log"
[ "$code" -eq 0 ] || fail "lintian finds errors or warnings"

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/files"
for file in /usr/bin/wobblix-board /usr/share/man/man1/wobblix-board.1.gz /usr/lib/systemd/system/wobblix-board.service \
  /usr/share/doc/wobblix-board/copyright /usr/share/doc/wobblix-board/changelog.gz; do
  grep -qx "$file" "$work/files" || fail "the package lacks $file"
done
grep -q '/usr/games/' "$work/files" && fail "the board carries the game's programs"
[ "$(dpkg-deb -f "$deb" Package)" = wobblix-board ] || fail "the package is not called wobblix-board"
dpkg-deb -f "$deb" Depends | grep -q 'libpqxx-6.4' || fail "the package does not depend on libpqxx"

mkdir "$work/root"
dpkg-deb -x "$deb" "$work/root"
unit=$work/root/usr/lib/systemd/system/wobblix-board.service
for line in 'ExecStart=/usr/bin/wobblix-board serve' 'DynamicUser=yes' 'StateDirectory=wobblix-board'; do
  grep -qx "$line" "$unit" || fail "the unit lacks $line"
done
if command -v systemd-analyze >/dev/null; then
  # The unit as it stands, with the program where the package puts it.
  sed "s|/usr/bin/wobblix-board|$work/root/usr/bin/wobblix-board|" "$unit" >"$work/wobblix-board.service"
  systemd-analyze verify --man=no "$work/wobblix-board.service" >"$work/verify.log" 2>&1 ||
    fail "systemd-analyze: $(cat "$work/verify.log")"
fi
version=$(dpkg-deb -f "$deb" Version)
"$work/root/usr/bin/wobblix-board" --version | grep -qx "wobblix-board $version" || fail "the packaged board is not $version"
zcat "$work/root/usr/share/doc/wobblix-board/changelog.gz" | head -1 | grep -q "^wobblix-board ($version) " ||
  fail "the changelog's newest entry is not $version"
man -l "$work/root/usr/share/man/man1/wobblix-board.1.gz" 2>&1 >/dev/null | grep . && fail "the manual page has errors"

# The plain install: the same files under the prefix, the unit naming it.
cmake --install "$build" --component board --prefix "$work/prefix" >/dev/null || fail "cmake --install failed"
[ -x "$work/prefix/bin/wobblix-board" ] || fail "cmake --install put no program in bin"
[ -f "$work/prefix/share/man/man1/wobblix-board.1.gz" ] || fail "cmake --install put no manual page"
grep -qx "ExecStart=$work/prefix/bin/wobblix-board serve" "$work/prefix/lib/systemd/system/wobblix-board.service" ||
  fail "the installed unit does not start the installed program"
echo PASS
