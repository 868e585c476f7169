// Run ids, delete tokens and digests: the board's only secrets and keys.
#pragma once

#include <string>
#include <string_view>

// A run's id: 16 URL-safe characters from 96 random bits.
std::string newRunId();
// A delete token: 43 URL-safe characters from 256 random bits.
std::string newDeleteToken();

// SHA-256 as 64 lower-case hex digits. Replays are keyed by it, and tokens
// are stored only as it, so a copy of the database cannot remove runs.
std::string sha256Hex(std::string_view bytes);

// Equal in time that depends on the length alone.
bool sameSecret(std::string_view a, std::string_view b);

// Whether `text` could be a run id at all: what routes check before any
// query.
bool plausibleRunId(std::string_view text);
