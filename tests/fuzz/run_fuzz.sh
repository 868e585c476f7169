#!/bin/sh
# Builds a fuzz target with clang, libFuzzer and the address and undefined
# behaviour sanitizers, then runs it for a bounded time on its seed corpus.
# Any crash or sanitizer report fails the run.
#
# run_fuzz.sh CLANGXX SOURCE_DIR WORK_DIR SECONDS SEED_DIR TARGET.cpp CORE_SOURCES...
# SEED_DIR may be "-": no seeds. WOBBLIX_FUZZ_FLAGS adds flags for libFuzzer.
set -eu
cxx=$1 source=$2 work=$3 seconds=$4 seeds=$5 target=$6
shift 6

mkdir -p "$work/obj" "$work/corpus"
flags="-std=c++20 -g -O1 -fno-exceptions -I$source"
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"

objects=""
for src in "$@"; do
    obj="$work/obj/$(basename "$src" .cpp).o"
    case $src in
    # The embedded pictures are data only: no coverage or checks to gain.
    */asset_data.cpp) "$cxx" $flags -O0 -w -c "$src" -o "$obj" ;;
    *) "$cxx" $flags $sanitize -fsanitize=fuzzer-no-link -c "$src" -o "$obj" ;;
    esac
    objects="$objects $obj"
done
"$cxx" $flags $sanitize -fsanitize=fuzzer "$target" $objects -o "$work/fuzzer"

# New inputs go to the work corpus; the committed seeds are only read.
[ "$seeds" = - ] && seeds=
# shellcheck disable=SC2086
exec "$work/fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 ${WOBBLIX_FUZZ_FLAGS:-} \
    -artifact_prefix="$work/" -print_final_stats=1 "$work/corpus" ${seeds:+"$seeds"}
