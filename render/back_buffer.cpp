#include "render/back_buffer.h"

#include <cstring>

#include "render/assets.h"

uint8_t backBuffer[kBufferBytes];

namespace {

constexpr int kCopyStart = 15840;        // first buffer byte the copies write: row 269
constexpr int kPictureCopyBytes = 64800;  // buffer rows 0..269
constexpr int kPictureCopyFrom = 69600;
constexpr int kBackdropCopyBytes = 63120;  // buffer rows 7..269
constexpr int kBackdropCopyFrom = 63360;

struct PaletteTable {
    Rgb colours[kPaletteSize];
    constexpr PaletteTable() : colours()
    {
        for (int i = 0; i < kPaletteSize; ++i)
            colours[i] = paletteColour(i);
    }
};

constexpr PaletteTable kPalette;

// Eight bytes at a time, reversed in a register: the copies stay one linear
// pass but need no byte shuffles the baseline instruction set lacks.
uint64_t loadReversed(const uint8_t* lastOfEight)
{
    uint64_t v;
    std::memcpy(&v, lastOfEight - 7, sizeof v);
    return __builtin_bswap64(v);
}

constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
constexpr uint64_t kHigh = 0x8080808080808080ULL;

// Eight pixels of `v` over eight of `d`, where a 0 byte of `v` is transparent.
uint64_t mergeOpaque(uint64_t v, uint64_t d)
{
    // A byte's high bit is set here exactly when its byte of v is not 0.
    const uint64_t nonZero = (((v & kLow7) + kLow7) | v) & kHigh;
    const uint64_t keep = (nonZero >> 7) * 0xFF;
    return (v & keep) | (d & ~keep);
}

void copyReversed(uint8_t* out, const uint8_t* in, int count)
{
    for (int k = 0; k < count; k += 8) {
        const uint64_t v = loadReversed(in - k);
        std::memcpy(out + k, &v, sizeof v);
    }
}

}  // namespace

const Rgb* palette()
{
    return kPalette.colours;
}

void createBackBuffer()
{
    std::memset(backBuffer, 0, sizeof backBuffer);
}

// The picture copies walk the buffer up from row 269 while walking the picture
// down from byte 69,600. Because picture rows run right to left, that lands each
// picture row one column to the right and wraps its right-most pixel into
// column 0 of the buffer row above. The shift is how the game has always looked,
// so it is kept.
void drawPicture(const uint8_t* picture)
{
    copyReversed(backBuffer + kCopyStart, picture + kPictureCopyFrom, kPictureCopyBytes);
}

void overlayPicture(const uint8_t* picture)
{
    uint8_t* out = backBuffer + kCopyStart;
    const uint8_t* in = picture + kPictureCopyFrom;
    for (int k = 0; k < kPictureCopyBytes; k += 8) {
        const uint64_t v = loadReversed(in - k);
        uint64_t d;
        std::memcpy(&d, out + k, sizeof d);
        const uint64_t result = mergeOpaque(v, d);
        std::memcpy(out + k, &result, sizeof result);
    }
}

void drawBackdrop(const uint8_t* picture)
{
    copyReversed(backBuffer + kCopyStart, picture + kBackdropCopyFrom, kBackdropCopyBytes);
}

static_assert(kSpriteWidth == 3 * 8, "a sprite row is merged as three words");

void drawSprite(const uint8_t* sprite, int x, int y)
{
    // Almost every sprite lies wholly inside the buffer, and most of them are
    // mostly see-through (eyes, bubble, flake): skip rows with no opaque byte
    // whole, and merge the others eight pixels at a time with no edge tests
    // and no branch per word.
    if (x >= 0 && y >= 0 && x + kSpriteWidth <= kBufferWidth && y + kSpriteHeight <= kBufferHeight) {
        uint8_t* row = backBuffer + (kBufferHeight - 1 - y) * kBufferWidth + x;
        for (int r = 0; r < kSpriteHeight; ++r, row -= kBufferWidth, sprite += kSpriteWidth) {
            uint64_t v[3];
            std::memcpy(v, sprite, sizeof v);
            if ((v[0] | v[1] | v[2]) == 0)
                continue;
            for (int w = 0; w < 3; ++w) {
                uint64_t d;
                std::memcpy(&d, row + 8 * w, sizeof d);
                d = mergeOpaque(v[w], d);
                std::memcpy(row + 8 * w, &d, sizeof d);
            }
        }
        return;
    }
    for (int r = 0; r < kSpriteHeight; ++r) {
        const int by = y + r;
        if (by < 0 || by >= kBufferHeight)
            continue;
        const uint8_t* src = sprite + r * kSpriteWidth;
        uint64_t v[3];
        std::memcpy(v, src, sizeof v);
        if ((v[0] | v[1] | v[2]) == 0)
            continue;
        uint8_t* row = backBuffer + (kBufferHeight - 1 - by) * kBufferWidth;
        for (int c = 0; c < kSpriteWidth; ++c) {
            const int bx = x + c;
            if (src[c] != 0 && bx >= 0 && bx < kBufferWidth)
                row[bx] = src[c];
        }
    }
}
