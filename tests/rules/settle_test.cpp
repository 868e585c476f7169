// Rolling, triples and the vanishing life cycle.
#include <gtest/gtest.h>

#include <string>

#include "game/game_state.h"
#include "game/playfield.h"
#include "shell/screens.h"
#include "render/back_buffer.h"
#include "tests/support/case_name.h"
#include "tests/support/fake_host.h"
#include "tests/support/score_text.h"
#include "tests/support/well_text.h"

namespace {

void freshWell(const WellText& rows)
{
    installFakeHost();
    initGameState();
    createBackBuffer();
    game.screenState = Playing;
    game.fallStep = 3;
    game.moveDelay = 5;
    setWell(rows);
}

// A frame with the piece out of the way: only the cell pass, rolls and triples.
void frameWithoutPiece()
{
    game.gameOver = 1;
    runGameFrame();
}

struct WellCase {
    const char* name;
    WellText before;
    WellText after;
};

void PrintTo(const WellCase& c, std::ostream* os)
{
    *os << c.name;
}

// --- One rolling step ----------------------------------------------------------

class Rolling : public ::testing::TestWithParam<WellCase> {};

TEST_P(Rolling, OneStepPerFrame)
{
    const WellCase& c = GetParam();
    freshWell(c.before);
    settleDiagonally();
    EXPECT_EQ(wellNow(), c.after);
    EXPECT_TRUE(outerRowsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, Rolling,
    ::testing::Values(
        WellCase{"down right first",
                 {".......", ".......", ".......", ".......", ".......", "...1...", "..20...", "0123450"},
                 {".......", ".......", ".......", ".......", ".......", ".......", "..201..", "0123450"}},
        WellCase{"down left when down right is taken",
                 {".......", ".......", ".......", ".......", ".......", "...1...", "....2..", "0123450"},
                 {".......", ".......", ".......", ".......", ".......", ".......", "..1.2..", "0123450"}},
        WellCase{"both taken stays",
                 {".......", ".......", ".......", ".......", ".......", "...1...", "..232..", "0123450"},
                 {".......", ".......", ".......", ".......", ".......", "...1...", "..232..", "0123450"}},
        // Both could enter (8, 3): the one from the upper left gets it.
        WellCase{"upper left wins the cell",
                 {".......", ".......", ".......", ".......", ".......", ".......", "..4.5..", "012.450"},
                 {".......", ".......", ".......", ".......", ".......", ".......", "....5..", "0124450"}},
        // Rows 7 and 8 full but for (8, 3): the chain (6, 1), (7, 2) rolls as one.
        WellCase{"diagonal chain in one frame",
                 {".......", ".......", ".......", ".......", ".......", ".3.....", "0123450", "541.012"},
                 {".......", ".......", ".......", ".......", ".......", ".......", "0133450", "5412012"}},
        // Column 0 has no down-left: the index six cells on is (7, 6), not a
        // cell below it.
        WellCase{"column zero only down right",
                 {".......", ".......", ".......", ".......", ".......", ".......", "2......", ".3....."},
                 {".......", ".......", ".......", ".......", ".......", ".......", "2......", ".3....."}},
        // Column 6 has no down-right: eight cells on is (8, 0), two rows down.
        WellCase{"column six only down left",
                 {".......", ".......", ".......", ".......", ".......", "......4", ".....1.", "....2.2"},
                 {".......", ".......", ".......", ".......", ".......", "......4", ".....1.", "....2.2"}},
        WellCase{"column six rolls down left",
                 {".......", ".......", ".......", ".......", ".......", "......4", ".......", "......."},
                 {".......", ".......", ".......", ".......", ".......", ".......", ".....4.", "......."}},
        WellCase{"column five rolls down right into column six",
                 {".......", ".......", ".......", ".......", ".......", ".....3.", ".......", "......."},
                 {".......", ".......", ".......", ".......", ".......", ".......", "......3", "......."}},
        WellCase{"row eight never moves",
                 {".......", ".......", ".......", ".......", ".......", ".......", ".......", "3.1.0.5"},
                 {".......", ".......", ".......", ".......", ".......", ".......", ".......", "3.1.0.5"}},
        WellCase{"no straight down move",
                 {".......", ".......", ".......", ".......", ".......", "...2...", "..1.1..", ".01010."},
                 {".......", ".......", ".......", ".......", ".......", "...2...", "..1.1..", ".01010."}},
        // Vanishing cells roll like creatures and are no free target.
        WellCase{"vanishing cells roll and block",
                 {".......", ".......", ".......", ".......", ".......", "..3d...", "..1e...", "0123450"},
                 {".......", ".......", ".......", ".......", ".......", ".......", ".31ed..", "0123450"}},
        // Each source moves once: a creature that rolled into row 7 this frame
        // does not go on into row 8.
        WellCase{"one cell per frame",
                 {".......", "3......", ".......", ".......", ".......", ".......", ".......", "......."},
                 {".......", ".......", ".3.....", ".......", ".......", ".......", ".......", "......."}},
        WellCase{"row one rolls",
                 {"...0...", ".......", ".......", ".......", ".......", ".......", ".......", "......."},
                 {".......", "....0..", ".......", ".......", ".......", ".......", ".......", "......."}}),
    CaseName());

// --- Triples -------------------------------------------------------------------

struct TripleCase {
    const char* name;
    WellText before;
    WellText after;
    const char* score;
};

void PrintTo(const TripleCase& c, std::ostream* os)
{
    *os << c.name;
}

class Triples : public ::testing::TestWithParam<TripleCase> {};

TEST_P(Triples, VerticalOnlyBottomUp)
{
    const TripleCase& c = GetParam();
    freshWell(c.before);
    clearTriples();
    EXPECT_EQ(wellNow(), c.after);
    EXPECT_EQ(scoreDigits(), c.score);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, Triples,
    ::testing::Values(
        TripleCase{"three",
                   {".......", ".......", ".......", ".......", ".......", "2......", "2......", "2......"},
                   {".......", ".......", ".......", ".......", ".......", "a......", "a......", "a......"},
                   "00300"},
        TripleCase{"four keeps the top one",
                   {".......", ".......", ".......", ".......", "..4....", "..4....", "..4....", "..4...."},
                   {".......", ".......", ".......", ".......", "..4....", "..a....", "..a....", "..a...."},
                   "00300"},
        TripleCase{"five keeps the top two",
                   {".......", ".......", ".......", "......0", "......0", "......0", "......0", "......0"},
                   {".......", ".......", ".......", "......0", "......0", "......a", "......a", "......a"},
                   "00300"},
        TripleCase{"six is two triples",
                   {".......", ".......", "...5...", "...5...", "...5...", "...5...", "...5...", "...5..."},
                   {".......", ".......", "...a...", "...a...", "...a...", "...a...", "...a...", "...a..."},
                   "00600"},
        TripleCase{"high in the well",
                   {"1......", "1......", "1......", "2......", "3......", "4......", "5......", "0......"},
                   {"a......", "a......", "a......", "2......", "3......", "4......", "5......", "0......"},
                   "00300"},
        TripleCase{"two columns",
                   {".......", ".......", ".......", ".......", ".......", "3.....1", "3.....1", "3.....1"},
                   {".......", ".......", ".......", ".......", ".......", "a.....a", "a.....a", "a.....a"},
                   "00600"},
        TripleCase{"three in a row never",
                   {".......", ".......", ".......", ".......", ".......", ".......", ".......", "..111.."},
                   {".......", ".......", ".......", ".......", ".......", ".......", ".......", "..111.."},
                   "00000"},
        TripleCase{"three on a diagonal never",
                   {".......", ".......", ".......", ".......", ".......", "...2...", "..21...", ".21...."},
                   {".......", ".......", ".......", ".......", ".......", "...2...", "..21...", ".21...."},
                   "00000"},
        TripleCase{"vanishing cells never",
                   {".......", ".......", ".......", ".......", ".......", "a.....c", "a.....c", "a.....c"},
                   {".......", ".......", ".......", ".......", ".......", "a.....c", "a.....c", "a.....c"},
                   "00000"},
        TripleCase{"mixed colours never",
                   {".......", ".......", ".......", ".......", ".......", "1......", "2......", "1......"},
                   {".......", ".......", ".......", ".......", ".......", "1......", "2......", "1......"},
                   "00000"}),
    CaseName());

TEST(Triples, EachIsThreeHundredSinglePoints)
{
    freshWell({".......", ".......", ".......", ".......", ".......", "2......", "2......", "2......"});
    game.pointsSinceLevel = 900;
    clearTriples();
    EXPECT_EQ(game.pointsSinceLevel, 1200u);
    EXPECT_EQ(game.scoreDirty, 300);
}

// --- The vanishing life cycle ----------------------------------------------------

// Marked in frame 0, the cells count 217, ..., 253 through frames 1..19 and are
// empty in frame 20, early enough for that frame's rolling step to use them.
TEST(Vanishing, TwentyFramesThenEmpty)
{
    freshWell({".......", ".......", ".......", ".......", ".......", "2......", "23.....", "231...."});
    frameWithoutPiece();
    ASSERT_EQ(game.playfield[8 * 7], kVanishStart);
    for (int frame = 1; frame <= 19; ++frame) {
        frameWithoutPiece();
        for (int row = 6; row <= 8; ++row)
            ASSERT_EQ(game.playfield[row * 7], kVanishStart + 2 * frame) << "frame " << frame;
    }
    frameWithoutPiece();
    // (7, 1) rolled down-left into the cell freed in this very frame.
    EXPECT_EQ(wellNow(), (WellText{".......", ".......", ".......", ".......", ".......", ".......", ".......",
                                   "331...."}));
}

// A vanishing cell that rolls counts on in its new cell and still ends on the
// 20th frame after it was marked.
TEST(Vanishing, RollingCellKeepsCounting)
{
    freshWell({".......", ".......", ".......", ".......", ".......", "..b....", "..1.2..", "0123450"});
    frameWithoutPiece();
    EXPECT_EQ(wellNow(), (WellText{".......", ".......", ".......", ".......", ".......", ".......", "..1c2..",
                                   "0123450"}));
    // At 217 the cell was marked the frame before the fixture's first, so it
    // reaches 253 on the fixture's 18th frame and empties on its 19th.
    for (int frame = 2; frame <= 18; ++frame)
        frameWithoutPiece();
    EXPECT_EQ(game.playfield[7 * 7 + 3], 253);
    frameWithoutPiece();
    EXPECT_EQ(game.playfield[7 * 7 + 3], kEmpty);
}

// A creature landing on two of its own colour with a free cell diagonally
// below rolls away before the triple scan; one that rolls into place completes
// a triple in the same frame.
TEST(Vanishing, TriplesAreFoundAfterTheRoll)
{
    freshWell({".......", ".......", ".......", ".......", ".......", ".......", "...5...", "..050.."});
    game.gameOver = 0;
    game.fallingPiece = FallingPiece{5, 6, 3, 21};
    runGameFrame();
    EXPECT_EQ(wellNow(), (WellText{".......", ".......", ".......", ".......", ".......", ".......", "...55..",
                                   "..050.."}));
    EXPECT_EQ(scoreDigits(), "00010");

    freshWell({".......", ".......", ".......", ".......", "..1....", ".......", "...1...", "..010.."});
    game.gameOver = 0;
    game.fallingPiece = FallingPiece{0, 4, 3, 21};
    runGameFrame();
    EXPECT_EQ(wellNow(), (WellText{".......", ".......", ".......", ".......", ".......", "...a...", "...a...",
                                   "..0a0.."}));
    EXPECT_EQ(scoreDigits(), "00300");
}

}  // namespace
