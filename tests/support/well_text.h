// The well written as text, for fixtures that read like the board they set up.
//
// Eight strings of seven characters, rows 1 (top) to 8 (bottom): '.' empty,
// '0'..'5' a creature of that colour, 'a'..'t' a vanishing cell (215, 217,
// ..., 253). Row 0 and the floor rows are always empty and so are left out.
#pragma once

#include <array>
#include <string>

#include "game/game_state.h"

using WellText = std::array<std::string, 8>;

inline CellCode cellFromChar(char ch)
{
    if (ch == '.')
        return kEmpty;
    if (ch >= '0' && ch <= '5')
        return ch - '0';
    return kVanishStart + 2 * (ch - 'a');
}

inline char charFromCell(CellCode code)
{
    if (code == kEmpty)
        return '.';
    if (code >= 0 && code <= 5)
        return static_cast<char>('0' + code);
    if (code >= kVanishStart && code <= 253 && (code & 1) != 0)
        return static_cast<char>('a' + (code - kVanishStart) / 2);
    return '?';
}

inline void setWell(const WellText& rows)
{
    for (CellCode& cell : game.playfield)
        cell = kEmpty;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < kColumns; ++c)
            game.playfield[(r + 1) * kColumns + c] = cellFromChar(rows[r].at(c));
}

inline WellText wellNow()
{
    WellText rows;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < kColumns; ++c)
            rows[r] += charFromCell(game.playfield[(r + 1) * kColumns + c]);
    return rows;
}

// True when rows 0, 9, 10 and 11 hold nothing but empty cells.
inline bool outerRowsEmpty()
{
    for (int i = 0; i < kColumns; ++i)
        if (game.playfield[i] != kEmpty)
            return false;
    for (int i = 63; i < kPlayfieldCells; ++i)
        if (game.playfield[i] != kEmpty)
            return false;
    return true;
}
