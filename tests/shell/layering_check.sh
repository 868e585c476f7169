#!/usr/bin/env bash
# The rooms of the product code include only the rooms below them:
#   platform/* (hosts) -> replay -> shell -> render -> game -> seam
# and the core cannot reach a desktop library's headers at all. The tools sit
# above the product, and the tests and benchmarks above them: they may use
# product code, and nothing of the product may include them.
# Usage: layering_check.sh SOURCE_DIR CXX
set -uo pipefail
src=$1
cxx=$2
failed=0

rank() {
  case $1 in
    seam) echo 0 ;; game) echo 1 ;; render) echo 2 ;; shell) echo 3 ;; replay) echo 4 ;; platform) echo 5 ;;
    tools) echo 6 ;; tests | bench) echo 7 ;; *) echo -1 ;;
  esac
}

for room in seam game render shell replay platform tools bench; do
  mine=$(rank "$room")
  while IFS= read -r -d '' file; do
    while IFS= read -r target; do
      other=$(rank "${target%%/*}")
      [[ $other -lt 0 ]] && continue
      if ((other > mine)); then
        echo "${file#"$src"/} includes $target: $room may not reach ${target%%/*}"
        failed=1
      fi
      # Hosts sit side by side: only platform/desktop is shared.
      if [[ $room == platform ]]; then
        host=$(cut -d/ -f2 <<<"${file#"$src"/}")
        there=$(cut -d/ -f2 <<<"$target")
        if [[ ${target%%/*} == platform && $there != "$host" && $there != desktop ]]; then
          echo "${file#"$src"/} includes $target: one host does not reach into another"
          failed=1
        fi
      fi
    done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
  done < <(find "$src/$room" -name '*.cpp' -print0 -o -name '*.h' -print0)
done

# A stray desktop header in the core must stop the build.
probe=$(mktemp --suffix=.cpp)
trap 'rm -f "$probe"' EXIT
for header in SDL.h SDL2/SDL.h; do
  printf '#include <%s>\n' "$header" > "$probe"
  if out=$("$cxx" -fsyntax-only -I "$src" -I "$src/cmake/core-only" "$probe" 2>&1); then
    echo "<$header> compiles with the core's include path"
    failed=1
  elif ! grep -q 'only through seam/host.h' <<<"$out"; then
    echo "<$header> fails for another reason: $out"
    failed=1
  fi
done

if ((failed)); then
  exit 1
fi
echo "every include points down"
