/*
 * Fits the picture into an output area as one centred rectangle, which also decides whether a
 * point hits the picture, and picks a new window's scale.
 */
#include "platform/sdl/layout.h"

#include <algorithm>

Layout layoutFor(int outputW, int outputH)
{
    Layout l{};
    // The tighter side decides: 700 x 600 gives min(2, 2) = 2, a 480 x 592 picture at (110, 4).
    l.scale = std::max(0, std::min(outputW / kWindowWidth, outputH / kWindowHeight));
    if (l.scale > 0) {
        l.w = kWindowWidth * l.scale;
        l.h = kWindowHeight * l.scale;
    } else if (outputW > 0 && outputH > 0) {
        // Smaller than the picture: shrink it, keeping its shape.
        if (static_cast<long>(outputW) * kWindowHeight <= static_cast<long>(outputH) * kWindowWidth) {
            l.w = outputW;
            // An output 100 wide and 200 high gives 100 x 123; the floor of 1 keeps a sliver
            // visible.
            l.h = std::max(1, outputW * kWindowHeight / kWindowWidth);
        } else {
            l.h = outputH;
            l.w = std::max(1, outputH * kWindowWidth / kWindowHeight);
        }
    }
    l.x = (outputW - l.w) / 2;
    l.y = (outputH - l.h) / 2;
    return l;
}

bool insidePicture(const Layout& l, int x, int y)
{
    return x >= l.x && y >= l.y && x < l.x + l.w && y < l.y + l.h;
}

int initialScale(int usableW, int usableH, int frameH)
{
    return std::max(1, std::min(usableW / kWindowWidth, (usableH - frameH) / kWindowHeight));
}
