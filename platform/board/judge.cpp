#include "platform/board/checked_replay.h"

// Until the shared replay runner is in, nothing can be played here, and
// nothing is accepted.
CheckedReplay checkReplayHere(std::string_view)
{
    return CheckedReplay{.accepted = false, .refusal = "this board cannot play replays yet", .ticks = 0, .games = {}};
}
