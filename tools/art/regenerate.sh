#!/bin/sh
# Redraws every picture, sprite, icon, the font and the sounds from the
# sources in assets/src and the drawing code here, then checks them.
# Installs what it needs first (scripts/art-packages.txt).
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
"$root/scripts/install-deps" "$root/scripts/art-packages.txt"
build=${ART_BUILD_DIR:-"${TMPDIR:-/tmp}/wobblix-art-build"}

font() {
    file=$(fc-match -f '%{file}' "$1")
    case $(fc-match -f '%{family}' "$1") in
        *"$2"*) echo "$file" ;;
        *) echo "regenerate.sh: font \"$2\" is not installed" >&2; exit 1 ;;
    esac
}
logo=$(font 'Comfortaa:bold' Comfortaa)
text=$(font 'DejaVu Sans:bold' 'DejaVu Sans')

cmake -S "$root/tools/art" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target make_art make_sounds asset_check contact_sheet >/dev/null
mkdir -p "$root/assets/pictures" "$root/assets/sprites" "$root/assets/sounds" "$root/assets/font" "$root/assets/icon" "$root/assets/marks"
"$build/make_art" "$root/assets" "$logo" "$text"
"$build/make_sounds" "$root/assets/src/sounds.txt" "$root/assets/sounds"
"$build/asset_check" "$root/assets"
