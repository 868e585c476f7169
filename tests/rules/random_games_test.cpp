// Long random runs of the real headless host: hundreds of games with keys
// pressed at random, checked against the invariants of the well and the
// screen cycle at short, regular intervals.
#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "tests/support/run_process.h"

namespace {

using Json = nlohmann::json;

// A dump at least this often: shorter than the quickest a player can get from
// the end of a game through the picture screens into the next game (57 ticks),
// and than the 51 ticks of the game-over overlay, so no screen is ever missed.
constexpr int kDumpEvery = 40;
constexpr int kTicksPerRun = 100000;

const char* const kKeyNames[] = {"left", "right", "app1", "app2", "app3", "app4", "up",
                                 "down", "space", "enter", "esc",  "a",    "q",    "z"};

std::string randomKey(std::mt19937& rng)
{
    if (rng() % 4 == 0) {
        char code[8];
        std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned>(rng() % 256));
        return code;
    }
    return kKeyNames[rng() % std::size(kKeyNames)];
}

// The script of one run. `slowTicks` refused ticks at the start put the run in
// a later band of the speed table; a few more come at random on the way.
std::string randomScript(uint32_t seed, int slowTicks)
{
    std::mt19937 rng(seed);
    std::ostringstream script;
    if (slowTicks > 0)
        script << "busy " << slowTicks << "\n";
    int ticks = 0;
    int sinceDump = 0;
    while (ticks < kTicksPerRun) {
        const uint32_t roll = rng() % 100;
        if (roll < 60) {
            int n = 1 + static_cast<int>(rng() % 30);
            if (n > kDumpEvery - sinceDump)
                n = kDumpEvery - sinceDump;
            script << "tick " << n << "\n";
            ticks += n;
            sinceDump += n;
        } else if (roll < 75) {
            script << "press " << randomKey(rng) << "\n";
        } else if (roll < 85) {
            script << "down " << randomKey(rng) << "\n";
        } else if (roll < 95) {
            script << "up " << randomKey(rng) << "\n";
        } else if (roll < 97) {
            script << "msg " << 1 + rng() % 5 << "\n";
        } else if (roll < 98) {
            script << "close\n";
        } else if (roll < 99) {
            const int n = 1 + static_cast<int>(rng() % 3);
            script << "nodc " << n << "\n";
            ticks += n;
            sinceDump += n;
        } else if (rng() % 50 == 0) {
            // Not counted towards the next dump: a refused tick leaves the
            // speed table to the next tick that passes.
            script << "busy 1\n";
        }
        if (sinceDump >= kDumpEvery) {
            script << "dump -\n";
            sinceDump = 0;
        }
    }
    script << "dump -\ntap\ndump -\n";
    return script.str();
}

// Position in the cycle, in the order the screens follow one another.
int cyclePosition(int screen)
{
    switch (screen) {
    case Splash: return 0;
    case Title: return 1;
    case BestScores: return 2;
    case GameTypeMenu: return 3;
    case ThemeMenu: return 4;
    case Playing: return 5;
    case GameOver: return 6;
    case FinalScores: return 7;
    case Credits: return 8;
    default: return -1;  // Restart never outlives its tick
    }
}

bool validCode(int code)
{
    return (code >= 0 && code <= 5) || code == 255 || (code >= 215 && code <= 253 && code % 2 == 1);
}

bool digitsOnly(const std::string& text, size_t from, size_t count)
{
    for (size_t i = from; i < from + count; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

// What the whole run saw, for the checks that span dumps.
struct Totals {
    int games = 0;
    int cycles = 0;
    std::set<int> gameTypes, themes, fallSteps;
};

// Every single-dump invariant; returns a description of the first broken one.
std::string brokenInvariant(const Json& d)
{
    const std::vector<int> cells = d["playfield"].get<std::vector<int>>();
    if (cells.size() != 80)
        return "playfield size";
    for (int i = 0; i < 80; ++i) {
        const bool outside = i < 7 || i >= 63;
        if (outside && cells[i] != 255)
            return "cell " + std::to_string(i) + " outside the well holds " + std::to_string(cells[i]);
        if (!validCode(cells[i]))
            return "cell " + std::to_string(i) + " holds " + std::to_string(cells[i]);
    }
    const std::string line = d["scoreLine"];
    if (line.size() != 24 || line.compare(0, 7, "Score: ") != 0 || line.compare(12, 10, " - Level: ") != 0 ||
        !digitsOnly(line, 7, 5) || !digitsOnly(line, 22, 2))
        return "score line '" + line + "'";
    const Json& piece = d["fallingPiece"];
    if (piece["colour"] < 0 || piece["colour"] > 5 || piece["row"] < 0 || piece["row"] > 8 || piece["column"] < 0 ||
        piece["column"] > 6 || piece["dropOffset"] < 0 || piece["dropOffset"] > 23)
        return "falling piece " + piece.dump();
    if (d["nextColour"] < 0 || d["nextColour"] > 5 || d["sequencePos"] < 0 || d["sequencePos"] > 25)
        return "next colour or sequence position";
    const int screen = d["screenState"];
    const int pos = cyclePosition(screen);
    if (pos < 0)
        return "screen " + std::to_string(screen);
    const int gameOver = d["gameOver"];
    if (gameOver != (pos >= 6 ? 1 : 0))
        return "gameOver " + std::to_string(gameOver) + " in screen " + std::to_string(screen);
    if (pos <= 4) {
        for (int cell : cells)
            if (cell != 255)
                return "a creature in the well before the game";
        if (line.compare(7, 5, "00000") != 0)
            return "a score before the game";
    }
    if (d["busy"] != 0)
        return "busy left set";
    const uint32_t period = d["tickPeriodMs"];
    const int moveDelay = period > 100 ? 1 : period > 66 ? 2 : period > 50 ? 3 : period > 40 ? 4 : 5;
    const int fallStep = period > 100 ? 6 : period > 66 ? 5 : period > 50 ? 4 : 3;
    if (d["moveDelay"] != moveDelay || d["fallStep"] != fallStep)
        return "speed table at " + std::to_string(period) + " ms";
    return {};
}

struct RunCase {
    uint32_t seed;
    int slowTicks;
};

void PrintTo(const RunCase& c, std::ostream* os)
{
    *os << "seed " << c.seed << ", " << c.slowTicks << " refused ticks first";
}

class RandomGames : public ::testing::TestWithParam<RunCase> {};

TEST_P(RandomGames, KeepEveryInvariant)
{
    const RunCase c = GetParam();
    const ProcessResult run = runProcess({WOBBLIX_SIM}, randomScript(c.seed, c.slowTicks));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_TRUE(run.err.empty()) << run.err;

    std::istringstream lines(run.out);
    std::string text;
    std::vector<Json> dumps;
    while (std::getline(lines, text))
        dumps.push_back(Json::parse(text));
    ASSERT_GT(dumps.size(), 1000u);

    Totals totals;
    int previous = 0;  // the cold start is at Splash
    for (size_t n = 0; n + 1 < dumps.size(); ++n) {
        const Json& d = dumps[n];
        const std::string broken = brokenInvariant(d);
        ASSERT_TRUE(broken.empty()) << "dump " << n << " at tick " << d["ticks"] << ": " << broken;
        const int pos = cyclePosition(d["screenState"]);
        // The cycle only moves forward, a game ends only in GameOver, and
        // after a game the cycle starts again from the pictures.
        const bool forward = pos >= previous;
        const bool wrapped = previous >= 6 && pos <= 4;
        ASSERT_TRUE(forward || wrapped) << "dump " << n << ": from " << previous << " to " << pos;
        if (previous == 5 && pos != 5) {
            ASSERT_EQ(pos, 6) << "dump " << n << ": a game ended elsewhere than in GameOver";
            ++totals.games;
        }
        if (wrapped)
            ++totals.cycles;
        if (pos == 5) {
            totals.gameTypes.insert(d["gameType"].get<int>());
            totals.themes.insert(d["christmas"].get<int>());
            totals.fallSteps.insert(d["fallStep"].get<int>());
        }
        previous = pos;
    }
    const Json& last = dumps.back();
    EXPECT_TRUE(last["ended"].get<bool>());
    EXPECT_EQ(last["exitCode"], 0);

    EXPECT_GE(totals.games, 20);
    EXPECT_GE(totals.cycles, totals.games - 1);
    EXPECT_EQ(totals.gameTypes, (std::set<int>{1, 2}));
    EXPECT_EQ(totals.themes, (std::set<int>{0, 1}));
    std::cout << "seed " << c.seed << ": " << totals.games << " games, " << totals.cycles << " cycles, "
              << dumps.size() << " dumps\n";
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomGames,
                         ::testing::Values(RunCase{1, 0}, RunCase{2, 0}, RunCase{3, 0}, RunCase{4, 1},
                                           RunCase{5, 3}, RunCase{6, 6}, RunCase{7, 13}, RunCase{8, 0}),
                         [](const auto& info) { return "seed" + std::to_string(info.param.seed); });

}  // namespace
