// wobblix --post FILE: sends a recorded run to a board, which plays it again
// and ranks its games, and says in a sentence what the board made of it. It
// needs no display and starts nothing of SDL; nothing is ever posted but on
// this command.
#pragma once

#include <string>

#include "platform/desktop/board_client.h"
#include "platform/sdl/options.h"
#include "platform/sdl/settings.h"

// The largest replay a board takes.
constexpr size_t kLargestPost = 1024 * 1024;

struct PostResult {
    // 0: posted, or posted before; 1: the board refused it or could not be
    // reached; 2: no board or name, a bad address, or an unreadable file.
    int exitCode = 2;
    std::string out;  // for standard output
    std::string err;  // for standard error
};

// Called by main for --post, with the player's settings file: --board and
// --name win over its [board] url and name.
PostResult runPost(const Options& options, SettingsFile settings, const BoardLimits& limits = {});

// "1st", "2nd", "3rd", "4th", ..., "11th", ..., "21st".
std::string ordinal(int64_t n);
