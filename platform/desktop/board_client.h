// Posting a replay to a board: a server that plays the replay again and ranks
// the games it finds. The board is a stranger on the network, so its answer is
// bounded in time and size and read for nothing but its verdict, and every
// word of it that may reach the player's terminal is made printable first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct BoardAddress {
    bool https = true;
    std::string host;    // a name, an IPv4 address, or an IPv6 one in brackets
    int port = 0;        // 0: the scheme's own
    std::string prefix;  // the path the board lives under: empty or "/a/b"

    // scheme://host[:port]prefix, the start of every link to the board.
    std::string base() const;
};

// Reads "https://host[:port][/path]" (or http://); a trailing slash is dropped.
// False, with the reason in `error`, for anything else.
bool parseBoardAddress(std::string_view text, BoardAddress& out, std::string& error);

struct BoardLimits {
    int connectMs = 10000;
    // The board plays the whole replay before it answers: a long one takes a while.
    int readMs = 60000;
    int totalMs = 120000;  // the whole exchange, however the board trickles it
    size_t answerBytes = 64 * 1024;
};

struct PostedGame {
    int type = 0;      // 1 or 2
    std::string well;  // "classic" or "christmas"
    int64_t score = 0;
    int64_t level = 0;
    int64_t endTick = 0;
    int64_t rank = 0;  // its place on its board after the post
    int64_t of = 0;    // the entries on that board
};

struct PostAnswer {
    enum class Outcome {
        Posted,         // 201: stored now
        AlreadyPosted,  // 200: these bytes were posted before
        Refused,        // the board read the post and said no
        Failed,         // no verdict: unreachable, too slow, broken or garbled
    };
    Outcome outcome = Outcome::Failed;
    int status = 0;  // the HTTP status, 0 when none came
    std::string run;
    std::vector<PostedGame> games;
    std::string deleteToken;  // with Posted only
    std::string reason;       // with Refused and Failed: words safe to print
};

// Sends `replay` as POST {prefix}/api/runs?name=NAME and reads the answer.
// Called by the desktop's --post, once, on the player's command.
PostAnswer postReplay(const BoardAddress& board, const std::string& name, const std::string& replay,
                      const BoardLimits& limits = {});

// `text` as one line a terminal shows as it is: valid UTF-8 with no control
// characters and no direction overrides (each becomes U+FFFD), at most
// `maxCodePoints` long.
std::string printableLine(std::string_view text, size_t maxCodePoints = 300);
