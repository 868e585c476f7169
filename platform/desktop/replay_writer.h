// One run's replay on disk: ReplayLog's lines, in a file of the replay
// folder, which keeps a run whose header names a new best score for good.
//
// A replay never costs the game a tick: nothing here waits for the disk to
// be sure of the bytes, and when a write fails the writer says why once
// and records nothing more; the game plays on.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include "game/game_state.h"
#include "platform/desktop/replay_folder.h"
#include "platform/desktop/replay_log.h"
#include "seam/host.h"

class ReplayWriter {
public:
    struct Settings {
        std::string folder;
        std::string program;  // "wobblix 3.1.0"
        size_t keep = kReplaysKept;
        uint64_t flushEveryMs = 10000;
        std::function<uint64_t()> nowMs;  // a steady clock; the real one when empty
    };

    ReplayWriter() = default;
    ~ReplayWriter();
    ReplayWriter(const ReplayWriter&) = delete;
    ReplayWriter& operator=(const ReplayWriter&) = delete;

    // After start-up, before the first message: makes the file, writes what
    // the game holds now, and removes the runs the folder keeps no
    // longer. False when there is no file; error() says why.
    bool open(const Settings& settings, const std::tm& startedLocal);

    // At each getMessage, once the game has done with the message before:
    // the flush rules look at what that message did.
    void beforeMessage();
    void delivered(const Message& message) { log_.delivered(message); }
    void noDrawingContext() { log_.noDrawingContext(); }
    // After the message loop: the checks, the last write, the file closed.
    void finish();

    bool recording() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }
    // Why nothing (more) is recorded; empty while all is well.
    const std::string& error() const { return error_; }

private:
    bool append(std::string_view text);
    bool overwrite(size_t at, std::string_view text);
    void fail(int error);
    void closeFile();

    ReplayLog log_;
    int fd_ = -1;
    std::string path_;
    std::string error_;
    uint64_t written_ = 0;
};

// The recording wrapped around a host: every message `inner`'s getMessage
// hands out and every tick without a drawing context go to the writer,
// which opens at the first getMessage, when start-up has loaded the best
// scores. What cannot be recorded is said in one line on standard error.
void installRecordingHost(const Host& inner, ReplayWriter& writer, const ReplayWriter::Settings& settings,
                          const std::tm& startedLocal);
// The same for the player's own runs: the default folder, starting now.
void startRecording(const Host& inner, ReplayWriter& writer, const std::string& program);
// After appMain: the run's end, and the host it wrapped put back.
void finishRecording();
