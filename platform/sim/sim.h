// What wobblix-sim keeps of the run: the host's side of every message, the
// window it shows, and what it recorded for the next dump. One record, owned
// by the sim's one thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/desktop/score_store.h"
#include "platform/desktop/script.h"
#include "platform/desktop/state_keys.h"
#include "platform/sim/gif_recorder.h"
#include "seam/host.h"
#include "shell/window.h"

struct SoundRecord {
    uint64_t tick;
    const char* name;
    bool dropIfBusy;
};

struct PresentRecord {
    uint64_t tick;
    int width, height;
};

struct Sim {
    ScriptReader* reader = nullptr;
    ScoreStore store;
    uint8_t window[kWindowPixels] = {};

    HostCounters counters;  // ticks, messages, and the end
    std::vector<SoundRecord> sounds;
    std::vector<PresentRecord> presents;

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
