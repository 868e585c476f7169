// The falling piece: drop step, landing, game over, spawning and sideways moves.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/game_state.h"
#include "game/playfield.h"
#include "shell/screens.h"
#include "render/back_buffer.h"
#include "tests/support/case_name.h"
#include "tests/support/fake_host.h"
#include "tests/support/score_text.h"
#include "tests/support/well_text.h"

namespace {

// A fresh game on an empty well, the way ThemeMenu leaves it, at 40 ms ticks.
void startGame()
{
    installFakeHost();
    initGameState();
    createBackBuffer();
    game.screenState = Playing;
    game.gameType = 1;
    game.moveDelay = 5;
    game.fallStep = 3;
}

void placePiece(int row, int column, int dropOffset, int colour = 2)
{
    game.fallingPiece.row = static_cast<int8_t>(row);
    game.fallingPiece.column = column;
    game.fallingPiece.dropOffset = dropOffset;
    game.fallingPiece.colour = static_cast<int8_t>(colour);
}

const WellText kEmptyWell = {".......", ".......", ".......", ".......",
                             ".......", ".......", ".......", "......."};

// --- Drop step ---------------------------------------------------------------

struct FallCase {
    int fallStep;
    int framesPerRow;
};

void PrintTo(const FallCase& c, std::ostream* os)
{
    *os << "fallStep " << c.fallStep;
}

class FallTiming : public ::testing::TestWithParam<FallCase> {};

// Over an empty well the piece spends framesPerRow frames on each of rows 0..8
// and lands in row 8 on frame 9 x framesPerRow; the overshoot past 23 is never
// carried, so every row takes the same count.
TEST_P(FallTiming, EmptyWellLandsInRowEightOnTime)
{
    const FallCase c = GetParam();
    startGame();
    game.fallStep = static_cast<uint8_t>(c.fallStep);
    const int landing = 9 * c.framesPerRow;
    for (int frame = 1; frame < landing; ++frame) {
        advanceFall();
        ASSERT_EQ(game.fallingPiece.row, frame / c.framesPerRow) << "frame " << frame;
        ASSERT_EQ(game.fallingPiece.dropOffset, (frame % c.framesPerRow) * c.fallStep) << "frame " << frame;
        ASSERT_EQ(scoreDigits(), "00000");
    }
    advanceFall();
    EXPECT_EQ(game.playfield[8 * 7 + 3], 0);
    EXPECT_EQ(scoreDigits(), "00010");
    EXPECT_EQ(game.pointsSinceLevel, 10u);
    EXPECT_EQ(game.scoreDirty, 10);
    EXPECT_EQ(game.fallingPiece.row, 0);
    EXPECT_EQ(game.fallingPiece.column, 3);
    EXPECT_EQ(game.fallingPiece.dropOffset, 0);
    EXPECT_EQ(game.fallingPiece.colour, 1);
    EXPECT_EQ(game.nextColour, 0);
}

INSTANTIATE_TEST_SUITE_P(SpeedBands, FallTiming,
                         ::testing::Values(FallCase{3, 8}, FallCase{4, 6}, FallCase{5, 5}, FallCase{6, 4}));

// 23 is the last offset of a row: a piece that reaches it exactly (busy ticks
// can raise the step in mid-row) stays; only beyond it does the piece move on,
// and the overshoot is dropped.
TEST(DropStep, MovesOnOnlyBeyondTwentyThree)
{
    struct Case {
        int offset, fallStep, row, offsetAfter;
    };
    const Case cases[] = {
        {20, 3, 4, 23}, {17, 6, 4, 23}, {22, 1, 4, 23}, {23, 1, 5, 0}, {21, 3, 5, 0}, {23, 6, 5, 0},
    };
    for (const Case& c : cases) {
        startGame();
        placePiece(4, 3, c.offset);
        game.fallStep = static_cast<uint8_t>(c.fallStep);
        advanceFall();
        EXPECT_EQ(game.fallingPiece.row, c.row) << "offset " << c.offset << " + " << c.fallStep;
        EXPECT_EQ(game.fallingPiece.dropOffset, c.offsetAfter) << "offset " << c.offset << " + " << c.fallStep;
    }
}

// The first landing through the real frame: the piece is not drawn while in
// row 0 (frames 1..7), and lands in cell (8, 3) on frame 72 for 10 points.
TEST(DropStep, FirstLandingOnFrameSeventyTwo)
{
    startGame();
    for (int frame = 1; frame <= 71; ++frame) {
        runGameFrame();
        ASSERT_EQ(game.playfield[59], kEmpty) << "frame " << frame;
        ASSERT_EQ(game.fallingPiece.row > 0, frame >= 8) << "frame " << frame;
    }
    runGameFrame();
    EXPECT_EQ(game.playfield[59], 0);
    EXPECT_EQ(scoreDigits(), "00010");
    EXPECT_EQ(game.screenState, Playing);
}

struct LandingCase {
    const char* name;
    WellText before;
    int row;  // the row the piece is moving into
    WellText after;
};

void PrintTo(const LandingCase& c, std::ostream* os)
{
    *os << c.name;
}

class Landing : public ::testing::TestWithParam<LandingCase> {};

// The piece completes its row and looks at the cell below: taken (by a
// creature or a vanishing cell) it lands, empty it moves on.
TEST_P(Landing, StopsOnWhatLiesBelow)
{
    const LandingCase& c = GetParam();
    startGame();
    setWell(c.before);
    placePiece(c.row, 3, 21, 4);
    advanceFall();
    EXPECT_EQ(wellNow(), c.after) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cells, Landing,
    ::testing::Values(
        LandingCase{"on a creature",
                    {".......", ".......", ".......", ".......", ".......", ".......", "...1...", "...2..."},
                    6,
                    {".......", ".......", ".......", ".......", ".......", "...4...", "...1...", "...2..."}},
        LandingCase{"on a vanishing cell",
                    {".......", ".......", ".......", ".......", ".......", ".......", "...c...", "...2..."},
                    6,
                    {".......", ".......", ".......", ".......", ".......", "...4...", "...c...", "...2..."}},
        LandingCase{"into the next row",
                    {".......", ".......", ".......", ".......", ".......", ".......", ".......", "...2..."},
                    6,
                    {".......", ".......", ".......", ".......", ".......", ".......", ".......", "...2..."}},
        LandingCase{"onto the floor",
                    {".......", ".......", ".......", ".......", ".......", ".......", ".......", "......."},
                    8,
                    {".......", ".......", ".......", ".......", ".......", ".......", ".......", "...4..."}}),
    CaseName());

// Game over is decided at row 1, column 3, when a new piece completes its
// first 24 pixels: the piece is not written, stays in row 0, scores nothing.
TEST(DropStep, GameOverWhenRowOneColumnThreeIsTaken)
{
    for (const char blocker : {'1', 'a', 't'}) {
        startGame();
        WellText well = kEmptyWell;
        well[0][3] = blocker;
        setWell(well);
        placePiece(0, 3, 21, 0);
        game.stateTicks = 300;
        advanceFall();
        EXPECT_EQ(game.gameOver, 1) << blocker;
        EXPECT_EQ(game.screenState, GameOver) << blocker;
        EXPECT_EQ(game.stateTicks, 0u) << blocker;
        EXPECT_EQ(game.fallingPiece.row, 0) << blocker;
        EXPECT_EQ(game.fallingPiece.dropOffset, 0) << blocker;
        EXPECT_EQ(wellNow(), well) << blocker;
        EXPECT_TRUE(outerRowsEmpty()) << blocker;
        EXPECT_EQ(scoreDigits(), "00000") << blocker;
    }
}

// The rest of the game-over frame still runs: the preview is drawn, the well
// still rolls and a triple found then still scores.
TEST(DropStep, GameOverFrameStillRollsScoresAndDrawsThePreview)
{
    startGame();
    setWell({"...1...", ".......", ".......", ".......", ".......", "2......", "23.....", "231...."});
    placePiece(0, 3, 21, 0);
    game.nextColour = 5;
    GameState before;
    std::memcpy(&before, &game, sizeof game);

    // The same frame once more, but with the game already over: no drop step
    // and no preview. The two buffers may differ only where the preview lies.
    game.gameOver = 1;
    runGameFrame();
    std::vector<uint8_t> withoutPreview(backBuffer, backBuffer + kBufferBytes);
    std::memcpy(&game, &before, sizeof game);

    runGameFrame();
    EXPECT_EQ(game.gameOver, 1);
    EXPECT_EQ(game.screenState, GameOver);
    // The blocker at (1, 3) rolls on; the column of 2s becomes a triple.
    EXPECT_EQ(wellNow(), (WellText{".......", "....1..", ".......", ".......", ".......", "a......", "a3.....",
                                   "a31...."}));
    EXPECT_EQ(scoreDigits(), "00300");
    int changed = 0;
    for (int y = 0; y < kBufferHeight; ++y)
        for (int x = 0; x < kBufferWidth; ++x) {
            if (bufferPixel(x, y) == withoutPreview[(kBufferHeight - 1 - y) * kBufferWidth + x])
                continue;
            ++changed;
            ASSERT_TRUE(x >= 200 && x < 224 && y >= 16 && y < 52) << "pixel " << x << "," << y;
        }
    EXPECT_GT(changed, 0);
}

// A creature that rolls into the cell the piece is moving into is overwritten
// when the piece lands there; with the cell below that free, the piece passes.
TEST(DropStep, RolledCreatureIsOverwrittenByTheLandingPiece)
{
    startGame();
    setWell({".......", ".......", ".......", ".......", "..4....", ".......", "1102211", "2210122"});
    placePiece(6, 3, 0, 3);
    runGameFrame();
    ASSERT_EQ(game.playfield[6 * 7 + 3], 4) << "the creature rolls in on the first frame";
    for (int frame = 2; frame <= 8; ++frame)
        runGameFrame();
    EXPECT_EQ(wellNow(), (WellText{".......", ".......", ".......", ".......", ".......", "...3...", "1102211",
                                   "2210122"}));
    EXPECT_EQ(scoreDigits(), "00010");
}

TEST(DropStep, PieceFallsPastACreatureWhenTheCellBelowIsFree)
{
    startGame();
    setWell({".......", ".......", ".......", ".......", "..4....", ".......", "110.211", "2210122"});
    placePiece(6, 3, 0, 3);
    for (int frame = 1; frame <= 8; ++frame)
        runGameFrame();
    // The piece moved into row 7 under the rolled creature and lands there.
    EXPECT_EQ(game.fallingPiece.row, 7);
    for (int frame = 9; frame <= 16; ++frame)
        runGameFrame();
    EXPECT_EQ(wellNow(), (WellText{".......", ".......", ".......", ".......", ".......", "...4...", "1103211",
                                   "2210122"}));
}

// --- Spawning and colours ----------------------------------------------------

std::vector<int> fallingColours(int count)
{
    std::vector<int> colours;
    for (int i = 0; i < count; ++i) {
        spawnPiece();
        colours.push_back(game.fallingPiece.colour);
    }
    return colours;
}

struct ColourCase {
    const char* name;
    int gameType;
    int level;
    int colour;      // the piece before the first spawn
    int nextColour;  // and the preview
    std::vector<int> expected;
};

void PrintTo(const ColourCase& c, std::ostream* os)
{
    *os << c.name;
}

class Colours : public ::testing::TestWithParam<ColourCase> {};

TEST_P(Colours, FollowTheGameTypeAndLevel)
{
    const ColourCase& c = GetParam();
    startGame();
    game.gameType = static_cast<uint8_t>(c.gameType);
    game.levelNumber = static_cast<uint8_t>(c.level);
    game.fallingPiece.colour = static_cast<int8_t>(c.colour);
    game.nextColour = static_cast<int8_t>(c.nextColour);
    std::vector<int> colours{c.colour};
    for (int colour : fallingColours(static_cast<int>(c.expected.size()) - 1))
        colours.push_back(colour);
    EXPECT_EQ(colours, c.expected) << c.name;
    EXPECT_EQ(game.fallingPiece.row, 0);
    EXPECT_EQ(game.fallingPiece.column, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Spawns, Colours,
    ::testing::Values(ColourCase{"level one alternates", 1, 1, 0, 1, {0, 1, 0, 1, 0, 1}},
                      ColourCase{"level three", 1, 3, 0, 1, {0, 1, 2, 3, 0, 1, 2, 3, 0}},
                      ColourCase{"level five and up use all six", 1, 9, 4, 5, {4, 5, 0, 1, 2, 3, 4, 5, 0}},
                      ColourCase{"a carried preview above the level is used once", 1, 1, 3, 4, {3, 4, 0, 1, 0}},
                      ColourCase{"type two ignores the level", 2, 1, 0, 1, {0, 1, 0, 3, 5, 4, 2, 1}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(Spawns, ALevelUpLengthensTheCycleFromWhereItStands)
{
    startGame();
    game.levelNumber = 1;
    game.nextColour = 1;
    EXPECT_EQ(fallingColours(2), (std::vector<int>{1, 0}));
    game.levelNumber = 2;
    EXPECT_EQ(fallingColours(4), (std::vector<int>{1, 2, 0, 1}));
}

constexpr int kSequence[26] = {0, 3, 5, 4, 2, 1, 3, 4, 1, 0, 5, 2, 3, 2, 1, 4, 5, 3, 2, 0, 1, 4, 5, 2, 3, 1};

// The sequence is read in a circle and its position runs on across games: the
// Restart between two games keeps sequencePos.
TEST(Spawns, SequenceRunsInACircleAndOnIntoTheNextGame)
{
    startGame();
    game.gameType = 2;
    std::vector<int> read;
    for (int i = 0; i < 30; ++i)
        read.push_back(nextSequenceColour());
    std::vector<int> expected;
    for (int i = 0; i < 30; ++i)
        expected.push_back(kSequence[i % 26]);
    EXPECT_EQ(read, expected);
    EXPECT_EQ(game.sequencePos, 4);

    game.screenState = Restart;
    TickDriver();
    ASSERT_EQ(game.screenState, Splash);
    EXPECT_EQ(game.sequencePos, 4);
    spawnPiece();
    EXPECT_EQ(game.nextColour, kSequence[4]);
    EXPECT_EQ(game.sequencePos, 5);
}

// --- Sideways moves ----------------------------------------------------------

struct SideCase {
    const char* name;
    int row, column;
    int left, right;    // countdowns before
    int neighbourCode;  // the cell beside the piece in its row, on the side it moves to
    int expectedColumn;
};

void PrintTo(const SideCase& c, std::ostream* os)
{
    *os << c.name;
}

class SideMoves : public ::testing::TestWithParam<SideCase> {};

TEST_P(SideMoves, TriedOnlyWhenTheCountdownIsAtOne)
{
    const SideCase& c = GetParam();
    startGame();
    placePiece(c.row, c.column, 10);
    const int side = c.left > 0 ? -1 : 1;
    if (c.column + side >= 0 && c.column + side <= 6)
        game.playfield[c.row * 7 + c.column + side] = c.neighbourCode;
    // The row above, which the piece still partly covers, is not looked at.
    if (c.row > 0 && c.column + side >= 0 && c.column + side <= 6)
        game.playfield[(c.row - 1) * 7 + c.column + side] = 5;
    game.leftCountdown = static_cast<uint8_t>(c.left);
    game.rightCountdown = static_cast<uint8_t>(c.right);
    applySideMoves();
    EXPECT_EQ(game.fallingPiece.column, c.expectedColumn) << c.name;
    EXPECT_EQ(game.leftCountdown, c.left > 0 ? c.left - 1 : 0) << c.name;
    EXPECT_EQ(game.rightCountdown, c.right > 0 ? c.right - 1 : 0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Countdowns, SideMoves,
    ::testing::Values(SideCase{"left at one moves", 4, 3, 1, 0, kEmpty, 2},
                      SideCase{"right at one moves", 4, 3, 0, 1, kEmpty, 4},
                      SideCase{"left above one waits", 4, 3, 2, 0, kEmpty, 3},
                      SideCase{"right above one waits", 4, 3, 0, 5, kEmpty, 3},
                      SideCase{"row zero refuses", 0, 3, 1, 0, kEmpty, 3},
                      SideCase{"left wall", 4, 0, 1, 0, kEmpty, 0},
                      SideCase{"right wall", 4, 6, 0, 1, kEmpty, 6},
                      SideCase{"creature blocks", 4, 3, 1, 0, 2, 3},
                      SideCase{"vanishing cell blocks", 4, 3, 0, 1, 235, 3},
                      SideCase{"row eight moves", 8, 1, 1, 0, kEmpty, 0}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// A move armed with delay d is made on the d-th frame; refused then, it is lost.
TEST(SideMoves, ArmedMoveLandsOnTheFrameTheCountdownReachesOne)
{
    startGame();
    placePiece(3, 3, 0);
    game.fallStep = 1;  // keep the piece in its row meanwhile
    handleKey(0x25);
    ASSERT_EQ(game.leftCountdown, 5);
    for (int frame = 1; frame <= 4; ++frame) {
        runGameFrame();
        ASSERT_EQ(game.fallingPiece.column, 3) << "frame " << frame;
    }
    runGameFrame();
    EXPECT_EQ(game.fallingPiece.column, 2);
    EXPECT_EQ(game.leftCountdown, 0);
}

TEST(SideMoves, CountdownReachingOneAtRowZeroIsLost)
{
    startGame();
    handleKey(0x27);
    for (int frame = 1; frame <= 8; ++frame)
        runGameFrame();
    EXPECT_EQ(game.fallingPiece.row, 1);
    EXPECT_EQ(game.fallingPiece.column, 3);
    EXPECT_EQ(game.rightCountdown, 0);
}

}  // namespace
