// What SDL's keys and gamepads mean to the game: the handheld's virtual-key
// codes. The game judges codes alone (0x25 and 0x27 steer, and so does every
// code whose low three bits are 1..4), so the table follows the platform's
// standard key numbering wherever it has one.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string_view>

#include "platform/desktop/host_keys.h"
#include "platform/desktop/key_map.h"

// The virtual-key code of a keyboard key, or 0 for a key the platform has no
// code for. Letters and digits follow the layout (the key labelled A is 0x41
// wherever it sits) and fall back to their position when the layout gives a
// symbol with no code, so a non-Latin layout still has letters.
uint8_t virtualKeyFor(SDL_Keycode sym, SDL_Scancode scancode);

// A key named in the settings' [keys] section: SDL's name for its scancode
// ("A", "Left", "Keypad -", any case), or the browser's KeyboardEvent.code
// ("KeyA", "Comma"), as the page's names serve here too. 0 for no key.
uint32_t usageForKeyName(std::string_view name);

// Where a key press goes under the player's map: to the host, or as a code
// to the game, or nowhere. The default host keys are judged by the code the
// key would have had, whatever modifiers are held, and Alt+Enter is full
// screen too, whatever the map. While paused the game gets no key at all.
struct KeyRoute {
    HostAction action = HostAction::None;
    uint8_t code = 0;  // for the game; 0: the game does not see the key
};
KeyRoute routeKey(const KeyMap& keys, SDL_Keycode sym, SDL_Scancode scancode, uint16_t modifiers, bool paused);

// The code a gamepad button stands for, or 0 when it stands for none.
// The face buttons are the four application buttons: the two on the left of
// the diamond (X, A) steer left like 0xC1/0xC2, the two on the right (Y, B)
// steer right like 0xC3/0xC4. Start is the Pause key and Back is Esc, so
// both pause.
uint8_t virtualKeyForButton(SDL_GameControllerButton button);

// The left stick's horizontal axis as a held arrow key, with hysteresis so a
// stick resting near the threshold does not chatter.
class StickAsArrows {
public:
    struct Change {
        uint8_t released = 0;  // a key to deliver as key-up first, or 0
        uint8_t pressed = 0;   // then a key to deliver as key-down, or 0
    };
    static constexpr int kPressAt = 16000;
    static constexpr int kReleaseAt = 8000;

    Change move(int value);
    uint8_t held() const { return held_; }

private:
    uint8_t held_ = 0;
};
