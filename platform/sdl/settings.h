// The player's settings, kept between runs in a small text file of
// `key = value` lines: $XDG_CONFIG_HOME/wobblix/settings.ini, else
// ~/.config/wobblix/settings.ini. Every default is the handheld's own way.
// The game's keys come first; `[keys]` and `[board]` sections may follow.
#pragma once

#include <array>
#include <optional>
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
    bool marks = false;  // colour-blind marks on the creatures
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
    // unreadable one or one too large to be a settings file (over 1 MiB), a
    // line that is no `key = value`, an unknown key or a bad value is one
    // line in `complaints` each, and is otherwise ignored; past 20 of them,
    // one more line counts the rest. What the file says is echoed escaped
    // and cut short, as the sim shows a script's words.
    Settings load(std::vector<std::string>& complaints);

    // What the last load found in the file's [board] section.
    const BoardSettings& board() const { return board_; }

    // Writes what the player changed since the last load or save: only the
    // keys whose value in `settings` differs from then. The file is read
    // again first, so what was written in it meanwhile stays; a key whose
    // line was edited meanwhile keeps the file's value. A rewritten line
    // keeps its inline comment and its line end; a key the file lacks is
    // added once its value is not the default, at the end of the lines
    // before the first section. The file keeps its mode. A file that does
    // not exist is written with a comment on every key. Nothing is written
    // when nothing changed, nor over a file that cannot be read whole.
    bool save(const Settings& settings, std::string& error);

    static std::string defaultPath();

    static constexpr size_t kKeyCount = 7;

private:
    std::string path_;
    Settings known_;  // the values of the last load or save
    // Each key's line as the last load or save saw it, to tell whether the
    // player edited it since.
    std::array<std::optional<std::string>, kKeyCount> seen_{};
    BoardSettings board_;
};
