#!/bin/bash
# Two builds of the same source, in different folders, under the umasks 022
# and 002, with the same SOURCE_DATE_EPOCH, make the same Debian package byte
# for byte.
#
# usage: reproducible_check.sh SOURCE_DIR
# Exits 77 (skipped) when the source is no git checkout to copy from.
set -u
src=$1
fail() { echo "FAIL: $*"; exit 1; }
git -C "$src" rev-parse --git-dir >/dev/null 2>&1 || { echo "SKIP: $src is no git checkout"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
jobs=${WOBBLIX_JOBS:-3}

# The files git knows, as they are in the work tree now.
build_one() {
  local name=$1
  umask "$2"
  mkdir -p "$work/$name/src"
  (cd "$src" && git ls-files -z --cached --others --exclude-standard | xargs -0 tar -cf - --no-recursion) |
    tar -xf - -C "$work/$name/src" || return 1
  cmake -S "$work/$name/src" -B "$work/$name/out-$name" -DBUILD_TESTING=OFF -DWOBBLIX_ART_TOOLS=OFF \
    -DWOBBLIX_BENCH=OFF -DWOBBLIX_BOARD=OFF >"$work/$name.log" 2>&1 &&
    cmake --build "$work/$name/out-$name" -j "$jobs" >>"$work/$name.log" 2>&1 &&
    (cd "$work/$name/out-$name" && SOURCE_DATE_EPOCH=1797000000 cpack -G DEB -B "$work/$name/deb" >>"$work/$name.log" 2>&1)
}
build_one first 022 & first=$!
build_one second-build 002 & second=$!
wait "$first" || fail "the first build failed: $(tail -5 "$work/first.log")"
wait "$second" || fail "the second build failed: $(tail -5 "$work/second-build.log")"
a=("$work"/first/deb/*.deb)
b=("$work"/second-build/deb/*.deb)
cmp "${a[0]}" "${b[0]}" || fail "the two packages differ (try diffoscope on them)"
echo PASS
