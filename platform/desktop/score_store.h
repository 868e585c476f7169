// The best-scores file on a desktop file system, behind the game's byte
// stream. A save never loses the old file: the bytes go to a private
// temporary file beside it, which is flushed to disk and renamed over the old
// one only when the whole block is written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ScoreStore {
public:
    // An empty path: no file at all; every open fails.
    explicit ScoreStore(std::string path = {});

    const std::string& path() const { return path_; }

    bool openRead();
    int readByte();  // -1 past the end
    bool openWrite();
    void writeByte(uint8_t byte);
    // Ends a read, or commits a write. False when a write could not be made
    // durable; the old file is then untouched.
    bool close();

    // Why the last open or close failed, naming the path.
    const std::string& lastError() const { return error_; }

    // Where the game keeps its scores by default:
    // $XDG_DATA_HOME/wobblix/Wobblix.dat, else ~/.local/share/wobblix/Wobblix.dat.
    static std::string defaultPath();

private:
    enum class Mode { Closed, Reading, Writing };
    std::string path_;
    Mode mode_ = Mode::Closed;
    std::vector<uint8_t> bytes_;
    size_t readAt_ = 0;
    std::string error_;
};
