#include "platform/sdl/full_screen.h"

#include <SDL_syswm.h>

namespace {

// A window manager answers within a few frames; one that has not answered by
// then is taken to have refused.
constexpr Uint64 kAnswerMs = 250;
constexpr Uint32 kPollMs = 5;

}  // namespace

bool systemWindowSize(SDL_Window* window, int& w, int& h)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes))
        return false;
    w = attributes.width;
    h = attributes.height;
    return true;
}

bool setFullScreen(SDL_Window* window, bool on)
{
    auto isFull = [window] { return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0; };
    if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        return isFull();
    const Uint64 until = SDL_GetTicks64() + kAnswerMs;
    int w = 0, h = 0, realW = 0, realH = 0;
    for (;;) {
        // The window manager's answer comes as events; SDL learns the new
        // size from them.
        SDL_PumpEvents();
        SDL_GetWindowSize(window, &w, &h);
        if (!systemWindowSize(window, realW, realH) || (realW == w && realH == h))
            return isFull();
        if (SDL_GetTicks64() >= until)
            break;
        SDL_Delay(kPollMs);
    }
    if (isFull())
        SDL_SetWindowFullscreen(window, 0);
    SDL_SetWindowSize(window, realW, realH);
    return false;
}
