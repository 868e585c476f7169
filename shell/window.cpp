#include "shell/window.h"

#include <cstring>

#include "render/back_buffer.h"

void copyBufferToWindow(uint8_t* window, const uint8_t* buffer, int destX, int destY, int width, int height)
{
    // Clip the block to both the buffer and the window once, then copy rows.
    int srcX = 0;
    if (destX < 0) {
        srcX = -destX;
        destX = 0;
    }
    int columns = width - srcX;
    if (columns > kBufferWidth - srcX)
        columns = kBufferWidth - srcX;
    if (columns > kWindowWidth - destX)
        columns = kWindowWidth - destX;
    if (columns <= 0)
        return;
    for (int row = 0; row < height && row < kBufferHeight; ++row) {
        const int wy = destY + row;
        if (wy < 0)
            continue;
        if (wy >= kWindowHeight)
            break;
        const uint8_t* src = buffer + (kBufferHeight - 1 - row) * kBufferWidth + srcX;
        std::memcpy(window + wy * kWindowWidth + destX, src, static_cast<size_t>(columns));
    }
}
