// What the played and the watched game alike hand the page: the window as
// the page shows it (the 8-bit picture the game copies in, and the same
// picture in the canvas's colours), and the sounds.
#pragma once

#include <cstdint>

// A fresh, black window, and the palette's colours for the canvas.
void pictureReset();
// What the game copies from its back buffer.
void pictureCopy(const uint8_t* buffer, int destX, int destY, int width, int height);
// The whole window to the canvas. fromTick: a timer message drew it.
void picturePresent(bool fromTick);
// When the game lets go of its drawing context: the canvas gets what was
// copied since, unless frames are held back.
void pictureReleased(bool fromTick);
// While held, nothing reaches the canvas; letting go shows the window as
// it is then, if anything was copied meanwhile.
void pictureHold(bool held);

// The sound the game names, by its index in the module's table.
void pageSound(const char* name, bool dropIfBusy);
