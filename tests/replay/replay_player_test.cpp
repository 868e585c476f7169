// Watching a replay: which replays are refused and in what words, the pace of
// the messages, pausing, and that a replay plays to the very state the sim
// reaches with it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "replay/player.h"
#include "shell/app.h"
#include "shell/score_file.h"
#include "tests/support/fake_host.h"
#include "tests/support/run_process.h"

using Json = nlohmann::json;

namespace {

// The whole script is parsed here, before any message is asked for, so a refusal shows as a false
// return with its words in `error`.
bool load(ReplayPlayer& player, const std::string& script, std::string& error)
{
    std::istringstream in(script);
    return player.load(in, error);
}

// Each script goes to the player and, on standard input, to the sim run with --replay. The sim
// must leave with exit code 2, and its standard error must be the player's error plus a newline,
// so a change of wording on one side alone breaks the test.
TEST(ReplayPlayer, RefusesWhatTheSimRefusesAsAReplayInTheSimsOwnWords)
{
    const struct {
        const char* name;
        const char* script;
    } cases[] = {
        {"an unknown command", "tick 3\nwobble\n"},
        {"a count out of range", "tick 0\n"},
        {"a bad key", "down 0x100\n"},
        {"an unknown field", "set colourful 3\n"},
        {"a tick after the tap", "tick\ntap\n# over\ncheck ended true\ntick\n"},
        {"a key after the end", "destroy\ncheck exitCode 0\ndown left\n"},
        {"a line the recorder never writes", "tick\nset score 00100\n"},
    };
    for (const auto& c : cases) {
        ReplayPlayer player;
        std::string error;
        EXPECT_FALSE(load(player, c.script, error)) << c.name;
        const ProcessResult sim = runProcess({WOBBLIX_SIM, "--replay", "-"}, c.script);
        EXPECT_EQ(sim.exitCode, 2) << c.name;
        EXPECT_EQ(error + "\n", sim.err) << c.name;
    }
    // A script that must load, so that the refusals above cannot come from a player that turns
    // everything down. It also shows that a check may follow the tap that ends the run, where a
    // tick may not.
    ReplayPlayer player;
    std::string error;
    EXPECT_TRUE(load(player, "# fine\ntick 2\nclose\ntap\ncheck ended true\n", error)) << error;
}

// Drains the player at `nowUs`: the messages due then.
std::vector<Message> due(ReplayPlayer& player, uint64_t nowUs)
{
    // Taking a message uses it up, so a second call at the same time gives only what the first
    // left. The tests therefore call this with times that never go back.
    std::vector<Message> out;
    Message m{};
    while (player.next(nowUs, m))
        out.push_back(m);
    return out;
}

TEST(ReplayPlayer, TimerMessagesComeAPeriodApartAndTheRestAtOnce)
{
    // The period is 40 ms divided by the speed, in whole microseconds: at speed 3, 40000 / 3 gives
    // 13333.
    const struct {
        int speed;
        uint64_t periodUs;
    } cases[] = {{1, 40000}, {2, 20000}, {3, 13333}, {16, 2500}};
    for (const auto& c : cases) {
        installFakeHost();
        ReplayPlayer player;
        std::string error;
        // Nine messages in all: two plain ones, three ticks, three keys and a last tick. Only the
        // four ticks wait for the clock; the others come out along with whatever stands before
        // them.
        ASSERT_TRUE(load(player, "msg 2\ntick 3\ndown left\nup left\nup 0x41\ntick\n", error)) << error;
        player.setSpeed(c.speed);
        player.setTimer(40, 1000000);
        const uint64_t t0 = 1000000;
        EXPECT_EQ(due(player, t0).size(), 2u) << c.speed;  // the two messages before the first tick
        EXPECT_EQ(player.waitUs(t0), static_cast<int64_t>(c.periodUs));
        // One microsecond short of the period still gives nothing, which pins the tick to its
        // exact time.
        EXPECT_TRUE(due(player, t0 + c.periodUs - 1).empty());
        EXPECT_EQ(due(player, t0 + c.periodUs).size(), 1u);
        EXPECT_EQ(due(player, t0 + 2 * c.periodUs).size(), 1u);
        // The third tick, then the keys straight after it.
        const std::vector<Message> last = due(player, t0 + 3 * c.periodUs);
        ASSERT_EQ(last.size(), 4u) << c.speed;
        EXPECT_EQ(last[0].code, MsgTimer);
        EXPECT_EQ(last[1].code, MsgKeyDown);
        EXPECT_EQ(last[1].wParam, 0x25u);
        EXPECT_EQ(last[2].code, MsgKeyUp);
        EXPECT_EQ(last[2].wParam, 0x25u);
        EXPECT_EQ(last[3].code, MsgKeyUp);
        EXPECT_EQ(last[3].wParam, 0x41u);
        EXPECT_FALSE(player.over());
        EXPECT_EQ(due(player, t0 + 4 * c.periodUs).size(), 1u);
        EXPECT_TRUE(player.over());
        // With the script used up there is no next time to wait for, and -1 says so.
        EXPECT_EQ(player.waitUs(t0 + 5 * c.periodUs), -1);
        EXPECT_EQ(player.counters().ticks, 4u);
        EXPECT_EQ(player.counters().messages, 9u);
    }
}

TEST(ReplayPlayer, ALateOrPausedPlayerGivesOneTickNotABurstButKeepsAFastPace)
{
    installFakeHost();
    ReplayPlayer player;
    std::string error;
    ASSERT_TRUE(load(player, "tick 10\n", error));
    player.setTimer(40, 0);
    EXPECT_EQ(due(player, 40000).size(), 1u);
    // A stall of five periods: one tick, and the next a period after it.
    EXPECT_EQ(due(player, 240000).size(), 1u);
    EXPECT_TRUE(due(player, 279999).empty());
    EXPECT_EQ(due(player, 280000).size(), 1u);

    player.setPaused(true, 290000);
    EXPECT_TRUE(due(player, 500000).empty());
    EXPECT_EQ(player.waitUs(500000), -1);
    EXPECT_FALSE(player.over());
    // The pause began 10 ms into a period, yet the next tick comes a full 40 ms after the resume,
    // at 540000, and not after the 30 ms that were left.
    player.setPaused(false, 500000);
    EXPECT_TRUE(due(player, 539999).empty());
    EXPECT_EQ(due(player, 540000).size(), 1u);

    // At 16 times a tick up to 40 ms late is caught up at once, so coarse
    // waits do not slow the pace; a longer stall starts afresh.
    ReplayPlayer fast;
    ASSERT_TRUE(load(fast, "tick 100\n", error));
    fast.setSpeed(16);
    fast.setTimer(40, 0);
    // The tick due at 2500 is taken at 3500, but the next stays due at 5000 and does not slip to
    // 6000.
    EXPECT_EQ(due(fast, 2500 + 1000).size(), 1u);  // a wait that overslept
    EXPECT_EQ(due(fast, 5000).size(), 1u);          // still on the 2.5 ms grid
    // The ticks due at 7500, 10000 and so on up to 35000 make twelve, and the next falls at 37500.
    EXPECT_EQ(due(fast, 5000 + 30000).size(), 12u); // 30 ms behind: caught up
    EXPECT_TRUE(due(fast, 37499).empty());
    // The tick due at 37500 is now later than the 40 ms limit, so the missed ones are dropped and
    // the next is due at 90000, a period from now.
    EXPECT_EQ(due(fast, 37500 + 50000).size(), 1u); // 50 ms behind: afresh
    EXPECT_TRUE(due(fast, 87500 + 2499).empty());
    EXPECT_EQ(due(fast, 87500 + 2500).size(), 1u);

    // The tick guard's longer period counts from the moment it is set.
    player.setTimer(45, 550000);
    // Under the old period the next tick would have come at 580000, so silence up to here shows
    // that the new timer replaced that time.
    EXPECT_TRUE(due(player, 594999).empty());
    EXPECT_EQ(due(player, 595000).size(), 1u);
}

// --- The same game as in the sim ------------------------------------------------------

ReplayPlayer* watching = nullptr;
// Pretend time in microseconds, moved on only by getMessage below. It is a global, like the player
// being watched, because the host's callbacks capture nothing.
uint64_t clockUs = 0;
Host watchHost;

// Plays a script through the real game as the desktop does, with a clock
// that jumps to each message's time, and answers the sim's dump keys of
// the game's state at the end.
Json watch(ReplayPlayer& player, const std::string& script, int speed)
{
    // The fake host has to be installed before host() is copied below, so that the callbacks not
    // replaced there are the fake's.
    installFakeHost();
    std::string error;
    EXPECT_TRUE(load(player, script, error)) << error;
    player.setSpeed(speed);
    watching = &player;
    clockUs = 0;
    watchHost = host();
    watchHost.setTimer = [](uint32_t periodMs) { watching->setTimer(periodMs, clockUs); };
    watchHost.postQuit = [](int code) { watching->gameEnded(code); };
    watchHost.getDrawingContext = [] { return watching->drawingContext(); };
    // Every attempt to open the score file fails, so no saved scores can get into the state that
    // is compared.
    watchHost.openScoreFile = [](ScoreFileMode) { return false; };
    // Hands over a message that is due, or else jumps the clock by exactly the wait and asks
    // again. Three ticks at speed 1 from a timer set at 0 thus come at 40000, 80000 and 120000
    // with no real delay. The wait must be above zero whenever nothing is due, or the loop would
    // spin. Nothing pauses the player here, so a negative wait means the script is done, and 0
    // ends the game's message loop.
    watchHost.getMessage = [](Message* out) {
        for (;;) {
            if (watching->next(clockUs, *out))
                return 1;
            const int64_t wait = watching->waitUs(clockUs);
            if (wait < 0)
                return 0;
            clockUs += static_cast<uint64_t>(wait);
        }
    };
    installHost(&watchHost);
    appMain();
    // This must hold after a failed check too, since the test of checks runs such scripts through
    // here.
    EXPECT_TRUE(player.over());
    // The player belongs to the caller and may be gone soon after this returns, so the pointer is
    // not kept.
    watching = nullptr;

    uint8_t block[kScoreBlockBytes];
    highScoreBlock(block);
    // Apart from clockUs, each key must be one that the sim's dump also has: the test below looks
    // them up in a const Json, where asking for a missing key is not allowed.
    Json j;
    j["highScoreBlock"] = blockHex(block);
    j["screenState"] = game.screenState;
    j["stateTicks"] = game.stateTicks;
    j["playfield"] = std::vector<int32_t>(game.playfield, game.playfield + kPlayfieldCells);
    j["idleClock"] = game.idleClock;
    j["bobClock"] = game.bobClock;
    j["tickPeriodMs"] = game.tickPeriodMs;
    j["busy"] = game.busy;
    j["moveDelay"] = game.moveDelay;
    j["leftCountdown"] = game.leftCountdown;
    // Takes a fixed number of units, all but the last, instead of stopping at a zero, so the whole
    // line is compared.
    j["scoreLine"] = std::string(game.scoreLine, game.scoreLine + kScoreLineUnits - 1);
    j["ticks"] = player.counters().ticks;
    j["messages"] = player.counters().messages;
    j["ended"] = player.counters().ended;
    j["clockUs"] = clockUs;
    return j;
}

// For callers that want only the end state; the other form leaves them the player, to ask about
// its checks.
Json watch(const std::string& script, int speed)
{
    ReplayPlayer player;
    return watch(player, script, speed);
}

TEST(ReplayPlayer, AScriptPlaysToTheStateTheSimReaches)
{
    const struct {
        const char* name;
        std::string script;
        uint64_t ticks;  // at 40 ms each, before the guard lengthens any
    } cases[] = {
        {"into a game by key", "tick 11\ndown space\nup space\ntick 11\ndown space\nup space\ntick 11\n"
                               "down space\nup space\ntick 11\ndown left\ntick 13\ndown right\nup right\nmsg 5\ntick 72\n",
         129},
        {"ticks without a context", "tick 40\nnodc 3\ntick\nnodc\n", 45},
        {"the table it starts from", "set highScoreBlock " + std::string(398, 'b') + "\ntick 40\n", 40},
        {"a tap ends it", "tick 60\ndown space\nup space\ntick 30\ntap\ncheck ended true\n", 90},
    };
    // The same script runs in the sim, with a dump to standard output added at its end. The tick
    // counts in the table include those without a context: 40 + 3 + 1 + 1 makes 45.
    for (const auto& c : cases) {
        const Json watched = watch(c.script, 1);
        const ProcessResult sim = runProcess({WOBBLIX_SIM, "-"}, std::string(c.script) + "dump -\n");
        ASSERT_EQ(sim.exitCode, 0) << c.name << ": " << sim.err;
        const Json dump = Json::parse(sim.out);
        for (const auto& [key, value] : watched.items()) {
            if (key != "clockUs") {
                EXPECT_EQ(dump[key], value) << c.name << ": " << key;
            }
        }
        // Real time: a period per tick, the guard's longer ones included.
        EXPECT_GE(watched["clockUs"].get<uint64_t>(), c.ticks * 40000) << c.name;
        // Speed changes when the ticks come, not how many the game gets, so 16 times must end on
        // the same count.
        EXPECT_EQ(watch(c.script, 16)["stateTicks"], watched["stateTicks"]) << c.name;
    }
}

// A check that fails stops the run, so `checks` counts up to and including it: in "a wrong count"
// the second check is never reached and the count is 1. The sim marks a failed check with exit
// code 3, apart from the 2 it gives for a refused script.
TEST(ReplayPlayer, ChecksCompareAsTheSimsAndAFailedOneIsTheLastLine)
{
    const struct {
        const char* name;
        std::string script;
        int checks;
        bool holds;
    } cases[] = {
        {"counts and flags after the end",
         "tick 3\nmsg 2\ncheck ticks 3\ncheck messages 5\ncheck ended false\ntap\ncheck ended true\n"
         "check exitCode 0\n",
         5, true},
        {"the table in either case",
         "set highScoreBlock " + std::string(398, 'A') + "\ncheck highScoreBlock " + std::string(398, 'a') + "\n", 1, true},
        {"the score line", "tick\ncheck scoreLine \"Score: 00000 - Level: 01\"\n", 1, true},
        {"a wrong count", "tick 3\ncheck ticks 4\ncheck ticks 3\n", 1, false},
        {"a wrong table", "check highScoreBlock " + std::string(398, '0') + "\n", 1, false},
        {"a game field", "tick 12\ncheck screenState 1\ncheck stateTicks 25\ntick\n", 2, false},
    };
    for (const auto& c : cases) {
        ReplayPlayer player;
        watch(player, c.script, 1);
        const ProcessResult sim = runProcess({WOBBLIX_SIM, "-"}, c.script);
        EXPECT_EQ(player.checksRun(), c.checks) << c.name;
        EXPECT_EQ(sim.exitCode, c.holds ? 0 : 3) << c.name << ": " << sim.err;
        if (c.holds) {
            EXPECT_FALSE(player.failed()) << c.name << ": " << player.failure();
        } else {
            // Stops the test here if nothing failed, as there would be no failure text to compare
            // with the sim's.
            ASSERT_TRUE(player.failed()) << c.name;
            EXPECT_EQ(player.failure() + "\n", sim.err) << c.name;
        }
    }
}

}  // namespace
