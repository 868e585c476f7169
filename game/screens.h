// The screen cycle: what a tick, a key and a tap do in each screen.
#pragma once

#include <cstdint>

// Start-up values of the game; called once by the shell before the window exists.
void initGameState();

// One timer tick. Called by the shell for every timer message.
void TickDriver();

// Every key-down and key-up alike, with the key code's low 8 bits.
void handleKey(uint8_t code);

// A stylus tap. The shell ends the program after it returns, in every screen.
void handleTap();

bool isLeftKey(uint8_t code);
bool isRightKey(uint8_t code);

// moveDelay and fallStep from the current tick period.
void applySpeedTable();
