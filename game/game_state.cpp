/*
 * Holds the single game record and gives it its load-time values by zeroing everything, then
 * writing the fields that start otherwise.
 */
#include "game/game_state.h"

#include <cstring>

GameState game;

namespace {

constexpr char kInitialScoreLine[] = "Score: 00000 - Level: 00";
// Ten characters and the NUL exactly fill an entry's 11 units; a longer string would not compile.
constexpr char kInitialTable[kEntries][kEntryUnits] = {
    "1) - 00080", "2) - 00070", "3) - 00060", "4) - 00050",
    "5) - 00040", "6) - 00030", "7) - 00020", "8) - 00010",
};

}  // namespace

void loadProgramDefaults()
{
    std::memset(&game, 0, sizeof game);
    for (int i = 0; i < kScoreLineUnits; ++i)
        game.scoreLine[i] = static_cast<unsigned char>(kInitialScoreLine[i]);
    for (int e = 0; e < kEntries; ++e)
        for (int u = 0; u < kEntryUnits; ++u)
            game.highScores[e * kEntryUnits + u] = static_cast<unsigned char>(kInitialTable[e][u]);
    game.gameType = 1;
    game.fallingPiece.column = 3;
    game.tickPeriodMs = 1000 / kTicksPerSecond;
}
