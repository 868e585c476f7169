// A run's replay as it grows, and when it goes out. The recorder's text leaves
// in whole lines, so whatever has gone out at any moment is still a script:
// when a game ends, when a score enters the best scores (the header then says
// so), at least every flushEveryMs of play, and at the end, with the lines
// that prove the result. Where it goes is the sink's: a file on the desktop,
// the browser's storage in the web page.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "game/game_state.h"
#include "platform/desktop/replay_recorder.h"
#include "seam/host.h"

class ReplayLog {
public:
    struct Sink {
        // Whole lines after everything sent before; false when they were not kept.
        std::function<bool(std::string_view text)> append;
        // Characters already sent, written over from `at` on (the best-score field).
        std::function<bool(size_t at, std::string_view text)> overwrite;
    };

    struct Settings {
        std::string program;  // "wobblix 3.1.0"
        std::string startedAt;  // the local start time, as the header names it
        uint64_t flushEveryMs = 10000;
        std::function<uint64_t()> nowMs;  // a steady clock; the real one when empty
    };

    // After start-up, before the first message: the header and the table the
    // game holds now go out at once. False when the sink refused them.
    bool begin(const Settings& settings, Sink sink);

    // At each message, once the game has done with the one before: the flush
    // rules look at what that message did.
    void beforeMessage();
    void delivered(const Message& message) { recorder_.delivered(message); }
    void noDrawingContext() { recorder_.noDrawingContext(); }
    // The run is over: the checks, and the last lines out.
    void finish();

    // Until the sink refuses something, or the run is finished.
    bool recording() const { return recording_; }
    // The best score of the run that entered the table: five digits, or
    // ReplayRecorder::kNoBestScore.
    const char* bestScore() const { return bestScore_; }

private:
    void flush();
    void markNewBest();
    uint64_t now() const;

    Settings settings_;
    Sink sink_;
    ReplayRecorder recorder_;
    bool recording_ = false;
    uint64_t lastFlushMs_ = 0;
    ScreenState lastScreen_ = 0;
    char16_t lastTable_[kTableUnits] = {};
    char bestScore_[6] = "-----";
};
