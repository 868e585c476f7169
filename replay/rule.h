// The rule for replays from someone else: they hold only what the desktop
// recorder writes, so that playing one can do nothing but replay. That is
// `#` comments; `set highScoreBlock HEX` at most once and before the first
// event; `tick`, `nodc`, `down`, `up`, `tap`, `close`, `destroy`, `msg`;
// `check`; and at most kMostReplayTicks ticks in all. The commands come from
// the table the recorder writes from (kCommandTable's `recorded`).
//
// Scripts of one's own keep the whole language: the rule is for
// wobblix --replay, wobblix-sim --replay and --gif, the web page's watching
// and the board.
#pragma once

#include <cstdint>
#include <istream>
#include <vector>

#include "replay/script.h"

constexpr uint64_t kMostReplayTicks = 1000000;

// The rule line by line, for a reader that streams.
struct ReplayRule {
    // False, with the line and the reason, for the first command that
    // breaks the rule.
    bool admit(const Command& command, ScriptError& error);

    bool eventSeen = false;
    bool tableSet = false;
    uint64_t ticks = 0;
};

// A whole replay, read and held to the rule: false, with the first line
// that is bad or breaks it.
bool readReplay(std::istream& in, std::vector<Command>& commands, ScriptError& error);
