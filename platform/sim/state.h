// The game's state as scripts see it: the dump, written key by key from the
// one table of keys.
#pragma once

#include <cstdio>
#include <string>

#include "platform/sim/records.h"
#include "replay/state_keys.h"

// What the dump reports beyond `game`.
struct DumpSources {
    const HostCounters& counters;
    SoundLog& sounds;
    PresentLog& presents;
};

// Writes the dump, one JSON object and a newline, and forgets the sounds and
// presents it reported. False, with why, when the records cannot be read
// back; the stream's own errors are the caller's to see.
bool writeDump(std::FILE* out, const DumpSources& from, std::string& why);
