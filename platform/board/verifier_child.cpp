/*
 * Reads a whole replay from standard input, has it played by `verdictOfReplay` and writes the
 * result as lines of text for the parent. The exit status tells whether those lines could be
 * written, not whether the replay was accepted.
 */
#include "platform/board/verifier_child.h"

#include <sys/resource.h>

#include <iostream>
#include <iterator>
#include <sstream>

#include "replay/verdict.h"

namespace {

void setLimit(int resource, rlim_t value)
{
    const rlimit limit{value, value};
    setrlimit(resource, &limit);
}

std::string answerFor(const VerdictResult& result)
{
    if (result.status != VerdictStatus::Games) {
        std::string reason = lineAndReason(result.error);
        // A line break inside the reason would split the one-line answer.
        for (char& c : reason)
            if (c == '\n' || c == '\r')
                c = ' ';
        return "refused " + reason + "\n";
    }
    // One game of 880 ticks might give "accepted 900" and then "game 1 classic 1200 3 880".
    std::string text = "accepted " + std::to_string(result.verdict.ticks) + "\n";
    for (int i = 0; i < result.verdict.count; ++i) {
        const VerdictGame& game = result.verdict.games[i];
        text += "game " + std::to_string(game.gameType) + (game.christmas ? " christmas " : " classic ") +
                std::to_string(game.score) + " " + std::to_string(game.level) + " " + std::to_string(game.endTick) +
                "\n";
    }
    return text;
}

}  // namespace

int verifierChildMain()
{
    // Nothing from here on can open a file: the three descriptors the parent
    // gave are all there is. (Writing to files it already forbade.)
    setLimit(RLIMIT_NOFILE, 0);
    std::istringstream replay(std::string((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>()));
    // The flush brings out a write error before the stream's state decides the exit status.
    std::cout << answerFor(verdictOfReplay(replay)) << std::flush;
    return std::cout ? 0 : 1;
}

// `type` and `score` are narrowed to 8 and 32 bits, so callers must pass values that fit.
std::string verifiedGameLine(int type, bool christmas, int64_t score, int level, uint64_t endTick)
{
    return verdictLine(VerdictGame{.gameType = static_cast<uint8_t>(type),
                                   .christmas = christmas,
                                   .score = static_cast<int32_t>(score),
                                   .level = level,
                                   .endTick = endTick});
}
