// The one runner of scripts. Each event becomes the messages a host hands
// the game; the lines between events run as they are reached: setup on
// `game`, checks compared, inspection handed to whoever asked for it. It has
// no clock and no loop of its own: its users ask for the next message when
// they want one.
//   - wobblix-sim: all at once, reading the file a line at a time;
//   - ReplayPlayer (wobblix --replay, the web page): timer messages paced;
//   - the verdict (wobblix-sim --replay, the board): all at once.
#pragma once

#include <cstdint>
#include <vector>

#include "replay/script.h"
#include "replay/state_keys.h"
#include "seam/host.h"

enum class NextMessage : uint8_t {
    Timer,  // a timer message, which a paced user may hold back
    Other,  // any other, due at once
    None,   // the script is over or stopped, or the program has ended
};

enum class RunStop : uint8_t {
    None,
    ScriptError,  // a bad line, or an event after the program's end
    CheckFailed,  // a `check` that did not hold, the last line that runs
};

// "'tick' after the program has ended", at the event's line.
ScriptError eventAfterTheEnd(const Command& event);

// The sim's `dump`, `shot`, `buffer`, `raw` and `gif` lines; null leaves
// them out, which is what watching does.
using InspectLine = void (*)(const Command& command, void* context);

struct ScriptRunner {
    // Lines as `reader` reads them (a script may be longer than memory) or
    // from commands read before; either must outlive the run.
    void start(ScriptReader& reader, InspectLine inspect = nullptr, void* context = nullptr);
    void start(const std::vector<Command>& commands, InspectLine inspect = nullptr, void* context = nullptr);

    // First thing in every getMessage: a refused tick's guard and a tick's
    // missing drawing context hold only while the game handles that tick.
    void release();

    // Runs the lines up to the next event and says what its next message is.
    NextMessage upcoming();
    // The message upcoming() announced, counted.
    Message deliver();

    // For getDrawingContext while the game handles a tick.
    bool drawingContext() const { return !noContext_; }
    // The game posted its quit message: no event comes after this.
    void gameEnded(int exitCode);
    // After the program has ended: the lines left run, and any event among
    // them is a script error.
    void finish();

    const HostCounters& counters() const { return counters_; }
    RunStop stopped() const { return stop_; }
    // What stopped the run, in the words the sim prints.
    const ScriptError& error() const { return error_; }
    // The line being run, for errors the user finds on its own.
    long line() const;
    int checksRun() const { return checksRun_; }

private:
    bool nextCommand(const Command*& out);
    void stop(RunStop why, long line, std::string what);
    // Setup, a check, or inspection; false once the run has stopped.
    bool runLine(const Command& command);

    ScriptReader* reader_ = nullptr;
    Command read_;  // the reader's last command
    const std::vector<Command>* commands_ = nullptr;
    size_t at_ = 0;
    long lastLine_ = 0;
    InspectLine inspect_ = nullptr;
    void* context_ = nullptr;

    // The event being delivered.
    Op op_ = Op::Tick;
    Message message_{};
    uint64_t remaining_ = 0;
    bool pressUpPending_ = false;

    HostCounters counters_;
    bool noContext_ = false;
    bool busyDelivered_ = false;

    RunStop stop_ = RunStop::None;
    ScriptError error_;
    int checksRun_ = 0;
};
