// The copies into the back buffer, checked pixel by pixel against the
// pairings the game has always drawn with.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "render/assets.h"
#include "render/back_buffer.h"
#include "render/blit_kernels.h"
#include "tests/support/kernel_sets.h"

namespace {

// A picture whose pixel (px, t) holds f(px, t), in storage order.
template <typename F>
std::vector<uint8_t> makePicture(F f)
{
    // Each picture row is stored right to left: pixel (0, 0) is byte 239 and pixel (239, 0) is
    // byte 0. pictureAt reads with the same formula, so the two must change together.
    std::vector<uint8_t> pic(kPictureBytes);
    for (int t = 0; t < kPictureHeight; ++t)
        for (int px = 0; px < kPictureWidth; ++px)
            pic[t * 240 + (239 - px)] = static_cast<uint8_t>(f(px, t));
    return pic;
}

uint8_t pictureAt(const std::vector<uint8_t>& pic, int px, int t)
{
    return pic[t * 240 + (239 - px)];
}

// The fixed seed gives the same bytes on every run. A zero can come only from zeroPercent, since
// the other branch yields 1..255; with the default of 0 there is none. Callers use this to choose
// between solid data and data with see-through pixels.
std::vector<uint8_t> randomBytes(size_t n, unsigned seed, int zeroPercent = 0)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v)
        b = static_cast<int>(rng() % 100) < zeroPercent ? 0 : static_cast<uint8_t>(1 + rng() % 255);
    return v;
}

void fillBuffer(uint8_t value)
{
    std::memset(backBuffer, value, kBufferBytes);
}

// What drawSprite must leave: every opaque sprite pixel that falls inside the
// buffer, nothing else.
std::vector<uint8_t> expectedSprite(const std::vector<uint8_t>& before, const uint8_t* sprite, int x, int y)
{
    // Works on a copy, so results can be chained: the output for one sprite is the background for
    // the next. The clipping is done pixel by pixel in signed ints, so a sprite partly at negative
    // coordinates needs no special case. The row is turned over when writing because the buffer is
    // stored bottom up.
    std::vector<uint8_t> out = before;
    for (int r = 0; r < kSpriteHeight; ++r)
        for (int c = 0; c < kSpriteWidth; ++c) {
            const int bx = x + c, by = y + r;
            const uint8_t v = sprite[r * kSpriteWidth + c];
            if (v != 0 && bx >= 0 && bx < kBufferWidth && by >= 0 && by < kBufferHeight)
                out[(kBufferHeight - 1 - by) * kBufferWidth + bx] = v;
        }
    return out;
}

// The first buffer pixel where the buffer and `expected` differ, as text.
std::string firstDifference(const std::vector<uint8_t>& expected)
{
    // Scans in storage order, so the difference reported first is the one with the greatest y:
    // index 0 is pixel (0, kBufferHeight - 1). Equal buffers give an empty string, which is what
    // the tests check for.
    for (int i = 0; i < kBufferBytes; ++i)
        if (backBuffer[i] != expected[i])
            return "pixel (" + std::to_string(i % kBufferWidth) + ", " +
                   std::to_string(kBufferHeight - 1 - i / kBufferWidth) + ") is " + std::to_string(backBuffer[i]) +
                   ", expected " + std::to_string(expected[i]);
    return {};
}

// A busy background, so that a pixel written where it should not be shows.
const std::vector<uint8_t>& noisyBuffer()
{
    // Made once and shared by the tests. Callers copy it into backBuffer before each draw and
    // never draw on it directly. It holds no zero bytes, so a stray zero written by a draw shows
    // as well.
    static const std::vector<uint8_t> noise = randomBytes(kBufferBytes, 3);
    return noise;
}

// Two fixtures with the same behaviour, so that the picture copies and the sprites form separate
// suites. Each TEST_P below runs once for every kernel set that the instantiations near the end
// supply.
class PictureCopies : public EachKernelSet {};
class Sprites : public EachKernelSet {};

}  // namespace

// The first 216 entries form a cube with index = r + 6 * g + 36 * b, each level worth 51. White is
// 5 + 30 + 180 = 215, with 5 * 51 = 255 in each channel; entries from 216 on are black.
TEST(Palette, CubeAndBlackTail)
{
    struct Case {
        int index;
        Rgb rgb;
    } cases[] = {{0, {0, 0, 0}},       {1, {51, 0, 0}},   {5, {255, 0, 0}},  {6, {0, 51, 0}},
                 {30, {0, 255, 0}},    {36, {0, 0, 51}},  {180, {0, 0, 255}}, {215, {255, 255, 255}},
                 {216, {0, 0, 0}},     {255, {0, 0, 0}}};
    for (const Case& c : cases) {
        const Rgb got = palette()[c.index];
        EXPECT_EQ(got.r, c.rgb.r) << c.index;
        EXPECT_EQ(got.g, c.rgb.g) << c.index;
        EXPECT_EQ(got.b, c.rgb.b) << c.index;
    }
}

TEST(BackBuffer, StartsBlack)
{
    // Dirties the buffer first, so the zeros found afterwards must come from createBackBuffer and
    // not from memory that was already clear.
    fillBuffer(9);
    createBackBuffer();
    for (int i = 0; i < kBufferBytes; ++i)
        ASSERT_EQ(backBuffer[i], 0) << i;
}

// Every buffer pixel of rows 0..269 against the pairing: one column to the
// right, 20 rows up (picture) or 6 rows down (backdrop), column 0 taking the
// right-most pixel of the next picture row.
TEST_P(PictureCopies, MatchThePairingEverywhere)
{
    // About three bytes in ten are zero, so the overlay meets see-through pixels while the two
    // plain copies must write those zeros.
    const std::vector<uint8_t> pic = randomBytes(kPictureBytes, 1, 30);
    struct Case {
        const char* name;
        void (*copy)(const uint8_t*);
        // The first buffer row the copy writes. Rows above it, like those below 269, must keep the
        // fill value.
        int firstRow;
        int rowOffset;  // picture row = buffer row + offset
        bool overlay;
    } cases[] = {
        {"drawPicture", drawPicture, 0, 20, false},
        {"overlayPicture", overlayPicture, 0, 20, true},
        {"drawBackdrop", drawBackdrop, 7, -6, false},
    };
    for (const Case& c : cases) {
        fillBuffer(7);
        c.copy(pic.data());
        for (int y = 0; y < kBufferHeight; ++y)
            for (int x = 0; x < kBufferWidth; ++x) {
                uint8_t expected = 7;
                if (y >= c.firstRow && y <= 269) {
                    // With offset 20, buffer pixel (1, 0) takes picture pixel (0, 20) and (0, 0)
                    // takes (239, 21). With the backdrop's -6, (0, 7) takes (239, 2).
                    expected = x == 0 ? pictureAt(pic, 239, y + c.rowOffset + 1) : pictureAt(pic, x - 1, y + c.rowOffset);
                    if (c.overlay && expected == 0)
                        expected = 7;
                }
                ASSERT_EQ(bufferPixel(x, y), expected) << c.name << " at (" << x << ", " << y << ")";
            }
    }
}

TEST_P(PictureCopies, CornerPairings)
{
    // The same pairing as above, but with expected values written out by hand, so a mistake shared
    // by the loop's formula and pictureAt cannot hide. Here a pixel's value is its picture column.
    const std::vector<uint8_t> byColumn = makePicture([](int px, int) { return px; });
    drawPicture(byColumn.data());
    EXPECT_EQ(bufferPixel(0, 0), 239);
    EXPECT_EQ(bufferPixel(1, 0), 0);
    EXPECT_EQ(bufferPixel(239, 269), 238);

    const std::vector<uint8_t> byRow = makePicture([](int, int t) { return t & 0xFF; });
    drawPicture(byRow.data());
    // Stops at 234 because 234 + 21 = 255 is the last picture row number that fits in a byte
    // without wrapping.
    for (int y = 0; y <= 234; ++y) {
        EXPECT_EQ(bufferPixel(0, y), y + 21) << y;
        EXPECT_EQ(bufferPixel(100, y), y + 20) << y;
    }
    drawBackdrop(byRow.data());
    EXPECT_EQ(bufferPixel(0, 7), 2);
    EXPECT_EQ(bufferPixel(1, 7), 1);
    EXPECT_EQ(bufferPixel(100, 100), 94);
    // Picture row 269 - 6 + 1 = 264, which makePicture stored as 264 - 256 = 8.
    EXPECT_EQ(bufferPixel(0, 269), 264 & 0xFF);
}

TEST_P(PictureCopies, OverlayOfZerosChangesNothingAndOfOnesEqualsDraw)
{
    const std::vector<uint8_t> frame = randomBytes(kBufferBytes, 2);
    // Both halves begin from this same random frame, so the final comparison also covers the rows
    // neither copy may touch.
    std::memcpy(backBuffer, frame.data(), kBufferBytes);
    const std::vector<uint8_t> zeros(kPictureBytes, 0);
    overlayPicture(zeros.data());
    EXPECT_EQ(std::memcmp(backBuffer, frame.data(), kBufferBytes), 0);

    const std::vector<uint8_t> ones(kPictureBytes, 1);
    overlayPicture(ones.data());
    std::vector<uint8_t> overlaid(backBuffer, backBuffer + kBufferBytes);
    // Put the frame back before the plain draw; otherwise pixels that drawPicture failed to write
    // would still hold the overlay's ones and the buffers would match anyway.
    std::memcpy(backBuffer, frame.data(), kBufferBytes);
    drawPicture(ones.data());
    EXPECT_EQ(std::memcmp(backBuffer, overlaid.data(), kBufferBytes), 0);
}

TEST_P(Sprites, TransparencyAndClipping)
{
    std::vector<uint8_t> solid(kSpriteBytes);
    // Values run from 1 to 200 and never reach 0, so the whole sprite is opaque, and neighbouring
    // pixels differ, so a shift by one shows.
    for (int i = 0; i < kSpriteBytes; ++i)
        solid[i] = static_cast<uint8_t>(1 + i % 200);
    const std::vector<uint8_t> none(kSpriteBytes, 0);

    // One place well inside, the others near or over the edges. At (-23, -35) only the sprite's
    // last pixel, column 23 of row 35, is left, at buffer pixel (0, 0).
    struct Case {
        int x, y;
    } cases[] = {{8, 19}, {-11, 17}, {230, 320}, {-30, -40}, {239, 335}, {-23, -35}, {100, 300}};
    for (const Case& c : cases) {
        fillBuffer(7);
        // An all-zero sprite must leave the fill untouched at every place, clipped or not. The
        // solid one is then drawn on that same fill.
        drawSprite(none.data(), c.x, c.y);
        for (int i = 0; i < kBufferBytes; ++i)
            ASSERT_EQ(backBuffer[i], 7);
        drawSprite(solid.data(), c.x, c.y);
        for (int y = 0; y < kBufferHeight; ++y)
            for (int x = 0; x < kBufferWidth; ++x) {
                const int sc = x - c.x, sr = y - c.y;
                const bool inside = sc >= 0 && sc < 24 && sr >= 0 && sr < 36;
                ASSERT_EQ(bufferPixel(x, y), inside ? solid[sr * 24 + sc] : 7)
                    << "sprite at (" << c.x << ", " << c.y << "), pixel (" << x << ", " << y << ")";
            }
    }
}

TEST_P(Sprites, SnowflakeAtTheLeftEdgeWritesTwelvePixels)
{
    // The ink sits in columns 20 to 23 of rows 0 to 3. Drawn at x = -11, y = 17 it lands on
    // columns 9 to 12 and rows 17 to 20, so none of it is lost although the sprite's first 11
    // columns are clipped.
    std::vector<uint8_t> flake(kSpriteBytes, 0);
    // A 4 x 4 flake with its corners cut: 12 pixels.
    for (int r = 0; r < 4; ++r)
        for (int c = 20; c < 24; ++c)
            if ((r == 0 || r == 3) != (c == 20 || c == 23) || (r != 0 && r != 3))
                flake[r * 24 + c] = 215;
    fillBuffer(0);
    drawSprite(flake.data(), -11, 17);
    int written = 0;
    for (int y = 0; y < kBufferHeight; ++y)
        for (int x = 0; x < kBufferWidth; ++x)
            if (bufferPixel(x, y) != 0) {
                ++written;
                EXPECT_TRUE(x >= 9 && x <= 12 && y >= 17 && y <= 20) << x << ", " << y;
            }
    EXPECT_EQ(written, 12);
}

// Sprites with see-through pixels everywhere, with ink only in some rows or
// only in a few columns, and with ink in their first and last rows, at every
// kind of place: well inside, at each edge, and where the widest loops would
// reach past the end of the buffer.
TEST_P(Sprites, AnyInkAnywhere)
{
    // Rows and columns are inclusive ranges within the 24 by 36 sprite; everything outside them
    // stays zero.
    struct Shape {
        const char* name;
        int firstRow, lastRow, firstColumn, lastColumn;
    } shapes[] = {
        {"whole", 0, 35, 0, 23},        {"rows 14..19", 14, 19, 5, 19}, {"last row only", 35, 35, 0, 23},
        {"first row only", 0, 0, 0, 23}, {"four columns", 0, 3, 20, 23}, {"four at the left", 10, 30, 0, 3},
        {"eight in the middle", 2, 33, 9, 16}, {"five at the right", 0, 35, 19, 23}, {"one pixel", 7, 7, 12, 12},
    };
    // At (-24, 0) the last sprite column would land on -1, so nothing may be drawn. At (216, -35)
    // only sprite row 35 reaches the buffer, on row 0.
    const struct {
        int x, y;
    } places[] = {{8, 19},   {152, 214}, {200, 16}, {0, 0},     {216, 0},   {209, 0},    {216, 300},
                  {0, 300},  {-11, 17},  {-1, 40},  {-23, 100}, {230, 100}, {239, 335}, {100, -30},
                  {100, 320}, {100, 335}, {-24, 0},  {240, 0},   {216, -35}};
    // One generator for the whole test, so each shape and place gets a fresh pattern, yet a
    // failure repeats on the next run.
    std::mt19937 rng(7);
    for (const Shape& shape : shapes)
        for (const auto& place : places) {
            std::vector<uint8_t> sprite(kSpriteBytes, 0);
            for (int r = shape.firstRow; r <= shape.lastRow; ++r)
                for (int c = shape.firstColumn; c <= shape.lastColumn; ++c)
                    sprite[r * kSpriteWidth + c] = rng() % 3 == 0 ? 0 : static_cast<uint8_t>(1 + rng() % 255);
            // About a third of the pixels are see-through, so the corners of the shape are forced
            // to have ink. Its first and last rows and columns are then truly in use, which is
            // what the shape is there to test.
            sprite[shape.firstRow * kSpriteWidth + shape.firstColumn] = 9;
            sprite[shape.lastRow * kSpriteWidth + shape.lastColumn] = 9;
            const std::vector<uint8_t>& before = noisyBuffer();
            std::memcpy(backBuffer, before.data(), kBufferBytes);
            drawSprite(sprite.data(), place.x, place.y);
            const std::string diff = firstDifference(expectedSprite(before, sprite.data(), place.x, place.y));
            ASSERT_TRUE(diff.empty()) << shape.name << " at (" << place.x << ", " << place.y << "): " << diff;
        }
}

// The catalogue's own sprites, and a creature with an overlay drawn in one
// pass, give exactly what drawing the two one after the other gives.
TEST_P(Sprites, CataloguePairsEqualTwoDraws)
{
    const struct {
        int x, y;
    } places[] = {{8, 19}, {152, 214}, {80, 127}, {-5, 10}, {230, 300}, {216, 0}, {100, -20}};
    // The range of bodies relies on the sprite ids being consecutive. The tops include a snowflake
    // and a creature besides the overlays, so pairs that are not composed ahead of time must come
    // out right too.
    for (int body = YellowCreature; body <= SpeechBubble; ++body)
        for (int top : {EyesUp, EyesDown, EyesLeft, EyesRight, SpeechBubble, Snowflake, RedCreature})
            for (const auto& place : places) {
                const std::vector<uint8_t>& before = noisyBuffer();
                std::vector<uint8_t> expected = expectedSprite(before, sprite(body), place.x, place.y);
                // The body's result is the background here, so where both have ink the top's pixel
                // wins.
                expected = expectedSprite(expected, sprite(top), place.x, place.y);
                std::memcpy(backBuffer, before.data(), kBufferBytes);
                drawCataloguePair(body, top, place.x, place.y);
                const std::string diff = firstDifference(expected);
                ASSERT_TRUE(diff.empty()) << "sprite " << body << " with " << top << " at (" << place.x << ", "
                                          << place.y << "): " << diff;
                std::memcpy(backBuffer, before.data(), kBufferBytes);
                drawCatalogueSprite(body, place.x, place.y);
                ASSERT_TRUE(firstDifference(expectedSprite(before, sprite(body), place.x, place.y)).empty())
                    << "sprite " << body << " at (" << place.x << ", " << place.y << ")";
            }
}

// Many places of one sprite in one call give what drawing it at each place in
// turn gives: the snow's flakes side by side, and lists where the order
// matters or the edges clip.
TEST_P(Sprites, ManyPlacesEqualOneAfterAnother)
{
    // The flakes step 5 pixels to the right, from x = -11 to 144, while their rows jump about: i =
    // 1 gives y = 17 + 37 = 54, and i = 7 gives 17 + 259 % 224 = 52.
    std::vector<SpritePlace> snow, crowd;
    for (int i = 1; i <= 32; ++i)
        snow.push_back({5 * i - 16, 17 + (i * 37) % 224});
    // Seventy flakes on a slant, from (-30, 0) to (246, 207), so the list starts and ends past the
    // sides.
    for (int i = 0; i < 70; ++i)
        crowd.push_back({4 * i - 30, 3 * i});
    const struct {
        const char* name;
        int id;
        std::vector<SpritePlace> places;
    } cases[] = {
        {"the snow", Snowflake, snow},
        {"flakes on one another, the later on top", Snowflake, {{40, 50}, {41, 51}, {39, 49}, {40, 50}}},
        {"flakes in no order of columns", Snowflake, {{100, 60}, {20, 60}, {60, 61}}},
        {"flakes over every edge", Snowflake, {{-24, 100}, {-20, -2}, {0, 334}, {212, 200}, {217, 0}, {230, 335}}},
        {"more flakes than one pass holds", Snowflake, crowd},
        {"no flake", Snowflake, {}},
        {"creatures", RedCreature, {{8, 43}, {20, 50}, {-5, 300}}},
    };
    for (const auto& c : cases) {
        // The reference is built up in list order, so where places overlap the later one is on
        // top. The empty list leaves plain noise, and the call then gets a count of 0.
        std::vector<uint8_t> expected = noisyBuffer();
        for (const SpritePlace& place : c.places)
            expected = expectedSprite(expected, sprite(c.id), place.x, place.y);
        std::memcpy(backBuffer, noisyBuffer().data(), kBufferBytes);
        drawCatalogueSprites(c.id, c.places.data(), static_cast<int>(c.places.size()));
        ASSERT_TRUE(firstDifference(expected).empty()) << c.name << ": " << firstDifference(expected);
    }
}

// The backdrop and the cells in one pass give the bytes of the backdrop and
// then each sprite in turn: on wells as the cell pass lays them, and on lists
// the one pass cannot lay in bands and must draw the long way.
TEST_P(Sprites, BackdropWithCellsIsTheBackdropThenEachSprite)
{
    // Captured by reference in randomCell, so every cell advances the same sequence and the wells
    // differ from one another. Adding or removing a draw changes every well after it.
    std::mt19937 rng(5);
    // A cell as the cell pass makes it: a creature with or without an
    // overlay, a vanishing cell's eyes, or nothing.
    auto randomCell = [&rng](int j, int bob) {
        // The grid of the cell pass: cell 32, in row 4 and column 4, goes to x = 104, y = 115 +
        // bob, with bob from 0 to 3.
        const int x = 8 + 24 * (j % 7), y = 19 + 24 * (j / 7) + bob;
        switch (rng() % 4) {
        case 0:
            return CellSprite{static_cast<int>(rng() % 6), -1, x, y};
        case 1:
            return CellSprite{static_cast<int>(rng() % 6), EyesUp + static_cast<int>(rng() % 5), x, y};
        case 2:
            return CellSprite{EyesUp + static_cast<int>(rng() % 4), -1, x, y};
        default:
            return CellSprite{-1, -1, x, y};
        }
    };
    // A backdrop with its own address and contents, so nothing prepared for the catalogue's
    // pictures can stand in for it. It is declared before the cases because they keep only a
    // pointer to it.
    const std::vector<uint8_t> foreign = randomBytes(kPictureBytes, 6, 10);
    struct Case {
        const char* name;
        const uint8_t* backdrop;
        // In drawing order: the reference draws them one by one, so a later sprite covers an
        // earlier one.
        std::vector<CellSprite> sprites;
    };
    std::vector<Case> cases;
    for (int well = 0; well < 8; ++well) {
        // Eight wells over five backdrops, so each backdrop is used at least once.
        Case c{"a well", picture(PlayfieldBackdrop + well % 5), {}};
        for (int j = 0; j < 63; ++j)
            c.sprites.push_back(randomCell(j, static_cast<int>(rng() % 4)));
        cases.push_back(c);
    }
    // Wells as the cell pass lays them but for one cell: the rows of cells
    // no longer tell which bands it meets.
    for (const CellSprite stray : {CellSprite{3, EyesLeft, 104, 19 + 24 * 4 + 4}, CellSprite{3, -1, 100, 19 + 24 * 4},
                                   CellSprite{Snowflake, EyesUp, 104, 19 + 24 * 4}}) {
        Case c{"a well with a stray cell", picture(PlayfieldBackdrop), {}};
        for (int j = 0; j < 63; ++j)
            c.sprites.push_back(randomCell(j, static_cast<int>(rng() % 4)));
        // Takes the place of cell 32, whose regular spot is (104, 115) plus a bob of 0 to 3. The
        // first stray is 4 rows down, one more than a bob can give; the second is 4 pixels to the
        // left of its column; the third keeps the spot but has a snowflake for a body.
        c.sprites[4 * 7 + 4] = stray;
        cases.push_back(c);
    }
    cases.push_back({"no sprite", picture(ChristmasBackdrop), {}});
    cases.push_back({"a backdrop not the catalogue's", foreign.data(), {{0, EyesLeft, 8, 19}, {3, -1, 56, 100}}});
    // Both pairs share a spot exactly, so only the order in the list decides which ink is on top.
    cases.push_back({"two in one cell, either order",
                     picture(PlayfieldBackdrop),
                     {{2, -1, 32, 43}, {EyesDown, -1, 32, 43}, {SpeechBubble, -1, 80, 67}, {4, -1, 80, 67}}});
    // Starting at rows 100, 104 and 108, the three 36-row sprites all share rows 108 to 135.
    cases.push_back({"three in one band of a column",
                     picture(PlayfieldBackdrop),
                     {{1, -1, 104, 100}, {2, -1, 104, 104}, {3, -1, 104, 108}, {5, EyesUp, 8, 100}}});
    // The cell at 91 comes before the one at 67, whose rows reach 102. The upper one must
    // therefore cover the lower, the reverse of the usual order.
    cases.push_back({"lower cells first", picture(PlayfieldBackdrop), {{1, -1, 152, 91}, {2, EyesLeft, 152, 67}}});
    // Columns 8 to 31 and 20 to 43 overlap, so the two cannot be treated as separate columns of
    // the well.
    cases.push_back({"between columns", picture(PlayfieldBackdrop), {{0, -1, 8, 43}, {1, -1, 20, 43}}});
    // 176 = 8 + 24 * 7, one step past the seventh and last column.
    cases.push_back({"right of the well", picture(PlayfieldBackdrop), {{0, -1, 176, 43}}});
    cases.push_back({"a pair the catalogue does not compose",
                     picture(PlayfieldBackdrop),
                     {{Snowflake, EyesUp, 8, 43}, {2, Snowflake, 32, 43}}});
    // The backdrop covers rows 7 to 269. The first sprite starts above it at row 0 and the second
    // runs down to row 285, so both lie partly over the old buffer contents.
    cases.push_back({"ink off the backdrop's rows", picture(PlayfieldBackdrop), {{0, -1, 8, 0}, {1, -1, 32, 250}}});
    // The limits from the other side: the first sprite starts on row 7, and the second ends on 234
    // + 35 = 269.
    cases.push_back({"ink just on the backdrop's rows", picture(PlayfieldBackdrop), {{0, -1, 8, 7}, {1, -1, 32, 234}}});
    for (const Case& c : cases) {
        const std::vector<uint8_t>& before = noisyBuffer();
        std::memcpy(backBuffer, before.data(), kBufferBytes);
        // The reference comes from the separate draws under the same kernel set, not from
        // expectedSprite. This test shows that the two ways agree; the backdrop copy itself is
        // checked against the pairing further up.
        drawBackdrop(c.backdrop);
        for (const CellSprite& s : c.sprites)
            drawCellSprite(s);
        const std::vector<uint8_t> expected(backBuffer, backBuffer + kBufferBytes);
        // Start the one-pass draw from the same noise; otherwise pixels it left out would still
        // hold the reference picture.
        std::memcpy(backBuffer, before.data(), kBufferBytes);
        drawBackdropWithCells(c.backdrop, c.sprites.data(), static_cast<int>(c.sprites.size()));
        ASSERT_TRUE(firstDifference(expected).empty()) << c.name << ": " << firstDifference(expected);
    }
}

// A TEST_P suite runs nothing until it is instantiated, so a new fixture of this kind needs a line
// here as well. kernelSetName supplies the names of the instances.
INSTANTIATE_TEST_SUITE_P(Kernels, PictureCopies, everyKernelSet(), kernelSetName);
INSTANTIATE_TEST_SUITE_P(Kernels, Sprites, everyKernelSet(), kernelSetName);

// Expects the list to start with the plain set and to end with the one in use. It reads the
// current selection, so tests that switch sets must have put the last one back before this runs.
TEST(BlitKernels, TheWidestTheCpuHasIsInUseAndUnknownNamesChangeNothing)
{
    int count = 0;
    const BlitKernels* const* sets = availableKernels(count);
    ASSERT_GE(count, 1);
    EXPECT_STREQ(sets[0]->name, "plain");
    EXPECT_STREQ(blitKernelsName(), sets[count - 1]->name);
    // An unknown name must be refused and leave the selection alone, which the repeated name check
    // confirms.
    EXPECT_FALSE(useBlitKernels("sse9"));
    EXPECT_STREQ(blitKernelsName(), sets[count - 1]->name);
#if defined(__x86_64__) && !defined(WOBBLIX_PLAIN_BLITS)
    EXPECT_GE(count, 2) << "every x86-64 CPU has 16-byte vectors";
#endif
}
