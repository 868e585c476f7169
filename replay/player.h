// Watching a replay: its events as the messages of a running game,
// delivered in order, timer messages at the game's own pace (or N times
// faster), every other message at once after the one before. The replay is
// held to the recorder's rule (replay/rule.h); its checks compare as the
// sim's do, and nothing is written anywhere.
//
// No clock of its own: the caller passes "now" in microseconds (the
// desktop's clock, the page's, or a test's).
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "replay/runner.h"
#include "replay/script.h"
#include "replay/state_keys.h"
#include "seam/host.h"

class ReplayPlayer {
public:
    static constexpr int kMaxSpeed = 16;

    // The whole replay, before the window opens: false, with the very line
    // the sim prints, when it is refused.
    bool load(std::istream& in, std::string& errorLine);

    // 1..kMaxSpeed: timer messages come that many times faster.
    void setSpeed(int speed) { speed_ = speed; }

    // The game's timer: at start-up, and when the tick guard lengthens it.
    // The next tick is one period from now.
    void setTimer(uint32_t periodMs, uint64_t nowUs);
    // Paused, no message comes; playing on, the next tick is a period away.
    void setPaused(bool paused, uint64_t nowUs);
    bool paused() const { return paused_; }

    // The next message if one is due at `nowUs`.
    bool next(uint64_t nowUs, Message& out);
    // Microseconds until next() has a message; -1 when none will come
    // (paused, or the replay is over).
    int64_t waitUs(uint64_t nowUs);
    // Whether the tick just handed out may have the drawing context.
    bool drawingContext() const { return runner_.drawingContext(); }
    // The game posted its quit message: the program has ended.
    void gameEnded(int exitCode) { runner_.gameEnded(exitCode); }

    // Every line has run.
    bool over();

    // The checks reached so far, and what stopped the replay, if anything:
    // the sim's own words, "wobblix-sim: line L: check failed: ...".
    int checksRun() const { return runner_.checksRun(); }
    bool failed() const { return runner_.stopped() != RunStop::None; }
    std::string failure() const;

    const HostCounters& counters() const { return runner_.counters(); }

private:
    uint64_t periodUs() const;

    std::vector<Command> commands_;
    ScriptRunner runner_;

    int speed_ = 1;
    uint32_t periodMs_ = 40;
    uint64_t nextTickUs_ = 0;
    bool paused_ = false;
};
