// The screen cycle: what a tick, a key and a tap do in each screen, and the
// order of one game frame.
#pragma once

#include <cstdint>

// Start-up values of the game and the best scores from the file; called once
// by appStart before the window exists.
void initGameState();

// Called by the event handler for every timer message: the state clock, the
// level rule, the frame guard, the speed table, the screen's handler, the copy
// to the window.
void TickDriver();

// Called by the event handler for every key-down and key-up alike, with the
// key code's low 8 bits.
void handleKey(uint8_t code);

// Called by the event handler for a stylus tap; the shell ends the program
// after it returns, in every screen.
void handleTap();

bool isLeftKey(uint8_t code);
bool isRightKey(uint8_t code);

// moveDelay and fallStep from the current tick period.
void applySpeedTable();

// The best-scores screen: picture, recording, the eight lines, time-out.
void drawBestScores();

// One frame of the Playing screen: rule steps and drawing steps in their
// fixed order. Called by TickDriver once per tick while the screen is Playing.
void runGameFrame();
