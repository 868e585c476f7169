// The keys a host keeps for itself, and how the others reach the game. A host
// key never reaches the game; every other key does. Judged by the virtual-key
// code the key would have carried, so the desktop window and the web page
// share one table and one set of rules.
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

// Whether a host key acts again while held down: the volume steps do, the
// others act once a press.
bool hostActionRepeats(HostAction action);

// As on the handheld, Alt, F10 and whatever is pressed with Alt are system
// keys, which the game leaves to default processing.
bool isSystemKey(uint8_t virtualKey, bool altHeld);

// A key message's lParam: a repeat count of 1, bit 30 for a key that was
// already down, bits 30 and 31 for a release.
intptr_t keyMessageFlags(bool down, bool repeat);
