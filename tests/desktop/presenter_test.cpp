// The desktop's own way of drawing: which way a command line and SDL's
// variable choose, the rectangle of what changed, and the scaling through the
// palette, against plain pixel-by-pixel readings of the rules.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/sdl/presenter.h"

namespace {

// Checks the steps from a command line to pixels on the desktop: the choice between the host's own
// surface and an SDL driver, the rectangle bounding what differs between two palette images, and
// the painting of such a rectangle, enlarged, through a table of 256 colours. The drawing tests
// start from images of random indices with fixed seeds, so each run sees the same data. Expected
// pixels are worked out one at a time by a slower and simpler rule.
std::vector<uint8_t> randomImage(unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> image(kWindowPixels);
    // The cast keeps the low 8 bits, so any palette index can occur.
    for (uint8_t& p : image)
        p = static_cast<uint8_t>(rng());
    return image;
}

}  // namespace

TEST(Presenter, ChoiceByCommandLineAndSdlsOwnVariable)
{
    // An empty hint counts as unset. The driver's name is filled only when the option alone
    // decides, and "surface" is matched in capitals too.
    const struct {
        std::optional<std::string> option;
        const char* hint;
        bool surface;
        const char* driver;
    } cases[] = {
        {std::nullopt, nullptr, true, ""},
        {std::nullopt, "", true, ""},
        {std::string("surface"), nullptr, true, ""},
        {std::string("SURFACE"), nullptr, true, ""},
        {std::string("opengl"), nullptr, false, "opengl"},
        {std::string("software"), "", false, "software"},
        // SDL's variable wins, as it does in every SDL program: SDL reads it
        // itself when it makes the renderer.
        {std::nullopt, "software", false, ""},
        {std::string("surface"), "opengl", false, ""},
        {std::string("opengles2"), "software", false, ""},
    };
    for (const auto& c : cases) {
        const PresenterChoice choice = choosePresenter(c.option, c.hint);
        EXPECT_EQ(choice.surface, c.surface) << c.option.value_or("(none)") << " / " << (c.hint ? c.hint : "(unset)");
        EXPECT_EQ(choice.driver, c.driver) << c.option.value_or("(none)") << " / " << (c.hint ? c.hint : "(unset)");
    }
}

TEST(Presenter, NamesKnownAreTheHostsAndSdlsRenderers)
{
    std::string known;
    EXPECT_TRUE(presenterNameKnown("surface", known));
    // Searching backwards from position 0 can match only at the very start, so the list of names
    // must begin with "surface".
    EXPECT_EQ(known.rfind("surface", 0), 0u) << known;
    EXPECT_TRUE(presenterNameKnown("software", known)) << known;
    EXPECT_FALSE(presenterNameKnown("opengl3000", known)) << known;
}

TEST(Presenter, ChangedRectHoldsEveryChangedPixelAndNoMore)
{
    const std::vector<uint8_t> before = randomImage(1);
    // A width of 0 is the sign that nothing changed.
    EXPECT_EQ(changedRect(before.data(), before.data()).w, 0);
    const struct {
        // The rectangle is given as x, y, width and height. The changes at (100, 20), (3, 200) and
        // (150, 120) span columns 3 to 150 and rows 20 to 200, hence 148 by 181.
        std::vector<std::pair<int, int>> pixels;  // (x, y) that change
        PixelRect rect;
    } cases[] = {
        {{{0, 0}}, {0, 0, 1, 1}},
        {{{239, 295}}, {239, 295, 1, 1}},
        {{{7, 3}, {8, 3}}, {7, 3, 2, 1}},
        {{{100, 20}, {3, 200}, {150, 120}}, {3, 20, 148, 181}},
        {{{0, 10}, {239, 10}}, {0, 10, 240, 1}},
        {{{17, 0}, {17, 295}}, {17, 0, 1, 296}},
        {{{231, 5}, {232, 6}, {15, 5}}, {15, 5, 218, 2}},
    };
    for (const auto& c : cases) {
        // Each pixel is changed by an XOR with a value that is not zero, which alters it whatever
        // the random image holds there. A fixed new value might equal the old one.
        std::vector<uint8_t> now = before;
        for (auto [x, y] : c.pixels)
            now[y * kWindowWidth + x] ^= 0x5A;
        const PixelRect got = changedRect(before.data(), now.data());
        EXPECT_EQ(got.x, c.rect.x);
        EXPECT_EQ(got.y, c.rect.y);
        EXPECT_EQ(got.w, c.rect.w);
        EXPECT_EQ(got.h, c.rect.h);
    }
}

// Each image pixel of the rectangle fills its block through the lookup, and
// nothing outside the scaled rectangle is touched.
TEST(Presenter, ScalingFillsEachBlockAndNothingElse)
{
    const std::vector<uint8_t> image = randomImage(2);
    uint32_t lookup[256];
    for (int i = 0; i < 256; ++i)
        lookup[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x010203);
    // Its top byte is 0x12 while every lookup entry has 0xFF there, so a pixel painted by mistake
    // cannot pass for an untouched one.
    constexpr uint32_t kUntouched = 0x12345678;
    const PixelRect rects[] = {{0, 0, 240, 296}, {0, 20, 180, 250}, {5, 7, 1, 1}, {239, 295, 1, 1}, {30, 40, 17, 3}};
    for (int scale = 1; scale <= 9; ++scale)
        for (const PixelRect& rect : rects) {
            // The origin, the spare columns and rows and the 12 extra bytes of pitch leave a
            // margin around the picture where a stray write shows. The pitch is in bytes, so a row
            // holds pitch / 4 pixels.
            const int originX = 3, originY = 5;
            const int width = originX + kWindowWidth * scale + 2, height = originY + kWindowHeight * scale + 1;
            const int pitch = width * 4 + 12;
            std::vector<uint32_t> pixels(static_cast<size_t>(pitch / 4) * height, kUntouched);
            scaleRect(image.data(), rect, scale, lookup, reinterpret_cast<uint8_t*>(pixels.data()), pitch, originX,
                      originY);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < pitch / 4; ++x) {
                    // Division rounds towards zero, so just left of the origin the column looks
                    // valid: x = 1 at scale 3 gives (1 - 3) / 3 = 0. That is why the test for
                    // inside compares x and y with the origin as well.
                    const int ix = (x - originX) / scale, iy = (y - originY) / scale;
                    const bool inside = x >= originX && y >= originY && ix >= rect.x && ix < rect.x + rect.w &&
                                        iy >= rect.y && iy < rect.y + rect.h;
                    const uint32_t expected = inside ? lookup[image[iy * kWindowWidth + ix]] : kUntouched;
                    ASSERT_EQ(pixels[static_cast<size_t>(y) * (pitch / 4) + x], expected)
                        << "scale " << scale << ", rect (" << rect.x << ", " << rect.y << ", " << rect.w << ", "
                        << rect.h << "), pixel (" << x << ", " << y << ")";
                }
        }
}
