// The player's settings, kept between runs in a small text file of
// `key = value` lines: $XDG_CONFIG_HOME/wobblix/settings.ini, else
// ~/.config/wobblix/settings.ini. Every default is the handheld's own way.
#pragma once

#include <array>
#include <string>
#include <vector>

struct Settings {
    bool fullScreen = false;
    int scale = 0;  // the window's picture scale; 0: the largest that fits
    int volume = 100;
    bool mute = false;
    bool pauseOnFocusLoss = false;

    bool operator==(const Settings&) const = default;
};

class SettingsFile {
public:
    explicit SettingsFile(std::string path = {});

    const std::string& path() const { return path_; }

    // Reads the file. A missing file is the defaults and no complaint; an
    // unreadable one, a line that is no `key = value`, an unknown key or a
    // bad value is one line in `complaints` each, and is otherwise ignored.
    Settings load(std::vector<std::string>& complaints);

    // Writes `settings` atomically. The text the player wrote stays as it is
    // (comments, order, unknown keys); only the lines of values that differ
    // change, and a key the file lacks is added at its end once its value is
    // not the default. A file that did
    // not exist is written with a comment on every key. Nothing is written
    // when nothing differs, nor over a file that could not be read.
    bool save(const Settings& settings, std::string& error);

    static std::string defaultPath();

    static constexpr size_t kKeyCount = 5;

private:
    std::string path_;
    bool existed_ = false;
    bool unreadable_ = false;
    std::vector<std::string> lines_;  // the text as last read or written
    std::array<int, kKeyCount> lineOf_{};  // where each key was set last, or -1
    std::array<bool, kKeyCount> good_{};   // whether that line's value was read
    Settings fileValues_;                  // what the file says now
};
