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

// The verifier child's answer (verifier_child.h) read back: false for
// anything but a whole, well-formed answer.
bool decodeCheck(std::string_view text, CheckedReplay& out);
