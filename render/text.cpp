#include "render/text.h"

#include "render/assets.h"
#include "render/back_buffer.h"

void drawText(const char16_t* text, int maxUnits, const TextRect& rect, uint8_t ink, uint8_t background)
{
    const int left = rect.left < 0 ? 0 : rect.left;
    const int right = rect.right > kBufferWidth ? kBufferWidth : rect.right;
    const int top = rect.top < 0 ? 0 : rect.top;
    int bottom = rect.bottom > kBufferHeight ? kBufferHeight : rect.bottom;
    if (bottom > rect.top + kGlyphHeight)
        bottom = rect.top + kGlyphHeight;

    int penX = rect.left;
    for (int i = 0; i < maxUnits && text[i] != 0 && penX < right; ++i) {
        const Glyph& g = glyph(text[i]);
        const int from = left > penX ? left - penX : 0;
        const int to = right - penX < g.advance ? right - penX : g.advance;
        for (int y = top; y < bottom; ++y) {
            const uint16_t bits = g.rows[y - rect.top];
            uint8_t* row = &bufferPixel(0, y);
            for (int dx = from; dx < to; ++dx)
                row[penX + dx] = (bits >> dx) & 1 ? ink : background;
        }
        penX += g.advance;
    }
}
