// The keys a host keeps for itself. They never reach the game; every other key
// does. Judged by the virtual-key code the key would have carried, so the
// desktop window and the web page share one table.
#pragma once

#include <cstdint>

enum class HostAction {
    None,        // the key goes to the game
    Pause,       // pause, or play on
    Mute,        // mute, or sound on
    VolumeDown,  // a tenth quieter
    VolumeUp,    // a tenth louder
    FullScreen,  // full screen on and off
    Screenshot,  // the window as a picture file
    Quit,        // end the program (only while paused)
};

HostAction hostActionFor(uint8_t virtualKey, bool paused);
