// The picture's place in windows of every shape.
#include <gtest/gtest.h>

#include "platform/sdl/layout.h"

namespace {

// Checks the arithmetic that places a 240 x 296 picture in an output of a given size and tells
// which points lie on it, against tables of results worked out by hand. A layout takes the largest
// whole factor that fits both ways and halves the space left over, rounding down: 479 x 591 gives
// scale 1 at (239 / 2, 295 / 2) = (119, 147). The factor for a new window is chosen separately,
// from the display's size and the height lost to a frame.
TEST(Layout, LargestWholeScaleCentredWithBars)
{
    const struct {
        int outW, outH;
        Layout expected;
    } cases[] = {
        {240, 296, {1, 0, 0, 240, 296}},
        {720, 888, {3, 0, 0, 720, 888}},
        {479, 591, {1, 119, 147, 240, 296}},   // one pixel short of 2 in both
        {480, 592, {2, 0, 0, 480, 592}},
        {1920, 1080, {3, 600, 96, 720, 888}},  // full screen: bars left and right
        {1000, 700, {2, 260, 54, 480, 592}},
        {720, 3000, {3, 0, 1056, 720, 888}},   // tall: bars above and below
        {1440, 1776, {6, 0, 0, 1440, 1776}},   // a HiDPI window of 720 x 888 units
    };
    for (const auto& c : cases) {
        const Layout l = layoutFor(c.outW, c.outH);
        EXPECT_EQ(l.scale, c.expected.scale) << c.outW << " x " << c.outH;
        EXPECT_EQ(l.x, c.expected.x) << c.outW << " x " << c.outH;
        EXPECT_EQ(l.y, c.expected.y) << c.outW << " x " << c.outH;
        EXPECT_EQ(l.w, c.expected.w) << c.outW << " x " << c.outH;
        EXPECT_EQ(l.h, c.expected.h) << c.outW << " x " << c.outH;
    }
}

TEST(Layout, SmallerThanThePictureShrinksItKeepingItsShape)
{
    // The height is the tighter side: 148 is half of 296, so the width is 120 and each side bar
    // (300 - 120) / 2 = 90. Scale 0 marks a shrunken picture.
    const Layout wide = layoutFor(300, 148);
    EXPECT_EQ(wide.scale, 0);
    EXPECT_EQ(wide.h, 148);
    EXPECT_EQ(wide.w, 120);
    EXPECT_EQ(wide.x, 90);
    // An empty output gives an empty rectangle, which does not even hold its own origin.
    const Layout none = layoutFor(0, 0);
    EXPECT_EQ(none.w, 0);
    EXPECT_FALSE(insidePicture(none, 0, 0));
}

TEST(Layout, OnlyPointsOnThePictureAreInside)
{
    const Layout l = layoutFor(1920, 1080);  // picture at 600..1319, 96..983
    const struct {
        int x, y;
        bool inside;
    } cases[] = {
        {600, 96, true}, {1319, 983, true}, {599, 500, false}, {1320, 500, false},
        {900, 95, false}, {900, 984, false}, {960, 540, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(insidePicture(l, c.x, c.y), c.inside) << c.x << ", " << c.y;
}

TEST(Layout, NewWindowTakesTheLargestFactorTheDisplayHolds)
{
    // The frame comes off the height: 1200 - 16 = 1184 is exactly 4 x 296, and one pixel more
    // leaves room for 3. A display too small for the picture still gets 1.
    const struct {
        int w, h, frame, scale;
    } cases[] = {
        {1280, 1024, 0, 3}, {1920, 1040, 0, 3}, {1920, 1040, 40, 3}, {2560, 1400, 0, 4},
        {2560, 1200, 16, 4}, {2560, 1200, 17, 3}, {800, 600, 0, 2}, {200, 200, 0, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(initialScale(c.w, c.h, c.frame), c.scale) << c.w << " x " << c.h << " frame " << c.frame;
}

}  // namespace
