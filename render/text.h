// Text in the game's font, straight into the back buffer.
#pragma once

#include <cstdint>

#include "render/palette.h"

struct TextRect {
    int left, top, right, bottom;  // right and bottom exclusive
};

// Draws up to `maxUnits` code units of `text` (fewer at a NUL) as one line
// from the rectangle's top-left corner, each character on its own cell of
// `background`, clipped to the rectangle and the buffer. Codes outside
// 0x20..0x7E show as the placeholder glyph.
void drawText(const char16_t* text, int maxUnits, const TextRect& rect, uint8_t ink, uint8_t background);

// What drawText writes depends on its arguments alone, so a line drawn every
// frame is drawn once and then copied in again while they stay the same. One
// cache serves one line; a text longer than it holds is simply drawn.
constexpr int kCachedTextUnits = 32;
constexpr int kCachedTextBytes = 16 * 240;
struct TextCache {
    bool valid;
    char16_t text[kCachedTextUnits];
    int units;
    TextRect rect;
    uint8_t ink, background;
    int x0, x1, y0, y1;  // the block drawText wrote, right and bottom exclusive
    uint8_t pixels[kCachedTextBytes];
};
void drawTextCached(TextCache& cache, const char16_t* text, int maxUnits, const TextRect& rect, uint8_t ink,
                    uint8_t background);

// White and black as the palette holds them.
constexpr uint8_t kTextWhite = cubeIndex(5, 5, 5);
constexpr uint8_t kTextBlack = cubeIndex(0, 0, 0);
