// The running game's state by the names that scripts and the sim's dump use.
// One table, in the dump's order, says what each key is, so `set`, `dump` and
// `check` can never disagree about a name or a type.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "game/game_state.h"

enum class KeyType : uint8_t {
    // Game fields, as the game declares them.
    Int8,
    UInt8,
    Int32,
    UInt32,
    ScoreLine,   // the 24 code units before the NUL, as a JSON string
    ScoreBlock,  // the 199 bytes a save writes, as lower-case hex
    Int32List,   // an array of numbers: the playfield, the snow
    Piece,       // the object of the keys marked inPiece
    ScoreTable,  // the eight best-scores lines as strings
    // What the host counts and records.
    Count,     // a 64-bit counter
    Flag,      // true or false
    ExitCode,  // a number once the program has ended, else null
    Sounds,
    Presents,
};

enum class HostValue : uint8_t { None, Ticks, Messages, Ended, ExitCode, Sounds, Presents };

struct StateKey {
    const char* name;
    KeyType type;
    void* field;  // in `game`; null for what the host keeps
    int length;   // elements of an Int32List
    HostValue host;
    bool settable;
    bool inPiece;  // a member of fallingPiece rather than a key of its own
};

// Every key, in the dump's order; the members of fallingPiece follow the
// last key.
const StateKey* stateKeys();
int stateKeyCount();
const StateKey* findStateKey(std::string_view name);

// Single values: what `set` may change and `check` may compare.
bool isScalar(const StateKey& key);

// What the host knows beyond `game`.
struct HostCounters {
    uint64_t ticks = 0;
    uint64_t messages = 0;
    bool ended = false;
    int exitCode = 0;
};

// A scalar key's value as the dump writes it (highScoreBlock without its
// quotes), which is also the form `check` compares and reports.
std::string scalarText(const StateKey& key, const HostCounters& counters);

// The smallest and largest value a numeric key holds.
void numericRange(const StateKey& key, long long& low, long long& high);

// Code units as a JSON string: printable ASCII as it is, everything else as
// \uXXXX, so a damaged table shows exactly what it holds.
std::string codeUnitsJson(const char16_t* units, int count);

// The 199 bytes of the best-scores table and trailer as 398 lower-case hex
// digits, and back (the text already checked): those the game holds, or
// any such block.
std::string scoreBlockHex();
std::string blockHex(const uint8_t (&block)[kScoreBlockBytes]);
void setScoreBlockHex(std::string_view hex);

// Runs a setup command of a script (Op::Set .. Op::SetLevel) on `game`.
struct Command;
void applySetup(const Command& command);
