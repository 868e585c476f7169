// The best-scores file: the 176-byte table, each code unit low byte first,
// then 23 trailer bytes that are kept as read. 199 bytes, no header.
#pragma once

#include <cstdint>

#include "game/game_state.h"

// Called by initGameState at start-up. Bytes past the end of a short file read as 0xFF.
void loadHighScores();
// Called after every FinalScores tick and by a tap during a game.
void saveHighScores();

// The 199 bytes a save writes, in order, and back.
void highScoreBlock(uint8_t out[kScoreBlockBytes]);
void setHighScoreBlock(const uint8_t block[kScoreBlockBytes]);
