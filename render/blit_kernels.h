// The inner loops of the copies into the back buffer, in a plain version and
// in wider ones for the CPUs that have the instructions. Every set writes the
// same bytes; only the speed differs.
#pragma once

#include <cstdint>

#include "render/assets.h"

// A sprite row as the well's column copy reads it: its 24 bytes and 8 zeros,
// so that the widest loops take a row in one step.
constexpr int kWideRow = 32;

// The well's columns in the buffer's rows: 7 of a sprite's width from byte 8.
constexpr int kWellLeft = 8;
constexpr int kWellColumns = 7;
constexpr int kWellRight = kWellLeft + kWellColumns * kSpriteWidth;  // 176
// The well is laid in bands of rows; where the sprites may stand anywhere
// in its columns, bands of this many.
constexpr int kWellBand = 10;
// What a cell can show: a catalogue sprite, or a creature with one of its
// overlays. Each look is kept in wide rows: its rows with kWellBand
// see-through rows either side, so that a band may begin above a sprite or
// end below it and still read its rows. After the looks comes one of
// see-through rows alone, and kWideMask bytes after each wide row its mask,
// 0xFF where the row is opaque.
constexpr int kCellLooks = kSpriteCount + (CyanCreature - YellowCreature + 1) * (SpeechBubble - EyesUp + 1);
constexpr int kWideSpriteRows = kWellBand + kSpriteHeight + kWellBand;
constexpr int kWideMask = (kCellLooks + 1) * kWideSpriteRows * kWideRow;

// A band of rows of the well: in each column (24 bytes from byte 8 + 24c) 0
// to 2 sprites, sprites[1] drawn over sprites[0], each as its wide row on the
// band's first row; a column with fewer has `none`, see-through rows, in
// their place. Wide rows are kWideRow bytes a row, index 0 see-through.
struct WellBand {
    const uint8_t* sprites[2][kWellColumns];
    const uint8_t* none;
};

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
    // `rows` whole rows of the buffer from `row`, each next one 240 bytes
    // earlier in `row` and `under`: the bytes at `under`, with the sprites
    // of `band` over the well's columns.
    void (*layWellBand)(uint8_t* row, const uint8_t* under, const WellBand& band, int rows);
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
