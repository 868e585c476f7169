// Text into the back buffer: opaque cells of the game's font, clipped to the
// rectangle and the buffer, never reading past the units it is given.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "render/assets.h"
#include "render/back_buffer.h"
#include "render/text.h"

namespace {

constexpr uint8_t kCanvas = 77;  // neither ink nor background
constexpr uint8_t kInk = 30;
constexpr uint8_t kPaper = 40;

// What one glyph should leave at (x, y) of a cell drawn at (left, top).
uint8_t expectedAt(const Glyph& g, int dx, int dy)
{
    // Bit 0 of a row is its leftmost column: a row of 5 puts ink at dx 0 and 2 and paper at dx 1.
    return (g.rows[dy] >> dx) & 1 ? kInk : kPaper;
}

// Adds up the advances, since glyphs may differ in width. It does not stop at a NUL as drawText
// does, so units must not exceed the text.
int textWidth(const char16_t* text, int units)
{
    int width = 0;
    for (int i = 0; i < units; ++i)
        width += glyph(text[i]).advance;
    return width;
}

class Text : public ::testing::Test {
protected:
    void SetUp() override { std::memset(backBuffer, kCanvas, kBufferBytes); }
};

TEST_F(Text, DrawsEachGlyphAsAnOpaqueCellFromTheTopLeftCorner)
{
    // The space counts as well: its cell must be painted over the canvas like the others.
    const char16_t text[] = u"A1 )";
    drawText(text, 4, TextRect{10, 20, 240, 320}, kInk, kPaper);
    int x = 10;
    for (int i = 0; i < 4; ++i) {
        const Glyph& g = glyph(text[i]);
        for (int dy = 0; dy < kGlyphHeight; ++dy)
            for (int dx = 0; dx < g.advance; ++dx)
                ASSERT_EQ(bufferPixel(x + dx, 20 + dy), expectedAt(g, dx, dy)) << i << ": " << dx << ", " << dy;
        x += g.advance;
    }
    // Nothing outside the cells: one line only, from the rectangle's corner.
    int touched = 0;
    for (int y = 0; y < kBufferHeight; ++y)
        for (int px = 0; px < kBufferWidth; ++px)
            touched += bufferPixel(px, y) != kCanvas;
    // Ink and paper both differ from the canvas, so each pixel of the cells counts once; one drawn
    // anywhere else would push the total over.
    EXPECT_EQ(touched, textWidth(text, 4) * kGlyphHeight);
}

TEST_F(Text, ClipsToTheRectangleAndTheBuffer)
{
    const char16_t text[] = u"8) - 88888 88888 88888 88888 88888 88888";
    const int units = static_cast<int>(std::size(text)) - 1;
    // The visible part is the rectangle cut to the buffer, 240 by 336 pixels, and to one line of
    // 16 rows. With the top at -10, glyph rows 0 to 9 are lost and rows 10 to 15 show at y 0 to 5.
    const struct {
        const char* what;
        TextRect rect;
        TextRect visible;  // the part that may change
    } cases[] = {
        {"right edge of the buffer", {200, 50, 400, 320}, {200, 50, 240, 66}},
        {"right edge of the rectangle", {20, 50, 60, 320}, {20, 50, 60, 66}},
        {"bottom of the rectangle", {20, 50, 240, 58}, {20, 50, 240, 58}},
        {"bottom of the buffer", {20, 330, 240, 400}, {20, 330, 240, 336}},
        {"above the buffer", {20, -10, 240, 320}, {20, 0, 240, 6}},
        {"left of the buffer", {-30, 50, 240, 320}, {0, 50, 240, 66}},
        {"wholly outside", {20, 400, 240, 500}, {0, 0, 0, 0}},
        {"empty rectangle", {60, 50, 20, 320}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(backBuffer, kCanvas, kBufferBytes);
        drawText(text, units, c.rect, kInk, kPaper);
        for (int y = 0; y < kBufferHeight; ++y)
            for (int x = 0; x < kBufferWidth; ++x) {
                const bool inside =
                    x >= c.visible.left && x < c.visible.right && y >= c.visible.top && y < c.visible.bottom;
                if (!inside) {
                    ASSERT_EQ(bufferPixel(x, y), kCanvas) << x << ", " << y;
                }
            }
        // Inside, the glyphs keep their place: clipping cuts, it never shifts.
        if (c.visible.right > c.visible.left) {
            const int y = c.visible.top;
            const int x = c.visible.left;
            // Finds the glyph that covers the first visible column by walking the pen from the
            // rectangle's left edge. If each advance were 8, a pen starting at -30 would stop at
            // -6, and x = 0 would show column 6 of that glyph.
            int pen = c.rect.left;
            int i = 0;
            while (pen + glyph(text[i]).advance <= x)
                pen += glyph(text[i++]).advance;
            EXPECT_EQ(bufferPixel(x, y), expectedAt(glyph(text[i]), x - pen, y - c.rect.top));
        }
    }
}

TEST_F(Text, StopsAtTheNulOrTheUnitCountWhicheverComesFirst)
{
    // Exactly three units on the heap: a read past them is a fault the
    // address sanitizer sees.
    auto units = std::make_unique<char16_t[]>(3);
    units[0] = u'1';
    units[1] = u'2';
    units[2] = u'3';
    drawText(units.get(), 3, TextRect{0, 0, 240, 320}, kInk, kPaper);
    // The last column of the third cell is painted and the one after it is not, so the text ends
    // exactly at its own width.
    EXPECT_EQ(bufferPixel(textWidth(units.get(), 3), 0), kCanvas);
    EXPECT_NE(bufferPixel(textWidth(units.get(), 3) - 1, 0), kCanvas);

    std::memset(backBuffer, kCanvas, kBufferBytes);
    const char16_t withNul[] = {u'1', 0, u'3'};
    drawText(withNul, 3, TextRect{0, 0, 240, 320}, kInk, kPaper);
    // A NUL ends the text and gets no cell, so the column after the 1 is untouched although the
    // count allows three units.
    EXPECT_EQ(bufferPixel(glyph(u'1').advance, 0), kCanvas);
}

TEST_F(Text, CodesOutsidePrintableAsciiShowThePlaceholder)
{
    const Glyph& placeholder = glyph(0x7F);
    const Glyph& space = glyph(u' ');
    bool visible = false;
    for (int dy = 0; dy < kGlyphHeight; ++dy)
        visible |= placeholder.rows[dy] != 0;
    EXPECT_TRUE(visible) << "a damaged digit must not look like a blank";
    // 0x1F and 0x7F lie just outside the printable range. 0x0130 has the low byte of '0', so it
    // would show as a digit if the code were cut to a byte.
    for (char16_t code : {char16_t(0x01), char16_t(0x1F), char16_t(0x7F), char16_t(0xFF), char16_t(0x0130),
                          char16_t(0xFFFF)}) {
        EXPECT_EQ(&glyph(code), &placeholder) << int(code);
        EXPECT_NE(&glyph(code), &space) << int(code);
    }
    for (char16_t code : {u' ', u'0', u'9', u'~'})
        EXPECT_NE(&glyph(code), &placeholder) << char(code);
}

}  // namespace
