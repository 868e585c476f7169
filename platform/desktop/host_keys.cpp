#include "platform/desktop/host_keys.h"

HostAction hostActionFor(uint8_t virtualKey, bool paused)
{
    switch (virtualKey) {
    case 0x1B:
    case 0x50:
    case 0x13:
        return HostAction::Pause;
    case 0x4D:
        return HostAction::Mute;
    case 0xBD:
    case 0x6D:
        return HostAction::VolumeDown;
    case 0xBB:
    case 0x6B:
        return HostAction::VolumeUp;
    case 0x7A:
        return HostAction::FullScreen;
    case 0x7B:
        return HostAction::Screenshot;
    case 0x51:
        return paused ? HostAction::Quit : HostAction::None;
    default:
        return HostAction::None;
    }
}
