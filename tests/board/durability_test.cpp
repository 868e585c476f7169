// Many servers and hard stops: two servers over one PostgreSQL see each
// other's posts at once, and a server killed in the middle of hundreds of
// posts has kept every one it acknowledged, whole, and nothing half-stored.
#include <nlohmann/json.hpp>

#include <atomic>
#include <mutex>
#include <thread>

#include "tests/board/board_fixture.h"
#include "tests/board/board_server.h"

namespace {

using nlohmann::json;

class BoardDurability : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        if (fresh_.url().empty())
            GTEST_SKIP() << "no PostgreSQL server given";
    }
    FreshDatabase fresh_{GetParam()};
};

TEST_P(BoardDurability, AKilledServerKeptEveryAcknowledgedPostWhole)
{
    struct Acknowledged {
        std::string id;
        std::string replay;
        json games;
    };
    std::vector<Acknowledged> acknowledged;
    std::mutex mutex;
    {
        BoardServer server(fresh_.url());
        ASSERT_TRUE(server.up()) << server.log();
        std::atomic<int> next{0};
        std::atomic<int> answered{0};
        std::vector<std::thread> clients;
        for (int c = 0; c < 32; ++c)
            clients.emplace_back([&] {
                auto client = server.client();
                for (int i; (i = next++) < 500;) {
                    const std::string replay = "# post " + std::to_string(i) + "\ntick 3200\n";
                    const auto result = client->Post("/api/runs?name=P" + std::to_string(i), replay, "text/plain");
                    if (!result || result->status != 201)
                        continue;
                    ++answered;
                    const json body = json::parse(result->body);
                    std::lock_guard<std::mutex> lock(mutex);
                    acknowledged.push_back({body["id"], replay, body["games"]});
                }
            });
        // Killed once a good part has gone through, with more in flight.
        while (answered < 150)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        server.stop(SIGKILL);
        for (std::thread& thread : clients)
            thread.join();
    }
    ASSERT_GE(acknowledged.size(), 150u);
    ASSERT_LT(acknowledged.size(), 500u) << "the kill came too late to prove anything";

    BoardServer again(fresh_.url());
    ASSERT_TRUE(again.up()) << again.log();
    auto client = again.client();
    for (const Acknowledged& run : acknowledged) {
        const auto stored = client->Get(("/api/runs/" + run.id).c_str());
        ASSERT_EQ(stored->status, 200) << run.id;
        EXPECT_EQ(json::parse(stored->body)["games"].size(), run.games.size());
        EXPECT_EQ(client->Get(("/runs/" + run.id + ".wob").c_str())->body, run.replay);
    }
    // Whatever was stored beyond the acknowledged posts is whole too: every
    // run on the board has its game and its replay.
    const json board = json::parse(client->Get("/api/boards/1-classic?limit=100")->body);
    const int64_t total = board["total"];
    EXPECT_GE(total, static_cast<int64_t>(acknowledged.size()));
    for (int64_t offset = 0; offset < total; offset += 100) {
        const json page =
            json::parse(client->Get(("/api/boards/1-classic?limit=100&offset=" + std::to_string(offset)).c_str())->body);
        for (const json& entry : page["entries"]) {
            const std::string id = entry["run"];
            const auto run = client->Get(("/api/runs/" + id).c_str());
            ASSERT_EQ(run->status, 200);
            EXPECT_EQ(json::parse(run->body)["games"].size(), 1u);
            EXPECT_NE(client->Get(("/runs/" + id + ".wob").c_str())->body.find("tick 3200"), std::string::npos);
        }
    }
    // A post of a killed request's bytes goes through now.
    const auto retry = client->Post("/api/runs?name=Late", "# post 499\ntick 3200\n", "text/plain");
    EXPECT_TRUE(retry->status == 201 || retry->status == 200) << retry->body;
}

INSTANTIATE_TEST_SUITE_P(Backends, BoardDurability, testing::Values(Backend::Sqlite, Backend::Postgres),
                         backendName);

TEST(BoardPostgres, TwoServersOnOneDatabaseSeeEachOthersPostsAtOnce)
{
    FreshDatabase fresh(Backend::Postgres);
    if (fresh.url().empty())
        GTEST_SKIP() << "no PostgreSQL server given";
    BoardServer first(fresh.url());
    BoardServer second(fresh.url());
    ASSERT_TRUE(first.up()) << first.log();
    ASSERT_TRUE(second.up()) << second.log();
    auto a = first.client();
    auto b = second.client();
    // The second server has an answer to hand already.
    EXPECT_EQ(json::parse(b->Get("/api/boards/1-classic")->body)["total"], 0);

    const auto posted = a->Post("/api/runs?name=Ann", "tick 3200\n", "text/plain");
    ASSERT_EQ(posted->status, 201) << posted->body;
    const std::string id = json::parse(posted->body)["id"];
    const json board = json::parse(b->Get("/api/boards/1-classic")->body);
    EXPECT_EQ(board["total"], 1);
    EXPECT_EQ(board["entries"][0]["run"], id);
    EXPECT_EQ(b->Get(("/api/runs/" + id).c_str())->status, 200);

    // The same bytes through the other server are the same run.
    const auto again = b->Post("/api/runs?name=Bob", "tick 3200\n", "text/plain");
    EXPECT_EQ(again->status, 200);
    EXPECT_EQ(json::parse(again->body)["id"], id);

    const std::string token = json::parse(posted->body)["deleteToken"];
    EXPECT_EQ(b->Delete(("/api/runs/" + id).c_str(), {{"Wobblix-Delete-Token", token}})->status, 204);
    EXPECT_EQ(json::parse(a->Get("/api/boards/1-classic")->body)["total"], 0);
}

}  // namespace
