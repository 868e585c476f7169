// Full screen on and off, with the window's size as the window system has
// it. SDL takes a full-screen request as granted the moment it is made and
// reports the screen's size from then on; without a window manager, or with
// one that refuses, the window keeps its size, and a picture laid out for the
// screen would be drawn shifted and cut, with clicks mapped to the wrong
// place.
#pragma once

#include <SDL.h>

// Asks for full screen (or for the window back), waits a moment for the
// window system's answer, and when the window did not change as asked, sets
// SDL back to the window as it is, so that the layout and the clicks follow
// the real size. Answers whether the window is full screen now.
bool setFullScreen(SDL_Window* window, bool on);

// The window's size in its own units as the window system reports it; false
// where it cannot be asked (on anything but X11, SDL's size is the system's).
bool systemWindowSize(SDL_Window* window, int& w, int& h);
