// A run as the sim's script: every message the game is handed, in the
// order it is handed, so that running the text through wobblix-sim gives the
// game's state at every message, byte for byte.
//
// Timer messages become `tick N` runs (`nodc N` where the tick found no
// drawing context), keys `down 0xNN` / `up 0xNN` with the low byte the game
// reads, the stylus `tap`, the close request `close`, the window's end
// `destroy`, and everything else, which the game leaves to default processing
// and which only moves its clocks, `msg N` runs.
//
// The recorder only makes text; ReplayWriter decides when it goes to disk.
#pragma once

#include <cstdint>
#include <string>

#include "game/game_state.h"
#include "replay/state_keys.h"
#include "seam/host.h"

class ReplayRecorder {
public:
    static constexpr int kFormat = 1;

    // The opening lines: the format, the program, the local start time, the
    // field that says whether a score of the run entered the best
    // scores, then the table the game holds before the first message.
    void begin(const std::string& program, const std::string& startedAt, const uint8_t (&block)[kScoreBlockBytes]);

    // Called for each message as getMessage hands it to the game.
    void delivered(const Message& message);
    // Called when the tick just delivered found no drawing context, before
    // the next message is delivered or the text taken.
    void noDrawingContext();
    // The run ended normally: the lines that prove its result.
    void end(const uint8_t (&block)[kScoreBlockBytes]);

    // Whole lines not yet taken. An open run is closed by this, so a run
    // that goes on after a take starts a line of its own.
    std::string take();

    uint64_t ticks() const { return ticks_; }
    uint64_t messages() const { return messages_; }

    // Where the best-score field's value starts in the text, and what it
    // holds until a score enters the table: a score is written over it in
    // place, as many characters long.
    size_t bestScoreOffset() const { return bestScoreOffset_; }
    static constexpr const char* kBestScoreLabel = "# new best score: ";
    // Its local start time follows, with the offset from UTC:
    // 2026-12-18T17:39:46+0100.
    static constexpr const char* kStartedLabel = "# started: ";
    static constexpr const char* kNoBestScore = "-----";

private:
    enum class Run { None, Tick, NoDc, Msg };
    void settleTick();
    void extendRun(Run kind);
    void closeRun();
    void line(const std::string& text);

    std::string text_;
    Run run_ = Run::None;
    uint64_t runLength_ = 0;
    bool tickPending_ = false;
    uint64_t ticks_ = 0;
    uint64_t messages_ = 0;
    size_t bestScoreOffset_ = 0;
};

