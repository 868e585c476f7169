// The keys a host keeps for itself: they work the window, not the game, and
// never reach it. Judged by the code the key would have had for the game.
#pragma once

#include <cstdint>

enum class HostAction { None, Pause, Mute, VolumeDown, VolumeUp, FullScreen, Screenshot, Quit };

// Esc, P and Pause pause and resume; M mutes; - and = (or +), on either
// keyboard part, step the volume; F11 is full screen, F12 a screenshot; Q
// quits, but only while paused, so a stray Q never ends a game.
HostAction hostActionFor(uint8_t virtualKey, bool paused);
