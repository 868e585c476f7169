// The drawing steps of a Playing frame, at their places in runGameFrame.
#pragma once

// Step 1: the classic backdrop by backdropIndex, or the Christmas one.
void drawFrameBackdrop();
// Step 2: every cell 0..62, with bobs and eyes; advances vanishing cells and
// may start the vanish sound.
void cellPass();
// Step 3.
void advanceFrameClocks();
// Step 4, while the game runs.
void drawFallingPiece();
void drawPreview();
// Step 8.
void drawScoreLine();
// Step 9, in the Christmas game.
void moveAndDrawSnow();
