#include "platform/board/verdict.h"

// Until the shared replay runner is in, nothing can be played here, and
// nothing is accepted.
Verdict judgeReplay(std::string_view)
{
    return Verdict{.accepted = false, .refusal = "this board cannot play replays yet", .ticks = 0, .games = {}};
}
