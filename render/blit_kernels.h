// The inner loops of the copies into the back buffer, in a plain version and
// in wider ones for the CPUs that have the instructions. Every set writes the
// same bytes; only the speed differs.
#pragma once

#include <cstdint>

struct BlitKernels {
    const char* name;
    // How many bytes from the start of each row the sprite merges read and
    // write: 24, or 32 where the 8 after the row are read and written back
    // unchanged. The caller makes sure they are there.
    int rowReach;
    // out[k] = last[-k] for k = 0 .. count - 1; count is a multiple of 16.
    void (*copyReversed)(uint8_t* out, const uint8_t* last, int count);
    // The same, but where last[-k] is 0 out[k] keeps its byte.
    void (*overlayReversed)(uint8_t* out, const uint8_t* last, int count);
    // Sprite rows first .. last (24 bytes each, index 0 transparent) over 24
    // buffer bytes a row; `row` is where sprite row `first` lands, and each
    // later sprite row lands one buffer row higher up, 240 bytes earlier.
    void (*mergeRows)(uint8_t* row, const uint8_t* sprite, int first, int last);
    // As mergeRows, but each sprite row goes over the bytes at `under` (which
    // steps as `row` does) instead of the buffer's own. Where the row reach
    // is 32, the 8 bytes after a row are written with those of `under` too.
    void (*mergeRowsOver)(uint8_t* row, const uint8_t* under, const uint8_t* sprite, int first, int last);
    // `rows` rows of `columns` bytes (1 .. 240) from `in` to `out`: each next
    // row of `out` 240 bytes later, of `in` 240 bytes earlier, so the buffer's
    // bottom-up rows come out top row first.
    void (*copyRowsFlipped)(uint8_t* out, const uint8_t* in, int rows, int columns);
};

// The portable loops, which every build has.
const BlitKernels& plainKernels();
// The kernel sets this build and this CPU can run, best last; the plain one is
// always first. `count` receives how many there are.
const BlitKernels* const* availableKernels(int& count);
