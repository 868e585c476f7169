// The well, the falling piece, rolling and vanishing triples.
#pragma once

#include <cstdint>

#include "game/game_state.h"

// The drop step; lands, spawns, or ends the game.
void advanceFall();
void spawnPiece();
int8_t nextSequenceColour();
void applySideMoves();

// Called by the cell pass for each vanishing cell it meets, just before that
// cell is drawn: the cell moves on a step and the vanish clock with it, which
// now and then starts "SOUND02".
void advanceVanishingCell(int index);

// Landed creatures roll one cell diagonally down where they can.
void settleDiagonally();
// Vertical triples of one colour start vanishing, for 300 points each.
void clearTriples();

// Playfield access that stays inside the 80 cells whatever index it is given:
// a state set up from outside (a test, a sim script) may hold any column or
// row, and reading beyond the well must not reach other memory. Inline: the
// cell pass asks up to four times a creature, every frame.
inline int32_t cellAt(int64_t index)
{
    if (index < 0 || index >= kPlayfieldCells)
        return kEmpty;
    return game.playfield[index];
}
void setCell(int64_t index, int32_t code);
