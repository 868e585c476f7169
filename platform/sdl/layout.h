// Where the game's 240 x 296 window image sits in a real window of any size:
// the largest whole scale that fits, centred, with black bars around it. All sizes are in the
// renderer's output pixels, which on a HiDPI screen are more than the
// window's own units.
#pragma once

#include "shell/window.h"

struct Layout {
    int scale;  // whole output pixels per picture pixel; 0: smaller than 1:1
    int x, y, w, h;
};

Layout layoutFor(int outputW, int outputH);

// Whether an output pixel lies on the picture.
bool insidePicture(const Layout& layout, int x, int y);

// The whole factor for a new window: the largest that fits the usable area
// of the display (in window units, with the frame's height taken off), never
// below 1.
int initialScale(int usableW, int usableH, int frameH);
