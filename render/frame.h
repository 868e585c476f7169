// The painters of a Playing frame, called by runGameFrame in its order. They
// read the game's state; the cell pass also moves the clocks and the
// vanishing cells on as it draws.
#pragma once

// Whether every creature in play, in the well, falling and next, wears the
// mark of its colour, for players who tell the colours apart poorly. It is a
// setting of the drawing alone: the game's state never sees it, and with it
// off every frame is the handheld's. Off until a host turns it on.
void showMarks(bool on);

// The classic backdrop by backdropIndex, or the Christmas one.
void drawFrameBackdrop();
// Every cell 0..62, with bobs and eyes. As it draws, it advances the bob clock
// per cell and every vanishing cell with the vanish clock, which may start the
// vanish sound.
void drawAndAdvanceCells();
// The two above in one pass, with the same result.
void drawBackdropAndCells();
// The two clocks move on once more after the cell pass.
void advanceFrameClocks();
// While the game runs: the falling piece and the next-colour preview.
void drawFallingPiece();
void drawPreview();
void drawScoreLine();
// In the Christmas game: every flake falls and is drawn.
void moveAndDrawSnow();
// The eight lines of the best-scores table over its picture.
void drawBestScoreLines();
