/*
 * Moves the best-score table and its trailer between `game` and the host's byte stream. Loads go
 * through storeByte and saves through highScoreBlock; both work byte by byte, so the file's order
 * does not depend on the machine's.
 */
#include "shell/score_file.h"

#include "seam/host.h"

namespace {

// `index` must lie in 0 to kScoreBlockBytes - 1. Index 5 replaces the high byte of highScores[2]
// and keeps its low byte.
void storeByte(int index, uint8_t value)
{
    if (index < kTableUnits * 2) {
        char16_t& unit = game.highScores[index / 2];
        unit = (index % 2 == 0) ? static_cast<char16_t>((unit & 0xFF00) | value)
                                : static_cast<char16_t>((unit & 0x00FF) | (value << 8));
    } else {
        game.highScoreTrailer[index - kTableUnits * 2] = value;
    }
}

}  // namespace

void highScoreBlock(uint8_t out[kScoreBlockBytes])
{
    for (int u = 0; u < kTableUnits; ++u) {
        out[2 * u] = static_cast<uint8_t>(game.highScores[u] & 0xFF);
        out[2 * u + 1] = static_cast<uint8_t>(game.highScores[u] >> 8);
    }
    for (int i = 0; i < kTrailerBytes; ++i)
        out[kTableUnits * 2 + i] = game.highScoreTrailer[i];
}

void setHighScoreBlock(const uint8_t block[kScoreBlockBytes])
{
    for (int i = 0; i < kScoreBlockBytes; ++i)
        storeByte(i, block[i]);
}

void loadHighScores()
{
    // A failed open leaves the table as it was, with nothing to close.
    if (!host().openScoreFile(ScoreFileMode::Read))
        return;
    for (int i = 0; i < kScoreBlockBytes; ++i) {
        const int byte = host().readScoreByte();
        storeByte(i, static_cast<uint8_t>(byte < 0 ? 0xFF : byte));
    }
    host().closeScoreFile();
}

void saveHighScores()
{
    if (!host().openScoreFile(ScoreFileMode::Write))
        return;
    uint8_t block[kScoreBlockBytes];
    highScoreBlock(block);
    for (uint8_t byte : block)
        host().writeScoreByte(byte);
    host().closeScoreFile();
}
