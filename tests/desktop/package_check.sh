#!/bin/bash
# The Debian package as a distribution would take it: lintian finds no error
# and no warning, and the files are where Debian's policy and the desktops
# look for them.
#
# usage: package_check.sh BUILD_DIR
set -u
build=$1
fail() { echo "FAIL: $*"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Under a umask that lets the group write, as many desktops set it.
(umask 002 && cd "$build" && SOURCE_DATE_EPOCH=1797000000 cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1) ||
  fail "cpack: $(tail -5 "$work/cpack.log")"
debs=("$work"/wobblix_*.deb)
[ -f "${debs[0]}" ] || fail "cpack made no package"
deb=${debs[0]}

lintian --fail-on error,warning --display-info "$deb" >"$work/lintian.log" 2>&1
code=$?
cat "$work/lintian.log"
[ "$code" -eq 0 ] || fail "lintian finds errors or warnings"

# The umask must not reach the modes of the ar members.
members=$(ar tv "$deb" | awk '{print $1, $NF}')
[ "$members" = "rw-r--r-- debian-binary
rw-r--r-- control.tar.gz
rw-r--r-- data.tar.gz" ] || fail "the package's members are: $members"

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/files"
for file in /usr/games/wobblix /usr/games/wobblix-sim /usr/share/man/man6/wobblix.6.gz \
  /usr/share/man/man6/wobblix-sim.6.gz /usr/share/doc/wobblix/copyright /usr/share/doc/wobblix/changelog.gz \
  /usr/share/applications/org.wobblix.Wobblix.desktop /usr/share/metainfo/org.wobblix.Wobblix.metainfo.xml \
  /usr/share/games/wobblix/screenshots/wobblix-playing.png; do
  grep -qx "$file" "$work/files" || fail "the package lacks $file"
done
grep -q '^/usr/bin/' "$work/files" && fail "the package puts programs in /usr/bin, not /usr/games"

dpkg-deb -f "$deb" Maintainer | grep -q '@bramblebee.example>$' || fail "the maintainer has no address"
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "the package is not in the games section"
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 3 ] || fail "the package has no extended description"

mkdir "$work/root"
dpkg-deb -x "$deb" "$work/root"
grep -qx 'Exec=/usr/games/wobblix' "$work/root/usr/share/applications/org.wobblix.Wobblix.desktop" ||
  fail "the menu entry does not start /usr/games/wobblix"
head -1 "$work/root/usr/share/doc/wobblix/copyright" |
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in Debian's machine-readable format"
version=$(dpkg-deb -f "$deb" Version)
zcat "$work/root/usr/share/doc/wobblix/changelog.gz" | head -1 | grep -q "^wobblix ($version) " ||
  fail "the changelog's newest entry is not $version"
"$work/root/usr/games/wobblix" --version | grep -qx "wobblix $version" || fail "the packaged game is not $version"
echo PASS
