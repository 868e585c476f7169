#include "shell/window.h"

#include <cstring>

#include "render/back_buffer.h"

namespace {

// The copy of one row with its length known to the compiler: a handful of
// wide moves instead of a string move of variable length, which is several
// times slower for rows this short.
template <int Columns>
void copyRows(uint8_t* out, const uint8_t* in, int rows)
{
    for (int r = 0; r < rows; ++r, out += kWindowWidth, in -= kBufferWidth)
        std::memcpy(out, in, Columns);
}

// Any other width: 16 bytes at a time, the last chunk overlapping the one
// before it rather than stepping a byte at a time.
void copyRowsAnyWidth(uint8_t* out, const uint8_t* in, int rows, int columns)
{
    for (int r = 0; r < rows; ++r, out += kWindowWidth, in -= kBufferWidth) {
        if (columns < 16) {
            std::memcpy(out, in, static_cast<size_t>(columns));
            continue;
        }
        int c = 0;
        for (; c + 16 <= columns; c += 16)
            std::memcpy(out + c, in + c, 16);
        if (c < columns)
            std::memcpy(out + columns - 16, in + columns - 16, 16);
    }
}

}  // namespace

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
    const long long top = destY;
    const long long firstRow = top < 0 ? -top : 0;
    long long endRow = height < kBufferHeight ? height : kBufferHeight;
    if (endRow > kWindowHeight - top)
        endRow = kWindowHeight - top;
    if (endRow <= firstRow)
        return;
    const int rows = static_cast<int>(endRow - firstRow);
    uint8_t* out = window + (destY + firstRow) * kWindowWidth + destX;
    const uint8_t* in = buffer + (kBufferHeight - 1 - firstRow) * kBufferWidth + srcX;
    // The game's two copies: the whole picture, and the well with its score.
    if (columns == kWindowWidth)
        copyRows<kWindowWidth>(out, in, rows);
    else if (columns == 180)
        copyRows<180>(out, in, rows);
    else
        copyRowsAnyWidth(out, in, rows, columns);
}
