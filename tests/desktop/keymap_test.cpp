// The key table is what makes a desktop keyboard steer: the game judges raw
// codes, so a wrong code is a key that steers the wrong way or not at all.
#include <gtest/gtest.h>

#include "platform/sdl/keymap.h"

namespace {

struct KeyCase {
    SDL_Keycode sym;
    SDL_Scancode scancode;
    uint8_t code;
};

TEST(KeyTable, TranslatesKeysToThePlatformCodes)
{
    const KeyCase cases[] = {
        {SDLK_LEFT, SDL_SCANCODE_LEFT, 0x25},
        {SDLK_UP, SDL_SCANCODE_UP, 0x26},
        {SDLK_RIGHT, SDL_SCANCODE_RIGHT, 0x27},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, 0x28},
        {SDLK_a, SDL_SCANCODE_A, 0x41},
        {SDLK_z, SDL_SCANCODE_Z, 0x5A},
        {SDLK_0, SDL_SCANCODE_0, 0x30},
        {SDLK_9, SDL_SCANCODE_9, 0x39},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, 0x20},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, 0x0D},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 0x0D},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0x1B},
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0x08},
        {SDLK_TAB, SDL_SCANCODE_TAB, 0x09},
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 0x10},
        {SDLK_RCTRL, SDL_SCANCODE_RCTRL, 0x11},
        {SDLK_LALT, SDL_SCANCODE_LALT, 0x12},
        {SDLK_F1, SDL_SCANCODE_F1, 0x70},
        {SDLK_F12, SDL_SCANCODE_F12, 0x7B},
        {SDLK_F24, SDL_SCANCODE_F24, 0x87},
        {SDLK_KP_0, SDL_SCANCODE_KP_0, 0x60},
        {SDLK_KP_9, SDL_SCANCODE_KP_9, 0x69},
        {SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, 0x6B},
        {SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE, 0x6F},
        {SDLK_HOME, SDL_SCANCODE_HOME, 0x24},
        {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 0x22},
        {SDLK_INSERT, SDL_SCANCODE_INSERT, 0x2D},
        {SDLK_DELETE, SDL_SCANCODE_DELETE, 0x2E},
        {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, 0xBA},
        {SDLK_COMMA, SDL_SCANCODE_COMMA, 0xBC},
        {SDLK_MINUS, SDL_SCANCODE_MINUS, 0xBD},
        {SDLK_SLASH, SDL_SCANCODE_SLASH, 0xBF},
        {SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, 0xC0},
        {SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, 0xDE},
        // Letters follow the layout: the key where Q sits on a French board is A.
        {SDLK_a, SDL_SCANCODE_Q, 0x41},
        // A layout symbol without a code falls back to the key's place.
        {0x0444, SDL_SCANCODE_A, 0x41},
        {0x00E9, SDL_SCANCODE_2, 0x32},
        // Keys the platform has no code for are not delivered.
        {SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0},
        {SDLK_MODE, SDL_SCANCODE_MODE, 0},
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(virtualKeyFor(c.sym, c.scancode), c.code)
            << SDL_GetKeyName(c.sym) << " (symbol 0x" << std::hex << c.sym << ")";
}

TEST(KeyTable, NamesKeysAsSdlAndBrowsersDo)
{
    const struct {
        const char* name;
        uint32_t usage;
    } cases[] = {
        {"A", 0x070004},      {"a", 0x070004},          {"KeyA", 0x070004},  {"Left", 0x070050},
        {"ArrowLeft", 0x070050}, {"Keypad -", 0x070056}, {"Escape", 0x070029}, {"Left Ctrl", 0x0700E0},
        {"=", 0x07002E},      {"Comma", 0x070036},      {"Sparkle", 0},      {"", 0},
        {"AudioNext", 0x0C00B5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(usageForKeyName(c.name), c.usage) << c.name;
}

// The map works on SDL's keys as it does on the page's: by place.
TEST(KeyTable, RemappedKeysRouteAsTheirActions)
{
    std::vector<KeyMapComplaint> complaints;
    const KeyMap keys = parseKeyMap("left = J\npause = Space\nfullscreen = F\n", usageForKeyName, complaints);
    ASSERT_TRUE(complaints.empty()) << complaints.front().what;
    const struct {
        SDL_Keycode sym;
        SDL_Scancode scancode;
        uint16_t modifiers;
        bool paused;
        HostAction action;
        uint8_t code;
    } cases[] = {
        {SDLK_j, SDL_SCANCODE_J, 0, false, HostAction::None, 0x25},
        {SDLK_j, SDL_SCANCODE_J, 0, true, HostAction::None, 0},  // a paused game hears nothing
        {SDLK_LEFT, SDL_SCANCODE_LEFT, 0, false, HostAction::None, 0xFF},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, 0, false, HostAction::Pause, 0},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0, false, HostAction::None, 0xFF},
        {SDLK_f, SDL_SCANCODE_F, 0, true, HostAction::FullScreen, 0},
        {SDLK_F11, SDL_SCANCODE_F11, 0, false, HostAction::None, 0xFF},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, false, HostAction::FullScreen, 0},
        // On a layout that puts J elsewhere, the key at J's place steers.
        {SDLK_z, SDL_SCANCODE_J, 0, false, HostAction::None, 0x25},
    };
    for (const auto& c : cases) {
        const KeyRoute route = routeKey(keys, c.sym, c.scancode, c.modifiers, c.paused);
        EXPECT_EQ(static_cast<int>(route.action), static_cast<int>(c.action)) << SDL_GetScancodeName(c.scancode);
        EXPECT_EQ(+route.code, +c.code) << SDL_GetScancodeName(c.scancode) << (c.paused ? " paused" : "");
    }
}

TEST(GamepadMapping, ButtonsStandForArrowsAndApplicationButtons)
{
    const struct {
        SDL_GameControllerButton button;
        uint8_t code;
    } cases[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0x25},  {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0x27},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, 0x26},    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0x28},
        {SDL_CONTROLLER_BUTTON_X, 0xC1},          {SDL_CONTROLLER_BUTTON_A, 0xC2},
        {SDL_CONTROLLER_BUTTON_Y, 0xC3},          {SDL_CONTROLLER_BUTTON_B, 0xC4},
        {SDL_CONTROLLER_BUTTON_START, 0x13},      {SDL_CONTROLLER_BUTTON_BACK, 0x1B},
        {SDL_CONTROLLER_BUTTON_GUIDE, 0},         {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0},
        {SDL_CONTROLLER_BUTTON_INVALID, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(virtualKeyForButton(c.button), c.code) << "button " << c.button;
}

TEST(GamepadMapping, LeftStickActsAsHeldArrowsWithHysteresis)
{
    // value in, then the key released and the key pressed by that move.
    const struct {
        int value;
        uint8_t released, pressed;
    } steps[] = {
        {0, 0, 0},
        {-15999, 0, 0},     // not far enough yet
        {-16000, 0, 0x25},  // left goes down
        {-20000, 0, 0},     // still held: no repeat
        {-9000, 0, 0},      // inside the hysteresis: still held
        {-7999, 0x25, 0},   // back near the centre: released
        {12000, 0, 0},
        {32767, 0, 0x27},
        {-32768, 0x27, 0x25},  // flicked across: right up, then left down
        {0, 0x25, 0},
    };
    StickAsArrows stick;
    for (const auto& s : steps) {
        const StickAsArrows::Change change = stick.move(s.value);
        EXPECT_EQ(change.released, s.released) << "at " << s.value;
        EXPECT_EQ(change.pressed, s.pressed) << "at " << s.value;
    }
    EXPECT_EQ(stick.held(), 0);
}

}  // namespace
