// The games of a replay that would enter the board. While the replay plays,
// every stretch of Playing that ends when screenState becomes GameOver is a
// game, taken as the score line shows it then; per mode (game type and
// well) the best one is kept, the earliest of equals, if it scored at all.
//
// How the board calls it, in a child process of its own (the game is one
// set of globals, and a replay from a stranger is best kept away from the
// server):
//
//     #include "replay/verdict.h"
//     std::istringstream in(replayText);        // or an std::ifstream
//     const VerdictResult result = verdictOfReplay(in);
//     if (result.status != VerdictStatus::Games)
//         refuse(lineAndReason(result.error));   // "line L: reason"
//     for (int i = 0; i < result.verdict.count; ++i)
//         enter(result.verdict.games[i]);        // verdictLine() prints one
//
// Link wobblix_replay. The status says which refusal it is: a failed check
// is the replay's own proof not holding (the sim's exit 3), anything else a
// script error (exit 2).
//
// verdictOfReplay reads the replay under the recorder's rule (replay/rule.h),
// plays it on a host with no window, sound or score file, and allocates
// nothing per message. One run at a time, on the calling thread.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "replay/script.h"

struct VerdictGame {
    uint8_t gameType = 0;  // 1 or 2
    bool christmas = false;
    int32_t score = 0;
    int32_t level = 0;
    uint64_t endTick = 0;  // the dump's `ticks` when screenState first shows GameOver
};

constexpr int kVerdictModes = 4;  // game type x well

struct ReplayVerdict {
    // The kept games, in the order they were played.
    VerdictGame games[kVerdictModes];
    int count = 0;
    // Every game seen, scored or not.
    uint64_t played = 0;
    // The tick at which the last of them ended, 0 when none did.
    uint64_t lastEndTick = 0;
    // The replay's ticks, all of them.
    uint64_t ticks = 0;
};

// Follows the game as a replay plays: watchGame after every message the game
// has handled (and once before the first), verdictOf at the end.
struct GameWatch {
    bool playing = false;
    uint64_t played = 0;
    uint64_t lastEndTick = 0;
    VerdictGame best[kVerdictModes];
    bool kept[kVerdictModes] = {};
};
void watchGame(GameWatch& watch, uint64_t ticks);
ReplayVerdict verdictOf(const GameWatch& watch);

enum class VerdictStatus : uint8_t {
    Games,        // at least one game to enter
    Refused,      // a bad line, a line the rule refuses, or no game that scored
    CheckFailed,  // the replay's own checks do not hold
};

struct VerdictResult {
    VerdictStatus status = VerdictStatus::Refused;
    // Why, unless Games: the line (0 for the replay as a whole) and reason.
    ScriptError error;
    ReplayVerdict verdict;
};

VerdictResult verdictOfReplay(std::istream& in);
// The same for a replay read and held to the rule already.
VerdictResult verdictOfCommands(const std::vector<Command>& commands);

// "game type T, WELL well: score S, level L, ended at tick E"
std::string verdictLine(const VerdictGame& game);
