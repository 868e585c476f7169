// The games a replay would enter on the board: the rule of what a game is and
// which are kept, checked step by step; then whole replays, whose verdict
// must be what the sim's own dumps show at each game over.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "replay/verdict.h"
#include "tests/support/board_games.h"
#include "tests/support/run_process.h"
#include "tests/support/sim_games.h"
#include "tests/support/score_text.h"

using Json = nlohmann::json;

namespace {

// --- What a game is, and which are kept -------------------------------------------

struct Step {
    ScreenState screen;
    // The defaults let a step that only changes the screen be written as {Title} or {Playing}.
    int gameType = 1;
    int christmas = 0;
    const char* score = "00000";
    // The total handed to watchGame, not the length of the step. Of these only the one at the
    // change from Playing to GameOver reaches the expected results, so the other steps may leave
    // it at 0.
    uint64_t ticks = 0;
};

// The level is not listed, because every step sets the same one.
struct Kept {
    int gameType;
    bool christmas;
    int32_t score;
    uint64_t endTick;
};

TEST(GameWatch, KeepsTheBestScoredGameOfEachModeInTheOrderPlayed)
{
    // A game counts as played when GameOver comes straight after Playing, and only the first
    // GameOver step sets its end: 91, not 92. A score of zero is played but not kept. A mode is
    // the game type together with the christmas flag. In the case of modes apart, type 1 without
    // christmas scores 50 at tick 100 and 80 at tick 300; the better game replaces the first and
    // moves behind the christmas game of tick 200, so the kept ones end at 200, 300 and 400.
    const struct {
        const char* name;
        std::vector<Step> steps;
        std::vector<Kept> kept;
        uint64_t played;
    } cases[] = {
        {"one game",
         {{Title}, {Playing, 1, 0, "00000", 10}, {Playing, 1, 0, "00120", 90}, {GameOver, 1, 0, "00120", 91},
          {GameOver, 1, 0, "00120", 92}, {FinalScores, 1, 0, "00120", 140}},
         {{1, false, 120, 91}},
         1},
        {"a game that scored nothing enters nothing", {{Playing}, {GameOver, 2, 1, "00000", 50}}, {}, 1},
        {"of equal scores the earlier stays",
         {{Playing}, {GameOver, 2, 0, "00500", 100}, {Title}, {Playing}, {GameOver, 2, 0, "00500", 300}},
         {{2, false, 500, 100}},
         2},
        {"a better game later takes the place",
         {{Playing}, {GameOver, 2, 1, "00300", 100}, {Title}, {Playing}, {GameOver, 2, 1, "00301", 300}},
         {{2, true, 301, 300}},
         2},
        {"modes apart, in the order their kept games were played",
         {{Playing}, {GameOver, 1, 0, "00050", 100}, {Playing}, {GameOver, 1, 1, "00070", 200}, {Playing},
          {GameOver, 1, 0, "00080", 300}, {Playing}, {GameOver, 2, 0, "99999", 400}},
         {{1, true, 70, 200}, {1, false, 80, 300}, {2, false, 99999, 400}},
         4},
        {"game over without play before it", {{Title}, {GameOver, 1, 0, "00400", 20}}, {}, 0},
        {"play left for another screen", {{Playing}, {Title}, {GameOver, 1, 0, "00400", 20}}, {}, 0},
    };
    for (const auto& c : cases) {
        // All cases share the one global game, so the defaults are loaded again before each, and
        // each gets a watch of its own.
        loadProgramDefaults();
        GameWatch watch;
        for (const Step& step : c.steps) {
            game.screenState = step.screen;
            game.gameType = static_cast<uint8_t>(step.gameType);
            game.christmas = static_cast<uint8_t>(step.christmas);
            setScore(step.score);
            setLevel("07");
            // The watch is handed only the tick and takes the rest from the global game, so every
            // field has to be set before this call.
            watchGame(watch, step.ticks);
        }
        const ReplayVerdict verdict = verdictOf(watch);
        EXPECT_EQ(verdict.played, c.played) << c.name;
        // Stops the test on a wrong count, because the loop below uses the same index into c.kept.
        ASSERT_EQ(verdict.count, static_cast<int>(c.kept.size())) << c.name;
        for (int i = 0; i < verdict.count; ++i) {
            EXPECT_EQ(verdict.games[i].gameType, c.kept[i].gameType) << c.name << " " << i;
            EXPECT_EQ(verdict.games[i].christmas, c.kept[i].christmas) << c.name << " " << i;
            EXPECT_EQ(verdict.games[i].score, c.kept[i].score) << c.name << " " << i;
            // The level was set as the text "07" and must come back as the number 7.
            EXPECT_EQ(verdict.games[i].level, 7) << c.name << " " << i;
            EXPECT_EQ(verdict.games[i].endTick, c.kept[i].endTick) << c.name << " " << i;
        }
    }
    // Numbers are printed without leading zeros: 1234 and 3, where the game's own score line shows
    // 01234 and 03.
    EXPECT_EQ(verdictLine(VerdictGame{.gameType = 2, .christmas = true, .score = 1234, .level = 3, .endTick = 5678}),
              "game type 2, christmas well: score 1234, level 3, ended at tick 5678");
}

// --- Whole replays against the sim's dumps -----------------------------------------

// Judges the replay, then has the sim dump it often, and at every kept
// game's end tick and the tick before after every line: the first dump of
// each game over then shows the very tick the verdict names.
void expectVerdictIsTheSims(const std::vector<ReplayEvent>& events, const std::string& name)
{
    std::istringstream in(replayText(events));
    const VerdictResult result = verdictOfReplay(in);
    // A failed ASSERT leaves only this helper, so a caller that loops over seeds still tries the
    // next one.
    ASSERT_EQ(result.status, VerdictStatus::Games) << name << ": " << errorLine(result.error);

    // For a kept game that ended at tick 91 this holds 90 and 91. The dump at 90 still shows play
    // and the one at 91 the game over, so the end read from the dumps is exact.
    std::set<uint64_t> fine;
    for (int i = 0; i < result.verdict.count; ++i) {
        fine.insert(result.verdict.games[i].endTick - 1);
        fine.insert(result.verdict.games[i].endTick);
    }
    // Given as a plain script and not with --replay, because a replay may not hold dump lines.
    // Both texts come from the same events, so both runs play the same games.
    const ProcessResult sim = runProcess({WOBBLIX_SIM, "-"}, dumpedText(events, 40, fine));
    ASSERT_EQ(sim.exitCode, 0) << name << ": " << sim.err;
    const std::vector<VerdictGame> games = gamesInDumps(sim.out);
    // Games that were not kept are compared by their number alone; the kept ones are compared line
    // by line below.
    EXPECT_EQ(result.verdict.played, games.size()) << name;
    EXPECT_EQ(verdictLines(result.verdict), keptLines(games)) << name;
}

TEST(ReplayVerdict, OfLongRandomReplaysIsWhatTheSimShowsAtEachGameOver)
{
    // Fixed seeds give the same replays on each run, and the seed in the name tells which one
    // failed.
    for (uint32_t seed : {7u, 1001u, 424242u})
        expectVerdictIsTheSims(randomReplay(seed, 60000), "seed " + std::to_string(seed));
}

TEST(ReplayVerdict, OfAMillionIdleTicksIsHundredsOfSelfPlayedGamesAndEachModeOnce)
{
    // One line with the most ticks a replay may hold and no input at all, so any game in it was
    // started by the program itself.
    const std::vector<ReplayEvent> idle = {{"tick", 1000000, ""}};
    std::istringstream in(replayText(idle));
    const VerdictResult result = verdictOfReplay(in);
    ASSERT_EQ(result.status, VerdictStatus::Games) << errorLine(result.error);
    // Only a lower bound; the helper below compares the exact number with the sim's dumps.
    EXPECT_GE(result.verdict.played, 200u);
    expectVerdictIsTheSims(idle, "idle");
}

TEST(ReplayVerdict, RefusesAReplayWithoutAScoredGameAndReportsAFailedCheck)
{
    const struct {
        const char* name;
        const char* replay;
        VerdictStatus status;
        const char* error;
    } cases[] = {
        {"no game at all", "tick 100\n", VerdictStatus::Refused,
         "wobblix-sim: the replay holds no game with a score above zero"},
        {"a check that does not hold", "tick 100\ncheck ticks 99\ntick 5000\n", VerdictStatus::CheckFailed,
         "wobblix-sim: line 2: check failed: ticks is 100, expected 99"},
        {"an event after the end", "tick 100\ntap\ntick\n", VerdictStatus::Refused,
         "wobblix-sim: line 3: 'tick' after the program has ended"},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.replay);
        const VerdictResult result = verdictOfReplay(in);
        EXPECT_EQ(result.status, c.status) << c.name;
        EXPECT_EQ(errorLine(result.error), c.error) << c.name;
        const ProcessResult sim = runProcess({WOBBLIX_SIM, "--replay", "-"}, c.replay);
        // The exit code keeps the same distinction: 3 for a check that does not hold, 2 for a
        // refusal.
        EXPECT_EQ(sim.exitCode, c.status == VerdictStatus::CheckFailed ? 3 : 2) << c.name;
        EXPECT_EQ(sim.err, std::string(c.error) + "\n") << c.name;
        EXPECT_EQ(sim.out, "") << c.name;
    }
}

TEST(ReplayVerdict, TheSimPrintsTheKeptGamesOneALine)
{
    const std::string replay = replayText(randomReplay(99, 30000));
    std::istringstream in(replay);
    const VerdictResult result = verdictOfReplay(in);
    // Needs a seed whose replay holds at least one game with a score above zero; otherwise the
    // replay is refused and there are no lines to compare.
    ASSERT_EQ(result.status, VerdictStatus::Games) << errorLine(result.error);
    std::string expected;
    for (const std::string& line : verdictLines(result.verdict))
        expected += line + "\n";
    TempDir dir;
    writeFileBytes(dir / "run.wob", replay);
    const ProcessResult sim = runProcess({WOBBLIX_SIM, "--replay", (dir / "run.wob").string()});
    EXPECT_EQ(sim.exitCode, 0) << sim.err;
    // Compares the whole output, so the order of the games counts and nothing else may be printed
    // around them.
    EXPECT_EQ(sim.out, expected);
    EXPECT_EQ(sim.err, "");
}

}  // namespace
