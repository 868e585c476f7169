// What playing a replay again shows: refused with a reason, or the games
// that would enter the boards.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/board/storage.h"

struct CheckedReplay {
    bool accepted = false;
    std::string refusal;  // "line L: ..." or a reason in words
    uint64_t ticks = 0;
    std::vector<RunGame> games;  // in the order played, the best of each mode
};

// Plays the replay in this process. Only the verifier's child calls it, and
// `wobblix-board verify` through the child, so a replay that brings the
// player down brings down nothing else.
CheckedReplay checkReplayHere(std::string_view replay);

// The verdict as the child writes it and the parent reads it back: lines
// "refused REASON", or "accepted TICKS" and one "game T WELL S L E" a game.
std::string encodeCheck(const CheckedReplay& verdict);
bool decodeCheck(std::string_view text, CheckedReplay& out);

// "game type T, WELL well: score S, level L, ended at tick E"
std::string gameLine(const RunGame& game);
