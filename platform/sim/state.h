// The game's state as scripts see it: the dump, written key by key from the
// one table of keys.
#pragma once

#include <cstdio>

// Writes the dump, one JSON object and a newline, and forgets the sounds and
// presents it reported. False when the stream failed.
bool writeDump(std::FILE* out);

struct Command;
// `check KEY VALUE`: stops the sim with exit status 3 when they differ.
void runCheck(const Command& command);
