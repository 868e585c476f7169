// The screen cycle: time-outs, key guards, taps, the tick order, Restart, and
// the shell's start-up paths and event table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "shell/screens.h"
#include "shell/app.h"
#include "shell/frame_cycle.h"
#include "shell/window.h"
#include "shell/score_file.h"
#include "render/back_buffer.h"
#include "tests/support/fake_host.h"
#include "tests/support/score_text.h"
#include "tests/support/well_text.h"

namespace {

// Puts a newly started game on the given screen. The order matters: initGameState sets the screen
// to Splash, so the screen and its stateTicks can be chosen only after it. Tests read sounds,
// saves and presents from the returned host.
FakeHost& atScreen(ScreenState screen, uint32_t stateTicks = 0)
{
    FakeHost& fake = installFakeHost();
    initGameState();
    createBackBuffer();
    game.screenState = screen;
    game.stateTicks = stateTicks;
    return fake;
}

// Calls the tick directly, not through windowProc, so the clocks that windowProc raises for each
// message stay as they are.
void ticks(int count)
{
    for (int i = 0; i < count; ++i)
        TickDriver();
}

// Delivers one message through the event handler, for tests where the message itself matters and
// not just the key or tick behind it.
void send(uint32_t code, uintptr_t wParam = 0)
{
    windowProc(Message{code, wParam, 0});
}

// Takes units 5 to 9 of each entry, the digits, without checking the rank or punctuation before
// them.
std::vector<std::string> tableScores()
{
    std::vector<std::string> scores;
    for (int e = 0; e < kEntries; ++e) {
        std::string digits;
        for (int d = 0; d < 5; ++d)
            digits += static_cast<char>(game.highScores[e * kEntryUnits + 5 + d]);
        scores.push_back(digits);
    }
    return scores;
}

// --- Time-outs -------------------------------------------------------------------

struct TimeoutCase {
    ScreenState screen;
    // A tick adds 2 and a screen leaves once its limit is passed. With 51, the value is 100 after
    // 50 ticks and 102 on the next, so the limit is 100. With 201 it is 400.
    int ticksToLeave;  // counted from the tick that entered the screen
    ScreenState next;
};

// GoogleTest finds this by the type of its argument and uses it to name the case in failures. It
// must stay in the namespace of TimeoutCase.
void PrintTo(const TimeoutCase& c, std::ostream* os)
{
    *os << "screen " << c.screen;
}

class Timeouts : public ::testing::TestWithParam<TimeoutCase> {};

// Stops one tick short of the limit and checks that the screen still stands, then runs one more. A
// limit that is off by one tick in either direction fails.
TEST_P(Timeouts, LeaveOnTheTickPastTheLimit)
{
    const TimeoutCase c = GetParam();
    atScreen(c.screen);
    // Both values differ from what the menu time-outs choose, so the choice shows up as a change.
    game.gameType = 2;
    game.christmas = 1;
    ticks(c.ticksToLeave - 1);
    ASSERT_EQ(game.screenState, c.screen);
    ASSERT_EQ(game.stateTicks, static_cast<uint32_t>(2 * (c.ticksToLeave - 1)));
    ticks(1);
    EXPECT_EQ(game.screenState, c.next);
    EXPECT_EQ(game.stateTicks, 0u);
    // The menus' time-outs choose game type 1 and the classic game.
    if (c.screen == GameTypeMenu) {
        EXPECT_EQ(game.gameType, 1);
    }
    if (c.screen == ThemeMenu) {
        EXPECT_EQ(game.christmas, 0);
    }
}

// The 201 of the two menus gives the player 400 stateTicks to choose, against 100 on the other
// screens.
INSTANTIATE_TEST_SUITE_P(Screens, Timeouts,
                         ::testing::Values(TimeoutCase{Splash, 51, Title}, TimeoutCase{Title, 51, BestScores},
                                           TimeoutCase{BestScores, 51, GameTypeMenu},
                                           TimeoutCase{GameTypeMenu, 201, ThemeMenu},
                                           TimeoutCase{ThemeMenu, 201, Playing},
                                           TimeoutCase{GameOver, 51, FinalScores},
                                           TimeoutCase{FinalScores, 51, Credits},
                                           // Credits hands over to Restart, which sets Splash in the same tick.
                                           TimeoutCase{Credits, 51, Splash}));

// --- Keys --------------------------------------------------------------------------

struct KeyCase {
    ScreenState screen;
    // The guard must be passed, not just reached: 10 ticks give 20 and are refused, 11 give 22.
    // For the theme menu, 12 ticks give 24 and 13 give 26.
    int ticksBeforeAccepted;  // guard 20: the 11th tick; guard 25: the 13th
    uint8_t code;
    ScreenState next;
    int gameType;  // after the key, or 0 when not looked at
    // Compared only when the screen is ThemeMenu. The other rows carry 0 here without its being
    // checked.
    int christmas;
};

// The code is printed through int, because a uint8_t would come out as a character.
void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << "screen " << c.screen << ", key " << int(c.code);
}

class KeyGuards : public ::testing::TestWithParam<KeyCase> {};

// Sends the same key twice, one tick before the guard is passed and right after. The refused key
// must leave no sound, so the single sound at the end belongs to the accepted one.
TEST_P(KeyGuards, RefusedUntilTheGuardIsPassed)
{
    const KeyCase c = GetParam();
    FakeHost& fake = atScreen(c.screen);
    ticks(c.ticksBeforeAccepted - 1);
    handleKey(c.code);
    ASSERT_EQ(game.screenState, c.screen);
    ASSERT_TRUE(fake.sounds.empty());
    ticks(1);
    // Remembered because the theme menu does not restart the count, so the value to expect is the
    // one at the key.
    const uint32_t atKey = game.stateTicks;
    handleKey(c.code);
    EXPECT_EQ(game.screenState, c.next);
    // An ASSERT, since the next two lines read the first element.
    ASSERT_EQ(fake.sounds.size(), 1u);
    EXPECT_EQ(fake.sounds[0].name, "SOUND01");
    EXPECT_TRUE(fake.sounds[0].dropIfBusy);
    // The theme key leaves stateTicks running; every other advance starts at 0.
    EXPECT_EQ(game.stateTicks, c.screen == ThemeMenu ? atKey : 0u);
    if (c.gameType != 0) {
        EXPECT_EQ(game.gameType, c.gameType);
    }
    if (c.screen == ThemeMenu) {
        EXPECT_EQ(game.christmas, c.christmas);
    }
}

// On the first three screens the codes 0x20, 0x00 and 0xFF all advance, whatever their direction.
// In the menus the direction decides: left gives game type 1 or the classic game, right gives type
// 2 or christmas.
INSTANTIATE_TEST_SUITE_P(Screens, KeyGuards,
                         ::testing::Values(KeyCase{Splash, 11, 0x20, Title, 0, 0},
                                           KeyCase{Title, 11, 0x00, BestScores, 0, 0},
                                           KeyCase{BestScores, 11, 0xFF, GameTypeMenu, 0, 0},
                                           KeyCase{GameTypeMenu, 11, 0x25, ThemeMenu, 1, 0},
                                           KeyCase{GameTypeMenu, 11, 0xC3, ThemeMenu, 2, 0},
                                           KeyCase{GameTypeMenu, 11, 0x41, ThemeMenu, 1, 0},
                                           KeyCase{ThemeMenu, 13, 0xC2, Playing, 0, 0},
                                           KeyCase{ThemeMenu, 13, 0x27, Playing, 0, 1}));

TEST(Keys, ClassificationOnTheLowThreeBits)
{
    // Low bits of 1 or 2 mean left and 3 or 4 mean right, whatever the upper bits: 0x41 ends in
    // 001 and 0x0C in 100. Endings of 5 and 7 steer only as 0x25 and 0x27, so 0x45, 0x2D, 0x0F and
    // 0xFF go neither way.
    const struct {
        uint8_t code;
        bool left, right;
    } cases[] = {
        {0x25, true, false},  {0x27, false, true},  {0xC1, true, false},  {0xC2, true, false},
        {0xC3, false, true},  {0xC4, false, true},  {0x31, true, false},  {0x41, true, false},
        {0x42, true, false},  {0x43, false, true},  {0x44, false, true},  {0x26, false, false},
        {0x28, false, false}, {0x20, false, false}, {0x00, false, false}, {0x45, false, false},
        {0x2D, false, false}, {0x0F, false, false}, {0xFF, false, false}, {0x0C, false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isLeftKey(c.code), c.left) << int(c.code);
        EXPECT_EQ(isRightKey(c.code), c.right) << int(c.code);
    }
    // Goes through all 256 codes, because a key that counted as both would make the menu choice
    // depend on which test comes first.
    for (int code = 0; code < 256; ++code)
        EXPECT_FALSE(isLeftKey(static_cast<uint8_t>(code)) && isRightKey(static_cast<uint8_t>(code))) << code;
}

TEST(Keys, OtherKeysInTheMenus)
{
    // Past the guard a key that steers neither way plays the sound in the game
    // type menu and changes nothing; in the theme menu it does nothing at all.
    FakeHost& fake = atScreen(GameTypeMenu, 22);
    // Not the 1 that a left key or a time-out would choose, so an unwanted choice would be seen.
    game.gameType = 2;
    handleKey(0x20);
    EXPECT_EQ(game.screenState, GameTypeMenu);
    EXPECT_EQ(game.gameType, 2);
    EXPECT_EQ(fake.sounds.size(), 1u);

    FakeHost& again = atScreen(ThemeMenu, 26);
    handleKey(0x26);
    EXPECT_EQ(game.screenState, ThemeMenu);
    EXPECT_TRUE(again.sounds.empty());
}

// Key down and key up go to the same handling. A key held for 11 ticks on the new screen therefore
// advances again when it is released.
TEST(Keys, HeldKeyAdvancesOnDownAndOnUp)
{
    atScreen(Splash);
    ticks(11);
    send(MsgKeyDown, 0x20);
    EXPECT_EQ(game.screenState, Title);
    ticks(11);
    send(MsgKeyUp, 0x20);
    EXPECT_EQ(game.screenState, BestScores);

    // A quick press advances once: the release meets the new screen's guard.
    atScreen(Splash);
    ticks(11);
    send(MsgKeyDown, 0x20);
    // The advance has just set stateTicks to 0, so this release falls under the guard of 20 and is
    // refused.
    send(MsgKeyUp, 0x20);
    EXPECT_EQ(game.screenState, Title);
}

// One key event moves one screen on. The key that leaves BestScores must not also count as a
// choice in the menu it opens, which would lead on to ThemeMenu.
TEST(Keys, BestScoresKeyStopsAtTheGameTypeMenu)
{
    atScreen(BestScores, 22);
    game.gameType = 2;
    handleKey(0x27);
    EXPECT_EQ(game.screenState, GameTypeMenu);
    EXPECT_EQ(game.gameType, 2);
}

// The event that starts the game also reaches the game's own key handling, so a right key both
// picks the theme and starts a move to the right.
TEST(Keys, ThemeKeyArmsASidewaysMoveInTheSameEvent)
{
    atScreen(ThemeMenu);
    ticks(13);
    // Set by the speed table during the 13 ticks. The countdown armed below takes this value.
    ASSERT_EQ(game.moveDelay, 5);
    handleKey(0x27);
    EXPECT_EQ(game.screenState, Playing);
    EXPECT_EQ(game.christmas, 1);
    EXPECT_EQ(game.rightCountdown, 5);
    EXPECT_EQ(game.leftCountdown, 0);
    EXPECT_EQ(game.stateTicks, 26u);

    // A countdown carried from the last game is still pending: nothing armed.
    atScreen(ThemeMenu, 26);
    // Set by hand, because no tick has run since the state was made new and the speed table has
    // not filled it in.
    game.moveDelay = 5;
    game.leftCountdown = 2;
    handleKey(0x27);
    EXPECT_EQ(game.screenState, Playing);
    EXPECT_EQ(game.rightCountdown, 0);
    EXPECT_EQ(game.leftCountdown, 2);
}

// Either direction: a pending move of either side blocks arming, so the
// release of a held key re-arms only once the first move has run out.
TEST(Keys, ReleaseArmsOnlyOnceTheFirstMoveHasRunOut)
{
    struct Side {
        const char* name;
        uint32_t key;
        // The countdown that this key arms, held as a pointer to member so that one loop body
        // serves both directions.
        uint8_t GameState::*countdown;
        // The countdown of the opposite side, which must stay at 0 throughout.
        uint8_t GameState::*other;
    };
    const Side sides[] = {
        {"left", 0x25, &GameState::leftCountdown, &GameState::rightCountdown},
        {"right", 0x27, &GameState::rightCountdown, &GameState::leftCountdown},
    };
    for (const Side& side : sides) {
        atScreen(Playing);
        game.fallingPiece.row = 3;
        game.fallingPiece.column = 3;
        ticks(1);  // the speed table sets moveDelay
        send(MsgKeyDown, side.key);
        // An ASSERT, since the counts below all start from this 5.
        ASSERT_EQ(game.*side.countdown, 5) << side.name;
        ticks(2);
        send(MsgKeyUp, side.key);
        // Two ticks took it from 5 to 3. If the release had armed the move again, it would read 5
        // here.
        EXPECT_EQ(game.*side.countdown, 3) << side.name;
        ticks(3);
        EXPECT_EQ(game.*side.countdown, 0) << side.name;
        send(MsgKeyUp, side.key);
        EXPECT_EQ(game.*side.countdown, 5) << side.name;
        EXPECT_EQ(game.*side.other, 0) << side.name;
    }
}

TEST(Keys, NothingAfterTheGame)
{
    for (const ScreenState screen : {GameOver, FinalScores, Credits, Restart}) {
        // 90 is past both key guards and still below the time-out of 100, so only the screen
        // itself can be the reason that nothing happens.
        FakeHost& fake = atScreen(screen, 90);
        handleKey(0x25);
        handleKey(0x20);
        EXPECT_EQ(game.screenState, screen);
        EXPECT_EQ(game.stateTicks, 90u);
        EXPECT_EQ(game.leftCountdown, 0);
        EXPECT_TRUE(fake.sounds.empty());
    }
}

// --- Restart ------------------------------------------------------------------------

// Restart clears the well and exactly the fields below; everything else (the
// colours, the sequence position, pending countdowns, the points towards the
// next level, the clocks and the period) is carried into the next cycle.
TEST(Restart, ResetsOnlyWhatItShould)
{
    // Fills the state with values that differ from what a restart writes, so a field that is
    // cleared by mistake, or missed, shows up in the comparison at the end.
    FakeHost& fake = atScreen(Restart, 77);
    game.gameType = 2;
    game.christmas = 1;
    // Even cells get 0, 2 or 4 and odd ones values from 217 to 253, so both low and high cell
    // codes have to be cleared.
    for (int i = 0; i < kPlayfieldCells; ++i)
        game.playfield[i] = i % 2 == 0 ? i % 6 : 215 + 2 * (i % 20);
    // Only part of the piece is reset: colour 4 and row 6 stay, while the column goes to 3 and
    // dropOffset to 0.
    game.fallingPiece = FallingPiece{4, 6, 5, 17};
    game.nextColour = 2;
    game.sequencePos = 13;
    game.leftCountdown = 3;
    game.rightCountdown = 1;
    game.gameOver = 1;
    setScore("12345");
    setLevel("07");
    game.levelNumber = 7;
    game.backdropIndex = 2;
    game.pointsSinceLevel = 999;
    game.scoreDirty = 55;
    game.highScores[5] = '3';
    game.highScoreTrailer[4] = 0x5A;
    game.idleClock = 1234;
    game.bobClock = 5678;
    game.vanishClock = 17;
    game.snowMix = 9;
    for (int i = 0; i < kSnowFlakes; ++i)
        game.snowDepth[i] = 3 * i;
    // Lies in the band from 67 to 100 ms, whose speeds differ from those of a 40 ms tick.
    game.tickPeriodMs = 70;

    // Copied with memcpy and not by assignment, so that padding bytes match too. The memcmp at the
    // end would otherwise be able to fail on bytes that belong to no field.
    GameState expected;
    std::memcpy(&expected, &game, sizeof game);
    for (CellCode& cell : expected.playfield)
        cell = kEmpty;
    expected.stateTicks = 0;
    expected.fallingPiece.dropOffset = 0;
    expected.fallingPiece.column = 3;
    expected.gameOver = 0;
    expected.screenState = Splash;
    // 7 to 11 are the score digits, 22 and 23 the level digits. The text then reads level 00 while
    // levelNumber keeps its 7. The game type menu is what sets both to 1.
    for (int i : {7, 8, 9, 10, 11, 22, 23})
        expected.scoreLine[i] = '0';
    expected.moveDelay = 2;  // the speed table of a 70 ms tick
    expected.fallStep = 5;

    // Must be a direct tick. A timer message through windowProc would also raise idleClock and
    // bobClock and break the comparison.
    ticks(1);
    EXPECT_TRUE(outerRowsEmpty());
    EXPECT_EQ(game.fallingPiece.colour, 4);
    EXPECT_EQ(game.fallingPiece.row, 6);
    EXPECT_EQ(game.nextColour, 2);
    EXPECT_EQ(game.sequencePos, 13);
    EXPECT_EQ(game.leftCountdown, 3);
    EXPECT_EQ(game.levelNumber, 7);
    EXPECT_EQ(game.gameType, 2);
    EXPECT_EQ(game.christmas, 1);
    EXPECT_EQ(game.pointsSinceLevel, 999u);
    EXPECT_EQ(std::u16string(game.scoreLine), u"Score: 00000 - Level: 00");
    EXPECT_EQ(std::memcmp(&game, &expected, sizeof game), 0) << "some other field changed";
    // Nothing drawn; the buffer goes out whole.
    ASSERT_EQ(fake.presents.size(), 1u);
    // The full size, as on each screen other than Playing.
    EXPECT_EQ(fake.presents[0].width, 240);
    EXPECT_EQ(fake.presents[0].height, 320);
}

// --- Taps -----------------------------------------------------------------------

class Taps : public ::testing::TestWithParam<ScreenState> {};

// Uses a score that would take third place, so recording is visible in the table. During a game
// the tap records, saves and moves to GameOver. On the other screens it ends the program and
// leaves the screen, its count and the unrecorded points alone.
TEST_P(Taps, EndTheProgramAndSaveOnlyDuringAGame)
{
    const ScreenState screen = GetParam();
    FakeHost& fake = atScreen(screen, 40);
    setScore("00065");
    game.scoreDirty = 65;
    send(MsgStylusDown);
    EXPECT_EQ(fake.quitCode, 0);
    if (screen == Playing) {
        EXPECT_EQ(game.screenState, GameOver);
        EXPECT_EQ(game.stateTicks, 0u);
        EXPECT_EQ(fake.saves, 1);
        EXPECT_EQ(tableScores()[2], "00065");
        // Cleared by the recording, so the score of this game cannot be entered twice.
        EXPECT_EQ(game.scoreDirty, 0);
    } else {
        // Also in GameOver: the finished game is not recorded before FinalScores.
        EXPECT_EQ(game.screenState, screen);
        EXPECT_EQ(game.stateTicks, 40u);
        EXPECT_EQ(fake.saves, 0);
        EXPECT_EQ(tableScores()[2], "00060");
        EXPECT_EQ(game.scoreDirty, 65);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, Taps,
                         ::testing::Values(Splash, Title, BestScores, GameTypeMenu, ThemeMenu, Playing, GameOver,
                                           FinalScores, Credits, Restart));

TEST(Taps, EndTheMessageLoopWithCodeZero)
{
    // Only the host is installed here, because appMain runs initGameState itself.
    FakeHost& fake = installFakeHost();
    fake.queue = {Message{MsgTimer, 1, 0}, Message{MsgTimer, 1, 0}, Message{MsgStylusDown, 0, 0},
                  Message{MsgTimer, 1, 0}};
    EXPECT_EQ(appMain(), 0);
    // Two ticks of 2 each make 4. A third delivered tick would make it 6.
    EXPECT_EQ(game.stateTicks, 4u) << "the tick after the tap is never delivered";
}

// --- The tick -----------------------------------------------------------------------

TEST(Tick, SpeedTableBands)
{
    // Tests both sides of each band edge: 40 and 41, 50 and 51, 66 and 67, 100 and 101. The move
    // delay shrinks as ticks grow longer, so the wait stays near 200 ms at the upper edges: 5
    // times 40, 4 times 50, 3 times 66, 2 times 100.
    const struct {
        uint32_t period;
        int moveDelay, fallStep;
    } cases[] = {{0, 5, 3},  {40, 5, 3},  {41, 4, 3},  {50, 4, 3},  {51, 3, 4},
                 {66, 3, 4}, {67, 2, 5},  {100, 2, 5}, {101, 1, 6}, {100000, 1, 6}};
    for (const auto& c : cases) {
        installFakeHost();
        game.tickPeriodMs = c.period;
        applySpeedTable();
        EXPECT_EQ(game.moveDelay, c.moveDelay) << c.period;
        EXPECT_EQ(game.fallStep, c.fallStep) << c.period;
    }
}

// Each refused tick lengthens the period by 5 ms and re-arms the timer; the
// next tick that passes the guard reads the table at the new period.
TEST(Tick, RefusedTicksMoveThroughTheBands)
{
    // The period starts at 40 and grows by 5 per refusal: 3 refusals give 55, and 13 give 105.
    const struct {
        int refused;
        uint32_t period;
        int moveDelay, fallStep;
    } cases[] = {{1, 45, 4, 3}, {3, 55, 3, 4}, {6, 70, 2, 5}, {13, 105, 1, 6}};
    for (const auto& c : cases) {
        FakeHost& fake = atScreen(Splash);
        // Stands for a frame still in the making. The tests set and clear it by hand, so the
        // number of refusals is exact.
        game.busy = 1;
        ticks(c.refused);
        EXPECT_EQ(game.tickPeriodMs, c.period);
        // One new timer setting per refusal, no more and no fewer. As an ASSERT it also protects
        // the call to back() below.
        ASSERT_EQ(fake.timerPeriods.size(), static_cast<size_t>(c.refused));
        EXPECT_EQ(fake.timerPeriods.back(), c.period);
        EXPECT_TRUE(fake.presents.empty());
        // The screen's time runs on through refused ticks, so slow drawing does not stretch the
        // time-outs.
        EXPECT_EQ(game.stateTicks, static_cast<uint32_t>(2 * c.refused));
        game.busy = 0;
        ticks(1);
        EXPECT_EQ(game.moveDelay, c.moveDelay) << c.period;
        EXPECT_EQ(game.fallStep, c.fallStep) << c.period;
        EXPECT_EQ(fake.presents.size(), 1u);
    }
}

// A tick that is refused, or gets no drawing context, still counts its two
// stateTicks and still runs the level-up rule, but runs no screen.
TEST(Tick, WithoutAFrameStillCountsAndLevelsUp)
{
    for (const bool refused : {true, false}) {
        // The next tick makes 102, past the Splash limit of 100. If the screen's handler ran, it
        // would go to Title, so staying on Splash proves that it did not.
        FakeHost& fake = atScreen(Splash, 100);
        game.pointsSinceLevel = 1001;
        game.busy = refused ? 1 : 0;
        fake.drawingContext = false;
        ticks(1);
        EXPECT_EQ(game.stateTicks, 102u) << refused;
        EXPECT_EQ(game.screenState, Splash) << "no handler, so no time-out";
        EXPECT_EQ(game.levelNumber, 2) << refused;
        EXPECT_EQ(game.pointsSinceLevel, 0u) << refused;
        // A refused tick must leave the flag alone, since it belongs to the frame that set it. A
        // tick that found no drawing context must not leave it set, or later ticks would be
        // refused.
        EXPECT_EQ(game.busy, refused ? 1u : 0u);
        // The number of contexts taken and not given back. It must be 0 both after the failed tick
        // and after the drawn one below.
        EXPECT_EQ(fake.contextsHeld, 0);
        EXPECT_TRUE(fake.presents.empty());

        game.busy = 0;
        fake.drawingContext = true;
        ticks(1);
        // The time-out was only put off: the first tick that can draw sees 104 and leaves.
        EXPECT_EQ(game.screenState, Title);
        EXPECT_EQ(fake.contextsHeld, 0);
    }
}

TEST(Tick, PresentFrameSizes)
{
    // Only Playing sends the smaller 180 by 250 copy, and then only when stateTicks is not a
    // multiple of 32. At 0, 32 and 96 the full buffer goes out, which refreshes the part outside
    // that area.
    const struct {
        ScreenState screen;
        uint32_t stateTicks;
        int width, height;
    } cases[] = {
        {Playing, 2, 180, 250},    {Playing, 34, 180, 250},   {Playing, 0, 240, 320},
        {Playing, 32, 240, 320},   {Playing, 96, 240, 320},   {Splash, 2, 240, 320},
        {Title, 2, 240, 320},      {BestScores, 2, 240, 320}, {GameTypeMenu, 2, 240, 320},
        {ThemeMenu, 2, 240, 320},  {GameOver, 2, 240, 320},   {FinalScores, 2, 240, 320},
        {Credits, 2, 240, 320},    {Restart, 2, 240, 320},
    };
    for (const auto& c : cases) {
        FakeHost& fake = atScreen(c.screen, c.stateTicks);
        // Called directly, so stateTicks is the value from the table and has not been raised by a
        // tick.
        presentFrame();
        ASSERT_EQ(fake.presents.size(), 1u);
        EXPECT_EQ(fake.presents[0].destX, 0);
        EXPECT_EQ(fake.presents[0].destY, 20);
        EXPECT_EQ(fake.presents[0].width, c.width) << c.screen << " " << c.stateTicks;
        EXPECT_EQ(fake.presents[0].height, c.height) << c.screen << " " << c.stateTicks;
    }
}

// The key that picks the theme leaves stateTicks at 26 or more, so the first
// frames of that game go out as partial copies until a multiple of 32.
TEST(Tick, GameStartedByKeyPresentsPartialFrames)
{
    FakeHost& fake = atScreen(ThemeMenu);
    ticks(13);
    handleKey(0x25);
    // Drops the frames of the 13 menu ticks, so that index 0 is the first frame of the game.
    fake.presents.clear();
    ticks(4);
    ASSERT_EQ(fake.presents.size(), 4u);
    EXPECT_EQ(fake.presents[0].width, 180);  // stateTicks 28
    EXPECT_EQ(fake.presents[1].width, 180);  // 30
    EXPECT_EQ(fake.presents[2].width, 240);  // 32
    EXPECT_EQ(fake.presents[3].width, 180);  // 34
}

// The last game frame and the first overlay are drawn in the same tick.
TEST(Tick, GameOverOverlayJoinsTheLastFrame)
{
    atScreen(Playing, 300);
    // Blocks the way of the new piece. With the offset at 21, one fall step of 3 takes it to 24,
    // and this single tick ends the game.
    game.playfield[7 + 3] = 1;
    game.fallingPiece.dropOffset = 21;
    game.fallStep = 3;
    ticks(1);
    EXPECT_EQ(game.gameOver, 1);
    EXPECT_EQ(game.screenState, GameOver);
    // The overlay's count starts in this tick at 0 and not at 2, as the tick had added its 2
    // before the screen changed.
    EXPECT_EQ(game.stateTicks, 0u);
}

// --- The event table ----------------------------------------------------------------

TEST(Events, EveryMessageRaisesTheDrawingClocks)
{
    // Codes that windowProc answers itself give 0. Paint and the two codes that have no name here
    // come back with 7.
    const struct {
        uint32_t code;
        intptr_t result;
    } cases[] = {
        {MsgClose, 0}, {MsgDestroy, 0}, {MsgKeyDown, 0}, {MsgKeyUp, 0}, {MsgTimer, 0},
        {MsgStylusDown, 0}, {MsgPaint, 7}, {0x0200, 7}, {0x1234, 7},
    };
    for (const auto& c : cases) {
        FakeHost& fake = atScreen(Splash);
        fake.drawingContext = false;  // keep the tick's own drawing out of it
        game.idleClock = 10;
        game.bobClock = 20;
        // The same wParam goes with each code. As a key, 0x20 is refused here, because Splash has
        // just begun and its guard is not passed.
        EXPECT_EQ(windowProc(Message{c.code, 0x20, 0}), c.result) << c.code;
        EXPECT_EQ(game.idleClock, 11) << c.code;
        EXPECT_EQ(game.bobClock, 21) << c.code;
        const bool quits = c.code == MsgDestroy || c.code == MsgStylusDown;
        // -1 means that no quit was asked for. The close message keeps it at -1, while destroy and
        // the tap set it to 0.
        EXPECT_EQ(fake.quitCode, quits ? 0 : -1) << c.code;
    }
}

// The close message is answered and dropped, so the loop goes on to the timer message after it.
// Only destroy ends the loop.
TEST(Events, CloseIsRefusedAndDestroyEndsTheLoop)
{
    FakeHost& fake = installFakeHost();
    fake.queue = {Message{MsgClose, 0, 0}, Message{MsgTimer, 7, 0}, Message{MsgDestroy, 0, 0},
                  Message{MsgTimer, 1, 0}};
    EXPECT_EQ(appMain(), 0);
    EXPECT_EQ(game.stateTicks, 2u) << "the tick after the close ran, whatever its timer id";
    // The last timer message is still waiting, which shows that the loop stopped at destroy.
    EXPECT_EQ(fake.queue.size(), 1u);
}

// --- Start-up -------------------------------------------------------------------

struct StartCase {
    // Also becomes part of the test's name, where GoogleTest takes only letters, digits and
    // underscores, hence "minus_1".
    const char* name;
    // What the host answers at each step: whether another instance is found, whether the window
    // class registers, and whether the window is created.
    bool running, registers, creates;
    // The answer of the window check. Only 1 lets the start go on. 0, 2 and -1 all end it, so it
    // is not a plain test for non-zero.
    int check;
    // The host calls expected, in this order. The list ends at the step that failed, which shows
    // that nothing after it was tried.
    std::vector<std::string> calls;
    bool initialised;  // initGameState ran and read the file
    bool started;      // back buffer made, timer set
};

void PrintTo(const StartCase& c, std::ostream* os)
{
    *os << c.name;
}

class StartUp : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartUp, EachPathEndsWithCodeZeroAndDoesOnlyItsShare)
{
    const StartCase& c = GetParam();
    FakeHost& fake = installFakeHost();
    // A saved file whose best score shows whether it was read.
    game.highScores[5] = '9';
    uint8_t block[kScoreBlockBytes];
    highScoreBlock(block);
    fake.file = std::vector<uint8_t>(block, block + kScoreBlockBytes);
    loadProgramDefaults();
    fake.runningInstance = c.running;
    fake.classRegisters = c.registers;
    fake.windowCreates = c.creates;
    fake.windowCheck = c.check;
    // Fills the buffer with a value that making the back buffer replaces. Its first byte then
    // tells whether the start got that far.
    std::memset(backBuffer, 0x55, kBufferBytes);

    EXPECT_EQ(appMain(), 0);
    EXPECT_EQ(fake.calls, c.calls);
    // On the path without initialisation the screen keeps the 0 it had, and so do the width and
    // height below.
    EXPECT_EQ(game.screenState, c.initialised ? Splash : 0);
    EXPECT_EQ(game.highScores[5], c.initialised ? u'9' : u'0');
    EXPECT_EQ(game.screenWidth, c.initialised ? 240 : 0);
    EXPECT_EQ(game.screenHeight, c.initialised ? 320 : 0);
    EXPECT_EQ(backBuffer[0] != 0x55, c.started);
    // A full start sets the timer once, at 40 ms. The paths that stop early must not set it at
    // all.
    EXPECT_EQ(fake.timerPeriods, c.started ? std::vector<uint32_t>{40} : std::vector<uint32_t>{});
    // Starting up may read the file but must not write it, not even on a full start.
    EXPECT_EQ(fake.saves, 0);
}

// Shared by the three cases in which the window exists but its check gives something other than 1.
const std::vector<std::string> kUpToCheck = {"findRunningInstance", "registerWindowClass", "createWindow",
                                             "checkWindow"};

// The paths are in the order in which start-up can stop. A refused class leaves the state
// untouched, while a failed window finds it already initialised, so initGameState runs between
// registering the class and giving up on the window.
INSTANTIATE_TEST_SUITE_P(
    Paths, StartUp,
    ::testing::Values(StartCase{"another_instance", true, true, true, 1, {"findRunningInstance"}, false, false},
                      StartCase{"class_refused",
                                false,
                                false,
                                true,
                                1,
                                {"findRunningInstance", "registerWindowClass"},
                                false,
                                false},
                      StartCase{"no_window",
                                false,
                                true,
                                false,
                                1,
                                {"findRunningInstance", "registerWindowClass", "createWindow"},
                                true,
                                false},
                      StartCase{"check_answers_0", false, true, true, 0, kUpToCheck, true, false},
                      StartCase{"check_answers_2", false, true, true, 2, kUpToCheck, true, false},
                      StartCase{"check_answers_minus_1", false, true, true, -1, kUpToCheck, true, false},
                      StartCase{"all_well",
                                false,
                                true,
                                true,
                                1,
                                {"findRunningInstance", "registerWindowClass", "createWindow", "checkWindow",
                                 "showWindow", "updateWindow"},
                                true,
                                true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
