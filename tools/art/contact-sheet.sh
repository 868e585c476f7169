#!/bin/sh
# Builds the game's headless host with the current assets, walks it through
# every screen (screens.sim) and writes one PNG of all pictures and sprites
# at 2x followed by the screenshots.
#
#   tools/art/contact-sheet.sh [BUILD_DIR] [OUT.png]
#
# BUILD_DIR defaults to build/, OUT.png to BUILD_DIR/contact-sheet.png.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-"$root/build"}
out=${2:-"$build/contact-sheet.png"}

[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target wobblix-sim contact_sheet >/dev/null
sim=$(find "$build" -name wobblix-sim -type f -perm -u+x | head -n 1)
sheet=$(find "$build" -name contact_sheet -type f -perm -u+x | head -n 1)
[ -n "$sim" ] || { echo "contact-sheet.sh: wobblix-sim was not built" >&2; exit 1; }

shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
sed "s|@OUT@|$shots|g" "$root/tools/art/screens.sim" | "$sim" -
"$sheet" "$root/assets" "$out" "$shots"/*.png
echo "contact sheet written to $out"
