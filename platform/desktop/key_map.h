// The player's own keys: the `[keys]` section of the settings, one line an
// action, naming the keys that do it by where they sit on the keyboard (their
// HID usage; see key_table.h). Shared by every host with a keyboard: each
// hands over its own way of naming keys.
//
//   [keys]
//   left = A, Left
//   pause = Space
//
// A line replaces that action's default keys; the others keep theirs. A key
// given to left or right reaches the game as the arrow's own code (0x25,
// 0x27), so what the game sees, and so every recording, is the same whatever
// the map. A key whose action went elsewhere, and a quit key while the game
// plays, is a plain key: it still passes the picture screens, as any key
// does, and steers nothing. With no line for
// left or right the game judges codes as the handheld did, so more keys than
// the arrows steer (A and Q among them); a line for left or right takes that
// direction from every key it does not name.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/host_keys.h"

enum class KeyRole : uint8_t { Left, Right, Pause, Mute, VolumeDown, VolumeUp, FullScreen, Screenshot, Quit };
constexpr size_t kKeyRoleCount = 9;
constexpr size_t kKeysPerRole = 8;

// What a plain key gives the game: a code that is neither left nor right.
constexpr uint8_t kPlainKeyCode = 0xFF;

struct KeyMap {
    struct Entry {
        int line = 0;  // where the entry was read; 0: the action keeps its default keys
        uint8_t count = 0;
        std::array<uint32_t, kKeysPerRole> usages{};

        bool operator==(const Entry&) const = default;
    };
    std::array<Entry, kKeyRoleCount> entries{};

    bool operator==(const KeyMap&) const = default;
};

// A bad line: its number and what is wrong with it. The line changed nothing.
struct KeyMapComplaint {
    int line;
    std::string what;
};

// How a host names keys: the usage of the key `name` names, or 0 for none.
using KeyNamer = uint32_t (*)(std::string_view name);

// The action names as they are written in the section, and back.
const char* keyRoleName(KeyRole role);
// False for a name that is no action.
bool keyRoleNamed(std::string_view name, KeyRole& role);

// One `action = key, key, ...` line of the section, called by a host's
// settings reader. A bad line (no such action, no key, a key `namer` does not
// know, too many keys, or a key an earlier line gave to another action) adds
// one complaint and changes nothing: a key named for two actions does what
// the first line says. A later line for the same action replaces the earlier.
bool addKeyEntry(KeyMap& map, std::string_view action, std::string_view keys, int line, KeyNamer namer,
                 std::vector<KeyMapComplaint>& complaints);

// A whole section as text, for a host that keeps it as one string (the web
// page, in its storage): blank lines, `#` and `;` comments and a `[keys]`
// header are skipped; every other line is an entry. Lines count from 1.
KeyMap parseKeyMap(std::string_view text, KeyNamer namer, std::vector<KeyMapComplaint>& complaints);

// What a key press means under the map.
// usage: where the key sits (0 if unknown); code: the code the handheld's
// table gives it (virtualKeyOf), 0 for none. While paused the quit keys quit;
// the host still keeps every game code from a paused game.
struct KeyMeaning {
    HostAction action = HostAction::None;  // a host key: act, and the game never sees it
    uint8_t code = 0;                      // else the code for the game; 0: none
};
KeyMeaning keyMeaning(const KeyMap& map, uint32_t usage, uint8_t code, bool paused);

// The name the host's words give a key ("Esc", "A", "Left", "F11", "-").
std::string keyLabel(uint32_t usage);
// The name of the first key that does `role` under the map, for the words
// that tell the player which key to press; empty when no key does.
std::string keyLabelFor(const KeyMap& map, KeyRole role);
