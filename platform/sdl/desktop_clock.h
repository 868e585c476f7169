// The one clock of the desktop host, in microseconds: the ticks, the host's
// labels and a replay's pace all read it.
#pragma once

#include <SDL.h>

#include <cstdint>

inline uint64_t desktopNowUs()
{
    static const uint64_t frequency = SDL_GetPerformanceFrequency();
    const uint64_t counter = SDL_GetPerformanceCounter();
    return counter / frequency * 1000000 + counter % frequency * 1000000 / frequency;
}
