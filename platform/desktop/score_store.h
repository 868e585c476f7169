// The best-scores file on a desktop file system, behind the game's byte
// stream. A save never loses the old file: the bytes go to a private
// temporary file beside it, which is flushed to disk and renamed over the old
// one only when the whole block is written. A crash, a kill or a full disk at
// any moment leaves either the old file or the new one, whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/desktop/file_writes.h"

class ScoreStore {
public:
    // An empty path: no file at all; every open fails.
    explicit ScoreStore(std::string path = {});

    const std::string& path() const { return path_; }

    // Fails (and the game keeps its defaults) when there is no regular file
    // at the path; a link at the path is not followed. When something is
    // there that cannot be read as a regular file, every later save of this
    // store fails too, and leaves it as it is.
    bool openRead();
    int readByte();  // -1 past the end
    // Fails only when there is no path; the bytes are kept until close.
    bool openWrite();
    void writeByte(uint8_t byte);
    // Ends a read, or commits a write: makes the file's folder if need be
    // (owner-only), then writes, flushes and renames. False when the write
    // could not be made durable; the old file is then untouched.
    bool close();

    // Why the last open or close failed, naming the path.
    const std::string& lastError() const { return error_; }
    // Whether the load found something it could not read, so that no save
    // is made.
    bool savesRefused() const { return !refusal_.empty(); }

    // The steps of a commit, for tests that make one of them fail or stop
    // the process there. The hook answers 0 to go on, or an errno value that
    // the step then fails with.
    using Step = ReplaceStep;
    void setFaultHook(ReplaceFaults hook) { faultHook_ = std::move(hook); }

    // Where the game keeps its scores by default:
    // $XDG_DATA_HOME/wobblix/Wobblix.dat, else ~/.local/share/wobblix/Wobblix.dat.
    // Empty when neither is known.
    static std::string defaultPath();

private:
    enum class Mode { Closed, Reading, Writing };
    bool fail(const std::string& where, int error);
    bool cannotRead(int error);
    bool commit();

    std::string path_;
    Mode mode_ = Mode::Closed;
    std::vector<uint8_t> bytes_;
    size_t readAt_ = 0;
    std::string error_;
    std::string refusal_;
    ReplaceFaults faultHook_;
};
