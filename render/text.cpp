/*
 * Paints one line of text into the back buffer and can replay a line already painted. Both entry
 * points do nothing unless pixels are being written, and both rely on the same clipped glyph loop.
 * The cached one compares its arguments with those of the last line kept: on a match it copies the
 * stored block back, otherwise it draws and then reads the block out of the buffer. This works
 * because every pixel of a character's cell gets ink or background, so nothing from beneath is
 * stored.
 */
#include "render/text.h"

#include <cstring>

#include "render/assets.h"
#include "render/back_buffer.h"

namespace {

static_assert(kGlyphHeight * kBufferWidth <= kCachedTextBytes, "a cache holds one full line");

// Eight glyph bits as eight bytes: 0xFF where the bit is set, in column order.
struct BitsToBytes {
    uint8_t masks[256][8];
    constexpr BitsToBytes() : masks()
    {
        for (int bits = 0; bits < 256; ++bits)
            for (int i = 0; i < 8; ++i)
                masks[bits][i] = (bits >> i) & 1 ? 0xFF : 0x00;
    }
};

constexpr BitsToBytes kBitsToBytes;

// Goes through memcpy because a byte table promises no eight-byte alignment.
uint64_t load8(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Draws the line and answers the right edge (exclusive) of what it wrote.
int drawLine(const char16_t* text, int maxUnits, const TextRect& rect, uint8_t ink, uint8_t background)
{
    const int left = rect.left < 0 ? 0 : rect.left;
    const int right = rect.right > kBufferWidth ? kBufferWidth : rect.right;
    const int top = rect.top < 0 ? 0 : rect.top;
    // With a negative rect.top the loop starts at row 0 but still indexes the glyph by y -
    // rect.top, so a top of -4 begins at glyph row 4.
    int bottom = rect.bottom > kBufferHeight ? kBufferHeight : rect.bottom;
    if (bottom > rect.top + kGlyphHeight)
        bottom = rect.top + kGlyphHeight;

    const uint64_t inkBytes = 0x0101010101010101ULL * ink;
    const uint64_t backgroundBytes = 0x0101010101010101ULL * background;
    int penX = rect.left;
    int written = left;
    for (int i = 0; i < maxUnits && text[i] != 0 && penX < right; ++i) {
        const Glyph& g = glyph(text[i]);
        // A line starting at -3 skips the first glyph's columns 0 to 2: from is 3, and the first
        // step takes bits 3 to 10.
        const int from = left > penX ? left - penX : 0;
        const int to = right - penX < g.advance ? right - penX : g.advance;
        for (int y = top; y < bottom; ++y) {
            const uint32_t bits = g.rows[y - rect.top];
            uint8_t* row = &bufferPixel(0, y);
            for (int dx = from; dx < to; dx += 8) {
                // Glyph rows are 16 bits; anything wider is background.
                const uint64_t mask = load8(kBitsToBytes.masks[dx < 16 ? (bits >> dx) & 0xFF : 0]);
                const uint64_t pixels = (inkBytes & mask) | (backgroundBytes & ~mask);
                // An advance of 10 is written as 8 bytes and then 2, so nothing lands past the
                // cell or the clip edge.
                const int n = to - dx < 8 ? to - dx : 8;
                std::memcpy(&row[penX + dx], &pixels, static_cast<size_t>(n));
            }
        }
        // A glyph wholly left of the buffer writes nothing and leaves the edge alone.
        if (to > from)
            written = penX + to;
        penX += g.advance;
    }
    return written;
}

}  // namespace

void drawText(const char16_t* text, int maxUnits, const TextRect& rect, uint8_t ink, uint8_t background)
{
    if (!writingPixels())
        return;
    drawLine(text, maxUnits, rect, ink, background);
}

void drawTextCached(TextCache& cache, const char16_t* text, int maxUnits, const TextRect& rect, uint8_t ink,
                    uint8_t background)
{
    if (!writingPixels())
        return;
    int units = 0;
    // Counting may reach 33, one past what the cache holds, which is enough to tell that a line is
    // too long.
    while (units < maxUnits && units <= kCachedTextUnits && text[units] != 0)
        ++units;
    if (units > kCachedTextUnits) {
        cache.valid = false;
        drawText(text, maxUnits, rect, ink, background);
        return;
    }
    const bool same = cache.valid && cache.units == units &&
                      std::memcmp(cache.text, text, static_cast<size_t>(units) * sizeof(char16_t)) == 0 &&
                      cache.rect.left == rect.left && cache.rect.top == rect.top &&
                      cache.rect.right == rect.right && cache.rect.bottom == rect.bottom && cache.ink == ink &&
                      cache.background == background;
    const size_t width = cache.x1 > cache.x0 ? static_cast<size_t>(cache.x1 - cache.x0) : 0;
    if (same) {
        for (int y = cache.y0; y < cache.y1; ++y)
            std::memcpy(&bufferPixel(cache.x0, y), cache.pixels + (y - cache.y0) * kBufferWidth, width);
        return;
    }
    cache.x1 = drawLine(text, units, rect, ink, background);
    // drawLine returns only the right edge, so the other three are worked out again here and must
    // follow its clipping.
    cache.x0 = rect.left < 0 ? 0 : rect.left;
    cache.y0 = rect.top < 0 ? 0 : rect.top;
    cache.y1 = rect.bottom > kBufferHeight ? kBufferHeight : rect.bottom;
    if (cache.y1 > rect.top + kGlyphHeight)
        cache.y1 = rect.top + kGlyphHeight;
    // A rectangle wholly off the buffer gives an empty block, not a negative height.
    if (cache.y1 < cache.y0)
        cache.y1 = cache.y0;
    const size_t newWidth = cache.x1 > cache.x0 ? static_cast<size_t>(cache.x1 - cache.x0) : 0;
    for (int y = cache.y0; y < cache.y1; ++y)
        std::memcpy(cache.pixels + (y - cache.y0) * kBufferWidth, &bufferPixel(cache.x0, y), newWidth);
    std::memcpy(cache.text, text, static_cast<size_t>(units) * sizeof(char16_t));
    cache.units = units;
    cache.rect = rect;
    cache.ink = ink;
    cache.background = background;
    cache.valid = true;
}
