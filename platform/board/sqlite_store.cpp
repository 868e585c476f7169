// The embedded backend: one file in WAL mode, so readers never wait for the
// one writer, with every commit synced before the answer goes out.
#include <sqlite3.h>

#include <stdexcept>

#include "platform/board/storage.h"

namespace {

// Read the message before any other call on this connection, since the next call may replace it. A
// null handle means SQLite could not even allocate one.
[[noreturn]] void fail(sqlite3* db, const char* doing)
{
    throw std::runtime_error(std::string("SQLite: ") + doing + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

// Owns one prepared statement for the length of a scope. Parameters are numbered from 1 and result
// columns from 0, as in SQLite itself. Declared after a Transaction, a statement is finalized
// before that transaction's destructor can roll back.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
            fail(db, "preparing a statement");
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(stmt_); }

    Statement& bind(int at, int64_t value)
    {
        check(sqlite3_bind_int64(stmt_, at, value));
        return *this;
    }
    Statement& bind(int at, const std::string& text)
    {
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so a string built inside the call,
        // such as the result of modeOf(), may be gone by the time step() runs.
        check(sqlite3_bind_text(stmt_, at, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& bindBlob(int at, const std::string& bytes)
    {
        check(sqlite3_bind_blob64(stmt_, at, bytes.data(), bytes.size(), SQLITE_TRANSIENT));
        return *this;
    }
    // True while a row is there.
    bool step()
    {
        // An INSERT or DELETE does its work in this call and returns false. Anything but a row or
        // a normal end, a broken constraint or a lock timeout included, throws.
        const int status = sqlite3_step(stmt_);
        if (status == SQLITE_ROW)
            return true;
        if (status != SQLITE_DONE)
            fail(db_, "running a statement");
        return false;
    }
    int64_t integer(int column) { return sqlite3_column_int64(stmt_, column); }
    std::string text(int column)
    {
        // Reading as a blob with its byte count keeps zero bytes, so this serves replays as well
        // as text. SQLite returns a null pointer for an empty blob, which becomes an empty string.
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
        return std::string(bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
    }

private:
    void check(int status)
    {
        if (status != SQLITE_OK)
            fail(db_, "binding a value");
    }
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// Run once, by upgrade(), on a database without a version. AUTOINCREMENT keeps seq growing and
// does not reuse a deleted run's number, so a smaller seq means an earlier run and can settle
// ties. The entries key allows a run one entry per mode. The index has the same order as the query
// in board(), which can then read a page without sorting.
constexpr const char* kSchema = R"sql(
CREATE TABLE runs (
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  id TEXT NOT NULL UNIQUE,
  digest TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  posted_at TEXT NOT NULL,
  ticks INTEGER NOT NULL,
  token_digest TEXT NOT NULL,
  replay BLOB NOT NULL
);
CREATE TABLE entries (
  run_seq INTEGER NOT NULL REFERENCES runs (seq) ON DELETE CASCADE,
  mode TEXT NOT NULL,
  type INTEGER NOT NULL,
  well TEXT NOT NULL,
  score INTEGER NOT NULL,
  level INTEGER NOT NULL,
  end_tick INTEGER NOT NULL,
  PRIMARY KEY (run_seq, mode)
);
CREATE INDEX entries_board ON entries (mode, score DESC, run_seq);
CREATE TABLE board_generation (generation INTEGER NOT NULL);
INSERT INTO board_generation VALUES (0);
)sql";

class SqliteDatabase final : public Database {
public:
    explicit SqliteDatabase(const std::string& path)
    {
        // NOMUTEX leaves out the connection's own lock, so one object must not be used by two
        // threads at the same time.
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            // SQLite usually hands back a handle even when opening fails. The message is copied
            // first because closing the handle frees it.
            std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw std::runtime_error("SQLite: cannot open " + path + ": " + why);
        }
        sqlite3_busy_timeout(db_, 10000);
        exec("PRAGMA journal_mode = WAL");
        exec("PRAGMA synchronous = FULL");
        // SQLite has this off by default for each connection. Without it, deleting a run would
        // leave its entries on the boards.
        exec("PRAGMA foreign_keys = ON");
        upgrade();
    }
    ~SqliteDatabase() override { sqlite3_close(db_); }

    RunInfo addRun(const NewRun& run, bool& created) override
    {
        // The write lock is taken before the digest is looked up, so no other writer can add the
        // same run between the lookup and the insert. A repeated digest returns the stored run
        // with created false, and the destructor rolls back a transaction that wrote nothing.
        Transaction transaction(*this);
        if (auto existing = findByDigest(run.digest)) {
            created = false;
            return *existing;
        }
        Statement insert(db_,
                         "INSERT INTO runs (id, digest, name, posted_at, ticks, token_digest, replay)"
                         " VALUES (?, ?, ?, ?, ?, ?, ?)");
        insert.bind(1, run.id).bind(2, run.digest).bind(3, run.name).bind(4, utcNow()).bind(5, run.ticks);
        insert.bind(6, run.tokenDigest).bindBlob(7, run.replay);
        insert.step();
        const int64_t seq = sqlite3_last_insert_rowid(db_);
        for (const RunGame& game : run.games) {
            Statement entry(db_,
                            "INSERT INTO entries (run_seq, mode, type, well, score, level, end_tick)"
                            " VALUES (?, ?, ?, ?, ?, ?, ?)");
            entry.bind(1, seq).bind(2, modeOf(game.type, game.well)).bind(3, game.type).bind(4, game.well).bind(5, game.score);
            entry.bind(6, game.level).bind(7, game.endTick);
            entry.step();
        }
        // Read before the commit: this connection sees its own rows, and no other writer can shift
        // the ranks yet. The key is passed as text, which SQLite turns into a number to compare it
        // with the INTEGER column.
        RunInfo stored = *loadRun("r.seq = ?", std::to_string(seq));
        // In the same transaction as the rows, so whoever sees the new generation also sees the
        // new run, and BoardCache stops matching answers written at the old one.
        exec("UPDATE board_generation SET generation = generation + 1");
        transaction.commit();
        created = true;
        return stored;
    }

    std::optional<RunInfo> findByDigest(const std::string& digest) override
    {
        return loadRun("r.digest = ?", digest);
    }
    std::optional<RunInfo> run(const std::string& id) override { return loadRun("r.id = ?", id); }

    std::optional<std::string> replay(const std::string& id) override
    {
        Statement select(db_, "SELECT replay FROM runs WHERE id = ?");
        select.bind(1, id);
        if (!select.step())
            return std::nullopt;
        return select.text(0);
    }

    std::optional<std::string> tokenDigest(const std::string& id) override
    {
        Statement select(db_, "SELECT token_digest FROM runs WHERE id = ?");
        select.bind(1, id);
        if (!select.step())
            return std::nullopt;
        return select.text(0);
    }

    bool remove(const std::string& id) override
    {
        Transaction transaction(*this);
        Statement erase(db_, "DELETE FROM runs WHERE id = ?");
        erase.bind(1, id);
        erase.step();
        // Counts rows the DELETE removed itself, not the entries that went by cascade: 1 for a
        // known id, 0 for an unknown one.
        const bool removed = sqlite3_changes(db_) > 0;
        exec("UPDATE board_generation SET generation = generation + 1");
        transaction.commit();
        return removed;
    }

    int64_t generation() override
    {
        Statement select(db_, "SELECT generation FROM board_generation");
        return select.step() ? select.integer(0) : 0;
    }

    BoardRows board(const std::string& mode, int64_t limit, int64_t offset) override
    {
        // One snapshot for both selects, so the total and the rows agree even if a run is posted
        // between them.
        Transaction snapshot(*this, false);
        BoardRows page{.mode = mode, .total = 0, .offset = offset, .entries = {}};
        Statement count(db_, "SELECT count(*) FROM entries WHERE mode = ?");
        count.bind(1, mode);
        count.step();
        page.total = count.integer(0);
        Statement select(db_,
                         "SELECT r.name, e.score, e.level, e.end_tick, r.id, r.posted_at"
                         " FROM entries e JOIN runs r ON r.seq = e.run_seq WHERE e.mode = ?"
                         " ORDER BY e.score DESC, e.run_seq LIMIT ? OFFSET ?");
        select.bind(1, mode).bind(2, limit).bind(3, offset);
        // Ranks follow from the position: with offset 20 the first row gets 20 + 0 + 1 = 21. An
        // offset past the end gives no entries but still the full total.
        while (select.step())
            page.entries.push_back({.rank = offset + static_cast<int64_t>(page.entries.size()) + 1,
                                    .name = select.text(0),
                                    .score = select.integer(1),
                                    .level = static_cast<int>(select.integer(2)),
                                    .endTick = static_cast<uint64_t>(select.integer(3)),
                                    .run = select.text(4),
                                    .postedAt = select.text(5)});
        snapshot.commit();
        return page;
    }

private:
    // BEGIN IMMEDIATE for a writer, so two writers queue instead of failing
    // half-way; a reader's BEGIN gives one snapshot for several selects.
    class Transaction {
    public:
        explicit Transaction(SqliteDatabase& db, bool write = true) : db_(db)
        {
            db_.exec(write ? "BEGIN IMMEDIATE" : "BEGIN");
        }
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        ~Transaction()
        {
            // Calls SQLite directly and ignores the result, because exec() would throw, and
            // throwing from a destructor ends the program.
            if (open_)
                sqlite3_exec(db_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        void commit()
        {
            db_.exec("COMMIT");
            // Reached only if COMMIT succeeded; if exec() throws, open_ stays true and the
            // destructor rolls back.
            open_ = false;
        }

    private:
        SqliteDatabase& db_;
        bool open_ = true;
    };

    void exec(const char* sql)
    {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(db_, sql);
    }

    void upgrade()
    {
        // A write transaction from the start: when two processes open a new file together, the
        // second waits, then finds the version written and does not create the tables again. A
        // failure part-way leaves no half-made schema.
        Transaction transaction(*this);
        exec("CREATE TABLE IF NOT EXISTS board_schema (version INTEGER NOT NULL)");
        Statement version(db_, "SELECT version FROM board_schema");
        const int64_t found = version.step() ? version.integer(0) : 0;
        if (found > kSchemaVersion)
            throw std::runtime_error("the database was written by a later wobblix-board (schema " +
                                     std::to_string(found) + ")");
        if (found == 0) {
            exec(kSchema);
            Statement mark(db_, "INSERT INTO board_schema (version) VALUES (?)");
            mark.bind(1, kSchemaVersion);
            mark.step();
        }
        transaction.commit();
    }

    // One run and its games, each with its place on its board now.
    std::optional<RunInfo> loadRun(const char* where, const std::string& key)
    {
        // The condition is pasted into the SQL, so it must be a fixed text from this class with
        // one placeholder; the value itself goes through bind().
        Statement select(db_, (std::string("SELECT r.seq, r.id, r.name, r.posted_at, r.ticks FROM runs r WHERE ") +
                               where)
                                  .c_str());
        select.bind(1, key);
        if (!select.step())
            return std::nullopt;
        const int64_t seq = select.integer(0);
        RunInfo run{.id = select.text(1), .name = select.text(2), .postedAt = select.text(3),
                      .ticks = static_cast<uint64_t>(select.integer(4)), .games = {}};
        // The rank is one more than the number of entries ahead: higher scores, or equal scores
        // from earlier runs. With 500 by run 1, 500 by run 2 and 300 by run 3, run 2 has one ahead
        // and is 2 of 3. This tie rule must stay the same as the ORDER BY in board(), or a run's
        // page and the board would disagree.
        Statement games(db_,
                        "SELECT e.type, e.well, e.score, e.level, e.end_tick,"
                        " (SELECT count(*) FROM entries o WHERE o.mode = e.mode AND"
                        "   (o.score > e.score OR (o.score = e.score AND o.run_seq < e.run_seq))) + 1,"
                        " (SELECT count(*) FROM entries o WHERE o.mode = e.mode)"
                        " FROM entries e WHERE e.run_seq = ? ORDER BY e.end_tick");
        games.bind(1, seq);
        while (games.step())
            run.games.push_back({.type = static_cast<int>(games.integer(0)),
                                 .well = games.text(1),
                                 .score = games.integer(2),
                                 .level = static_cast<int>(games.integer(3)),
                                 .endTick = static_cast<uint64_t>(games.integer(4)),
                                 .rank = games.integer(5),
                                 .of = games.integer(6)});
        return run;
    }

    sqlite3* db_ = nullptr;
};

}  // namespace

std::unique_ptr<Database> openSqlite(const std::string& path)
{
    return std::make_unique<SqliteDatabase>(path);
}
