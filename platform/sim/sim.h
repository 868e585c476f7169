// What wobblix-sim keeps of the run: the host's side of every message, the
// window it shows, and what it recorded for the next dump. One record, owned
// by the sim's one thread.
#pragma once

#include <cstdint>
#include <string>

#include "platform/desktop/score_store.h"
#include "platform/desktop/script.h"
#include "platform/desktop/state_keys.h"
#include "platform/sim/gif_recorder.h"
#include "platform/sim/records.h"
#include "seam/host.h"
#include "shell/window.h"

struct Sim {
    ScriptReader* reader = nullptr;
    ScoreStore store;
    uint8_t window[kWindowPixels] = {};
    // False when nothing in the script can show the window: copies to it
    // are then left out, and only recorded.
    bool windowSeen = true;

    HostCounters counters;  // ticks, messages, and the end
    SoundLog sounds;
    PresentLog presents;

    // The event being delivered, message by message.
    Op op = Op::Tick;
    uint64_t remaining = 0;
    Message next{};
    bool pressUpPending = false;

    bool timerDelivered = false;  // since the last getMessage
    bool busyTickDelivered = false;
    bool noContext = false;
    bool quitPosted = false;
    int quitCode = 0;

    GifRecorder gif;
};

extern Sim sim;

// Stops the sim at the script line being run: one line on standard error and
// the exit status (2 for a script error, 3 for a failed check). A GIF being
// written is finished first, so it shows the way to the failure.
[[noreturn]] void stopScript(const std::string& what, int status);
[[noreturn]] inline void scriptError(const std::string& what)
{
    stopScript(what, 2);
}
