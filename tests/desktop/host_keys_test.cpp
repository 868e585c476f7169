// Which keys the window keeps for itself and which the game hears. A host key
// that leaks through would steer or skip a screen; a game key the host took
// would be a dead key in the game.
#include <gtest/gtest.h>

#include "platform/desktop/host_keys.h"
#include "platform/sdl/keymap.h"

namespace {

// Turns an action into text so that a failed comparison prints a name instead of a bare number.
// The switch has no default, which lets a compiler warn when a new enumerator lacks a case; a
// value outside the enum falls through to "?".
const char* nameOf(HostAction action)
{
    switch (action) {
    case HostAction::None: return "None";
    case HostAction::Pause: return "Pause";
    case HostAction::Mute: return "Mute";
    case HostAction::VolumeDown: return "VolumeDown";
    case HostAction::VolumeUp: return "VolumeUp";
    case HostAction::FullScreen: return "FullScreen";
    case HostAction::Screenshot: return "Screenshot";
    case HostAction::Quit: return "Quit";
    }
    return "?";
}

// Asks hostActionFor about each code twice, once playing and once paused. Q is the one row where
// the two differ: it is left to the game during play and quits only from a pause. The rows with
// None on both sides guard against the host claiming keys that belong to the game.
TEST(HostKeyTable, ActionsByVirtualKeyPlayingAndPaused)
{
    const struct {
        uint8_t code;
        // The expected result with the paused argument false, then with it true.
        HostAction playing, paused;
    } cases[] = {
        {0x1B, HostAction::Pause, HostAction::Pause},            // Esc
        {0x50, HostAction::Pause, HostAction::Pause},            // P
        {0x13, HostAction::Pause, HostAction::Pause},            // Pause/Break, the pad's Start
        {0x4D, HostAction::Mute, HostAction::Mute},              // M
        {0xBD, HostAction::VolumeDown, HostAction::VolumeDown},  // -
        {0x6D, HostAction::VolumeDown, HostAction::VolumeDown},  // keypad -
        {0xBB, HostAction::VolumeUp, HostAction::VolumeUp},      // = and +
        {0x6B, HostAction::VolumeUp, HostAction::VolumeUp},      // keypad +
        {0x7A, HostAction::FullScreen, HostAction::FullScreen},  // F11
        {0x7B, HostAction::Screenshot, HostAction::Screenshot},  // F12
        {0x51, HostAction::None, HostAction::Quit},              // Q
        {0x25, HostAction::None, HostAction::None},              // left
        {0x27, HostAction::None, HostAction::None},              // right
        {0xC1, HostAction::None, HostAction::None},              // application button 1
        {0x41, HostAction::None, HostAction::None},              // A
        {0x31, HostAction::None, HostAction::None},              // 1
        {0x11, HostAction::None, HostAction::None},              // Ctrl
        {0x0D, HostAction::None, HostAction::None},              // Enter
        {0x79, HostAction::None, HostAction::None},              // F10
        {0x00, HostAction::None, HostAction::None},
    };
    for (const auto& c : cases) {
        // The unary plus promotes the byte to int; without it the stream would print a character,
        // not a hex number such as 0x1b.
        EXPECT_STREQ(nameOf(hostActionFor(c.code, false)), nameOf(c.playing)) << "code 0x" << std::hex << +c.code;
        EXPECT_STREQ(nameOf(hostActionFor(c.code, true)), nameOf(c.paused)) << "code 0x" << std::hex << +c.code
                                                                            << " while paused";
    }
}

// How a key reaches the game, the same in every host: only the volume steps
// act again while held, Alt and F10 and anything under Alt are system keys,
// and the message's flags tell a repeat and a release.
TEST(HostKeyTable, RepeatsSystemKeysAndMessageFlags)
{
    const struct {
        HostAction action;
        bool repeats;
    } repeats[] = {
        {HostAction::Pause, false},     {HostAction::Mute, false},       {HostAction::VolumeDown, true},
        {HostAction::VolumeUp, true},   {HostAction::FullScreen, false}, {HostAction::Screenshot, false},
        {HostAction::Quit, false},
    };
    // Volume steps are the two rows that expect true. A held Pause or Mute that acted again would
    // flip back and forth, and a held Screenshot would act over and over.
    for (const auto& c : repeats)
        EXPECT_EQ(hostActionRepeats(c.action), c.repeats) << nameOf(c.action);

    // Left appears with and without Alt, 0x25 being a system key in the first case alone, while
    // F10 and Alt count as system keys with altHeld false. Ctrl is listed to show that not every
    // modifier is one.
    const struct {
        uint8_t code;
        bool altHeld, system;
    } system[] = {
        {0x12, false, true},  // Alt itself
        {0x79, false, true},  // F10
        {0x25, true, true},   // Alt+left
        {0x25, false, false}, {0x7A, false, false}, {0x11, false, false},
    };
    for (const auto& c : system)
        EXPECT_EQ(isSystemKey(c.code, c.altHeld), c.system) << "code 0x" << std::hex << +c.code << " alt " << c.altHeld;

    // The low bit is set in all three rows. A repeat adds bit 30, giving 0x40000001, and a release
    // has both bit 30 and bit 31, giving 0xC0000001. A release is listed only with repeat false.
    const struct {
        bool down, repeat;
        uint32_t flags;
    } flags[] = {
        {true, false, 0x00000001},
        {true, true, 0x40000001},
        {false, false, 0xC0000001},
    };
    // The cast compares plain bit patterns, so a value with bit 31 set matches 0xC0000001 whatever
    // the signedness of the returned type.
    for (const auto& c : flags)
        EXPECT_EQ(static_cast<uint32_t>(keyMessageFlags(c.down, c.repeat)), c.flags)
            << "down " << c.down << " repeat " << c.repeat;
}

// Sends SDL key events through routeKey, the step before the table tested above: keycode, scancode
// and modifiers go in, an action and a game code come out. Each row has either an action with code
// 0 or no action with a nonzero code, so a key is heard by the host or by the game, not by both.
TEST(KeyRouting, HostKeysNeverReachTheGameAndOtherKeysDo)
{
    const struct {
        const char* what;
        SDL_Keycode sym;
        SDL_Scancode scancode;
        // Modifiers matter for Enter: with either Alt it switches full screen, and alone it
        // reaches the game as 0x0D. Shift on P or = and Ctrl on F11 change nothing.
        uint16_t modifiers;
        HostAction action;
        uint8_t code;  // what the game hears while playing
    } cases[] = {
        {"Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0, HostAction::Pause, 0},
        {"P", SDLK_p, SDL_SCANCODE_P, 0, HostAction::Pause, 0},
        {"Shift+P", SDLK_p, SDL_SCANCODE_P, KMOD_LSHIFT, HostAction::Pause, 0},
        {"Pause", SDLK_PAUSE, SDL_SCANCODE_PAUSE, 0, HostAction::Pause, 0},
        {"M", SDLK_m, SDL_SCANCODE_M, 0, HostAction::Mute, 0},
        {"-", SDLK_MINUS, SDL_SCANCODE_MINUS, 0, HostAction::VolumeDown, 0},
        {"keypad -", SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, 0, HostAction::VolumeDown, 0},
        {"=", SDLK_EQUALS, SDL_SCANCODE_EQUALS, 0, HostAction::VolumeUp, 0},
        {"+ (a layout's own key)", SDLK_PLUS, SDL_SCANCODE_EQUALS, 0, HostAction::VolumeUp, 0},
        {"Shift+= (+)", SDLK_EQUALS, SDL_SCANCODE_EQUALS, KMOD_LSHIFT, HostAction::VolumeUp, 0},
        {"keypad +", SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, 0, HostAction::VolumeUp, 0},
        {"F11", SDLK_F11, SDL_SCANCODE_F11, 0, HostAction::FullScreen, 0},
        {"Ctrl+F11", SDLK_F11, SDL_SCANCODE_F11, KMOD_LCTRL, HostAction::FullScreen, 0},
        {"Alt+Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, HostAction::FullScreen, 0},
        {"Alt+keypad Enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_RALT, HostAction::FullScreen, 0},
        {"F12", SDLK_F12, SDL_SCANCODE_F12, 0, HostAction::Screenshot, 0},
        // Letters follow the layout: on a French board M sits where ; is.
        {"M on AZERTY", SDLK_m, SDL_SCANCODE_SEMICOLON, 0, HostAction::Mute, 0},
        {"Q", SDLK_q, SDL_SCANCODE_Q, 0, HostAction::None, 0x51},
        {"A", SDLK_a, SDL_SCANCODE_A, 0, HostAction::None, 0x41},
        {"Z", SDLK_z, SDL_SCANCODE_Z, 0, HostAction::None, 0x5A},
        {"1", SDLK_1, SDL_SCANCODE_1, 0, HostAction::None, 0x31},
        {"0", SDLK_0, SDL_SCANCODE_0, 0, HostAction::None, 0x30},
        {"left", SDLK_LEFT, SDL_SCANCODE_LEFT, 0, HostAction::None, 0x25},
        {"right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, 0, HostAction::None, 0x27},
        {"up", SDLK_UP, SDL_SCANCODE_UP, 0, HostAction::None, 0x26},
        {"Ctrl", SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL, HostAction::None, 0x11},
        {"Shift", SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, KMOD_RSHIFT, HostAction::None, 0x10},
        {"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, 0, HostAction::None, 0x0D},
        {"space", SDLK_SPACE, SDL_SCANCODE_SPACE, 0, HostAction::None, 0x20},
        {"F10", SDLK_F10, SDL_SCANCODE_F10, 0, HostAction::None, 0x79},
        {"comma", SDLK_COMMA, SDL_SCANCODE_COMMA, 0, HostAction::None, 0xBC},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty KeyMap holds no lines of the player's, so these are the built-in keys.
        const KeyRoute playing = routeKey(KeyMap{}, c.sym, c.scancode, c.modifiers, false);
        EXPECT_STREQ(nameOf(playing.action), nameOf(c.action));
        EXPECT_EQ(playing.code, c.code);
        // While paused the game hears nothing; Q quits, the rest stay.
        const KeyRoute paused = routeKey(KeyMap{}, c.sym, c.scancode, c.modifiers, true);
        // The paused expectation is derived from the playing one. Q has code 0x51 in its row, so
        // it turns from None into Quit; A, with 0x41, keeps None, and Esc keeps Pause. The code
        // must be 0 for all of them, even for keys with no action.
        EXPECT_STREQ(nameOf(paused.action), nameOf(c.code == 0x51 ? HostAction::Quit : c.action));
        EXPECT_EQ(paused.code, 0);
    }
}

}  // namespace
