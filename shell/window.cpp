/*
 * Copies a block of the back buffer into a host's window image, clipped first so that the row copy
 * stays inside both.
 */
#include "shell/window.h"

#include "render/back_buffer.h"

static_assert(kWindowWidth == kBufferWidth, "window rows and buffer rows are the same length");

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
    // Widened because negating or subtracting an extreme destY could overflow an int.
    const long long top = destY;
    const long long firstRow = top < 0 ? -top : 0;
    long long endRow = height < kBufferHeight ? height : kBufferHeight;
    // With destY 20 and height 320, the window has room for 296 - 20 = 276 rows.
    if (endRow > kWindowHeight - top)
        endRow = kWindowHeight - top;
    if (endRow <= firstRow)
        return;
    const int rows = static_cast<int>(endRow - firstRow);
    uint8_t* out = window + (destY + firstRow) * kWindowWidth + destX;
    // The picture's top row lies last in the buffer, so reading starts there.
    const uint8_t* in = buffer + (kBufferHeight - 1 - firstRow) * kBufferWidth + srcX;
    copyRowsTopDown(out, in, rows, columns);
}
