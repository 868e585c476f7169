// What the board should take from the games a test saw played, worked out
// apart from the verdict's own code, and the verdict as the same lines.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "replay/verdict.h"

// The board's choice among `games`, written out independently of the verdict.
inline std::vector<std::string> keptLines(const std::vector<VerdictGame>& games)
{
    std::vector<const VerdictGame*> best;
    for (const VerdictGame& g : games) {
        if (g.score <= 0)
            continue;
        auto same = std::find_if(best.begin(), best.end(), [&](const VerdictGame* b) {
            return b->gameType == g.gameType && b->christmas == g.christmas;
        });
        if (same == best.end())
            best.push_back(&g);
        else if (g.score > (*same)->score)
            *same = &g;
    }
    std::sort(best.begin(), best.end(), [](const VerdictGame* a, const VerdictGame* b) { return a->endTick < b->endTick; });
    std::vector<std::string> lines;
    for (const VerdictGame* g : best)
        lines.push_back(verdictLine(*g));
    return lines;
}

inline std::vector<std::string> verdictLines(const ReplayVerdict& verdict)
{
    std::vector<std::string> lines;
    for (int i = 0; i < verdict.count; ++i)
        lines.push_back(verdictLine(verdict.games[i]));
    return lines;
}
