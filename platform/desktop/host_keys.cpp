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
