// The shared backend: any number of servers on one PostgreSQL database.
// Statements are prepared once per connection and every value is a
// parameter.
#include <pqxx/pqxx>

#include <stdexcept>

#include "platform/board/storage.h"

namespace {

// The unique digest makes a second post of the same bytes collide in addRun, and seq, which grows
// with each insert, settles equal scores in favour of the earlier run. The key (run_seq, mode)
// allows a run one entry per mode. entries_board follows the order of the board query, and
// board_generation must keep its single row, because generation() reads it without checking for an
// empty result.
constexpr const char* kSchema = R"sql(
CREATE TABLE runs (
  seq BIGSERIAL PRIMARY KEY,
  id TEXT NOT NULL UNIQUE,
  digest TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  posted_at TEXT NOT NULL,
  ticks BIGINT NOT NULL,
  token_digest TEXT NOT NULL,
  replay BYTEA NOT NULL
);
CREATE TABLE entries (
  run_seq BIGINT NOT NULL REFERENCES runs (seq) ON DELETE CASCADE,
  mode TEXT NOT NULL,
  type INTEGER NOT NULL,
  well TEXT NOT NULL,
  score BIGINT NOT NULL,
  level INTEGER NOT NULL,
  end_tick BIGINT NOT NULL,
  PRIMARY KEY (run_seq, mode)
);
CREATE INDEX entries_board ON entries (mode, score DESC, run_seq);
CREATE TABLE board_generation (generation BIGINT NOT NULL);
INSERT INTO board_generation VALUES (0);
)sql";

// Any number for the advisory lock that lets one server at a time create or
// upgrade the schema.
constexpr int64_t kSchemaLock = 0x776f62626c6978;

// loadRun reads these columns by position, 0 to 4, so their order must not change alone; the three
// lookups only add their condition after WHERE.
constexpr const char* kRunColumns = "SELECT r.seq, r.id, r.name, r.posted_at, r.ticks FROM runs r WHERE ";

// An object owns one connection and each public call opens its own transaction on it. libpqxx
// allows one transaction at a time there, so two threads must not use one object at once. A
// transaction left without a commit is rolled back, so an exception midway leaves no half-stored
// run.
class PostgresDatabase final : public Database {
public:
    explicit PostgresDatabase(const std::string& url) : conn_(url)
    {
        // PostgreSQL looks up the tables when a statement is prepared, so on a fresh database they
        // must exist before the lines below.
        upgrade();
        conn_.prepare("run_by_id", std::string(kRunColumns) + "r.id = $1");
        conn_.prepare("run_by_digest", std::string(kRunColumns) + "r.digest = $1");
        conn_.prepare("run_by_seq", std::string(kRunColumns) + "r.seq = $1");
        // Rank is the number of entries ahead, plus one; on equal scores the lower run_seq is
        // ahead. With 900 (run 3), 700 (run 5) and 700 (run 8) in a mode, run 8 has two ahead and
        // is 3 of 3. The board query must break ties the same way, or a run's page and the board
        // would disagree.
        conn_.prepare("games",
                      "SELECT e.type, e.well, e.score, e.level, e.end_tick,"
                      " (SELECT count(*) FROM entries o WHERE o.mode = e.mode AND"
                      "   (o.score > e.score OR (o.score = e.score AND o.run_seq < e.run_seq))) + 1,"
                      " (SELECT count(*) FROM entries o WHERE o.mode = e.mode)"
                      " FROM entries e WHERE e.run_seq = $1 ORDER BY e.end_tick");
        // Only a clash on digest is passed over, and then RETURNING yields no row, which is how
        // addRun notices it. A clash on id still raises an error.
        conn_.prepare("insert_run",
                      "INSERT INTO runs (id, digest, name, posted_at, ticks, token_digest, replay)"
                      " VALUES ($1, $2, $3, $4, $5, $6, $7) ON CONFLICT (digest) DO NOTHING RETURNING seq");
        conn_.prepare("insert_entry",
                      "INSERT INTO entries (run_seq, mode, type, well, score, level, end_tick)"
                      " VALUES ($1, $2, $3, $4, $5, $6, $7)");
        conn_.prepare("replay", "SELECT replay FROM runs WHERE id = $1");
        conn_.prepare("token", "SELECT token_digest FROM runs WHERE id = $1");
        conn_.prepare("remove", "DELETE FROM runs WHERE id = $1");
        conn_.prepare("generation", "SELECT generation FROM board_generation");
        // The update locks the one row until commit, so writers that bump finish one after another
        // and no two of them publish the same number.
        conn_.prepare("bump", "UPDATE board_generation SET generation = generation + 1");
        conn_.prepare("count", "SELECT count(*) FROM entries WHERE mode = $1");
        conn_.prepare("board",
                      "SELECT r.name, e.score, e.level, e.end_tick, r.id, r.posted_at"
                      " FROM entries e JOIN runs r ON r.seq = e.run_seq WHERE e.mode = $1"
                      " ORDER BY e.score DESC, e.run_seq LIMIT $2 OFFSET $3");
    }

    RunInfo addRun(const NewRun& run, bool& created) override
    {
        pqxx::work work(conn_);
        const pqxx::binarystring replay(run.replay.data(), run.replay.size());
        const pqxx::result inserted = work.exec_prepared("insert_run", run.id, run.digest, run.name, utcNow(),
                                                         run.ticks, run.tokenDigest, replay);
        if (inserted.empty()) {
            // The same bytes, stored first by another post.
            created = false;
            // The answer is the run as first stored, with its own id, name and time rather than
            // those of this post. Nothing changed, so the generation stays.
            RunInfo existing = *loadRun(work, "run_by_digest", run.digest);
            work.commit();
            return existing;
        }
        const int64_t seq = inserted[0][0].as<int64_t>();
        for (const RunGame& game : run.games)
            work.exec_prepared("insert_entry", seq, modeOf(game.type, game.well), game.type, game.well, game.score, game.level,
                               game.endTick);
        // Loaded once the entries are in, so the ranks and totals already count this run. The key
        // goes as text, which PostgreSQL converts to the type of seq.
        RunInfo stored = *loadRun(work, "run_by_seq", std::to_string(seq));
        // In the same transaction as the rows: whoever reads the new number can also read the run,
        // so a cache never files an old board under it.
        work.exec_prepared("bump");
        work.commit();
        created = true;
        return stored;
    }

    std::optional<RunInfo> findByDigest(const std::string& digest) override
    {
        pqxx::read_transaction work(conn_);
        return loadRun(work, "run_by_digest", digest);
    }
    std::optional<RunInfo> run(const std::string& id) override
    {
        pqxx::read_transaction work(conn_);
        return loadRun(work, "run_by_id", id);
    }

    std::optional<std::string> replay(const std::string& id) override
    {
        pqxx::read_transaction work(conn_);
        const pqxx::result found = work.exec_prepared("replay", id);
        if (found.empty())
            return std::nullopt;
        return pqxx::binarystring(found[0][0]).str();
    }

    std::optional<std::string> tokenDigest(const std::string& id) override
    {
        pqxx::read_transaction work(conn_);
        const pqxx::result found = work.exec_prepared("token", id);
        if (found.empty())
            return std::nullopt;
        return found[0][0].as<std::string>();
    }

    bool remove(const std::string& id) override
    {
        pqxx::work work(conn_);
        // The entries go with the run through ON DELETE CASCADE.
        const pqxx::result removed = work.exec_prepared("remove", id);
        // Bumped even when no run matched; that costs the caches a refill and nothing else.
        work.exec_prepared("bump");
        work.commit();
        return removed.affected_rows() > 0;
    }

    int64_t generation() override
    {
        // A single read needs no BEGIN and COMMIT around it, which saves round trips on a query
        // made to check caches.
        pqxx::nontransaction work(conn_);
        return work.exec_prepared("generation")[0][0].as<int64_t>();
    }

    BoardRows board(const std::string& mode, int64_t limit, int64_t offset) override
    {
        // One snapshot for the count and the rows.
        pqxx::transaction<pqxx::repeatable_read, pqxx::read_only> work(conn_);
        BoardRows page{.mode = mode, .total = 0, .offset = offset, .entries = {}};
        page.total = work.exec_prepared("count", mode)[0][0].as<int64_t>();
        const pqxx::result rows = work.exec_prepared("board", mode, limit, offset);
        // Ranks follow from the position: at offset 40 the first row is 41. An offset past the end
        // gives no rows, but total still holds the full count.
        for (const pqxx::row& row : rows)
            page.entries.push_back({.rank = offset + static_cast<int64_t>(page.entries.size()) + 1,
                                    .name = row[0].as<std::string>(),
                                    .score = row[1].as<int64_t>(),
                                    .level = row[2].as<int>(),
                                    .endTick = row[3].as<uint64_t>(),
                                    .run = row[4].as<std::string>(),
                                    .postedAt = row[5].as<std::string>()});
        work.commit();
        return page;
    }

private:
    void upgrade()
    {
        pqxx::work work(conn_);
        // The lock lasts until this transaction ends, by commit or rollback. A second server
        // starting at the same time waits here, then finds the version row already written.
        work.exec_params("SELECT pg_advisory_xact_lock($1)", kSchemaLock);
        work.exec("CREATE TABLE IF NOT EXISTS board_schema (version INTEGER NOT NULL)");
        const pqxx::result version = work.exec("SELECT version FROM board_schema");
        const int found = version.empty() ? 0 : version[0][0].as<int>();
        if (found > kSchemaVersion)
            throw std::runtime_error("the database was written by a later wobblix-board (schema " +
                                     std::to_string(found) + ")");
        if (found == 0) {
            // PostgreSQL rolls back table creation too, so a failure leaves neither tables nor a
            // version row, and the next start begins again from 0.
            work.exec(kSchema);
            work.exec_params("INSERT INTO board_schema (version) VALUES ($1)", kSchemaVersion);
        }
        work.commit();
    }

    // Runs inside the caller's transaction, so addRun sees its own uncommitted rows. `statement`
    // must be one of the lookups built on kRunColumns.
    std::optional<RunInfo> loadRun(pqxx::transaction_base& work, const char* statement, const std::string& key)
    {
        const pqxx::result found = work.exec_prepared(statement, key);
        if (found.empty())
            return std::nullopt;
        const int64_t seq = found[0][0].as<int64_t>();
        RunInfo run{.id = found[0][1].as<std::string>(),
                      .name = found[0][2].as<std::string>(),
                      .postedAt = found[0][3].as<std::string>(),
                      .ticks = found[0][4].as<uint64_t>(),
                      .games = {}};
        for (const pqxx::row& row : work.exec_prepared("games", seq))
            run.games.push_back({.type = row[0].as<int>(),
                                 .well = row[1].as<std::string>(),
                                 .score = row[2].as<int64_t>(),
                                 .level = row[3].as<int>(),
                                 .endTick = row[4].as<uint64_t>(),
                                 .rank = row[5].as<int64_t>(),
                                 .of = row[6].as<int64_t>()});
        return run;
    }

    pqxx::connection conn_;
};

}  // namespace

std::unique_ptr<Database> openPostgres(const std::string& url)
{
    // Only libpqxx's failures get the prefix; the schema error thrown by upgrade() is a plain
    // runtime_error and passes through unchanged.
    try {
        return std::make_unique<PostgresDatabase>(url);
    } catch (const pqxx::failure& error) {
        throw std::runtime_error(std::string("PostgreSQL: ") + error.what());
    }
}
