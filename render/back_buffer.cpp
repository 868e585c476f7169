#include "render/back_buffer.h"

#include <cstring>

#include "render/assets.h"
#include "render/blit_kernels.h"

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

const BlitKernels* bestKernels()
{
    int count = 0;
    const BlitKernels* const* sets = availableKernels(count);
    return sets[count - 1];
}

const BlitKernels* kernels = bestKernels();

// Which sprite rows hold any ink: the rows outside are never touched.
struct Ink {
    int first, last;  // first > last: nothing at all
};

Ink scanInk(const uint8_t* sprite)
{
    auto inked = [sprite](int r) {
        for (int c = 0; c < kSpriteWidth; ++c)
            if (sprite[r * kSpriteWidth + c] != 0)
                return true;
        return false;
    };
    Ink ink{0, kSpriteHeight - 1};
    while (ink.first <= ink.last && !inked(ink.first))
        ++ink.first;
    while (ink.last >= ink.first && !inked(ink.last))
        --ink.last;
    return ink;
}

const Ink& catalogueInk(int id)
{
    static const auto table = [] {
        struct {
            Ink ink[kSpriteCount];
        } t{};
        for (int i = 0; i < kSpriteCount; ++i)
            t.ink[i] = scanInk(sprite(i));
        return t;
    }();
    return table.ink[id];
}

Ink inkOf(const uint8_t* s)
{
    for (int id = 0; id < kSpriteCount; ++id)
        if (s == sprite(id))
            return catalogueInk(id);
    return scanInk(s);
}

uint8_t* rowStart(int x, int y)
{
    return backBuffer + (kBufferHeight - 1 - y) * kBufferWidth + x;
}

// Whether sprite rows first .. last at (x, y) lie wholly inside the buffer.
bool inside(int x, int y, int first, int last)
{
    return x >= 0 && x + kSpriteWidth <= kBufferWidth && y + first >= 0 && y + last < kBufferHeight;
}

void drawClipped(const uint8_t* sprite, const Ink& ink, int x, int y)
{
    const int from = x < 0 ? -x : 0;
    const int to = x + kSpriteWidth > kBufferWidth ? kBufferWidth - x : kSpriteWidth;
    for (int r = ink.first; r <= ink.last; ++r) {
        const int by = y + r;
        if (by < 0 || by >= kBufferHeight)
            continue;
        const uint8_t* src = sprite + r * kSpriteWidth;
        uint8_t* row = backBuffer + (kBufferHeight - 1 - by) * kBufferWidth;
        for (int c = from; c < to; ++c)
            if (src[c] != 0)
                row[x + c] = src[c];
    }
}

void drawInked(const uint8_t* sprite, const Ink& ink, int x, int y)
{
    if (ink.first > ink.last)
        return;
    if (inside(x, y, ink.first, ink.last))
        kernels->mergeRows(rowStart(x, y + ink.first), sprite, ink.first, ink.last);
    else
        drawClipped(sprite, ink, x, y);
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
    kernels->copyReversed(backBuffer + kCopyStart, picture + kPictureCopyFrom, kPictureCopyBytes);
}

void overlayPicture(const uint8_t* picture)
{
    kernels->overlayReversed(backBuffer + kCopyStart, picture + kPictureCopyFrom, kPictureCopyBytes);
}

void drawBackdrop(const uint8_t* picture)
{
    kernels->copyReversed(backBuffer + kCopyStart, picture + kBackdropCopyFrom, kBackdropCopyBytes);
}

static_assert(kPictureCopyBytes % 16 == 0 && kBackdropCopyBytes % 16 == 0, "the copies step 16 bytes at a time");

void drawSprite(const uint8_t* sprite, int x, int y)
{
    drawInked(sprite, inkOf(sprite), x, y);
}

void drawCatalogueSprite(int id, int x, int y)
{
    drawInked(sprite(id), catalogueInk(id), x, y);
}

void drawCataloguePair(int bodyId, int topId, int x, int y)
{
    const Ink& body = catalogueInk(bodyId);
    const Ink& top = catalogueInk(topId);
    const int first = body.first < top.first ? body.first : top.first;
    const int last = body.last > top.last ? body.last : top.last;
    if (top.first > top.last || body.first > body.last || !inside(x, y, first, last)) {
        drawInked(sprite(bodyId), body, x, y);
        drawInked(sprite(topId), top, x, y);
        return;
    }
    kernels->mergeRowPairs(rowStart(x, y + first), sprite(bodyId), sprite(topId), first, last, top.first, top.last);
}

bool useBlitKernels(const char* name)
{
    int count = 0;
    const BlitKernels* const* sets = availableKernels(count);
    for (int i = 0; i < count; ++i)
        if (std::strcmp(sets[i]->name, name) == 0) {
            kernels = sets[i];
            return true;
        }
    return false;
}

const char* blitKernelsName()
{
    return kernels->name;
}
