// Score, level and the best-scores table, all kept as digit characters.
#pragma once

// One point on the score text, with its carries.
void addPoint(char16_t* scoreLine);
// One level on the level text.
void advanceLevel(char16_t* scoreLine);
// Called on every tick, refused ones too: a level for more than 1000 points.
void checkLevelUp();
// Puts the current score into the table, once per game.
void recordBestScore();

void setLevelUnitsDigitOne();
void clearScoreAndLevelDigits();
