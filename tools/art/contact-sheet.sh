#!/bin/sh
# Builds the game's headless host with the current assets, walks it through
# every screen (screens.sim) and writes one PNG of all pictures, sprites and
# marks at 2x followed by the screenshots, those of a game with marks on
# last. A second PNG shows a full well (full-well.sim) without marks and with
# them, as players with each common colour vision deficiency see it.
#
#   tools/art/contact-sheet.sh [BUILD_DIR] [OUT.png] [VISION.png]
#
# BUILD_DIR defaults to build/, OUT.png to BUILD_DIR/contact-sheet.png and
# VISION.png to BUILD_DIR/colour-vision.png.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-"$root/build"}
out=${2:-"$build/contact-sheet.png"}
vision=${3:-"$build/colour-vision.png"}

[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target wobblix-sim contact_sheet colour_vision >/dev/null
tool() {
    found=$(find "$build" -name "$1" -type f -perm -u+x | head -n 1)
    [ -n "$found" ] || { echo "contact-sheet.sh: $1 was not built" >&2; exit 1; }
    echo "$found"
}
sim=$(tool wobblix-sim)
sheet=$(tool contact_sheet)
colours=$(tool colour_vision)

shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
mkdir "$shots/marks"
sed "s|@OUT@|$shots|g" "$root/tools/art/screens.sim" | "$sim" -
sed "s|@OUT@|$shots/marks|g" "$root/tools/art/screens.sim" | "$sim" --marks -
"$sheet" "$root/assets" "$out" "$shots"/*.png "$shots"/marks/0[6-9]-*.png
echo "contact sheet written to $out"

sed "s|@OUT@|$shots|g" "$root/tools/art/full-well.sim" | "$sim" -
sed "s|@OUT@|$shots/marks|g" "$root/tools/art/full-well.sim" | "$sim" --marks -
"$colours" "$root/assets" "$vision" "$shots/full-well.png" "$shots/marks/full-well.png"
echo "colour vision sheet written to $vision"
