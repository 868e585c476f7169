#include "platform/sdl/keymap.h"

namespace {

struct KeyEntry {
    SDL_Keycode sym;
    uint8_t code;
};

// The platform's codes for everything that is not a letter or a digit.
constexpr KeyEntry kKeys[] = {
    {SDLK_BACKSPACE, 0x08},   {SDLK_TAB, 0x09},          {SDLK_CLEAR, 0x0C},       {SDLK_RETURN, 0x0D},
    {SDLK_KP_ENTER, 0x0D},    {SDLK_RETURN2, 0x0D},      {SDLK_LSHIFT, 0x10},      {SDLK_RSHIFT, 0x10},
    {SDLK_LCTRL, 0x11},       {SDLK_RCTRL, 0x11},        {SDLK_LALT, 0x12},        {SDLK_RALT, 0x12},
    {SDLK_PAUSE, 0x13},       {SDLK_CAPSLOCK, 0x14},     {SDLK_ESCAPE, 0x1B},      {SDLK_SPACE, 0x20},
    {SDLK_PAGEUP, 0x21},      {SDLK_PAGEDOWN, 0x22},     {SDLK_END, 0x23},         {SDLK_HOME, 0x24},
    {SDLK_LEFT, 0x25},        {SDLK_UP, 0x26},           {SDLK_RIGHT, 0x27},       {SDLK_DOWN, 0x28},
    {SDLK_SELECT, 0x29},      {SDLK_EXECUTE, 0x2B},      {SDLK_PRINTSCREEN, 0x2C}, {SDLK_INSERT, 0x2D},
    {SDLK_DELETE, 0x2E},      {SDLK_HELP, 0x2F},         {SDLK_LGUI, 0x5B},        {SDLK_RGUI, 0x5C},
    {SDLK_APPLICATION, 0x5D}, {SDLK_SLEEP, 0x5F},        {SDLK_KP_0, 0x60},        {SDLK_KP_1, 0x61},
    {SDLK_KP_2, 0x62},        {SDLK_KP_3, 0x63},         {SDLK_KP_4, 0x64},        {SDLK_KP_5, 0x65},
    {SDLK_KP_6, 0x66},        {SDLK_KP_7, 0x67},         {SDLK_KP_8, 0x68},        {SDLK_KP_9, 0x69},
    {SDLK_KP_MULTIPLY, 0x6A}, {SDLK_KP_PLUS, 0x6B},      {SDLK_SEPARATOR, 0x6C},   {SDLK_KP_MINUS, 0x6D},
    {SDLK_KP_PERIOD, 0x6E},   {SDLK_KP_DECIMAL, 0x6E},   {SDLK_KP_DIVIDE, 0x6F},   {SDLK_F1, 0x70},
    {SDLK_F2, 0x71},          {SDLK_F3, 0x72},           {SDLK_F4, 0x73},          {SDLK_F5, 0x74},
    {SDLK_F6, 0x75},          {SDLK_F7, 0x76},           {SDLK_F8, 0x77},          {SDLK_F9, 0x78},
    {SDLK_F10, 0x79},         {SDLK_F11, 0x7A},          {SDLK_F12, 0x7B},         {SDLK_F13, 0x7C},
    {SDLK_F14, 0x7D},         {SDLK_F15, 0x7E},          {SDLK_F16, 0x7F},         {SDLK_F17, 0x80},
    {SDLK_F18, 0x81},         {SDLK_F19, 0x82},          {SDLK_F20, 0x83},         {SDLK_F21, 0x84},
    {SDLK_F22, 0x85},         {SDLK_F23, 0x86},          {SDLK_F24, 0x87},         {SDLK_NUMLOCKCLEAR, 0x90},
    {SDLK_SCROLLLOCK, 0x91},  {SDLK_AC_BACK, 0xA6},      {SDLK_AC_FORWARD, 0xA7},  {SDLK_AC_REFRESH, 0xA8},
    {SDLK_AC_STOP, 0xA9},     {SDLK_AC_SEARCH, 0xAA},    {SDLK_AC_BOOKMARKS, 0xAB}, {SDLK_AC_HOME, 0xAC},
    {SDLK_MUTE, 0xAD},        {SDLK_VOLUMEDOWN, 0xAE},   {SDLK_VOLUMEUP, 0xAF},    {SDLK_AUDIONEXT, 0xB0},
    {SDLK_AUDIOPREV, 0xB1},   {SDLK_AUDIOSTOP, 0xB2},    {SDLK_AUDIOPLAY, 0xB3},   {SDLK_MAIL, 0xB4},
    {SDLK_MEDIASELECT, 0xB5}, {SDLK_SEMICOLON, 0xBA},    {SDLK_EQUALS, 0xBB},      {SDLK_PLUS, 0xBB},
    {SDLK_COMMA, 0xBC},       {SDLK_MINUS, 0xBD},        {SDLK_PERIOD, 0xBE},      {SDLK_SLASH, 0xBF},
    {SDLK_BACKQUOTE, 0xC0},   {SDLK_LEFTBRACKET, 0xDB},  {SDLK_BACKSLASH, 0xDC},   {SDLK_RIGHTBRACKET, 0xDD},
    {SDLK_QUOTE, 0xDE},
};

}  // namespace

uint8_t virtualKeyFor(SDL_Keycode sym, SDL_Scancode scancode)
{
    if (sym >= SDLK_a && sym <= SDLK_z)
        return static_cast<uint8_t>(0x41 + (sym - SDLK_a));
    if (sym >= SDLK_0 && sym <= SDLK_9)
        return static_cast<uint8_t>(0x30 + (sym - SDLK_0));
    for (const KeyEntry& entry : kKeys)
        if (entry.sym == sym)
            return entry.code;
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return static_cast<uint8_t>(0x41 + (scancode - SDL_SCANCODE_A));
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return static_cast<uint8_t>(0x31 + (scancode - SDL_SCANCODE_1));
    if (scancode == SDL_SCANCODE_0)
        return 0x30;
    return 0;
}

KeyRoute routeKey(SDL_Keycode sym, SDL_Scancode scancode, uint16_t modifiers, bool paused)
{
    KeyRoute route;
    if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (modifiers & KMOD_ALT)) {
        route.action = HostAction::FullScreen;
        return route;
    }
    const uint8_t code = virtualKeyFor(sym, scancode);
    route.action = code ? hostActionFor(code, paused) : HostAction::None;
    if (route.action == HostAction::None && !paused)
        route.code = code;
    return route;
}

uint8_t virtualKeyForButton(SDL_GameControllerButton button)
{
    switch (button) {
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
