// Score, level and the best-scores table, all kept as digit characters.
#pragma once

#include <cstdint>

// Where the score line keeps its counters: the score's five digits, then,
// further on, the level's two.
constexpr int kScoreDigitsAt = 7;
constexpr int kScoreDigits = 5;
constexpr int kLevelDigitsAt = 22;
constexpr int kLevelDigits = 2;

// The score and the level as the line shows them; -1 where a unit is not a digit.
int32_t shownScore(const char16_t* scoreLine);
int32_t shownLevel(const char16_t* scoreLine);

// One point on the score text, with its carries.
void addPoint(char16_t* scoreLine);
// The same as `count` calls of addPoint, at once where the digits are digits.
void addPoints(char16_t* scoreLine, int count);
// One level on the level text.
void advanceLevel(char16_t* scoreLine);
// Called on every tick, refused ones too: a level for more than 1000 points.
void checkLevelUp();
// Puts the current score into the table, once per game.
void recordBestScore();

void setLevelUnitsDigitOne();
void clearScoreAndLevelDigits();
