#include "game/playfield.h"

#include "game/game_state.h"
#include "game/scoring.h"
#include "seam/host.h"

namespace {

constexpr int kLastRow = 8;
constexpr int kLandingPoints = 10;
constexpr int kTriplePoints = 300;

constexpr int8_t kColourSequence[26] = {
    0, 3, 5, 4, 2, 1, 3, 4, 1, 0, 5, 2, 3,
    2, 1, 4, 5, 3, 2, 0, 1, 4, 5, 2, 3, 1,
};

// The index of the cell `rowsDown` below the falling piece's. A piece set up
// from outside may hold any row and column, so the sum is made in 64 bits,
// where it cannot overflow; an index beyond the well reads as empty and is
// never written.
int64_t pieceCell(int rowsDown)
{
    return (int64_t{game.fallingPiece.row} + rowsDown) * kColumns + game.fallingPiece.column;
}

void land(int64_t index)
{
    setCell(index, game.fallingPiece.colour);
    addPoints(game.scoreLine, kLandingPoints);
    spawnPiece();
}

}  // namespace

void setCell(int64_t index, int32_t code)
{
    if (index >= 0 && index < kPlayfieldCells)
        game.playfield[index] = code;
}

void advanceVanishingCell(int index)
{
    setCell(index, cellAt(index) + 2);
    const int32_t old = game.vanishClock;
    game.vanishClock = wrapAdd(game.vanishClock, 1);
    // The clock is tested before it is counted back to 0, so the sound comes
    // with every 34th vanishing cell drawn, not every 33rd.
    if (old > 32) {
        game.vanishClock = 0;
        host().playSound("SOUND02", false);
    }
}

void advanceFall()
{
    FallingPiece& piece = game.fallingPiece;
    piece.dropOffset = wrapAdd(piece.dropOffset, game.fallStep);
    if (piece.dropOffset <= 23)
        return;
    // What went beyond 23 is dropped, not carried into the next row.
    piece.dropOffset = 0;
    const int64_t below = pieceCell(1);
    if (cellAt(below) == kEmpty) {
        piece.row = static_cast<int8_t>(piece.row + 1);
        if (piece.row > kLastRow)
            land(pieceCell(-1));
        return;
    }
    if (piece.row <= 0) {
        // The piece never entered the well: it is not written, and the rest
        // of this frame (rolls, triples and their points) still runs.
        game.gameOver = 1;
        game.screenState = GameOver;
        game.stateTicks = 0;
        return;
    }
    land(pieceCell(0));
}

void spawnPiece()
{
    FallingPiece& piece = game.fallingPiece;
    piece.row = 0;
    piece.column = 3;
    piece.colour = game.nextColour;
    if (game.gameType == 1)
        game.nextColour = static_cast<int8_t>(game.nextColour + 1);
    else if (game.gameType == 2)
        game.nextColour = nextSequenceColour();
    if (game.gameType == 1 && game.nextColour > game.levelNumber)
        game.nextColour = 0;
    if (game.nextColour > 5)
        game.nextColour = 0;
}

int8_t nextSequenceColour()
{
    // sequencePos only ever holds 0..25; the modulo keeps a value set from
    // outside inside the table.
    const int8_t colour = kColourSequence[static_cast<uint32_t>(game.sequencePos) % 26];
    game.sequencePos = wrapAdd(game.sequencePos, 1);
    if (game.sequencePos > 25)
        game.sequencePos = 0;
    return colour;
}

// A move is tried once, on the frame its countdown reaches 1, and only
// against the cell in the row the piece is moving into, not the row above
// that it still partly covers on the screen.
void applySideMoves()
{
    FallingPiece& piece = game.fallingPiece;
    const int64_t here = pieceCell(0);
    if (game.leftCountdown > 0) {
        if (piece.column > 0 && game.leftCountdown == 1 && piece.row > 0 && cellAt(here - 1) == kEmpty)
            piece.column -= 1;
        game.leftCountdown -= 1;
    }
    const int64_t now = pieceCell(0);
    if (game.rightCountdown > 0) {
        if (piece.column < 6 && game.rightCountdown == 1 && piece.row > 0 && cellAt(now + 1) == kEmpty)
            piece.column += 1;
        game.rightCountdown -= 1;
    }
}

namespace {

// Whether any creature of rows 1..7 has an empty cell diagonally below it.
// Only a move can make room for another, so without one nothing moves.
bool anyCanRoll(const CellCode* cells)
{
    // Cells 7..55 by column: which may roll right (+8) and which left (+6).
    static constexpr auto kSides = [] {
        struct {
            int32_t right[49], left[49];
        } sides{};
        for (int i = 0; i < 49; ++i) {
            sides.right[i] = (i % kColumns) <= 5 ? -1 : 0;
            sides.left[i] = (i % kColumns) >= 1 ? -1 : 0;
        }
        return sides;
    }();
    int32_t any = 0;
    for (int i = 0; i < 49; ++i) {
        const CellCode* at = cells + kColumns + i;
        const int32_t full = -static_cast<int32_t>(at[0] != kEmpty);
        const int32_t right = -static_cast<int32_t>(at[8] == kEmpty);
        const int32_t left = -static_cast<int32_t>(at[6] == kEmpty);
        any |= full & ((right & kSides.right[i]) | (left & kSides.left[i]));
    }
    return any != 0;
}

// Whether any cell of rows 2..8 starts a triple with the two above it.
// Clearing one sets cells to kVanishStart, which starts none and matches no
// creature, so without one in the well as it stands nothing clears.
bool anyTriple(const CellCode* cells)
{
    int32_t any = 0;
    for (int i = 2 * kColumns; i < 9 * kColumns; ++i) {
        const CellCode b = cells[i];
        any |= -static_cast<int32_t>((b < kVanishStart) & (b == cells[i - 7]) & (b == cells[i - 14]));
    }
    return any != 0;
}

}  // namespace

void settleDiagonally()
{
    CellCode* cells = game.playfield;
    if (!anyCanRoll(cells))
        return;
    for (int r = 7; r >= 1; --r) {
        for (int c = 0; c <= 5; ++c) {
            const int from = r * kColumns + c;
            if ((cells[from] != kEmpty) & (cells[from + 8] == kEmpty)) {
                cells[from + 8] = cells[from];
                cells[from] = kEmpty;
            }
        }
        for (int c = 6; c >= 1; --c) {
            const int from = r * kColumns + c;
            if ((cells[from] != kEmpty) & (cells[from + 6] == kEmpty)) {
                cells[from + 6] = cells[from];
                cells[from] = kEmpty;
            }
        }
    }
}

void clearTriples()
{
    CellCode* cells = game.playfield;
    if (!anyTriple(cells))
        return;
    for (int r = 8; r >= 2; --r) {
        for (int c = 0; c < kColumns; ++c) {
            const int bottom = r * kColumns + c;
            const CellCode b = cells[bottom];
            if ((b < kVanishStart) & (b == cells[bottom - 7]) & (b == cells[bottom - 14])) {
                cells[bottom] = kVanishStart;
                cells[bottom - 7] = kVanishStart;
                cells[bottom - 14] = kVanishStart;
                addPoints(game.scoreLine, kTriplePoints);
            }
        }
    }
}
