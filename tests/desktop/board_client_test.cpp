// Posting to a board: the address a player writes, what goes over the wire,
// and every kind of answer, from a good one to a hostile or silent board.
#include "platform/desktop/board_client.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/desktop/fake_board.h"
#include "tests/support/run_process.h"

namespace {

using Outcome = PostAnswer::Outcome;

BoardAddress addressOf(const std::string& url)
{
    BoardAddress address;
    std::string error;
    EXPECT_TRUE(parseBoardAddress(url, address, error)) << url << ": " << error;
    return address;
}

TEST(BoardAddress, ReadsWhatAPlayerWrites)
{
    const struct {
        const char* text;
        bool https;
        const char* host;
        int port;
        const char* prefix;
        const char* base;
    } cases[] = {
        {"https://board.example", true, "board.example", 0, "", "https://board.example"},
        {"https://board.example/", true, "board.example", 0, "", "https://board.example"},
        {"HTTPS://Board.Example:8443", true, "Board.Example", 8443, "", "https://Board.Example:8443"},
        {"http://127.0.0.1:8080", false, "127.0.0.1", 8080, "", "http://127.0.0.1:8080"},
        {"http://[::1]:8080/", false, "[::1]", 8080, "", "http://[::1]:8080"},
        {"https://[2001:db8::7]", true, "[2001:db8::7]", 0, "", "https://[2001:db8::7]"},
        {"https://games.example/wobblix//", true, "games.example", 0, "/wobblix", "https://games.example/wobblix"},
        {"https://x.example:1/a/b-c_d~e", true, "x.example", 1, "/a/b-c_d~e", "https://x.example:1/a/b-c_d~e"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const BoardAddress a = addressOf(c.text);
        EXPECT_EQ(a.https, c.https);
        EXPECT_EQ(a.host, c.host);
        EXPECT_EQ(a.port, c.port);
        EXPECT_EQ(a.prefix, c.prefix);
        EXPECT_EQ(a.base(), c.base);
    }
}

TEST(BoardAddress, RefusesWhatIsNoBoardAddress)
{
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "starts with https:// or http://"},
        {"board.example", "starts with https:// or http://"},
        {"ftp://board.example", "starts with https:// or http://"},
        {"https://", "names no host"},
        {"https:///runs", "names no host"},
        {"https://me:secret@board.example", "no user name or password"},
        {"https://board.example:", "a ':' but no port"},
        {"https://board.example:0", "not '0'"},
        {"https://board.example:65536", "not '65536'"},
        {"https://board.example:80x", "not '80x'"},
        {"https://board.example:99999999999999999999", "from 1 to 65535"},
        {"https://bo ard.example", "'bo ard.example' is no host name"},
        {"https://board.example?x=1", "'board.example?x=1' is no host name"},
        {"https://board.example/a?x=1", "no '?' or '#' part"},
        {"https://board.example/#top", "no '?' or '#' part"},
        {"https://board.example/a b", "characters a link cannot carry"},
        {"https://board.example/\x1b[2J", "characters a link cannot carry"},
        {"https://[::1", "is no IPv6 address"},
        {"https://[]", "is no IPv6 address"},
        {"https://[::1]x", "something after its host"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        BoardAddress a;
        std::string error;
        EXPECT_FALSE(parseBoardAddress(c.text, a, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(PrintableLine, KeepsTextAndDisarmsWhatATerminalWouldObey)
{
    const struct {
        std::string text;
        size_t longest;
        std::string shown;
    } cases[] = {
        {"line 12: unknown command 'dump'", 300, "line 12: unknown command 'dump'"},
        {"Zoë — 雪 🎄", 300, "Zoë — 雪 🎄"},
        {"\x1b[31mred\x1b[0m", 300, "\uFFFD[31mred\uFFFD[0m"},
        {"one\ntwo\r\tthree\x7f", 300, "one\uFFFDtwo\uFFFD\uFFFDthree\uFFFD"},
        {"a\xc2\x9b" "b", 300, "a\uFFFDb"},                 // C1 control
        {"evil\u202Etxt.exe\u2066\u200F", 300, "evil\uFFFDtxt.exe\uFFFD\uFFFD"},
        {"x\u2028y", 300, "x\uFFFDy"},
        {"\xff\xfe" "ok", 300, "\uFFFD\uFFFDok"},
        {"\xc0\xaf", 300, "\uFFFD\uFFFD"},                  // overlong '/'
        {"\xed\xa0\x80", 300, "\uFFFD\uFFFD\uFFFD"},        // a surrogate
        {"\xe2\x82", 300, "\uFFFD\uFFFD"},                  // cut short
        {std::string("a\0b", 3), 300, "a\uFFFDb"},
        {"abcdef", 3, "abc…"},
        {"abc", 3, "abc"},
        {"ééé", 2, "éé…"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(printableLine(c.text, c.longest), c.shown);
    }
}

TEST(PostReplay, SendsTheReplayAndTheNameAsTheyAre)
{
    FakeBoard board([](const httplib::Request&, httplib::Response& r) { answerPosted(r); });
    const std::string replay = "# wobblix 3.1.0\nset highScoreBlock 00\ntick\ntap 10 20\n";
    for (const char* name : {"Ann", "a&b=c #1 %41+", "Zoë 雪", "<b>x</b>"}) {
        SCOPED_TRACE(name);
        const PostAnswer answer = postReplay(addressOf(board.url() + "/wobblix/"), name, replay, kQuick);
        EXPECT_EQ(answer.outcome, Outcome::Posted) << answer.reason;
        const SeenPost seen = board.lastPost();
        EXPECT_EQ(seen.path.substr(0, seen.path.find('?')), "/wobblix/api/runs");
        EXPECT_EQ(seen.name, name);
        EXPECT_EQ(seen.contentType, "text/plain");
        EXPECT_EQ(seen.body, replay);
    }
}

TEST(PostReplay, ReadsEveryKindOfAnswer)
{
    const std::string game = R"({"type": 2, "well": "christmas", "score": 880, "level": 1, "endTick": 99,
                                 "rank": 1, "of": 1})";
    const struct {
        const char* what;
        int status;
        std::string body;
        const char* header;  // name: value, or nothing
        Outcome outcome;
        const char* reason;  // a part of it
        size_t games;
        const char* token;
    } cases[] = {
        {"posted", 201, R"({"id": "R1", "games": [)" + game + R"(], "deleteToken": "t0k"})", "", Outcome::Posted,
         "", 1, "t0k"},
        {"posted, two games", 201,
         R"({"id": "R1", "games": [)" + game + "," + game + R"(], "deleteToken": "a+b/c="})", "", Outcome::Posted,
         "", 2, "a+b/c="},
        {"already posted", 200, R"({"id": "R1", "games": [)" + game + "]}", "", Outcome::AlreadyPosted, "", 1, ""},
        {"a repost's stray token is not shown", 200,
         R"({"id": "R1", "games": [)" + game + R"(], "deleteToken": "zzz"})", "", Outcome::AlreadyPosted, "", 1, ""},
        {"refused replay", 422, R"({"error": "line 3: 'dump' is not a recorded line"})", "", Outcome::Refused,
         "line 3: 'dump' is not a recorded line", 0, ""},
        {"bad name", 400, R"({"error": "a name is 1 to 24 characters"})", "", Outcome::Refused,
         "a name is 1 to 24 characters", 0, ""},
        {"too large, no JSON", 413, "Payload Too Large", "", Outcome::Refused,
         "the replay is larger than the board takes", 0, ""},
        {"too many", 429, R"({"error": "too many posts"})", "Retry-After: 42", Outcome::Refused,
         "too many posts; try again in 42 s", 0, ""},
        {"too many, no wait given", 429, "", "", Outcome::Refused,
         "no more posts from this address for now; try again in a minute", 0, ""},
        {"a hostile wait", 429, "", "Retry-After: 1; rm -rf", Outcome::Refused, "try again in a minute", 0, ""},
        {"markup in a refusal", 422, "{\"error\": \"\\u001b]0;owned\\u0007 no\"}", "", Outcome::Refused,
         "\uFFFD]0;owned\uFFFD no", 0, ""},
        {"other refusal", 404, "<html>not here</html>", "", Outcome::Refused, "HTTP 404", 0, ""},
        {"server error", 503, R"({"error": "the database is away"})", "", Outcome::Failed,
         "HTTP 503: the database is away", 0, ""},
        {"moved", 301, "", "Location: https://new.example/", Outcome::Failed, "it moved to https://new.example/", 0,
         ""},
        {"not JSON", 201, "<html>ok</html>", "", Outcome::Failed, "(HTTP 201) cannot be read: it is no JSON object",
         0, ""},
        {"no token", 201, R"({"id": "R1", "games": [)" + game + "]}", "", Outcome::Failed, "no readable delete token",
         0, ""},
        {"a token that breaks a command line", 201,
         R"({"id": "R1", "games": [)" + game + R"(], "deleteToken": "x'; rm -rf ~"})", "", Outcome::Failed,
         "no readable delete token", 0, ""},
        {"an id that breaks a link", 201,
         R"({"id": "../../x", "games": [)" + game + R"(], "deleteToken": "t"})", "", Outcome::Failed,
         "no readable run id", 0, ""},
        {"no games", 201, R"({"id": "R1", "games": [], "deleteToken": "t"})", "", Outcome::Failed, "lists no games",
         0, ""},
        {"a rank past the board", 201,
         R"({"id": "R1", "games": [{"type": 1, "well": "classic", "score": 1, "level": 0, "endTick": 9,
             "rank": 5, "of": 4}], "deleteToken": "t"})",
         "", Outcome::Failed, "not one the game could have played", 0, ""},
        {"an unknown well", 201,
         R"({"id": "R1", "games": [{"type": 1, "well": "lava", "score": 1, "level": 0, "endTick": 9,
             "rank": 1, "of": 1}], "deleteToken": "t"})",
         "", Outcome::Failed, "not one the game could have played", 0, ""},
        {"a huge score", 201,
         R"({"id": "R1", "games": [{"type": 1, "well": "classic", "score": 18446744073709551615, "level": 0,
             "endTick": 9, "rank": 1, "of": 1}], "deleteToken": "t"})",
         "", Outcome::Failed, "not one the game could have played", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeBoard board([&](const httplib::Request&, httplib::Response& r) {
            r.status = c.status;
            r.set_content(c.body, "application/json");
            const std::string header = c.header;
            if (!header.empty())
                r.set_header(header.substr(0, header.find(':')).c_str(), header.substr(header.find(':') + 2));
        });
        const PostAnswer answer = postReplay(addressOf(board.url()), "Ann", "tick\n", kQuick);
        EXPECT_EQ(answer.outcome, c.outcome) << answer.reason;
        EXPECT_EQ(answer.status, c.status);
        EXPECT_NE(answer.reason.find(c.reason), std::string::npos) << answer.reason;
        EXPECT_EQ(answer.games.size(), c.games);
        EXPECT_EQ(answer.deleteToken, c.token);
        if (c.games) {
            EXPECT_EQ(answer.run, "R1");
            EXPECT_EQ(answer.games[0].type, 2);
            EXPECT_EQ(answer.games[0].well, "christmas");
            EXPECT_EQ(answer.games[0].score, 880);
            EXPECT_EQ(answer.games[0].endTick, 99);
        }
    }
}

TEST(PostReplay, ABoardThatIsAwaySlowOrFloodingIsGivenUpOn)
{
    using namespace std::chrono;
    const std::string big(1024 * 1024, 'x');
    const struct {
        const char* what;
        FakeBoard::Answer answer;
        const char* reason;
    } cases[] = {
        {"silent past a read's timeout",
         [](const httplib::Request&, httplib::Response& r) {
             std::this_thread::sleep_for(milliseconds(1200));
             answerPosted(r);
         },
         "said nothing for 400 ms"},
        {"a byte now and then, for ever",
         [](const httplib::Request&, httplib::Response& r) {
             r.status = 201;
             r.set_chunked_content_provider("application/json", [](size_t, httplib::DataSink& sink) {
                 std::this_thread::sleep_for(milliseconds(100));
                 return sink.write(" ", 1);
             });
         },
         "took longer than 1500 ms"},
        {"an answer that says it is huge",
         [&](const httplib::Request&, httplib::Response& r) {
             r.status = 201;
             r.set_content(big, "application/json");
         },
         "larger than the 64 KiB"},
        {"an answer that turns out huge",
         [](const httplib::Request&, httplib::Response& r) {
             r.status = 422;
             r.set_chunked_content_provider("application/json", [](size_t, httplib::DataSink& sink) {
                 const std::string chunk(4096, '[');
                 return sink.write(chunk.data(), chunk.size());
             });
         },
         "larger than the 64 KiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeBoard board(c.answer);
        const auto start = steady_clock::now();
        const PostAnswer answer = postReplay(addressOf(board.url()), "Ann", "tick\n", kQuick);
        EXPECT_EQ(answer.outcome, Outcome::Failed);
        EXPECT_NE(answer.reason.find(c.reason), std::string::npos) << answer.reason;
        EXPECT_LT(steady_clock::now() - start, milliseconds(kQuick.totalMs + 1000));
    }

    // Header lines without end: the library would keep every one.
    RawBoard flood([](int socket) {
        const std::string status = "HTTP/1.1 201 Created\r\n";
        ::send(socket, status.data(), status.size(), MSG_NOSIGNAL);
        const std::string lines = [] {
            std::string line = "X-Filler: " + std::string(4000, 'a') + "\r\n";
            std::string many;
            for (int i = 0; i < 16; ++i)
                many += line;
            return many;
        }();
        while (::send(socket, lines.data(), lines.size(), MSG_NOSIGNAL) > 0) {
        }
    });
    const auto start = steady_clock::now();
    const PostAnswer flooded = postReplay(addressOf(flood.url()), "Ann", "tick\n", kQuick);
    EXPECT_EQ(flooded.outcome, Outcome::Failed);
    EXPECT_NE(flooded.reason.find("larger than the 64 KiB"), std::string::npos) << flooded.reason;
    EXPECT_LT(steady_clock::now() - start, milliseconds(kQuick.totalMs));

    const PostAnswer away =
        postReplay(addressOf("http://127.0.0.1:" + std::to_string(closedPort())), "Ann", "tick\n", kQuick);
    EXPECT_EQ(away.outcome, Outcome::Failed);
    EXPECT_EQ(away.status, 0);
    EXPECT_EQ(away.reason, "no connection could be made");
}

TEST(PostReplay, ABoardThatStopsReadingEarlyIsAFailureNotACrash)
{
    FakeBoard board([](const httplib::Request&, httplib::Response& r) { answerPosted(r); });
    board.server().set_payload_max_length(1000);
    const PostAnswer answer = postReplay(addressOf(board.url()), "Ann", std::string(4 * 1024 * 1024, '#'), kQuick);
    // The board may get its 413 in before the connection breaks, or not.
    if (answer.outcome == Outcome::Refused)
        EXPECT_EQ(answer.status, 413);
    else
        EXPECT_NE(answer.reason.find("could not be sent whole"), std::string::npos) << answer.reason;
}

TEST(PostReplay, OverTlsTrustsOnlyWhatThisComputerTrusts)
{
    TempDir folder;
    const TestCertificate certificate(folder / "board.pem");
    FakeBoard board([](const httplib::Request&, httplib::Response& r) { answerPosted(r); }, &certificate);

    const PostAnswer stranger = postReplay(addressOf(board.url()), "Ann", "tick\n", kQuick);
    EXPECT_EQ(stranger.outcome, Outcome::Failed);
    EXPECT_NE(stranger.reason.find("certificate cannot be trusted"), std::string::npos) << stranger.reason;
    EXPECT_EQ(board.posts(), 0);

    // OpenSSL takes the trusted certificates from here when it is set.
    ::setenv("SSL_CERT_FILE", (folder / "board.pem").c_str(), 1);
    const PostAnswer trusted = postReplay(addressOf(board.url()), "Ann", "tick\n", kQuick);
    ::unsetenv("SSL_CERT_FILE");
    EXPECT_EQ(trusted.outcome, Outcome::Posted) << trusted.reason;
    EXPECT_EQ(trusted.deleteToken, "tok-9x");
    EXPECT_EQ(board.lastPost().body, "tick\n");

    // The certificate is for 127.0.0.1, not for another name of this machine.
    ::setenv("SSL_CERT_FILE", (folder / "board.pem").c_str(), 1);
    const PostAnswer otherName =
        postReplay(addressOf("https://localhost:" + std::to_string(board.port())), "Ann", "tick\n", kQuick);
    ::unsetenv("SSL_CERT_FILE");
    EXPECT_EQ(otherName.outcome, Outcome::Failed);
    EXPECT_NE(otherName.reason.find("certificate cannot be trusted"), std::string::npos) << otherName.reason;
}

}  // namespace
