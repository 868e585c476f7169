#include "platform/sdl/layout.h"

#include <algorithm>

Layout layoutFor(int outputW, int outputH)
{
    Layout l{};
    l.scale = std::max(0, std::min(outputW / kPictureW, outputH / kPictureH));
    if (l.scale > 0) {
        l.w = kPictureW * l.scale;
        l.h = kPictureH * l.scale;
    } else if (outputW > 0 && outputH > 0) {
        // Smaller than the picture: shrink it, keeping its shape.
        if (static_cast<long>(outputW) * kPictureH <= static_cast<long>(outputH) * kPictureW) {
            l.w = outputW;
            l.h = std::max(1, outputW * kPictureH / kPictureW);
        } else {
            l.h = outputH;
            l.w = std::max(1, outputH * kPictureW / kPictureH);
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
    return std::max(1, std::min(usableW / kPictureW, (usableH - frameH) / kPictureH));
}
