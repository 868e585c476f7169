// wobblix --replay FILE: a recorded session played again in the window, with
// sound, at the game's speed or N times faster. The game runs as it ran: the
// replay's messages are its only input, and it gets no best-scores file (the
// replay brings its own table), no recording and no single-instance check.
//
// The player's keys are the host's alone: the pause keys pause and play on,
// full screen works as ever, Q while paused or once the replay is over ends
// it, and so does the window's close button at any time. When the last line
// has run, the window keeps the last picture and its title says so.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

#include "seam/host.h"

struct PlaybackHooks {
    // What the window itself needs of an event: redraws, a new size, full
    // screen, gamepads coming and going. The game never sees it.
    void (*windowEvent)(const SDL_Event& event);
    uint64_t (*nowUs)();
    SDL_Window* (*window)();
};

// Reads the whole replay before anything opens. False when it cannot be
// watched; the reason is then on standard error, in the sim's own words
// when the sim would refuse the script.
bool loadPlayback(const std::string& path, int speed);

// `desktop` with what watching changes: no other instance is looked for, no
// score file opens, the replay delivers the messages and the timer paces
// them, and the game's end leaves the window open.
const Host& playbackHost(const Host& desktop, const PlaybackHooks& hooks);

// After the message loop: says how the replay's checks came out and answers
// the exit status, 0, or 3 when a check failed, as the sim's.
int finishPlayback();
