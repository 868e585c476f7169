// The 8-bit back buffer every frame is drawn into, and the copies that fill it.
#pragma once

#include <cstdint>

#include "render/palette.h"

constexpr int kBufferWidth = 240;
constexpr int kBufferHeight = 336;
constexpr int kBufferBytes = kBufferWidth * kBufferHeight;  // 80,640

// Bottom row first: buffer pixel (x, y) is byte (335 - y) * 240 + x.
extern uint8_t backBuffer[kBufferBytes];

// The table of paletteColour, for hosts that convert a whole frame.
const Rgb* palette();

inline uint8_t& bufferPixel(int x, int y)
{
    return backBuffer[(kBufferHeight - 1 - y) * kBufferWidth + x];
}

// Whether the calls below that fill the buffer (and the text's) write pixels;
// on unless a host turns it off. A host turns it off once nothing will look
// at the buffer again: those calls then leave it alone, while the passes that
// call them still move the clocks and the cells on and start the sounds
// exactly as they do when drawing.
void writePixels(bool on);
bool writingPixels();

// Called once at start-up, after the window is made: an all-black buffer.
void createBackBuffer();

void drawPicture(const uint8_t* picture);
// As drawPicture, but picture bytes of 0 leave the buffer alone.
void overlayPicture(const uint8_t* picture);
// The playfield backdrop, placed 26 rows lower than drawPicture places a picture.
void drawBackdrop(const uint8_t* picture);
// Top-left pixel at (x, y); index 0 is transparent, the buffer's edges clip.
void drawSprite(const uint8_t* sprite, int x, int y);
// drawSprite of a catalogue sprite, by its SpriteId.
void drawCatalogueSprite(int id, int x, int y);
// drawCatalogueSprite(id, ...) at each place in turn, in one call: the snow's
// flakes are many and small.
struct SpritePlace {
    int x, y;
};
void drawCatalogueSprites(int id, const SpritePlace* places, int count);
// The same as drawing `bodyId` and then `topId` at (x, y), in one pass over
// the buffer: a creature with its eyes or its speech bubble.
void drawCataloguePair(int bodyId, int topId, int x, int y);

// One sprite of the cell pass: catalogue sprite `id`, with catalogue sprite
// `top` over it when top >= 0 (a creature's eyes or bubble); id < 0 is none.
struct CellSprite {
    int id, top, x, y;
};
// Where the cell pass puts cell j: column j % 7 at x = kCellLeft +
// kCellPitch * column, row j / 7 at y = kCellTop + kCellPitch * row + bob,
// bob 0 .. kMostBob.
constexpr int kCellLeft = 8;
constexpr int kCellTop = 19;
constexpr int kCellPitch = 24;
constexpr int kMostBob = 3;
void drawCellSprite(const CellSprite& s);
// The same bytes as drawBackdrop(picture) and then drawCellSprite of each
// sprite in turn. Where the sprites stand as the cell pass places them, in
// the well's columns, the rows go down in one pass with each sprite and the
// backdrop under it written together, not the backdrop and then the sprites.
void drawBackdropWithCells(const uint8_t* picture, const CellSprite* sprites, int count);

// The mark of creature colour 0..5 (render/assets.h), to go over that
// creature drawn at (x, y).
void drawCreatureMark(int colour, int x, int y);

// For the copy to a window image of the buffer's width: `rows` rows of
// `columns` bytes (1 .. 240) from `in` (a row of the buffer, then the rows
// above it) to `out`, top row first, 240 bytes a row.
void copyRowsTopDown(uint8_t* out, const uint8_t* in, int rows, int columns);

// The copies run on the widest loops this CPU has, and every set of loops
// writes the same bytes. Tests pick each set in turn by name ("plain",
// "vector", "ssse3", "avx2"); false when this build or this CPU has no such set.
bool useBlitKernels(const char* name);
const char* blitKernelsName();
