// The board over HTTP, on both backends: what a post answers, what the
// boards and runs read back, and what a hostile visitor gets.
#include <nlohmann/json.hpp>

#include <atomic>
#include <set>

#include "tests/board/board_fixture.h"
#include "tests/board/board_server.h"

namespace {

using nlohmann::json;

// One self-played game of type 1 in the classic well, over by tick 3200;
// the comment makes replays of one game that differ in their bytes.
std::string idleReplay(const std::string& comment = "")
{
    return (comment.empty() ? "" : "# " + comment + "\n") + "tick 3200\n";
}

// Every test gets a database and a server process of its own, so totals and ranks start from
// nothing. The order of the members matters: they are destroyed from the last to the first, so the
// client and the server go before the database they use.
class BoardHttp : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        // An empty address means that this backend cannot be had here. Skipping in SetUp also
        // keeps the test's body from running, where client_ would be null.
        if (fresh_.url().empty())
            GTEST_SKIP() << "no PostgreSQL server given";
        server_ = std::make_unique<BoardServer>(fresh_.url());
        ASSERT_TRUE(server_->up()) << server_->log();
        client_ = server_->client();
    }

    // The name is percent-encoded on its way into the query, so quotes, spaces and bytes that are
    // not UTF-8 reach the server as the test wrote them.
    httplib::Result post(const std::string& body, const std::string& name = "Ann")
    {
        return client_->Post(("/api/runs?name=" + httplib::detail::encode_query_param(name)).c_str(), body,
                             "text/plain");
    }
    // A body that is not JSON makes parse throw, which fails the test, so callers need no check of
    // their own.
    json bodyOf(const httplib::Result& result) { return json::parse(result->body); }

    FreshDatabase fresh_{GetParam()};
    std::unique_ptr<BoardServer> server_;
    std::unique_ptr<httplib::Client> client_;
};

TEST_P(BoardHttp, APostIsVerifiedStoredAndReadBack)
{
    const std::string replay = idleReplay("first");
    const auto posted = post(replay);
    ASSERT_TRUE(posted);
    ASSERT_EQ(posted->status, 201) << posted->body;
    const json answer = bodyOf(posted);
    const std::string id = answer["id"];
    const std::string token = answer["deleteToken"];
    EXPECT_GE(token.size(), 40u);
    // Asserted, not just expected, because the next line reads the first game.
    ASSERT_EQ(answer["games"].size(), 1u);
    const json game = answer["games"][0];
    EXPECT_EQ(game["type"], 1);
    EXPECT_EQ(game["well"], "classic");
    EXPECT_GT(game["score"].get<int>(), 0);
    EXPECT_EQ(game["rank"], 1);
    EXPECT_EQ(game["of"], 1);

    const auto run = client_->Get(("/api/runs/" + id).c_str());
    ASSERT_EQ(run->status, 200);
    EXPECT_EQ(bodyOf(run)["name"], "Ann");
    EXPECT_EQ(bodyOf(run)["ticks"], 3200);
    // No other run has been posted in between, so rank and count are still those of the first
    // answer.
    EXPECT_EQ(bodyOf(run)["games"], answer["games"]);
    const auto wob = client_->Get(("/runs/" + id + ".wob").c_str());
    ASSERT_EQ(wob->status, 200);
    // The replay comes back byte for byte, with its comment line.
    EXPECT_EQ(wob->body, replay);

    const auto board = client_->Get("/api/boards/1-classic");
    ASSERT_EQ(board->status, 200);
    const json rows = bodyOf(board);
    EXPECT_EQ(rows["mode"], "1-classic");
    EXPECT_EQ(rows["total"], 1);
    EXPECT_EQ(rows["entries"][0]["run"], id);
    EXPECT_EQ(rows["entries"][0]["score"], game["score"]);
    EXPECT_EQ(rows["entries"][0]["endTick"], game["endTick"]);
    // A game of type 1 must not show up on a board of type 2.
    EXPECT_EQ(bodyOf(client_->Get("/api/boards/2-classic"))["total"], 0);

    // The same bytes again: the same run, the first name, no token.
    const auto again = post(replay, "Bob");
    ASSERT_EQ(again->status, 200);
    EXPECT_EQ(bodyOf(again)["id"], id);
    EXPECT_EQ(bodyOf(again)["games"], answer["games"]);
    // Anyone can download a replay and post it again. A token in this answer would let them remove
    // a run that is not theirs.
    EXPECT_FALSE(bodyOf(again).contains("deleteToken"));
    EXPECT_EQ(bodyOf(client_->Get(("/api/runs/" + id).c_str()))["name"], "Ann");

    // Removing: a wrong token, an unknown run, then the right token.
    const std::string path = "/api/runs/" + id;
    // The refusals come before the removal that works, since afterwards the path answers 404
    // whatever the token is. A wrong token and a missing one get the same 403.
    EXPECT_EQ(client_->Delete(path.c_str(), {{"Wobblix-Delete-Token", token + "x"}})->status, 403);
    EXPECT_EQ(client_->Delete(path.c_str())->status, 403);
    EXPECT_EQ(client_->Delete("/api/runs/AAAAAAAAAAAAAAAA", {{"Wobblix-Delete-Token", token}})->status, 404);
    EXPECT_EQ(client_->Delete(path.c_str(), {{"Wobblix-Delete-Token", token}})->status, 204);
    EXPECT_EQ(client_->Get(path.c_str())->status, 404);
    EXPECT_EQ(bodyOf(client_->Get("/api/boards/1-classic"))["total"], 0) << "the board answer is not a stale copy";
}

TEST_P(BoardHttp, TiesRankTheEarlierPostFirst)
{
    // The comments make three different runs out of one and the same game, so the scores are equal
    // and the order of posting alone decides. Each newcomer ranks last among its equals: first of
    // 1, second of 2, third of 3.
    std::vector<std::string> ids;
    for (int i = 0; i < 3; ++i) {
        const auto posted = post(idleReplay("tie " + std::to_string(i)), "P" + std::to_string(i));
        ASSERT_EQ(posted->status, 201) << posted->body;
        EXPECT_EQ(bodyOf(posted)["games"][0]["rank"], i + 1);
        EXPECT_EQ(bodyOf(posted)["games"][0]["of"], i + 1);
        ids.push_back(bodyOf(posted)["id"]);
    }
    // Skipping one row of three leaves the second and the third. Total and rank must still speak
    // of the whole board: the first row here has rank 2, not 1.
    const json rows = bodyOf(client_->Get("/api/boards/1-classic?limit=2&offset=1"));
    EXPECT_EQ(rows["total"], 3);
    ASSERT_EQ(rows["entries"].size(), 2u);
    EXPECT_EQ(rows["entries"][0]["run"], ids[1]);
    EXPECT_EQ(rows["entries"][0]["rank"], 2);
    EXPECT_EQ(rows["entries"][1]["name"], "P2");
}

TEST_P(BoardHttp, BadRequestsAreRefusedWithTheirReason)
{
    // A limit of 0 and one of 101 lie just outside the accepted range of 1 to 100. "20;DROP"
    // begins with a good number, so a parser that stopped at the first bad character would let it
    // through.
    const struct {
        const char* label;
        std::string path;
        int status;
    } gets[] = {
        {"no such board", "/api/boards/3-classic", 404},
        {"SQL as a board", "/api/boards/1-classic'%20OR%20'1'='1", 404},
        {"limit above 100", "/api/boards/1-classic?limit=101", 400},
        {"limit zero", "/api/boards/1-classic?limit=0", 400},
        {"limit not a number", "/api/boards/1-classic?limit=20;DROP", 400},
        {"negative offset", "/api/boards/1-classic?offset=-1", 400},
        {"unknown run", "/api/runs/AAAAAAAAAAAAAAAA", 404},
        {"SQL as a run", "/api/runs/x'%20OR%201=1--", 404},
        {"unknown replay", "/runs/AAAAAAAAAAAAAAAA.wob", 404},
        {"no such page", "/nothing-here", 404},
    };
    for (const auto& c : gets) {
        const auto result = client_->Get(c.path.c_str());
        ASSERT_TRUE(result) << c.label;
        EXPECT_EQ(result->status, c.status) << c.label << ": " << result->body;
        // Under /api/ every refusal must be JSON with an error text. Outside it the rows are 404s
        // for the /runs/ file and the unknown page, whose bodies are not looked at.
        if (c.status != 404 || c.path.rfind("/api/", 0) == 0) {
            EXPECT_TRUE(bodyOf(result).contains("error")) << c.label;
        }
    }
    // After all those requests the server must still be up.
    EXPECT_EQ(client_->Get("/healthz")->status, 200);

    const struct {
        const char* label;
        std::string name;
    } names[] = {
        {"empty", ""},
        {"too long", std::string(25, 'x')},
        {"control character", "Ann\x07"},
        {"right-to-left override", "\xE2\x80\xAE" "nnA"},
        {"leading space", " Ann"},
        {"not UTF-8", "\xFF"},
    };
    for (const auto& c : names) {
        // The replay is a good one, so a 400 can come from nothing but the name.
        const auto result = post(idleReplay(), c.name);
        ASSERT_TRUE(result) << c.label;
        EXPECT_EQ(result->status, 400) << c.label;
    }
    EXPECT_EQ(client_->Post("/api/runs", idleReplay(), "text/plain")->status, 400) << "no name at all";
}

TEST_P(BoardHttp, NamesComeBackAsTheyWereWithMarkupOnlyEscaped)
{
    // The name holds all five characters that HTML escapes, and at 21 characters it stays within
    // the limit of 24.
    const std::string name = "<b>\"O'Hara\" & co</b>";
    const auto posted = post(idleReplay("markup"), name);
    ASSERT_EQ(posted->status, 201) << posted->body;
    const auto run = client_->Get(("/api/runs/" + bodyOf(posted)["id"].get<std::string>()).c_str());
    EXPECT_EQ(bodyOf(run)["name"], name);
    EXPECT_EQ(run->body.find('<'), std::string::npos) << "JSON carries markup as escapes: " << run->body;
    const auto page = client_->Get("/");
    ASSERT_EQ(page->status, 200);
    EXPECT_EQ(page->body.find("<b>\"O"), std::string::npos);
    EXPECT_NE(page->body.find("&lt;b&gt;"), std::string::npos);

    // Exactly 24 characters, the longest name allowed, so it gets past the name check and reaches
    // the database.
    const std::string sql = "x'); DELETE FROM runs;--";
    EXPECT_EQ(post(idleReplay("sql"), sql)->status, 201);
    // Both runs are still there, so the DELETE in the name was stored as text and not carried out.
    EXPECT_EQ(bodyOf(client_->Get("/api/boards/1-classic"))["total"], 2);
}

TEST_P(BoardHttp, WhoeverRunsTheServerCanRemoveARun)
{
    const auto posted = post(idleReplay("removed"));
    ASSERT_EQ(posted->status, 201) << posted->body;
    const std::string id = bodyOf(posted)["id"];
    // The command is a second process that works on the database directly while the server keeps
    // running, so the server has to notice a change it did not make.
    const ProcessResult removed = runProcess({WOBBLIX_BOARD, "remove", "--db", fresh_.url(), id});
    EXPECT_EQ(removed.exitCode, 0) << removed.err;
    EXPECT_EQ(client_->Get(("/api/runs/" + id).c_str())->status, 404);
    EXPECT_EQ(bodyOf(client_->Get("/api/boards/1-classic"))["total"], 0) << "the server's copy of the board is stale";
    const ProcessResult again = runProcess({WOBBLIX_BOARD, "remove", "--db", fresh_.url(), id});
    // Exit code 1 means that the command was understood but found no such run. The table below
    // keeps 2 for a command line that makes no sense.
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.err.find("no run"), std::string::npos) << again.err;

    // One id in 64 begins with '-': it is still an id, not an option.
    const struct {
        std::vector<std::string> args;
        int exitCode;
        const char* says;
    } cases[] = {
        {{"--db", fresh_.url(), "-AAAAAAAAAAAAAAA"}, 1, "no run"},
        {{"--db=" + fresh_.url(), "--", "--AAAAAAAAAAAAAA"}, 1, "no run"},
        {{"--db", fresh_.url(), "--bogus", id}, 2, "unknown or incomplete option '--bogus'"},
        {{"--db", fresh_.url(), id, id}, 2, "one run ID"},
        {{"--db"}, 2, "--db takes"},
    };
    for (const auto& c : cases) {
        // Built anew for each case, so arguments do not pile up from one to the next.
        std::vector<std::string> argv = {WOBBLIX_BOARD, "remove"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const ProcessResult r = runProcess(argv);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.says << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

// Runs each BoardHttp test once for each backend, with the backend's name in the name of the test.
INSTANTIATE_TEST_SUITE_P(Backends, BoardHttp, testing::Values(Backend::Sqlite, Backend::Postgres), backendName);

// The first bytes the server answers to `request`, sent as it is.
std::string rawAnswer(int port, const std::string& request)
{
    // A bare socket is used because an HTTP client would send the body that it announces. Here the
    // headers can promise one that never comes.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    // A server that waits for the missing body gives an empty answer after five seconds, and the
    // caller's comparison fails instead of hanging.
    timeval wait{.tv_sec = 5, .tv_usec = 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    // With MSG_NOSIGNAL a connection closed by the server is an error returned by send. Without it
    // SIGPIPE could end the whole test program.
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
        send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        char buffer[512];
        // One read is made, not a loop until the end: the callers look at no more than the first
        // twelve characters, the version and the status.
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n > 0)
            answer.assign(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return answer;
}

// What needs no database of a particular kind.
class BoardLimits : public testing::Test {
protected:
    // Must stay above db_, whose initial value already reads the folder's path. It also outlives
    // the servers that the tests create as locals, so the database file is there as long as they
    // run.
    TempDir dir_;
    std::string db_ = "sqlite:" + (dir_.path() / "board.sqlite").string();
};

TEST_F(BoardLimits, AHugeBodyIsRefusedBeforeItIsRead)
{
    BoardServer server(db_);
    ASSERT_TRUE(server.up()) << server.log();
    // A gigabyte announced and none of it sent: the answer cannot wait for it.
    EXPECT_EQ(rawAnswer(server.port(), "POST /api/runs?name=Ann HTTP/1.1\r\nHost: x\r\n"
                                       "Content-Length: 1073741824\r\n\r\n")
                  .substr(0, 12),
              "HTTP/1.1 413");
    // A body just over the limit: the answer may come while it is still
    // being sent, and the connection closes under the sender.
    signal(SIGPIPE, SIG_IGN);
    // 1 << 20 is 1048576 bytes, and one byte more is the smallest body that must be refused.
    const auto over = server.client()->Post("/api/runs?name=Ann", std::string((1 << 20) + 1, '#'), "text/plain");
    // If the connection broke while the body was being sent there is no result to look at. What
    // must hold either way is that the server still answers, which the next request checks.
    if (over) {
        EXPECT_EQ(over->status, 413);
    }
    EXPECT_EQ(server.client()->Get("/healthz")->status, 200);

    // A chunked body would be read whole before it could be weighed: the
    // answer comes with none of it sent.
    EXPECT_EQ(rawAnswer(server.port(), "POST /api/runs?name=Ann HTTP/1.1\r\nHost: x\r\n"
                                       "Transfer-Encoding: chunked\r\n\r\n")
                  .substr(0, 12),
              "HTTP/1.1 411");
}

TEST_F(BoardLimits, ThePostLimitCountsEachAddress)
{
    // The limit is given here by hand, so the test does not depend on what the server takes by
    // default.
    BoardServer server(db_, {"--posts-per-minute", "30"});
    ASSERT_TRUE(server.up()) << server.log();
    auto client = server.client();
    // These posts carry no name, so each is refused with 400, and each counts all the same. The
    // post after them has a name and still gets 429.
    for (int i = 0; i < 30; ++i)
        ASSERT_EQ(client->Post("/api/runs", "tick 1\n", "text/plain")->status, 400) << i;
    const auto limited = client->Post("/api/runs?name=Ann", "tick 1\n", "text/plain");
    EXPECT_EQ(limited->status, 429);
    // A whole minute, the length of the window, after which even the latest of the counted posts
    // has aged out.
    EXPECT_EQ(limited->get_header_value("Retry-After"), "60");
    EXPECT_EQ(client->Get("/api/boards/1-classic")->status, 200) << "reading is never limited";
}

TEST_F(BoardLimits, BehindATrustedProxyTheForwardedAddressIsCounted)
{
    BoardServer trusting(db_, {"--posts-per-minute", "1", "--trust-proxy"});
    ASSERT_TRUE(trusting.up()) << trusting.log();
    auto client = trusting.client();
    // Returns the status of a post without a name: 400 means that it passed the limit and failed
    // on the name, 429 that it was stopped by the limit. With one post a minute allowed, the
    // second from an address must be a 429.
    const auto from = [&](const char* chain) {
        return client->Post("/api/runs", {{"X-Forwarded-For", chain}}, "tick 1\n", "text/plain")->status;
    };
    EXPECT_EQ(from("198.51.100.1"), 400);
    EXPECT_EQ(from("198.51.100.1"), 429);
    EXPECT_EQ(from("198.51.100.2"), 400);
    // What the client wrote itself comes first in the chain and counts for nothing.
    EXPECT_EQ(from("203.0.113.9, 198.51.100.2"), 429);
    // The first server ends before the next one opens the same database file.
    trusting.stop();

    BoardServer plain(db_, {"--posts-per-minute", "1"});
    ASSERT_TRUE(plain.up());
    auto direct = plain.client();
    // Both posts come over the loopback address. They differ in a header that must be ignored, so
    // they count as two from one client.
    EXPECT_EQ(direct->Post("/api/runs", {{"X-Forwarded-For", "198.51.100.3"}}, "tick 1\n", "text/plain")->status, 400);
    EXPECT_EQ(direct->Post("/api/runs", {{"X-Forwarded-For", "198.51.100.4"}}, "tick 1\n", "text/plain")->status, 429)
        << "without --trust-proxy the header is not believed";
}

TEST_F(BoardLimits, SigtermFinishesAndExitsZeroAndEachRequestIsLogged)
{
    BoardServer server(db_);
    ASSERT_TRUE(server.up()) << server.log();
    EXPECT_EQ(server.client()->Get("/api/boards/1-christmas?limit=5")->status, 200);
    // stop() hands back the exit code. The log is read after it, when the process has ended and
    // has no more to write.
    EXPECT_EQ(server.stop(SIGTERM), 0);
    // The query is not part of the logged path: the status follows at once, without "?limit=5".
    EXPECT_NE(server.log().find("GET /api/boards/1-christmas 200 "), std::string::npos) << server.log();
}

TEST_F(BoardLimits, ASlowClientHoldsUpNoOne)
{
    // The post limit is off and the workers are set to four, so the eight slow clients are twice
    // as many as could be served if each one held a worker.
    BoardServer server(db_, {"--posts-per-minute", "0", "--workers", "4"});
    ASSERT_TRUE(server.up()) << server.log();
    // Clients that send a byte a second, more of them than there are workers.
    std::atomic<bool> done{false};
    std::vector<std::thread> slow;
    for (int i = 0; i < 8; ++i)
        slow.emplace_back([&] {
            httplib::Client client("127.0.0.1", server.port());
            const int fd = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(static_cast<uint16_t>(server.port()));
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
                // The blank line that ends the headers is left out, so this request never becomes
                // complete. It has 45 bytes and would take some 45 seconds to send; the loop looks
                // at done before every byte and so stops about a second after it is set.
                const std::string request = "GET /api/boards/1-classic HTTP/1.1\r\nHost: x\r\n";
                for (size_t at = 0; !done && at < request.size(); ++at) {
                    if (send(fd, request.data() + at, 1, MSG_NOSIGNAL) != 1)
                        break;
                    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
                }
            }
            close(fd);
        });
    // Time for the slow clients to connect and send their first bytes, so that they are in the way
    // when the real request comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    auto client = server.client();
    // If the server is blocked, the request gives up after three seconds with no result, and the
    // test fails without a long wait.
    client->set_read_timeout(3, 0);
    const auto start = std::chrono::steady_clock::now();
    const auto result = client->Get("/api/boards/1-classic");
    const auto waited = std::chrono::steady_clock::now() - start;
    // The threads are stopped and joined before anything is asserted. A failed ASSERT leaves the
    // function at once, and destroying a thread that can still be joined ends the whole program.
    done = true;
    for (std::thread& thread : slow)
        thread.join();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_LT(waited, std::chrono::seconds(2));
}

}  // namespace
