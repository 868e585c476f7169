/*
 * Turns SDL's keys, gamepad buttons and stick positions into virtual-key codes or host actions. A
 * key press enters at routeKey, which judges it by the scancode's HID usage and by the code from
 * virtualKeyFor, and comes out as an action, a code or neither. Key names from the settings become
 * usages of the same numbering, so the player's map and a real press can be compared. Only
 * StickAsArrows keeps state between calls.
 */
#include "platform/sdl/keymap.h"

#include <string>

#include "platform/desktop/key_table.h"

namespace {

// SDL numbers the keyboard page's keys by their HID usage and the few keys
// beyond it in a range of its own.
uint32_t usageOf(SDL_Scancode scancode)
{
    // The usage page goes in the high half and the scancode in the low: SDL_SCANCODE_A is 4 and
    // becomes 0x070004.
    if (scancode > SDL_SCANCODE_UNKNOWN && scancode <= SDL_SCANCODE_RGUI)
        return 0x070000u | static_cast<uint32_t>(scancode);
    switch (scancode) {
    case SDL_SCANCODE_AUDIONEXT:
        return 0x0C00B5;
    case SDL_SCANCODE_AUDIOPREV:
        return 0x0C00B6;
    case SDL_SCANCODE_AUDIOSTOP:
        return 0x0C00B7;
    case SDL_SCANCODE_AUDIOPLAY:
        return 0x0C00CD;
    case SDL_SCANCODE_MEDIASELECT:
        return 0x0C0183;
    case SDL_SCANCODE_MAIL:
        return 0x0C018A;
    case SDL_SCANCODE_AC_SEARCH:
        return 0x0C0221;
    case SDL_SCANCODE_AC_HOME:
        return 0x0C0223;
    case SDL_SCANCODE_AC_BACK:
        return 0x0C0224;
    case SDL_SCANCODE_AC_FORWARD:
        return 0x0C0225;
    case SDL_SCANCODE_AC_STOP:
        return 0x0C0226;
    case SDL_SCANCODE_AC_REFRESH:
        return 0x0C0227;
    case SDL_SCANCODE_AC_BOOKMARKS:
        return 0x0C022A;
    case SDL_SCANCODE_SLEEP:
        return 0x010082;
    default:
        return 0;
    }
}

}  // namespace

uint8_t virtualKeyFor(SDL_Keycode sym, SDL_Scancode scancode)
{
    // A key that types a character has that character as its keycode; any
    // other key has the scancode of the place the layout gives it.
    const bool types = (sym & SDLK_SCANCODE_MASK) == 0;
    const char32_t typed = types ? static_cast<char32_t>(sym) : 0;
    // Clearing the mask leaves the scancode: SDLK_LEFT, 0x40000050, becomes 0x50 and then usage
    // 0x070050.
    const uint32_t layoutUsage = types ? 0 : usageOf(static_cast<SDL_Scancode>(sym & ~SDLK_SCANCODE_MASK));
    return virtualKeyOf(typed, layoutUsage, usageOf(scancode));
}

uint32_t usageForKeyName(std::string_view name)
{
    // SDL wants a terminated string, which a string_view does not promise, hence the copy.
    const SDL_Scancode scancode = SDL_GetScancodeFromName(std::string(name).c_str());
    if (const uint32_t usage = scancode == SDL_SCANCODE_UNKNOWN ? 0 : usageOf(scancode))
        return usage;
    return usageForCode(name);
}

KeyRoute routeKey(const KeyMap& keys, SDL_Keycode sym, SDL_Scancode scancode, uint16_t modifiers, bool paused)
{
    KeyRoute route;
    // Tested before the map, so no [keys] line can take it away and it works while paused;
    // KMOD_ALT matches either Alt key.
    if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (modifiers & KMOD_ALT)) {
        route.action = HostAction::FullScreen;
        return route;
    }
    const KeyMeaning meaning = keyMeaning(keys, usageOf(scancode), virtualKeyFor(sym, scancode), paused);
    route.action = meaning.action;
    // A host action leaves the code at 0, so one press never goes to both the host and the game.
    if (route.action == HostAction::None && !paused)
        route.code = meaning.code;
    return route;
}

uint8_t virtualKeyForButton(SDL_GameControllerButton button)
{
    switch (button) {
    // The same codes as the keyboard's arrows; StickAsArrows uses the left and right ones too.
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return 0x25;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return 0x26;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return 0x27;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return 0x28;
    case SDL_CONTROLLER_BUTTON_X:
        return 0xC1;
    case SDL_CONTROLLER_BUTTON_A:
        return 0xC2;
    case SDL_CONTROLLER_BUTTON_Y:
        return 0xC3;
    case SDL_CONTROLLER_BUTTON_B:
        return 0xC4;
    case SDL_CONTROLLER_BUTTON_START:
        return 0x13;
    case SDL_CONTROLLER_BUTTON_BACK:
        return 0x1B;
    default:
        return 0;
    }
}

StickAsArrows::Change StickAsArrows::move(int value)
{
    uint8_t want = held_;
    // From rest, 17000 presses 0x27, 12000 keeps it held and 7999 releases it. A jump from 17000
    // to -17000 releases 0x27 and presses 0x25 in one call.
    if (value <= -kPressAt)
        want = 0x25;
    else if (value >= kPressAt)
        want = 0x27;
    else if ((held_ == 0x25 && value > -kReleaseAt) || (held_ == 0x27 && value < kReleaseAt))
        want = 0;
    Change change;
    if (want != held_) {
        change.released = held_;
        change.pressed = want;
        held_ = want;
    }
    return change;
}
