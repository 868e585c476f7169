// The verifier's child: this program again, started by Verifier with the
// replay on standard input. It plays the replay and writes what it found,
// one line each: "refused REASON", or "accepted TICKS" and then
// "game TYPE WELL SCORE LEVEL ENDTICK" for each game that enters a board.
//
// Apart from the server's headers, as the replay runner's names are its own.
#pragma once

#include <cstdint>
#include <string>

constexpr const char* kVerifierChildMode = "--verify-child";

// The child's main. Exit 0 whenever an answer was written.
int verifierChildMain();

// "game type T, WELL well: score S, level L, ended at tick E", as the
// runner words it.
std::string verifiedGameLine(int type, bool christmas, int64_t score, int level, uint64_t endTick);
