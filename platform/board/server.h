// The board's HTTP server: the routes (routes.cpp) over one DatabasePool,
// one Verifier and one RateLimit.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "platform/board/rate_limit.h"
#include "platform/board/storage.h"
#include "platform/board/verifier.h"

namespace httplib {
class Server;
}

constexpr size_t kMaxReplayBytes = size_t{1} << 20;

struct ServeOptions {
    std::string host = "127.0.0.1";
    int port = 8080;
    std::string db;
    int workers = 256;
    int postsPerMinute = 30;
    bool trustProxy = false;
    std::string site;  // the game's site folder, served at /play/; "" for none
    VerifierLimits verifier;
};

// Board answers already written, each good while the database's generation
// is the one it was written at.
class BoardCache {
public:
    // The generation as it stands now: read by one request at a time for
    // all the others that arrived before that reading began, so a hundred
    // readers cost one query, and none gets an answer older than itself.
    int64_t generation(const std::function<int64_t()>& read);

    bool find(const std::string& key, int64_t generation, std::string& out);
    void store(const std::string& key, int64_t generation, std::string body);

private:
    std::mutex mutex_;
    int64_t generation_ = -1;
    std::map<std::string, std::string> bodies_;

    std::mutex readMutex_;
    std::condition_variable readDone_;
    bool reading_ = false;
    uint64_t readsStarted_ = 0;
    uint64_t readsDone_ = 0;
    int64_t lastRead_ = 0;
};

struct Board {
    DatabasePool& db;
    Verifier& verifier;
    RateLimit& rateLimit;
    bool trustProxy = false;
    BoardCache cache;
};

// Every route the board answers; called once, before the server listens.
void addRoutes(httplib::Server& server, Board& board);

// `wobblix-board serve`: runs until SIGTERM or SIGINT, then finishes the
// requests in flight. Returns the exit code.
int serveBoard(const ServeOptions& options);
