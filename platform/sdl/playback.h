// wobblix --replay FILE: a recorded run played again in the window, with
// sound, at the game's speed or N times faster. The game runs as it ran: the
// replay's messages are its only input, and it gets no best-scores file (the
// replay brings its own table), no recording and no single-instance check.
//
// The player's keys are the host's alone, as in a game: the pause keys pause
// and play on, full screen, the sound level and screenshots work as ever,
// and Q while paused ends; so do the window's close button at any time and
// Q once the replay is over. Then the window keeps the last picture, and its
// title and a label over the picture say so. Q and the rest are the
// player's own keys where the settings' [keys] section moves them.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

#include "platform/desktop/key_map.h"
#include "seam/host.h"

// What watching needs of the window's host.
struct PlaybackHooks {
    // What the window and the host's keys make of an event: redraws, a new
    // size, full screen, the pause. The game never sees it.
    void (*windowEvent)(const SDL_Event& event);
    // The host's own clock (labels, passing titles): answers the
    // milliseconds until it next changes, -1 for never.
    int (*hostClock)(uint64_t nowUs);
    uint64_t (*nowUs)();
    bool (*paused)();
    // Q while paused.
    bool (*quitAsked)();
    void (*setTitle)(const char* title);
    // The player's keys, for the quit key once the replay is over.
    const KeyMap& (*keys)();
    // The replay is over, once.
    void (*over)();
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
