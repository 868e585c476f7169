// The one record of every mutable value of the running game.
//
// Owned by the game thread (there is only one): every handler reads and writes
// `game` directly. Nothing here is thread-safe and nothing needs to be.
#pragma once

#include <cstdint>

using ScreenState = int32_t;
using CellCode = int32_t;

// The numbers matter: several transitions go to "the next code", and a tick
// tests the codes in the order of the cycle, not in numeric order.
enum : ScreenState {
    Splash = 1,
    Title = 2,
    BestScores = 3,
    GameTypeMenu = 4,
    Playing = 5,
    GameOver = 6,
    FinalScores = 7,
    Credits = 8,
    Restart = 9,
    ThemeMenu = 10,
};

constexpr int kColumns = 7;
constexpr int kPlayfieldCells = 80;
constexpr CellCode kEmpty = 255;
constexpr CellCode kVanishStart = 215;

constexpr int kScoreLineUnits = 25;       // 24 characters and a NUL
constexpr int kEntryUnits = 11;           // one best-scores line
constexpr int kEntries = 8;
constexpr int kTableUnits = kEntries * kEntryUnits;
constexpr int kTrailerBytes = 23;
constexpr int kScoreBlockBytes = kTableUnits * 2 + kTrailerBytes;  // 199
constexpr int kSnowFlakes = 32;

struct FallingPiece {
    int8_t colour;
    int8_t row;          // 0 while still above the well
    int32_t column;
    int32_t dropOffset;  // 0..23 between frames
};

struct GameState {
    // Screen cycle.
    ScreenState screenState;
    uint32_t stateTicks;  // +2 per tick
    uint8_t gameType;     // 1 or 2
    uint8_t christmas;
    uint8_t moveDelay;
    uint8_t fallStep;

    // Playfield and falling piece.
    CellCode playfield[kPlayfieldCells];
    FallingPiece fallingPiece;
    int8_t nextColour;
    int32_t sequencePos;
    uint8_t leftCountdown;
    uint8_t rightCountdown;
    int32_t gameOver;

    // Score and best scores. The digit characters of the text are the counters.
    char16_t scoreLine[kScoreLineUnits];
    uint8_t levelNumber;
    uint8_t backdropIndex;
    uint32_t pointsSinceLevel;
    int32_t scoreDirty;  // a count, not a flag: points since the score was last recorded
    char16_t highScores[kTableUnits];
    uint8_t highScoreTrailer[kTrailerBytes];

    // Drawing clocks.
    int32_t idleClock;
    int32_t bobClock;
    int32_t vanishClock;
    int32_t snowMix;
    int32_t snowDepth[kSnowFlakes];  // flake i (1..32) at index i - 1

    // Shell.
    uint32_t tickPeriodMs;
    uint32_t busy;
    int32_t screenWidth;
    int32_t screenHeight;
};

extern GameState game;

// The timer's rate when the program starts; only the tick guard slows it.
constexpr uint32_t kTicksPerSecond = 25;

// The values the fields hold when the program is loaded, before start-up runs:
// the built-in score text and best-scores table, 40 ms ticks, everything else 0
// except the few fields given a load-time value.
void loadProgramDefaults();

// Clocks and counters wrap as 32-bit values do on the original hardware; doing
// the sum unsigned keeps that well defined.
inline int32_t wrapAdd(int32_t value, uint32_t delta)
{
    return static_cast<int32_t>(static_cast<uint32_t>(value) + delta);
}
