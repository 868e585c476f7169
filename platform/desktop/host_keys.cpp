#include "platform/desktop/host_keys.h"

namespace {

struct HostKey {
    uint8_t code;
    HostAction action;
};

// Single keys, not chords: Ctrl, Shift and Alt reach the game as keys of their
// own, so a chord would press one there first.
constexpr HostKey kHostKeys[] = {
    {0x1B, HostAction::Pause},      // Esc
    {0x50, HostAction::Pause},      // P
    {0x13, HostAction::Pause},      // Pause/Break
    {0x4D, HostAction::Mute},       // M
    {0xBD, HostAction::VolumeDown}, // -
    {0x6D, HostAction::VolumeDown}, // keypad -
    {0xBB, HostAction::VolumeUp},   // = and +
    {0x6B, HostAction::VolumeUp},   // keypad +
    {0x7A, HostAction::FullScreen}, // F11
    {0x7B, HostAction::Screenshot}, // F12
};

constexpr uint8_t kQuitKey = 0x51;  // Q
constexpr uint8_t kAltKey = 0x12;
constexpr uint8_t kF10Key = 0x79;

}  // namespace

HostAction hostActionFor(uint8_t virtualKey, bool paused)
{
    if (paused && virtualKey == kQuitKey)
        return HostAction::Quit;
    for (const HostKey& key : kHostKeys)
        if (key.code == virtualKey)
            return key.action;
    return HostAction::None;
}

bool hostActionRepeats(HostAction action)
{
    return action == HostAction::VolumeDown || action == HostAction::VolumeUp;
}

bool isSystemKey(uint8_t virtualKey, bool altHeld)
{
    return altHeld || virtualKey == kAltKey || virtualKey == kF10Key;
}

intptr_t keyMessageFlags(bool down, bool repeat)
{
    return 1 | (repeat ? intptr_t{1} << 30 : 0) | (down ? 0 : intptr_t{3} << 30);
}
