// Text drawn eight pixels at a time, and the score line's cache: both must
// leave exactly what drawing each pixel of each glyph by itself leaves.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "render/assets.h"
#include "render/back_buffer.h"
#include "render/text.h"

namespace {

// Ink and paper differ, so a glyph bit read wrongly changes the pixel.
constexpr uint8_t kInk = 30;
constexpr uint8_t kPaper = 40;

// The rule, one pixel at a time.
void referenceText(std::vector<uint8_t>& buffer, const char16_t* text, int maxUnits, const TextRect& rect,
                   uint8_t ink, uint8_t background)
{
    // The pen starts at the left of the rectangle, even when that is off the buffer, and moves on
    // by each glyph's advance whether or not anything was visible. Text ends at maxUnits or at the
    // first zero unit, whichever comes first.
    int penX = rect.left;
    for (int i = 0; i < maxUnits && text[i] != 0; ++i) {
        const Glyph& g = glyph(text[i]);
        for (int dy = 0; dy < kGlyphHeight; ++dy)
            for (int dx = 0; dx < g.advance; ++dx) {
                const int x = penX + dx, y = rect.top + dy;
                // A pixel must lie inside both the rectangle and the buffer; right and bottom are
                // exclusive. Skipping single pixels means a glyph across an edge is cut, not
                // dropped.
                if (x < rect.left || x >= rect.right || y < rect.top || y >= rect.bottom || x < 0 ||
                    x >= kBufferWidth || y < 0 || y >= kBufferHeight)
                    continue;
                // Bit 0 of a row is its left-most pixel. Only 16 columns can hold ink, so any
                // wider part of the advance is paper. Paper is written as well, which makes each
                // glyph cell opaque.
                const bool inked = dx < 16 && ((g.rows[dy] >> dx) & 1);
                buffer[(kBufferHeight - 1 - y) * kBufferWidth + x] = inked ? ink : background;
            }
        penX += g.advance;
    }
}

// These bytes cover 0..255, zero included, since text has no see-through value.
std::vector<uint8_t> noise(unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(kBufferBytes);
    for (uint8_t& b : v)
        b = static_cast<uint8_t>(rng());
    return v;
}

std::vector<uint8_t> bufferNow()
{
    return std::vector<uint8_t>(backBuffer, backBuffer + kBufferBytes);
}

}  // namespace

TEST(TextByWords, EveryGlyphAtEveryOffsetAndCut)
{
    // The 97 units 0x20 to 0x80, one after the other.
    std::u16string all;
    for (char16_t c = 0x20; c <= 0x80; ++c)
        all += c;
    // Left edges such as -1, -7, -9 and -17 put the cut at different places within an eight-pixel
    // step. The last two rectangles are 7 and 1 pixels wide, narrower than one step, so a
    // whole-word write would spill over their right edge.
    const TextRect rects[] = {{0, 0, 240, 336},   {-1, 40, 240, 336},  {-7, 40, 240, 336}, {-9, 40, 240, 336},
                              {-17, 60, 240, 70}, {3, 320, 240, 336},  {18, 16, 240, 36},  {5, -3, 239, 336},
                              {100, 100, 107, 336}, {100, 100, 101, 102}};
    const std::vector<uint8_t> before = noise(1);
    // Runs of the whole set, starting at each glyph so each lands at many
    // pen positions.
    for (size_t start = 0; start < all.size(); start += 7)
        for (const TextRect& rect : rects) {
            // Turns the set round so that it begins at another glyph but still holds them all.
            // Starts 0, 7, ... 91 give 14 runs, each with different glyphs at the cut edges.
            const std::u16string text = all.substr(start) + all.substr(0, start);
            std::vector<uint8_t> expected = before;
            referenceText(expected, text.c_str(), static_cast<int>(text.size()), rect, kInk, kPaper);
            std::memcpy(backBuffer, before.data(), kBufferBytes);
            drawText(text.c_str(), static_cast<int>(text.size()), rect, kInk, kPaper);
            ASSERT_EQ(bufferNow(), expected) << "from glyph " << start << " in (" << rect.left << ", " << rect.top
                                             << ", " << rect.right << ", " << rect.bottom << ")";
        }
}

// One cache through a run of calls, each checked against drawing afresh; the
// buffer is scribbled over between calls, as the next frame's backdrop does.
TEST(TextCache, GivesWhatDrawingAfreshGivesWhateverChanges)
{
    // Forty units, well above the 25 the score line asks for, to go past what the cache keeps.
    const std::u16string longText(40, u'8');
    // The order of the steps matters, as each one meets the cache the step before left. Repeats
    // must still paint. The others change text, length, place, cut or colours, often one at a
    // time, so a key that forgets one of them gives a stale line.
    const struct {
        const char* what;
        std::u16string text;
        int maxUnits;
        TextRect rect;
        uint8_t ink, background;
    } steps[] = {
        {"first", u"Score: 00000 - Level: 00", 25, {18, 16, 240, 36}, kInk, kPaper},
        {"same again", u"Score: 00000 - Level: 00", 25, {18, 16, 240, 36}, kInk, kPaper},
        {"and again", u"Score: 00000 - Level: 00", 25, {18, 16, 240, 36}, kInk, kPaper},
        {"a digit", u"Score: 00010 - Level: 00", 25, {18, 16, 240, 36}, kInk, kPaper},
        {"a wider digit", u"Score: 00010 - Level: 01", 25, {18, 16, 240, 36}, kInk, kPaper},
        {"shorter", u"Score", 25, {18, 16, 240, 36}, kInk, kPaper},
        {"fewer units", u"Score: 00010 - Level: 01", 3, {18, 16, 240, 36}, kInk, kPaper},
        {"moved", u"Score: 00010 - Level: 01", 25, {-5, 100, 240, 336}, kInk, kPaper},
        {"cut", u"Score: 00010 - Level: 01", 25, {-5, 100, 90, 110}, kInk, kPaper},
        {"cut the same", u"Score: 00010 - Level: 01", 25, {-5, 100, 90, 110}, kInk, kPaper},
        {"other ink", u"Score: 00010 - Level: 01", 25, {-5, 100, 90, 110}, 215, kPaper},
        {"other paper", u"Score: 00010 - Level: 01", 25, {-5, 100, 90, 110}, 215, 0},
        {"longer than the cache", longText, 40, {0, 200, 240, 336}, kInk, kPaper},
        {"long again", longText, 40, {0, 200, 240, 336}, kInk, kPaper},
        {"outside", u"Score", 25, {0, 400, 240, 500}, kInk, kPaper},
        {"empty", u"", 25, {18, 16, 240, 36}, kInk, kPaper},
        {"back", u"Score: 00000 - Level: 00", 25, {18, 16, 240, 36}, kInk, kPaper},
    };
    // One cache serves all the steps; a fresh one in each step would never be asked to reuse or
    // discard anything.
    static TextCache cache;
    unsigned seed = 10;
    for (const auto& step : steps) {
        // New noise for every step wipes out the last line drawn. A cache that skips painting
        // because nothing changed would leave noise where the text belongs.
        const std::vector<uint8_t> before = noise(seed++);
        std::vector<uint8_t> expected = before;
        referenceText(expected, step.text.c_str(), step.maxUnits, step.rect, step.ink, step.background);
        std::memcpy(backBuffer, before.data(), kBufferBytes);
        drawTextCached(cache, step.text.c_str(), step.maxUnits, step.rect, step.ink, step.background);
        ASSERT_EQ(bufferNow(), expected) << step.what;
    }
}
