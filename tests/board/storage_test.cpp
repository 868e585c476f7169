#include <sqlite3.h>

#include <atomic>
#include <thread>

#include "platform/board/secrets.h"
#include "tests/board/board_fixture.h"

namespace {

class BoardStorage : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        if (fresh_.url().empty())
            GTEST_SKIP() << "no PostgreSQL server given";
        db_ = openDatabase(fresh_.url());
    }

    // A run whose bytes are unique to `seed`, with games (type, well, score).
    static NewRun run(const std::string& seed, std::vector<RunGame> games, const std::string& name = "Ann")
    {
        uint64_t tick = 100;
        for (RunGame& game : games)
            game.endTick = tick += 100;
        return NewRun{.id = newRunId(),
                      .digest = sha256Hex(seed),
                      .name = name,
                      .tokenDigest = sha256Hex("token-" + seed),
                      .ticks = tick + 5,
                      .replay = "# " + seed + "\ntick 5\n",
                      .games = std::move(games)};
    }
    static RunGame classic(int64_t score, int type = 1)
    {
        return {.type = type, .well = "classic", .score = score, .level = 2, .endTick = 0, .rank = 0, .of = 0};
    }

    FreshDatabase fresh_{GetParam()};
    std::unique_ptr<Database> db_;
};

TEST_P(BoardStorage, APostIsStoredWholeAndRanked)
{
    bool created = false;
    const NewRun first = run("a", {classic(500), {.type = 2, .well = "christmas", .score = 70, .level = 1, .endTick = 0, .rank = 0, .of = 0}});
    const RunInfo stored = db_->addRun(first, created);
    EXPECT_TRUE(created);
    EXPECT_EQ(stored.id, first.id);
    EXPECT_EQ(stored.name, "Ann");
    EXPECT_EQ(stored.ticks, first.ticks);
    EXPECT_EQ(stored.postedAt.size(), 20u) << stored.postedAt;
    ASSERT_EQ(stored.games.size(), 2u);
    EXPECT_EQ(modeOf(stored.games[0].type, stored.games[0].well), "1-classic") << "in the order played";
    EXPECT_EQ(modeOf(stored.games[1].type, stored.games[1].well), "2-christmas");
    EXPECT_EQ(stored.games[1].rank, 1);
    EXPECT_EQ(stored.games[1].of, 1);

    EXPECT_EQ(db_->replay(first.id), first.replay);
    EXPECT_EQ(db_->tokenDigest(first.id), first.tokenDigest);
    EXPECT_EQ(db_->run(first.id)->games.size(), 2u);
    EXPECT_FALSE(db_->run("AAAAAAAAAAAAAAAA").has_value());
    EXPECT_FALSE(db_->replay("AAAAAAAAAAAAAAAA").has_value());
}

TEST_P(BoardStorage, BoardsAreOrderedByScoreAndThenByPost)
{
    // Posted in this order; equal scores keep the order they were posted in.
    const int64_t scores[] = {300, 900, 300, 50, 900, 300};
    std::vector<std::string> ids;
    for (size_t i = 0; i < std::size(scores); ++i) {
        bool created = false;
        const RunInfo stored = db_->addRun(run("r" + std::to_string(i), {classic(scores[i])},
                                                 "P" + std::to_string(i)), created);
        ids.push_back(stored.id);
    }
    const BoardRows page = db_->board("1-classic", 20, 0);
    EXPECT_EQ(page.total, 6);
    const char* expected[] = {"P1", "P4", "P0", "P2", "P5", "P3"};
    ASSERT_EQ(page.entries.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(page.entries[i].name, expected[i]) << i;
        EXPECT_EQ(page.entries[i].rank, static_cast<int64_t>(i) + 1);
    }
    // A run's rank is its place on the board as a page shows it.
    EXPECT_EQ(db_->run(ids[2])->games[0].rank, 4);
    EXPECT_EQ(db_->run(ids[2])->games[0].of, 6);

    const BoardRows second = db_->board("1-classic", 2, 2);
    ASSERT_EQ(second.entries.size(), 2u);
    EXPECT_EQ(second.entries[0].name, "P0");
    EXPECT_EQ(second.entries[0].rank, 3);
    EXPECT_TRUE(db_->board("1-classic", 20, 100).entries.empty());
    EXPECT_EQ(db_->board("2-classic", 20, 0).total, 0);
}

TEST_P(BoardStorage, TheSameBytesAreStoredOnceUnderTheFirstName)
{
    bool created = false;
    const RunInfo first = db_->addRun(run("same", {classic(100)}, "First"), created);
    ASSERT_TRUE(created);
    NewRun again = run("same", {classic(100)}, "Second");
    const RunInfo second = db_->addRun(again, created);
    EXPECT_FALSE(created);
    EXPECT_EQ(second.id, first.id);
    EXPECT_EQ(second.name, "First");
    EXPECT_EQ(db_->board("1-classic", 20, 0).total, 1);
    EXPECT_EQ(db_->findByDigest(sha256Hex("same"))->id, first.id);
}

TEST_P(BoardStorage, RemovingTakesTheRunOffEveryBoard)
{
    bool created = false;
    const RunInfo gone = db_->addRun(run("gone", {classic(100), classic(50, 2)}), created);
    const RunInfo kept = db_->addRun(run("kept", {classic(80)}), created);
    const int64_t before = db_->generation();
    EXPECT_TRUE(db_->remove(gone.id));
    EXPECT_GT(db_->generation(), before) << "a copy of a board answer must go stale";
    EXPECT_FALSE(db_->remove(gone.id));
    EXPECT_FALSE(db_->run(gone.id).has_value());
    EXPECT_EQ(db_->board("1-classic", 20, 0).total, 1);
    EXPECT_EQ(db_->board("2-classic", 20, 0).total, 0);
    EXPECT_EQ(db_->run(kept.id)->games[0].rank, 1);
}

TEST_P(BoardStorage, ValuesAreDataNeverSql)
{
    bool created = false;
    const std::string evil = "'); DROP TABLE runs; --";
    NewRun posted = run(evil, {classic(10)}, evil);
    posted.replay = std::string("tick 1\n# \0 and ' and \" and \\\n", 30);
    const RunInfo stored = db_->addRun(posted, created);
    EXPECT_EQ(stored.name, evil);
    EXPECT_EQ(db_->replay(stored.id), posted.replay) << "bytes come back exactly, NUL included";
    EXPECT_FALSE(db_->run(evil).has_value());
    EXPECT_EQ(db_->board(evil, 20, 0).total, 0);
    EXPECT_EQ(db_->board("1-classic", 20, 0).total, 1);
}

TEST_P(BoardStorage, ReopeningKeepsEverythingAndALaterSchemaIsRefused)
{
    bool created = false;
    const RunInfo stored = db_->addRun(run("kept", {classic(10)}), created);
    db_.reset();
    db_ = openDatabase(fresh_.url());
    EXPECT_EQ(db_->run(stored.id)->name, "Ann");
    db_.reset();

    // A database from a later version of the board.
    if (GetParam() == Backend::Sqlite) {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(fresh_.url().substr(7).c_str(), &raw), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(raw, "UPDATE board_schema SET version = 99", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
    } else {
        pqxx::connection conn(fresh_.url());
        pqxx::work work(conn);
        work.exec("UPDATE board_schema SET version = 99");
        work.commit();
    }
    try {
        openDatabase(fresh_.url());
        ADD_FAILURE() << "a later schema was opened";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("later"), std::string::npos) << error.what();
    }
}

TEST_P(BoardStorage, ConcurrentPostsOfOneReplayStoreOneRun)
{
    DatabasePool pool(fresh_.url(), 8);
    std::atomic<int> createdCount{0};
    std::vector<std::thread> threads;
    std::vector<std::string> ids(8);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            auto db = pool.acquire();
            bool created = false;
            ids[i] = db->addRun(run("raced", {classic(77)}, "T" + std::to_string(i)), created).id;
            createdCount += created;
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(createdCount, 1);
    for (const std::string& id : ids)
        EXPECT_EQ(id, ids[0]);
    EXPECT_EQ(db_->board("1-classic", 20, 0).total, 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, BoardStorage, testing::Values(Backend::Sqlite, Backend::Postgres), backendName);

TEST(BoardStorageUrls, OnlyTheTwoKindsAreTaken)
{
    for (const char* url : {"", "sqlite:", "mysql://x", "/tmp/board.sqlite"})
        EXPECT_THROW(openDatabase(url), std::runtime_error) << url;
    EXPECT_THROW(openDatabase("sqlite:/nonexistent-folder/board.sqlite"), std::runtime_error);
}

}  // namespace
