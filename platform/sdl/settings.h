// The player's settings, kept between runs in a small text file of
// `key = value` lines: $XDG_CONFIG_HOME/wobblix/settings.ini, else
// ~/.config/wobblix/settings.ini. Every default is the handheld's own way.
// The game's keys come first; `[keys]` and `[board]` sections may follow.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/desktop/key_map.h"

struct Settings {
    bool fullScreen = false;
    int scale = 0;  // the window's picture scale; 0: the largest that fits
    int volume = 100;
    bool mute = false;
    bool pauseOnFocusLoss = false;
    // A click on the picture during a game asks for a second one first.
    bool confirmTap = false;
    // The `[keys]` section: read only, never written back.
    KeyMap keys{};

    bool operator==(const Settings&) const = default;
};

// The `[board]` section: where `wobblix --post` sends a replay, and under
// which name. The game itself never reads or writes these.
struct BoardSettings {
    std::string url;
    std::string name;

    bool operator==(const BoardSettings&) const = default;
};

class SettingsFile {
public:
    explicit SettingsFile(std::string path = {});

    const std::string& path() const { return path_; }

    // Reads the file. A missing file is the defaults and no complaint; an
    // unreadable one, a line that is no `key = value`, an unknown key or a
    // bad value is one line in `complaints` each, and is otherwise ignored.
    Settings load(std::vector<std::string>& complaints);

    // What the last load found in the file's [board] section.
    const BoardSettings& board() const { return board_; }

    // Writes `settings` atomically. The text the player wrote stays as it is
    // (comments, order, unknown keys); only the lines of values that differ
    // change, and a key the file lacks is added once its value is not the
    // default, at the end of the lines before the first section. A file that did
    // not exist is written with a comment on every key. Nothing is written
    // when nothing differs, nor over a file that could not be read.
    bool save(const Settings& settings, std::string& error);

    static std::string defaultPath();

    static constexpr size_t kKeyCount = 6;

private:
    std::string path_;
    bool existed_ = false;
    bool unreadable_ = false;
    std::vector<std::string> lines_;  // the text as last read or written
    std::array<int, kKeyCount> lineOf_{};  // where each key was set last, or -1
    std::array<bool, kKeyCount> good_{};   // whether that line's value was read
    Settings fileValues_;                  // what the file says now
    BoardSettings board_;
    int firstSection_ = -1;                // the line of the first section header, or -1
};
