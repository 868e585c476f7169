// Where the board keeps its runs: one interface, two backends (SQLite for a
// board on one machine, PostgreSQL for many servers sharing one database).
//
// A Database is one connection and is used by one thread at a time; a
// DatabasePool hands one to each request. Every value reaches SQL as a bound
// parameter. Errors are thrown as std::runtime_error.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/board/pages.h"

struct NewRun {
    std::string id;
    std::string digest;  // of the replay's bytes
    std::string name;
    std::string tokenDigest;
    uint64_t ticks = 0;
    std::string replay;
    std::vector<RunGame> games;  // in the order played, one per mode at most; no ranks yet
};

class Database {
public:
    virtual ~Database() = default;

    // Stores the run unless one with the same digest is there already; either
    // way answers the stored run, its games ranked as the boards stand now.
    // `created` says which. Committed on return.
    virtual RunInfo addRun(const NewRun& run, bool& created) = 0;
    virtual std::optional<RunInfo> findByDigest(const std::string& digest) = 0;
    virtual std::optional<RunInfo> run(const std::string& id) = 0;
    virtual std::optional<std::string> replay(const std::string& id) = 0;
    virtual std::optional<std::string> tokenDigest(const std::string& id) = 0;
    // False for an unknown run.
    virtual bool remove(const std::string& id) = 0;
    // Ordered by score, highest first, the earlier post first on a tie.
    virtual BoardRows board(const std::string& mode, int64_t limit, int64_t offset) = 0;
    // Moves on with every change to the boards, by whichever server made
    // it: a copy of a board answer is good while this holds still.
    virtual int64_t generation() = 0;
};

// "sqlite:PATH" or "postgresql://..." (also "postgres://"). Creates or
// upgrades the schema; throws with the reason when it cannot.
std::unique_ptr<Database> openDatabase(const std::string& url);
std::unique_ptr<Database> openSqlite(const std::string& path);
std::unique_ptr<Database> openPostgres(const std::string& url);

// The schema both backends carry; a database written by a later version is
// refused rather than guessed at.
constexpr int kSchemaVersion = 1;

// Connections for the server's threads: each request borrows one.
class DatabasePool {
public:
    DatabasePool(std::string url, size_t size);

    class Lease {
    public:
        Lease(DatabasePool& pool, std::unique_ptr<Database> db) : pool_(pool), db_(std::move(db)) {}
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease();
        Database* operator->() { return db_.get(); }
        // After an error the connection may be broken: it is replaced.
        void discard() { broken_ = true; }

    private:
        DatabasePool& pool_;
        std::unique_ptr<Database> db_;
        bool broken_ = false;
    };
    Lease acquire();

private:
    std::string url_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<std::unique_ptr<Database>> idle_;
    size_t open_ = 0;
    size_t size_;
};

// The time now as the board writes it.
std::string utcNow();
