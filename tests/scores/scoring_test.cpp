// Score and level as digit text, the level-up rule on the tick, and the
// best-scores table: insertion, the once-per-game rule, the tap, the screen.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "game/game_state.h"
#include "game/scoring.h"
#include "shell/screens.h"
#include "shell/app.h"
#include "shell/screens.h"
#include "shell/score_file.h"
#include "render/assets.h"
#include "render/back_buffer.h"
#include "render/text.h"
#include "tests/support/fake_host.h"
#include "tests/support/score_text.h"

namespace {

// Widens byte by byte, one code unit per char. That is enough for the plain ASCII lines the tests
// pass in, as no UTF-8 decoding takes place.
std::u16string toUnits(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

// Narrows the score line to a std::string so that failures print readably. A unit of 0x80 or more
// fails the test here, because the cast would drop its high byte and could make a wrong line look
// right. The last unit must be the NUL and is left out of the result.
std::string scoreLineText()
{
    std::string text;
    for (int i = 0; i < kScoreLineUnits - 1; ++i) {
        EXPECT_LT(game.scoreLine[i], 0x80) << "code unit " << i;
        text += static_cast<char>(game.scoreLine[i]);
    }
    EXPECT_EQ(game.scoreLine[kScoreLineUnits - 1], 0);
    return text;
}

// Reads one entry up to its NUL, or up to kEntryUnits when there is none, so a damaged entry does
// not run on into the next one. The cast keeps only the low byte of each unit.
std::string entryText(int e)
{
    std::string text;
    for (int i = 0; i < kEntryUnits && game.highScores[e * kEntryUnits + i] != 0; ++i)
        text += static_cast<char>(game.highScores[e * kEntryUnits + i]);
    return text;
}

// Returns the digits of the eight entries and checks on the way that each still starts with its
// own rank, such as "3) - ". A recording that moved whole entries instead of digits would fail
// here. An entry shorter than five characters makes substr throw.
std::array<std::string, kEntries> tableScores()
{
    std::array<std::string, kEntries> scores;
    for (int e = 0; e < kEntries; ++e) {
        const std::string text = entryText(e);
        EXPECT_EQ(text.substr(0, 5), std::to_string(e + 1) + ") - ") << "entry " << e;
        scores[e] = text.substr(5);
    }
    return scores;
}

// Gives each test a newly installed host, a line that reads level 1 and a back buffer to draw
// into. Tests call the scoring functions directly, or go through tick() when the order of work
// within a tick matters.
class Scoring : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake = &installFakeHost();
        // Index 23 is the last digit of the level: "Score: " takes 0 to 6, the score digits 7 to
        // 11, " - Level: " 12 to 21, and the level digits 22 and 23.
        game.scoreLine[23] = u'1';  // as start-up leaves it
        game.levelNumber = 1;
        createBackBuffer();
    }
    // A timer tick through the real event handler, on a screen that draws
    // nothing of the game's own.
    void tick() { windowProc(Message{MsgTimer, 1, 0}); }
    // A tick on the credits picture, kept from timing out.
    void idleTick()
    {
        game.screenState = Credits;
        // A tick adds 2 to stateTicks and the credits leave once it is past 100, so a test that
        // runs a hundred ticks has to set it back each time.
        game.stateTicks = 0;
        tick();
    }
    // Refers to the host installed last. A test that calls installFakeHost again must assign it
    // anew, or it reads the counts of the wrong host.
    FakeHost* fake = nullptr;
};

// --- Points and levels ------------------------------------------------------

TEST_F(Scoring, PointsCarryThroughTheDigitsAndStopAt99999)
{
    // Covers a carry through one digit, through four digits, and the cap: 99899 + 300 would be
    // 100199 and must stay at 99999.
    const struct {
        const char* before;
        int points;
        const char* after;
    } cases[] = {
        {"00009", 1, "00010"},  {"00009", 10, "00019"},  {"09999", 1, "10000"},
        {"00000", 300, "00300"}, {"19990", 10, "20000"}, {"99899", 300, "99999"},
        {"99999", 1, "99999"},  {"99999", 10, "99999"},
    };
    // Runs each case both ways, as single points in a loop and as one addPoints call, against the
    // same expected line.
    for (const bool atOnce : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.before) + " + " + std::to_string(c.points) + (atOnce ? " at once" : ""));
            setScore(c.before);
            // Starting at 5 rather than 0 shows that the points are added to the counter and do
            // not replace it.
            game.pointsSinceLevel = 5;
            game.scoreDirty = 0;
            if (atOnce)
                addPoints(game.scoreLine, c.points);
            else
                for (int i = 0; i < c.points; ++i)
                    addPoint(game.scoreLine);
            EXPECT_EQ(scoreLineText(), std::string("Score: ") + c.after + " - Level: 01");
            // A point past the cap still counts towards the level and the table.
            EXPECT_EQ(game.pointsSinceLevel, 5u + c.points);
            EXPECT_EQ(game.scoreDirty, c.points);
        }
}

// Points given at once land where the same points one at a time would, on
// digits a damaged file or a set-up left as anything: high bytes, letters,
// a top digit past '9'.
TEST_F(Scoring, PointsAtOnceCarryAsOneAtATimeOnAnyDigits)
{
    // The loop of single points serves as the reference, so no expected digits are written out.
    // For 0 and -3 that loop does not run at all, which means addPoints must leave the line and
    // both counters untouched.
    const struct {
        std::array<char16_t, 5> digits;
        int points;
    } cases[] = {
        {{u'0', u'0', u'1', u'2', u'3'}, 300},
        {{u'9', u'9', u'8', u'0', u'0'}, 300},
        {{0x4130, 0x0131, u'9', 0xFF39, u'5'}, 300},
        {{u'0', u'0', u':', u'9', u'9'}, 10},
        {{u'A', u'9', u'9', u'9', u'9'}, 300},
        {{u'9', u'9', u'9', u'9', 0x00FF}, 300},
        {{u'0', u'0', u'0', u'0', u'0'}, 0},
        {{u'0', u'0', u'0', u'0', u'/'}, -3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - cases));
        // Works on a copy of the whole line, so a stray write outside the five digits also shows
        // up in the comparison.
        char16_t one[kScoreLineUnits];
        std::memcpy(one, game.scoreLine, sizeof one);
        std::memcpy(one + kScoreDigitsAt, c.digits.data(), sizeof(char16_t) * 5);
        game.pointsSinceLevel = 7;
        // Only 5 below the top of int32_t, so 10 or 300 points reach the limit. Both ways must end
        // at the same value there too.
        game.scoreDirty = INT32_MAX - 5;
        for (int i = 0; i < c.points; ++i)
            addPoint(one);
        // Kept now because the second run sets both counters back to the same start.
        const uint32_t sinceLevel = game.pointsSinceLevel;
        const int32_t dirty = game.scoreDirty;

        char16_t atOnce[kScoreLineUnits];
        std::memcpy(atOnce, game.scoreLine, sizeof atOnce);
        std::memcpy(atOnce + kScoreDigitsAt, c.digits.data(), sizeof(char16_t) * 5);
        game.pointsSinceLevel = 7;
        game.scoreDirty = INT32_MAX - 5;
        addPoints(atOnce, c.points);
        // Compares by explicit length, so the units after the digits and the terminator count as
        // well.
        EXPECT_EQ(std::u16string(atOnce, kScoreLineUnits), std::u16string(one, kScoreLineUnits));
        EXPECT_EQ(game.pointsSinceLevel, sinceLevel);
        EXPECT_EQ(game.scoreDirty, dirty);
    }
}

TEST_F(Scoring, LevelTextCountsToNinetyNineAndStops)
{
    // Shows the carry from the units to the tens, and that 99 stays 99 instead of turning into 00.
    const struct {
        const char* before;
        const char* after;
    } cases[] = {{"01", "02"}, {"09", "10"}, {"19", "20"}, {"98", "99"}, {"99", "99"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        setLevel(c.before);
        // Changes the text only. The numeric level, the backdrop and the points counter belong to
        // checkLevelUp.
        advanceLevel(game.scoreLine);
        EXPECT_EQ(scoreLineText(), std::string("Score: 00000 - Level: ") + c.after);
    }
}

TEST_F(Scoring, LevelRisesOnlyPast1000PointsAndKeepsNoRemainder)
{
    // The limit is strict: 1000 points do not raise the level and 1001 do. With 5000 points the
    // first call goes to level 2 and sets the counter to 0. If it kept the remaining 4000, the
    // second call would go on to level 3.
    const struct {
        uint32_t points;
        bool rises;
    } cases[] = {{0, false}, {1000, false}, {1001, true}, {1200, true}, {5000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        setLevel("01");
        game.levelNumber = 1;
        game.backdropIndex = 0;
        game.pointsSinceLevel = c.points;
        checkLevelUp();
        checkLevelUp();  // one level a tick at most, and nothing carried
        EXPECT_EQ(game.levelNumber, c.rises ? 2 : 1);
        EXPECT_EQ(game.backdropIndex, c.rises ? 1 : 0);
        EXPECT_EQ(game.pointsSinceLevel, c.rises ? 0u : c.points);
        EXPECT_EQ(scoreLineText(), c.rises ? "Score: 00000 - Level: 02" : "Score: 00000 - Level: 01");
    }
}

// Takes both counters over their ends. The backdrop goes 2, 3, 0, 1, a cycle of four, while the
// level goes 254, 255, 0, 1. The number wraps although the level text stops at 99.
TEST_F(Scoring, BackdropCyclesAndLevelNumberWrapsAsAByte)
{
    game.levelNumber = 254;
    game.backdropIndex = 2;
    const int backdrops[] = {3, 0, 1};
    const int levels[] = {255, 0, 1};
    for (int i = 0; i < 3; ++i) {
        // Has to be set again each round, because a level-up puts the counter back to 0.
        game.pointsSinceLevel = 1001;
        checkLevelUp();
        EXPECT_EQ(game.backdropIndex, backdrops[i]);
        EXPECT_EQ(game.levelNumber, levels[i]);
    }
}

TEST_F(Scoring, LevelRisesOnTheTickAfterThe101stLandingEvenWhenTheTickIsRefused)
{
    // One landing is worth 10 points, so 100 landings give exactly 1000, which is not yet past the
    // limit, and the 101st gives 1010.
    auto land = [] {
        for (int i = 0; i < 10; ++i)
            addPoint(game.scoreLine);
    };
    for (int landing = 1; landing <= 100; ++landing) {
        land();
        idleTick();
    }
    EXPECT_EQ(game.levelNumber, 1);
    land();
    EXPECT_EQ(game.levelNumber, 1);  // not until the tick
    // With busy set the tick is refused and draws no screen, yet the level-up rule must still run
    // in it.
    game.busy = 1;                   // the previous frame is still being made
    idleTick();
    EXPECT_EQ(game.levelNumber, 2);
    EXPECT_EQ(game.pointsSinceLevel, 0u);
    EXPECT_EQ(scoreLineText(), "Score: 01010 - Level: 02");
}

TEST_F(Scoring, PointsCarryIntoTheNextGameOfTheSameRun)
{
    // The previous game ended 700 points after its last level-up.
    game.pointsSinceLevel = 700;
    // The last backdrop of the cycle, so the level-up at the end of the test must bring it round
    // to 0.
    game.backdropIndex = 3;
    setLevel("04");
    game.levelNumber = 4;
    // The tick on this menu puts the level number and its last digit back to 1 but leaves
    // pointsSinceLevel at 700. That is why 300 more points only reach 1000, and the next one
    // raises the level.
    game.screenState = GameTypeMenu;
    tick();
    ASSERT_EQ(game.levelNumber, 1);
    ASSERT_EQ(game.scoreLine[23], u'1');

    for (int i = 0; i < 300; ++i)
        addPoint(game.scoreLine);
    idleTick();
    EXPECT_EQ(game.levelNumber, 1);
    addPoint(game.scoreLine);
    idleTick();
    EXPECT_EQ(game.levelNumber, 2);
    EXPECT_EQ(game.backdropIndex, 0);
}

// --- The table ----------------------------------------------------------------

TEST_F(Scoring, ScoresGoInBelowEqualOnesAndOnlyDigitsMove)
{
    using Table = std::array<std::string, kEntries>;
    const Table defaults = {"00080", "00070", "00060", "00050", "00040", "00030", "00020", "00010"};
    // 00065 takes third place and pushes 00010 off the end. 00080 goes below the equal entry, into
    // second place. 00010 would go below the last entry, so it falls off and the table stays as it
    // was.
    const struct {
        const char* score;
        Table after;
    } cases[] = {
        {"00065", {"00080", "00070", "00065", "00060", "00050", "00040", "00030", "00020"}},
        {"00080", {"00080", "00080", "00070", "00060", "00050", "00040", "00030", "00020"}},
        {"00095", {"00095", "00080", "00070", "00060", "00050", "00040", "00030", "00020"}},
        {"00015", {"00080", "00070", "00060", "00050", "00040", "00030", "00020", "00015"}},
        {"00010", defaults},
        {"00000", defaults},
        {"10000", {"10000", "00080", "00070", "00060", "00050", "00040", "00030", "00020"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score);
        // Each case starts from the default table, since the one before has changed it.
        loadProgramDefaults();
        setScore(c.score);
        // Recording does nothing while this is 0, so it must be set even for the case that scores
        // 00000.
        game.scoreDirty = 1;
        recordBestScore();
        EXPECT_EQ(tableScores(), c.after);  // also checks ranks and punctuation
        // Cleared also when the score was too low for the table, so the same score is not tried
        // again.
        EXPECT_EQ(game.scoreDirty, 0);
    }
}

TEST_F(Scoring, NothingScoredSinceTheLastRecordingChangesNothing)
{
    // 95 would take first place, so only the zero scoreDirty keeps it out of the table.
    setScore("00095");
    game.scoreDirty = 0;
    recordBestScore();
    EXPECT_EQ(tableScores()[0], "00080");
}

TEST_F(Scoring, DamagedDigitsCompareByTheirLowByteAndKeepHighBytes)
{
    // Entry 0 holds 0xFF digits, as a short file leaves them; entry 1 holds
    // digits whose high bytes are set.
    for (int d = 0; d < 5; ++d) {
        // Unit 5 is the first digit of an entry, after the rank, the bracket, the dash and the
        // spaces. The low byte 0xFF is greater than '9', which is 0x39.
        game.highScores[5 + d] = 0xFFFF;
        game.highScores[kEntryUnits + 5 + d] = static_cast<char16_t>(0x4100 | "00070"[d]);
    }
    setScore("99999");
    game.scoreDirty = 1;
    recordBestScore();
    // Nothing beats a 0xFF digit; 99999 beats the "00070" of entry 1, which
    // moves down as digits only: its high bytes stay behind in entry 1.
    EXPECT_EQ(game.highScores[5], 0xFFFF);
    for (int d = 0; d < 5; ++d) {
        // The new digit replaces the low byte only: 0x4130 becomes 0x4139.
        EXPECT_EQ(game.highScores[kEntryUnits + 5 + d], 0x4100 | '9') << d;
        EXPECT_EQ(game.highScores[2 * kEntryUnits + 5 + d], "00070"[d]) << d;
    }
}

TEST_F(Scoring, FinalScoresRecordsOnceAndSavesOnEveryTick)
{
    // Entered from the game-over overlay as it times out, in the same tick.
    game.screenState = GameOver;
    // Far past the limit of 100, so the first tick already leaves the overlay and draws
    // FinalScores as well.
    game.stateTicks = 1000;
    setScore("00065");
    game.scoreDirty = 650;
    for (int i = 0; i < 3; ++i)
        tick();
    ASSERT_EQ(game.screenState, FinalScores);
    // The first of the three ticks records the score and clears scoreDirty, so the later ones save
    // the table without inserting again.
    EXPECT_EQ(tableScores()[2], "00065");
    EXPECT_EQ(tableScores()[3], "00060");  // not inserted a second time
    EXPECT_EQ(fake->saves, 3);
    // Builds the block from the table as it stands now. The saved file must match it byte for
    // byte.
    uint8_t block[kScoreBlockBytes];
    highScoreBlock(block);
    ASSERT_TRUE(fake->file.has_value());
    EXPECT_EQ(*fake->file, std::vector<uint8_t>(block, block + kScoreBlockBytes));

    // The whole screen, the tick that leaves it included: 52 saves.
    while (game.screenState == FinalScores)
        tick();
    // One save comes from the tick that enters with stateTicks at 0, then 51 more as it climbs by
    // 2 from 2 to 102, the first value past 100.
    EXPECT_EQ(fake->saves, 52);
    EXPECT_EQ(game.screenState, Credits);
}

TEST_F(Scoring, BestScoresBeforeAGameRecordsAndSavesNothing)
{
    game.screenState = BestScores;
    while (game.screenState == BestScores)
        tick();
    EXPECT_EQ(game.screenState, GameTypeMenu);
    // This screen shares its drawing with FinalScores, but writing the file belongs to FinalScores
    // alone.
    EXPECT_EQ(fake->saves, 0);
}

TEST_F(Scoring, ATapRecordsAndSavesOnlyDuringAGame)
{
    const struct {
        ScreenState screen;
        int32_t dirty;
        bool saves;
        const char* third;
    } cases[] = {
        {Playing, 65, true, "00065"},
        {Playing, 0, true, "00060"},  // nothing scored yet: saved, unchanged
        {GameOver, 65, false, "00060"},
        {BestScores, 65, false, "00060"},
        {FinalScores, 65, false, "00060"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        // A new host per case clears the save count and the quit code and brings back the default
        // table, in which 00060 is third.
        fake = &installFakeHost();
        game.screenState = c.screen;
        game.stateTicks = 40;
        setScore("00065");
        game.scoreDirty = c.dirty;
        windowProc(Message{MsgStylusDown, 0, 0});
        // The tap asks the program to end on each screen listed. What differs is whether the table
        // is recorded and saved first.
        EXPECT_EQ(fake->quitCode, 0);
        EXPECT_EQ(fake->saves, c.saves ? 1 : 0);
        EXPECT_EQ(tableScores()[2], c.third);
        if (c.saves) {
            ASSERT_TRUE(fake->file.has_value());
            // An entry is 11 units of 2 bytes, so entry 2 starts at byte 44. The tens digit is
            // unit 8, at bytes 16 and 17, with the low byte first.
            EXPECT_EQ((*fake->file)[2 * 22 + 16], '6');  // entry 2, tens digit
            EXPECT_EQ(game.screenState, GameOver);
        }
    }
}

TEST_F(Scoring, TimesOutAfter100TicksIntoTheNextScreen)
{
    const struct {
        ScreenState screen;
        uint32_t ticks;
        ScreenState next;
    } cases[] = {
        {BestScores, 100, BestScores},
        {BestScores, 102, GameTypeMenu},
        {FinalScores, 100, FinalScores},
        {FinalScores, 101, Credits},
    };
    for (const auto& c : cases) {
        game.screenState = c.screen;
        game.stateTicks = c.ticks;
        // Called without a tick, so stateTicks is judged exactly as set: 100 stays, 101 and 102
        // leave, and leaving sets it to 0.
        drawBestScores();
        EXPECT_EQ(game.screenState, c.next) << c.screen << " at " << c.ticks;
        EXPECT_EQ(game.stateTicks, c.next == c.screen ? c.ticks : 0u);
    }
}

// --- The screen ---------------------------------------------------------------

// What the screen must show, drawn from the picture and the eight texts.
void expectScreenShows(const std::array<std::string, kEntries>& lines)
{
    // The expected picture is drawn into the same back buffer, so what the screen drew must be
    // copied out first.
    std::vector<uint8_t> drawn(backBuffer, backBuffer + kBufferBytes);
    drawPicture(picture(BestScoresPicture));
    for (int e = 0; e < kEntries; ++e) {
        const std::u16string text = toUnits(lines[e]);
        drawText(text.c_str(), static_cast<int>(text.size()), TextRect{84, 84 + 16 * e, 240, 320}, kTextWhite,
                 kTextBlack);
    }
    // Counts the differing bytes and checks once, so a wrong screen gives one number instead of
    // thousands of failures.
    int differences = 0;
    for (int i = 0; i < kBufferBytes; ++i)
        differences += drawn[i] != backBuffer[i];
    EXPECT_EQ(differences, 0);
}

TEST_F(Scoring, TheScreenShowsEachEntryOnItsOwnLineWhiteOnBlack)
{
    game.screenState = BestScores;
    drawBestScores();
    expectScreenShows({"1) - 00080", "2) - 00070", "3) - 00060", "4) - 00050", "5) - 00040", "6) - 00030",
                       "7) - 00020", "8) - 00010"});

    // Independent of the text drawing: lines start at x 84 on tops 84, 100,
    // ..., 196, one cell of white ink on black per character, and the
    // picture shows left of them and below the last one.
    drawPicture(picture(BestScoresPicture));
    const std::vector<uint8_t> art(backBuffer, backBuffer + kBufferBytes);
    // The buffer holds its rows bottom-up, so y counted from the top is turned round: y 0 lies in
    // the last row of the array.
    auto artAt = [&](int x, int y) { return art[(kBufferHeight - 1 - y) * kBufferWidth + x]; };
    drawBestScores();
    for (int e = 0; e < kEntries; ++e) {
        const int top = 84 + 16 * e;
        int ink = 0;
        for (int y = top; y < top + kGlyphHeight; ++y) {
            EXPECT_EQ(bufferPixel(83, y), artAt(83, y));
            // Looks at the first character cell only, with the width of '1' taken for all eight
            // rank digits.
            for (int x = 84; x < 84 + glyph(u'1').advance; ++x) {
                const uint8_t p = bufferPixel(x, y);
                // An ASSERT, so one misplaced cell stops the test at its first wrong pixel.
                ASSERT_TRUE(p == kTextWhite || p == kTextBlack) << x << ", " << y;
                ink += p == kTextWhite;
            }
        }
        EXPECT_GT(ink, 0) << "rank digit of entry " << e;
    }
    // 83 is the row just above the first line. 212 is the row just below the last, whose top is
    // 196 and whose pitch is 16.
    for (int y : {83, 212})
        for (int x = 84; x < 240; ++x)
            EXPECT_EQ(bufferPixel(x, y), artAt(x, y)) << x << ", " << y;
}

TEST_F(Scoring, AnEntryWithoutItsNulIsDrawnFromItsOwnElevenUnits)
{
    // Entry 0 runs on with no NUL; entry 1 right after it starts "2)".
    const std::string full = "1) - 00080X";
    // The eleven characters fill the entry completely, and the X takes the place of the NUL.
    for (int i = 0; i < kEntryUnits; ++i)
        game.highScores[i] = static_cast<char16_t>(full[i]);
    game.highScores[5] = 0xFFFF;  // a damaged digit: the placeholder
    // With nothing to record, the damaged entry reaches the drawing as it was set up.
    game.scoreDirty = 0;
    drawBestScores();
    std::vector<uint8_t> drawn(backBuffer, backBuffer + kBufferBytes);

    drawPicture(picture(BestScoresPicture));
    // The expected units are written out by hand, with 0x7F where the damaged digit is, so the
    // test does not depend on the code that swaps it.
    const char16_t first[] = {u'1', u')', u' ', u'-', u' ', 0x7F, u'0', u'0', u'8', u'0', u'X'};
    drawText(first, 11, TextRect{84, 84, 240, 320}, kTextWhite, kTextBlack);
    for (int e = 1; e < kEntries; ++e)
        drawText(game.highScores + e * kEntryUnits, kEntryUnits, TextRect{84, 84 + 16 * e, 240, 320}, kTextWhite,
                 kTextBlack);
    EXPECT_EQ(std::memcmp(drawn.data(), backBuffer, kBufferBytes), 0);
}

}  // namespace
