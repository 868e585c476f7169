// What playing a replay again shows: refused with a reason, or the games
// that would enter the boards.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/board/storage.h"

struct Verdict {
    bool accepted = false;
    std::string refusal;  // "line L: ..." or a reason in words
    int64_t ticks = 0;
    std::vector<BoardGame> games;  // in the order played, the best of each mode
};

// Plays the replay in this process. Only the verifier's child calls it, and
// `wobblix-board verify` through the child, so a replay that brings the
// player down brings down nothing else.
Verdict judgeReplay(std::string_view replay);

// The verdict as the child writes it and the parent reads it back: lines
// "refused REASON", or "accepted TICKS" and one "game T WELL S L E" a game.
std::string encodeVerdict(const Verdict& verdict);
bool decodeVerdict(std::string_view text, Verdict& out);

// "game type T, WELL well: score S, level L, ended at tick E"
std::string gameLine(const BoardGame& game);
