// The web page's own rules, apart from the browser so the native tests reach
// them: which keys the game gets, which the page keeps and which are left to
// the browser; pause and the sound level; the best scores as the text the
// browser's storage holds.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/desktop/host_keys.h"
#include "platform/desktop/key_map.h"
#include "platform/desktop/tap_guard.h"
#include "replay/hex.h"  // the best scores as browser storage keeps them

struct PageKey {
    bool down;
    bool repeat;
    char32_t typed;  // what the key types under the player's layout; 0 for none
    uint32_t usage;  // its place, from KeyboardEvent.code
    bool ctrl, alt, meta;
};

enum class KeyGoes {
    Browser,    // not ours: the browser does what it does with it
    Game,       // a key message to the game
    SystemKey,  // a system key message, which the game leaves to default
                // processing; the browser sees the key too (Alt+Left and such)
    Page,       // a host key: pause, sound
    Nowhere,    // swallowed: a repeat of a host key, anything while paused
};

struct KeyRoute {
    KeyGoes goes;
    uint8_t code;       // the virtual-key code, for Game and SystemKey
    HostAction action;  // for Page
};

constexpr int kVolumeSteps = 10;

struct PageState {
    bool paused = false;
    bool muted = false;
    int volume = kVolumeSteps;  // in tenths
    // The player's own keys (setPageKeys); empty: the default keys.
    KeyMap keys;
    // Holds back the first tap on the picture in a game; the page turns it on
    // where the pointer is a finger.
    TapGuard tap;
    // Where each code's key-down went, and the code the game got, so that its
    // repeats and its release go the same way.
    KeyGoes downWent[256] = {};
    uint8_t downGave[256] = {};
    bool downSeen[256] = {};
};

// The player's keys as the page keeps them: the text of a `[keys]` section
// (key_map.h), with keys named by KeyboardEvent.code. Bad lines are left out
// and described in `complaints`. F5, Tab and the chords with Ctrl or the logo key
// stay the browser's whatever the map says.
void setPageKeys(PageState& page, std::string_view text, std::vector<KeyMapComplaint>& complaints);

// Decides where a key event goes, and records it for the key's release.
KeyRoute routeKey(PageState& page, const PageKey& key);

// Carries out a host key the page keeps (pause, mute, volume); answers false
// for the ones it leaves to the browser (full screen, screenshot) or to the
// caller (quit).
bool applyHostAction(PageState& page, HostAction action);

// The sound's gain, 0..1.
float pageGain(const PageState& page);

// The canvas's text alternative: what the picture shows on each screen, in
// few words, since a screen reader may say it again whenever it changes.
const char* pictureDescription(int32_t screenState);
