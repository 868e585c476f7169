// The score and level as the score line holds them, "Score: 00000 - Level: 00",
// set and read as plain digit strings.
#pragma once

#include <string>
#include <string_view>

#include "game/game_state.h"
#include "game/scoring.h"

inline void setScore(std::string_view digits)
{
    for (int i = 0; i < 5; ++i)
        game.scoreLine[kScoreDigitsAt + i] = static_cast<char16_t>(digits.at(i));
}

inline void setLevel(std::string_view digits)
{
    for (int i = 0; i < 2; ++i)
        game.scoreLine[kLevelDigitsAt + i] = static_cast<char16_t>(digits.at(i));
}

inline std::string scoreDigits()
{
    std::string digits;
    for (int i = 0; i < 5; ++i)
        digits += static_cast<char>(game.scoreLine[kScoreDigitsAt + i]);
    return digits;
}
