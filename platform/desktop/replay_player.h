// Watching a replay: a script's events as the messages of a running game,
// delivered in order, timer messages at the game's own pace (or N times
// faster), every other message at once after the one before. Setup lines
// change the game as they are reached, `check` lines compare as the sim
// does, and what the sim would write to files (dumps, shots, GIFs) is not
// written: watching leaves no trace.
//
// No clock of its own: the caller passes "now" in microseconds, which is how
// the tests drive it.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "platform/desktop/script.h"
#include "platform/desktop/state_keys.h"
#include "seam/host.h"

class ReplayPlayer {
public:
    static constexpr int kMaxSpeed = 16;

    // The whole script, before the window opens: false, with the very line
    // the sim prints, when the sim would refuse it.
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
    // (paused, or the script is over).
    int64_t waitUs(uint64_t nowUs);
    // Whether the tick just handed out may have the drawing context.
    bool drawingContext() const { return !noContext_; }
    // The game posted its quit message: the program has ended.
    void gameEnded(int exitCode);

    // Every line has run.
    bool over();

    // The checks reached so far, and what the failed ones said: the sim's
    // own words, "line L: check failed: ...".
    int checksRun() const { return checksRun_; }
    const std::vector<std::string>& failures() const { return failures_; }

    const HostCounters& counters() const { return counters_; }

private:
    // Runs setup and check lines up to the next event; false at the end.
    bool reachEvent();
    uint64_t periodUs() const;

    std::vector<Command> commands_;
    size_t at_ = 0;          // the next command
    uint64_t remaining_ = 0; // messages left of the event at at_ - 1
    bool pressUpPending_ = false;
    Command event_;

    HostCounters counters_;
    bool noContext_ = false;
    bool busyDelivered_ = false;

    int speed_ = 1;
    uint32_t periodMs_ = 40;
    uint64_t nextTickUs_ = 0;
    bool paused_ = false;

    int checksRun_ = 0;
    std::vector<std::string> failures_;
};
