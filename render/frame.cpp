#include "render/frame.h"

#include "game/game_state.h"
#include "game/playfield.h"
#include "render/assets.h"
#include "render/back_buffer.h"
#include "render/text.h"

namespace {

constexpr int kMaxBubbles = 3;

bool marksShown = false;

bool isColour(int32_t code)
{
    return code >= 0 && code <= 5;
}

// Written so that a pass over the whole well needs no branch.
bool isVanishing(int32_t code)
{
    return static_cast<uint32_t>(code) - 6u <= 248u;  // 6 .. 254
}

int cellX(int column)
{
    return kCellLeft + kCellPitch * column;
}

int cellY(int j, int bob)
{
    return kCellTop + kCellPitch * (j / 7) + bob;
}

// A creature in play: the falling piece and the next one.
void drawCreature(int colour, int x, int y)
{
    drawCatalogueSprite(colour, x, y);
    if (marksShown)
        drawCreatureMark(colour, x, y);
}

// After the cell pass, which moved the bob clock on by one a cell from
// `firstBob`: the marks go over the whole well, so that no stalk of the row
// below pokes into the one above.
void drawWellMarks(int32_t firstBob)
{
    if (!marksShown || !writingPixels())
        return;
    for (int j = 0; j <= 62; ++j)
        if (isColour(game.playfield[j]))
            drawCreatureMark(game.playfield[j], cellX(j % 7), cellY(j, (static_cast<uint32_t>(firstBob) + j) & 3));
}

// A piece set up from outside may hold any column, row and offset; such a
// sprite lies off the buffer, and the sum must not overflow on the way there.
int clampedPosition(long long position)
{
    if (position < -kSpriteHeight)
        return -kSpriteHeight;
    if (position > kBufferHeight)
        return kBufferHeight;
    return static_cast<int>(position);
}

int idleOverlay(int& bubbles)
{
    const int v = game.idleClock & 127;
    if (v <= 6)
        return EyesUp;
    if (v <= 14)
        return EyesLeft;
    if (v <= 30)
        return EyesDown;
    if (v <= 62)
        return EyesRight;
    if (v <= 120)
        return -1;
    if (bubbles >= kMaxBubbles)
        return -1;
    ++bubbles;
    return SpeechBubble;
}

// The neighbour tests step by one index with no test of the row's edge, so a
// creature in column 0 looks at column 6 of the row above and one in column 6
// at column 0 of the row below. Creatures have always done this; it stays.
[[gnu::always_inline]] inline int creatureOverlay(int j, int32_t colour, int& bubbles)
{
    if (cellAt(j - 1) == colour)
        return EyesLeft;
    if (cellAt(j + 1) == colour)
        return EyesRight;
    if (cellAt(j - 7) == colour)
        return EyesUp;
    if (cellAt(j + 7) == colour)
        return EyesDown;
    return idleOverlay(bubbles);
}

int vanishOverlay()
{
    const int32_t v = game.vanishClock;
    if (v <= 8)
        return EyesUp;
    if (v <= 16)
        return EyesDown;
    if (v <= 24)
        return EyesLeft;
    return EyesRight;
}

int backdropId()
{
    if (game.christmas != 0)
        return ChristmasBackdrop;
    if (game.backdropIndex >= 1 && game.backdropIndex <= 3)
        return PlayfieldBackdrop + game.backdropIndex;
    return PlayfieldBackdrop;
}

// One cell of the pass, `firstBob` being the bob clock as the pass began: its
// bob, the sprite it shows, and a vanishing cell's step. Without `drawing`
// only the steps are taken.
CellSprite advanceCell(int j, int32_t firstBob, int& bubbles, bool drawing)
{
    // The bob clock moves on with every cell drawn, so neighbours bob out
    // of step with each other; that ripple is how the well has always
    // looked. Counted from the pass's start, no cell waits for the one
    // before to store the clock.
    const int bob = wrapAdd(firstBob, static_cast<uint32_t>(j)) & 3;
    game.bobClock = wrapAdd(firstBob, static_cast<uint32_t>(j) + 1);
    const int32_t code = game.playfield[j];
    const bool vanishing = isVanishing(code);
    // A creature's eyes and bubble change nothing but its pixels.
    if (!drawing && !vanishing)
        return CellSprite{-1, -1, 0, 0};
    const int x = cellX(j % 7);
    const int y = cellY(j, bob);
    if (isColour(code))
        return CellSprite{code, creatureOverlay(j, code, bubbles), x, y};
    if (vanishing) {
        // Advancing here, cell by cell, is what decides the eyes: each
        // vanishing cell looks the way the clock stands when it is drawn.
        advanceVanishingCell(j);
        return CellSprite{vanishOverlay(), -1, x, y};
    }
    return CellSprite{-1, -1, x, y};
}

}  // namespace

void drawFrameBackdrop()
{
    drawBackdrop(picture(backdropId()));
}

void showMarks(bool on)
{
    marksShown = on;
}

void drawAndAdvanceCells()
{
    const int32_t firstBob = game.bobClock;
    const bool drawing = writingPixels();
    if (!drawing) {
        // Checking a replay, most frames have no vanishing cell: then the
        // pass does nothing but move the clock on, and one look at the whole
        // well says so.
        bool anyVanishing = false;
        for (int j = 0; j <= 62; ++j)
            anyVanishing |= isVanishing(game.playfield[j]);
        if (!anyVanishing) {
            game.bobClock = wrapAdd(firstBob, 63);
            return;
        }
    }
    int bubbles = 0;
    for (int j = 0; j <= 62; ++j) {
        const CellSprite s = advanceCell(j, firstBob, bubbles, drawing);
        // Checking a replay comes this way every frame: no call per cell.
        if (drawing)
            drawCellSprite(s);
    }
    drawWellMarks(firstBob);
}

void drawBackdropAndCells()
{
    if (!writingPixels()) {
        // No backdrop to lay down: the cells' steps are all that is left.
        drawAndAdvanceCells();
        return;
    }
    // Every cell takes its step before any is drawn: the steps read the
    // well, never the pixels, and the backdrop and the cells then go down
    // together in one pass.
    const int32_t firstBob = game.bobClock;
    CellSprite cells[63];
    int bubbles = 0;
    for (int j = 0; j <= 62; ++j)
        cells[j] = advanceCell(j, firstBob, bubbles, true);
    drawBackdropWithCells(picture(backdropId()), cells, 63);
    drawWellMarks(firstBob);
}

void advanceFrameClocks()
{
    game.idleClock = wrapAdd(game.idleClock, 1);
    game.bobClock = wrapAdd(game.bobClock, 1);
}

void drawFallingPiece()
{
    const FallingPiece& piece = game.fallingPiece;
    if (piece.row <= 0 || !isColour(piece.colour))
        return;
    const int x = clampedPosition(8 + 24LL * piece.column);
    const int y = clampedPosition(24LL * piece.row + piece.dropOffset - 5);
    drawCreature(piece.colour, x, y);
}

void drawPreview()
{
    if (isColour(game.nextColour))
        drawCreature(game.nextColour, 200, 16);
}

void drawScoreLine()
{
    // The score changes a few times a minute and the line is drawn 25 times a
    // second.
    static TextCache cache;
    const TextRect rect{18, 16, 240, 36};
    drawTextCached(cache, game.scoreLine, kScoreLineUnits, rect, kTextWhite, kTextBlack);
}

namespace {

// One flake's fall: `s` is the mix as that flake finds it.
[[gnu::always_inline]] inline void moveFlake(int32_t& depth, int i, int32_t s)
{
    depth = wrapAdd(depth, static_cast<uint32_t>(3 + ((i + s / 4) % 8)));
    if (depth > 216 + s % 8)
        depth = 0;
}

}  // namespace

void moveAndDrawSnow()
{
    const int32_t b = game.bobClock;
    const bool drawing = writingPixels();
    // Each flake moves the mix on by the same step, modulo 32, so the mix
    // each flake finds is known without the flakes before it: they fall side
    // by side. Only the first can find a mix outside 0..31.
    const uint32_t first = static_cast<uint32_t>(game.snowMix);
    const uint32_t step = static_cast<uint32_t>(b) + 1u;
    moveFlake(game.snowDepth[0], 1, game.snowMix);
    for (int i = 2; i <= kSnowFlakes; ++i) {
        const int32_t s = static_cast<int32_t>((first + static_cast<uint32_t>(i - 1) * step) % 32u);
        moveFlake(game.snowDepth[i - 1], i, s);
    }
    game.snowMix = static_cast<int32_t>((first + static_cast<uint32_t>(kSnowFlakes) * step) % 32u);
    if (!drawing)
        return;
    SpritePlace flakes[kSnowFlakes];
    for (int i = 1; i <= kSnowFlakes; ++i)
        flakes[i - 1] = SpritePlace{5 * i - 16, 17 + game.snowDepth[i - 1]};
    drawCatalogueSprites(Snowflake, flakes, kSnowFlakes);
}

void drawBestScoreLines()
{
    for (int e = 0; e < kEntries; ++e) {
        // An entry from a damaged file may lack its NUL: never read past it.
        const TextRect rect{84, 84 + 16 * e, 240, 320};
        drawText(game.highScores + e * kEntryUnits, kEntryUnits, rect, kTextWhite, kTextBlack);
    }
}
