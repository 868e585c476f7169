// The frame's drawing steps one at a time, in process, against hand-worked
// numbers: bobs and positions, the idle table, the vanish clock and its sound,
// the snow's arithmetic, and what covers what.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "game/game_state.h"
#include "render/assets.h"
#include "render/back_buffer.h"
#include "render/frame.h"
#include "render/text.h"
#include "tests/frame/frame_composer.h"
#include "tests/support/fake_host.h"

using composer::Canvas;

namespace {

// Builds the composer's catalogue from the asset tables linked into this test, so no export to
// disk is needed. The static local is filled on the first call and then kept, which is why
// spriteBytes can hand out references into it.
const composer::Catalogue& inProcessCatalogue()
{
    static const composer::Catalogue c = [] {
        composer::Catalogue k;
        for (int i = 0; i < kPictureCount; ++i)
            k.pictures.emplace_back(picture(i), picture(i) + kPictureBytes);
        for (int i = 0; i < kSpriteCount; ++i)
            k.sprites.emplace_back(sprite(i), sprite(i) + kSpriteBytes);
        // The composer wants one flat run of 256 x 3 bytes in r, g, b order, so colour i starts at
        // byte 3 * i.
        for (int i = 0; i < 256; ++i)
            k.paletteRgb.insert(k.paletteRgb.end(), {palette()[i].r, palette()[i].g, palette()[i].b});
        return k;
    }();
    return c;
}

// The index is not range-checked, so a caller holding -1 for "no overlay" has to filter it out
// first, as the idle test does.
const std::vector<uint8_t>& spriteBytes(int id)
{
    return inProcessCatalogue().sprites[id];
}

// The explicit length matters: the buffer is full of zero bytes, and a string built from the
// pointer alone would stop at the first one. The result is a copy, so it stays valid as a snapshot
// after the buffer is drawn over.
std::string bufferBytes()
{
    return std::string(reinterpret_cast<const char*>(backBuffer), kBufferBytes);
}

// Compares the whole 240 x 336 image, so a stray pixel far from the sprite under test fails too.
// The check is non-fatal, which lets the table-driven tests go on to their remaining cases.
void expectBuffer(const Canvas& expected, const std::string& label)
{
    const std::string diff = composer::compareFrame(expected, bufferBytes(), inProcessCatalogue(), label);
    EXPECT_TRUE(diff.empty()) << diff;
}

// Gives each test an empty well and a zeroed buffer, to be matched against a fresh Canvas. Tests
// that loop over cases call SetUp again by hand, because cells, pixels and recorded sounds would
// otherwise carry over from one case to the next. The clocks are not set here, so a test sets the
// ones it depends on.
class FrameSteps : public ::testing::Test {
protected:
    void SetUp() override
    {
        installFakeHost();
        for (CellCode& c : game.playfield)
            c = kEmpty;
        std::memset(backBuffer, 0, kBufferBytes);
    }
};

}  // namespace

// Cell j stands at x = 8 + 24 * column and y = 19 + 24 * row + bob, where bob is (bobClock at the
// start of the pass + j) mod 4. Cell 7 is row 1, column 0: 107 mod 4 is 3, so y = 19 + 24 + 3 =
// 46.
TEST_F(FrameSteps, BobsFollowTheClockCellByCell)
{
    // Colours chosen so that no two neighbours match; idle 70 draws no eyes.
    game.playfield[0] = 0;
    game.playfield[1] = 1;
    game.playfield[3] = 2;
    game.playfield[4] = 3;
    game.playfield[7] = 4;
    game.idleClock = 70;
    game.bobClock = 100;
    drawAndAdvanceCells();
    advanceFrameClocks();
    // The pass adds one for each of the 63 cells, empty ones included, and advanceFrameClocks adds
    // one more: 100 + 63 + 1 = 164. The idle clock moves by one a frame.
    EXPECT_EQ(game.bobClock, 164);
    EXPECT_EQ(game.idleClock, 71);

    Canvas want;
    want.sprite(spriteBytes(0), 8, 19);   // bob 0
    want.sprite(spriteBytes(1), 32, 20);  // bob 1
    want.sprite(spriteBytes(2), 80, 22);  // bob 3
    want.sprite(spriteBytes(3), 104, 19); // bob 0
    want.sprite(spriteBytes(4), 8, 46);   // row 1, column 0, bob 3
    expectBuffer(want, "bobs");
}

// Starts the clock at its largest value so that the pass carries it over into the negatives. The
// bob has to come from the low two bits, since a signed remainder of a negative clock could be
// negative and lift the sprite.
TEST_F(FrameSteps, BobClockWrapsAsThirtyTwoBits)
{
    game.bobClock = INT32_MAX;
    game.playfield[62] = 5;
    game.idleClock = 70;
    drawAndAdvanceCells();
    // Cell 62 is visited with the clock at INT32_MAX + 62, low bits 01.
    Canvas want;
    want.sprite(spriteBytes(5), 152, 19 + 24 * 8 + 1);
    expectBuffer(want, "wrapped bob");
    // INT32_MAX plus the 63 steps of the pass is 0x8000003E. The sum is written in unsigned
    // arithmetic because signed overflow is undefined.
    EXPECT_EQ(game.bobClock, static_cast<int32_t>(0x80000000u + 62u));
}

// The table probes both sides of each boundary: 0..6 up, 7..14 left, 15..30 down, 31..62 right,
// 63..120 nothing, 121..127 bubble. The last cases show that higher bits do not count and that
// negative clocks follow the same mask: -1 has low bits 127, and -128 + 31 has 31.
TEST_F(FrameSteps, IdleEyesByTheLowSevenBits)
{
    const struct {
        int32_t idleClock;
        int overlay;
    } cases[] = {
        {0, EyesUp},      {6, EyesUp},        {7, EyesLeft},          {14, EyesLeft},       {15, EyesDown},
        {30, EyesDown},   {31, EyesRight},    {62, EyesRight},        {63, -1},             {120, -1},
        {121, SpeechBubble}, {127, SpeechBubble}, {128, EyesUp},      {128 + 63, -1},       {-1, SpeechBubble},
        {-128 + 31, EyesRight},
    };
    for (const auto& c : cases) {
        SetUp();
        game.playfield[59] = 3;  // (8, 3), alone
        game.idleClock = c.idleClock;
        game.bobClock = 0;
        drawAndAdvanceCells();
        Canvas want;
        // Cell 59 with the clock at 0 has bob 59 mod 4 = 3, so y = 19 + 192 + 3 = 214. The overlay
        // goes at the same place, so it bobs with its creature.
        const int y = 19 + 24 * 8 + 59 % 4;
        want.sprite(spriteBytes(3), 80, y);
        if (c.overlay >= 0)
            want.sprite(spriteBytes(c.overlay), 80, y);
        expectBuffer(want, "idleClock " + std::to_string(c.idleClock));
    }
}

// At most three bubbles are drawn in a pass, given to the first idle cells in visiting order. If
// the count survived into the second pass, cells 56..58 would lose theirs there. The idle clock is
// 122 by then, still inside the bubble range.
TEST_F(FrameSteps, BubbleCountStartsAgainEachPass)
{
    for (int j = 56; j <= 60; ++j)
        game.playfield[j] = j - 56;  // five idle creatures of five colours
    game.idleClock = 121;
    game.bobClock = 0;
    for (int pass = 0; pass < 2; ++pass) {
        std::memset(backBuffer, 0, kBufferBytes);
        // Taken before the pass, because drawing moves the clock on by 63 and the expected bobs
        // need the value it started from.
        const int32_t bobAtStart = game.bobClock;
        drawAndAdvanceCells();
        Canvas want;
        for (int j = 56; j <= 60; ++j) {
            const int y = 19 + 24 * 8 + (bobAtStart + j) % 4;
            want.sprite(spriteBytes(j - 56), 8 + 24 * (j - 56), y);
            if (j <= 58)
                want.sprite(spriteBytes(SpeechBubble), 8 + 24 * (j - 56), y);
        }
        expectBuffer(want, "pass " + std::to_string(pass + 1));
        advanceFrameClocks();
    }
}

// Each pass adds 2 to the cell's code and 1 to vanishClock. The creature is drawn in passes 1 to
// 20, and pass 21 finds the cell empty.
TEST_F(FrameSteps, OneVanishingCellOverItsTwentyFrames)
{
    game.playfield[31] = kVanishStart;  // (4, 3)
    game.vanishClock = 0;
    game.bobClock = 3;  // cell 31 then sits at bob 2 every frame
    for (int frame = 1; frame <= 21; ++frame) {
        std::memset(backBuffer, 0, kBufferBytes);
        drawAndAdvanceCells();
        // Undoes the pass's 63 steps. Left alone, the clock would shift the bob by 63 mod 4 = 3
        // each frame, and the fixed y below would no longer hold.
        game.bobClock = 3;
        Canvas want;
        const int eyes = frame <= 8 ? EyesUp : frame <= 16 ? EyesDown : EyesLeft;
        if (frame <= 20)
            want.sprite(spriteBytes(eyes), 80, 19 + 24 * 4 + 2);
        expectBuffer(want, "vanishing frame " + std::to_string(frame));
        EXPECT_EQ(game.playfield[31], frame <= 20 ? kVanishStart + 2 * frame : kEmpty) << frame;
    }
    // Pass 21 has no vanishing cell left to step the clock, so it stays at 20, short of the 34
    // that plays the sound.
    EXPECT_EQ(game.vanishClock, 20);
    EXPECT_TRUE(fakeHost().sounds.empty());
}

// The sound plays when a step brings the clock to 34 or beyond, and the clock then returns to 0.
// Starting from 40 shows that passing the limit is enough: the first step makes 41 and sounds at
// once. From -5 it takes 39 steps.
TEST_F(FrameSteps, VanishSoundOnEveryThirtyFourthStep)
{
    // One cell kept vanishing: each pass is one step of the clock.
    const struct {
        int32_t start;
        int firstSoundStep;
    } cases[] = {{0, 34}, {32, 2}, {33, 1}, {40, 1}, {-5, 39}};
    for (const auto& c : cases) {
        SetUp();
        game.vanishClock = c.start;
        int heardAt = 0;
        for (int step = 1; step <= 40 && heardAt == 0; ++step) {
            // Set again before every pass, since a cell left to itself is empty after 20 steps and
            // could not carry the clock from 0 to 34.
            game.playfield[7] = kVanishStart;
            drawAndAdvanceCells();
            if (!fakeHost().sounds.empty())
                heardAt = step;
        }
        EXPECT_EQ(heardAt, c.firstSoundStep) << "from " << c.start;
        ASSERT_EQ(fakeHost().sounds.size(), 1u) << "from " << c.start;
        EXPECT_EQ(fakeHost().sounds[0].name, "SOUND02");
        EXPECT_FALSE(fakeHost().sounds[0].dropIfBusy);
        EXPECT_EQ(game.vanishClock, 0);
    }
}

// After the step, 0..8 gives up, 9..16 down, 17..24 left and 25..33 right. The first case steps
// from 33 to 34, which resets the clock to 0 before the eyes are picked, hence up.
TEST_F(FrameSteps, VanishEyesCycleUpDownLeftRight)
{
    // The clock value after a cell's step picks its eyes.
    const struct {
        int32_t before;
        int overlay;
    } cases[] = {{33, EyesUp}, {7, EyesUp}, {8, EyesDown}, {15, EyesDown}, {16, EyesLeft},
                 {23, EyesLeft}, {24, EyesRight}, {32, EyesRight}};
    for (const auto& c : cases) {
        SetUp();
        game.playfield[14] = 241;
        game.vanishClock = c.before;
        game.bobClock = 2;  // cell 14 at bob 0
        drawAndAdvanceCells();
        Canvas want;
        want.sprite(spriteBytes(c.overlay), 8, 19 + 48);
        expectBuffer(want, "vanishClock " + std::to_string(c.before));
        EXPECT_EQ(game.playfield[14], 243);
    }
}

// The piece's y is 19 + 24 * (row - 1) + dropOffset, so its row counts one higher than the
// playfield row drawn at that height. Row 5 with offset 12 gives 19 + 96 + 12 = 127. The preview
// stays at (200, 16) whatever the piece does.
TEST_F(FrameSteps, FallingPieceAndPreviewPositions)
{
    const struct {
        int row, column, dropOffset, x, y;
    } cases[] = {{1, 3, 0, 80, 19}, {5, 3, 12, 80, 127}, {8, 0, 23, 8, 210}, {2, 6, 7, 152, 50}};
    for (const auto& c : cases) {
        SetUp();
        game.fallingPiece = FallingPiece{2, static_cast<int8_t>(c.row), c.column, c.dropOffset};
        game.nextColour = 4;
        drawFallingPiece();
        drawPreview();
        Canvas want;
        want.sprite(spriteBytes(2), c.x, c.y);
        want.sprite(spriteBytes(4), 200, 16);
        expectBuffer(want, "piece at row " + std::to_string(c.row));
    }
    // Still above the well: only the preview shows.
    SetUp();
    game.fallingPiece = FallingPiece{2, 0, 3, 20};
    game.nextColour = 0;
    drawFallingPiece();
    drawPreview();
    Canvas want;
    want.sprite(spriteBytes(0), 200, 16);
    expectBuffer(want, "piece at row 0");
}

TEST_F(FrameSteps, BackdropByThemeAndLevel)
{
    const struct {
        uint8_t christmas, backdropIndex;
        int picture;
    } cases[] = {{0, 0, 7}, {0, 1, 8}, {0, 2, 9}, {0, 3, 10}, {0, 4, 7}, {0, 255, 7}, {1, 0, 11}, {7, 3, 11}};
    for (const auto& c : cases) {
        std::memset(backBuffer, 0, kBufferBytes);
        game.christmas = c.christmas;
        game.backdropIndex = c.backdropIndex;
        drawFrameBackdrop();
        Canvas want;
        want.backdrop(inProcessCatalogue().pictures[c.picture]);
        expectBuffer(want, "backdrop " + std::to_string(c.picture));
    }
}

// Each flake uses the mix S left by the one before, then sets it to (S + clock + 1) mod 32. With
// clock 100 the mixes run 0, 5, 10, 15, so the first four flakes move 3 + 1, 3 + 3, 3 + 5 and 3 +
// 7. After 32 flakes the mix has gained 32 * 101, a multiple of 32, and is back at 0.
TEST_F(FrameSteps, SnowFromMixZeroAndClockOneHundred)
{
    game.christmas = 1;
    game.snowMix = 0;
    game.bobClock = 100;
    for (int32_t& d : game.snowDepth)
        d = 0;
    moveAndDrawSnow();
    EXPECT_EQ(game.snowDepth[0], 4);
    EXPECT_EQ(game.snowDepth[1], 6);
    EXPECT_EQ(game.snowDepth[2], 8);
    EXPECT_EQ(game.snowDepth[3], 10);
    EXPECT_EQ(game.snowMix, 0);
    EXPECT_EQ(game.bobClock, 100);
    // Flake 1, from the sprite's columns 20..23 and rows 0..3.
    const std::vector<uint8_t>& flake = spriteBytes(Snowflake);
    int opaque = 0;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(bufferPixel(9 + c, 21 + r), flake[r * 24 + 20 + c]) << c << ", " << r;
            opaque += bufferPixel(9 + c, 21 + r) != 0;
        }
    EXPECT_EQ(opaque, 12);
    EXPECT_EQ(bufferPixel(9, 20), 0);
    EXPECT_EQ(bufferPixel(8, 21), 0);
}

// The cases come in pairs on either side of the limit. With mix 28 the move is 3 + (1 + 7) mod 8 =
// 3 and the limit is 216 + 4 = 220: depth 215 becomes 218 and stays, while 218 becomes 221 and
// restarts at 0.
TEST_F(FrameSteps, SnowflakeStartsAgainAtTheTop)
{
    // Flake 1 moves by 3 + (1 + S / 4) mod 8 and wraps above 216 + S mod 8.
    const struct {
        int32_t mix, before, after;
    } cases[] = {{0, 212, 216}, {0, 213, 0}, {7, 218, 223}, {7, 219, 0}, {28, 215, 218}, {28, 218, 0}};
    for (const auto& c : cases) {
        SetUp();
        game.snowMix = c.mix;
        game.bobClock = 0;
        for (int32_t& d : game.snowDepth)
            d = 0;
        game.snowDepth[0] = c.before;
        moveAndDrawSnow();
        EXPECT_EQ(game.snowDepth[0], c.after) << "mix " << c.mix << ", depth " << c.before;
        EXPECT_NE(bufferPixel(10, 17 + c.after), 0) << "mix " << c.mix << ", depth " << c.before;
    }
    // Clock 31 keeps the mix at 0 for every flake, so flake 8 moves 3 and
    // wraps from 215, drawn at the top in the same frame.
    SetUp();
    game.snowMix = 0;
    game.bobClock = 31;
    // The other flakes are parked well down the screen so that the pixels checked near the top can
    // come from flake 8 alone.
    for (int32_t& d : game.snowDepth)
        d = 100;
    game.snowDepth[7] = 215;
    moveAndDrawSnow();
    EXPECT_EQ(game.snowDepth[7], 0);
    EXPECT_EQ(game.snowMix, 0);
    EXPECT_NE(bufferPixel(45, 17), 0);
    EXPECT_NE(bufferPixel(46, 20), 0);
    EXPECT_EQ(bufferPixel(45, 16), 0);
}

// The mix as the flakes hand it on, one to the next: every flake of the
// frame against that rule followed step by step, from mixes and clocks that
// no game reaches as well as from ordinary ones.
TEST_F(FrameSteps, EveryFlakeFindsTheMixTheOneBeforeLeft)
{
    const struct {
        int32_t mix, clock, depth;
    } cases[] = {
        {0, 100, 0},           {5, 31, 210},
        {31, 7, 214},          {-7, 3, 100},
        {-1, -1, 2147483646},  {INT32_MIN, INT32_MAX, 216},
        {INT32_MAX, INT32_MIN, -5}, {12345, 987654321, 219},
    };
    for (const auto& c : cases) {
        SetUp();
        game.snowMix = c.mix;
        game.bobClock = c.clock;
        // Spreads the starting depths 7 apart, so some cases have flakes on both sides of the
        // limit. The sum is unsigned because the case starting at 2147483646 overflows at the
        // second flake.
        for (int i = 0; i < kSnowFlakes; ++i)
            game.snowDepth[i] = static_cast<int32_t>(static_cast<uint32_t>(c.depth) + 7u * static_cast<uint32_t>(i));
        int32_t want[kSnowFlakes];
        int32_t s = c.mix;
        for (int i = 1; i <= kSnowFlakes; ++i) {
            // The division and remainders are signed and round towards zero, so a negative mix can
            // lower the limit or even move a flake upwards. With INT32_MIN, flake 1 moves 3 - 7 =
            // -4, from 216 to 212.
            int32_t d = static_cast<int32_t>(static_cast<uint32_t>(game.snowDepth[i - 1]) +
                                             static_cast<uint32_t>(3 + ((i + s / 4) % 8)));
            if (d > 216 + s % 8)
                d = 0;
            want[i - 1] = d;
            // From the second flake on the mix lies in 0..31, so an out-of-range starting mix
            // reaches flake 1 only.
            s = static_cast<int32_t>((static_cast<uint32_t>(s) + static_cast<uint32_t>(c.clock) + 1u) % 32u);
        }
        moveAndDrawSnow();
        for (int i = 0; i < kSnowFlakes; ++i)
            EXPECT_EQ(game.snowDepth[i], want[i]) << "flake " << i + 1 << ", mix " << c.mix << ", clock " << c.clock;
        EXPECT_EQ(game.snowMix, s) << "mix " << c.mix << ", clock " << c.clock;
    }
}

// Checks the drawing order in two halves: text over the piece and preview, then snow over the
// text. The text's own pixels are found first by drawing it on a buffer filled with 7, a value the
// text must not use itself.
TEST_F(FrameSteps, ScoreLineCoversSpritesAndSnowCoversIt)
{
    // Where the text writes, found on a plain grey buffer.
    std::memset(backBuffer, 7, kBufferBytes);
    drawScoreLine();
    const std::string textOnly = bufferBytes();
    // The buffer holds its bottom row first, so screen row y is found at storage row 335 - y.
    auto written = [&](int x, int y) { return uint8_t(textOnly[(335 - y) * 240 + x]) != 7; };

    // The piece entering the well stands right under the text.
    std::memset(backBuffer, 7, kBufferBytes);
    game.fallingPiece = FallingPiece{3, 1, 3, 0};
    game.nextColour = 3;
    drawFallingPiece();
    drawPreview();
    drawScoreLine();
    int overPiece = 0;
    for (int y = 16; y < 36; ++y)
        for (int x = 18; x < 240; ++x) {
            if (!written(x, y))
                continue;
            EXPECT_EQ(bufferPixel(x, y), uint8_t(textOnly[(335 - y) * 240 + x])) << x << ", " << y;
            EXPECT_TRUE(bufferPixel(x, y) == kTextWhite || bufferPixel(x, y) == kTextBlack) << x << ", " << y;
            // Counts text pixels that fall on an opaque pixel of the piece, whose sprite has its
            // top-left at (80, 19).
            if (x >= 80 && x < 104 && y >= 19 && spriteBytes(3)[(y - 19) * 24 + x - 80] != 0)
                ++overPiece;
        }
    // The text really lies over the piece, or this proves nothing.
    EXPECT_GT(overPiece, 0);
    // Nothing outside the rectangle.
    for (int y = 0; y < 336; ++y)
        for (int x = 0; x < 240; ++x) {
            if (y < 16 || y >= 36 || x < 18) {
                EXPECT_FALSE(written(x, y)) << x << ", " << y;
            }
        }

    // Clock 31 keeps the mix at 0: flake 5 moves 8 from 215, wraps, and lies
    // on the text at x 29..32, y 17..20.
    for (int32_t& d : game.snowDepth)
        d = 150;
    game.snowDepth[4] = 215;
    game.snowMix = 0;
    game.bobClock = 31;
    moveAndDrawSnow();
    ASSERT_EQ(game.snowDepth[4], 0);
    const std::vector<uint8_t>& flake = spriteBytes(Snowflake);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // The flake has to land on pixels the text wrote, or the check below would not show
            // snow covering text.
            EXPECT_TRUE(written(29 + c, 17 + r));
            if (flake[r * 24 + 20 + c] != 0) {
                EXPECT_EQ(bufferPixel(29 + c, 17 + r), flake[r * 24 + 20 + c]);
            }
        }
}
