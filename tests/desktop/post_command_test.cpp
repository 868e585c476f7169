// wobblix --post: the sentence and exit status for each answer a board can
// give, which address and name win, and what stops a post before it is sent.
#include "platform/sdl/post_command.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/desktop/fake_board.h"
#include "tests/support/run_process.h"

namespace {

// Tests compare the body a board receives with this text byte for byte, so its header line and
// line ends must arrive as written.
const char kReplay[] = "# wobblix 3.1.0\ntick\ntap 10 20\n";

// Each test gets a fresh fixture, and with it a folder of its own, so no settings file leaks from
// one test to the next.
class PostCommandTest : public ::testing::Test {
protected:
    // Only the replay is written here. The settings file does not exist until post() is given text
    // for it or a test writes one itself.
    void SetUp() override
    {
        replay_ = (folder_ / "run.rec").string();
        settings_ = (folder_ / "settings.ini").string();
        writeFileBytes(replay_, kReplay);
    }

    // Runs a post inside the test process: the words go through the real option parser, then to
    // runPost(), which hands back the exit status and both outputs as strings. An empty
    // settingsText writes nothing, so a file left by an earlier call in the same test still
    // counts; a test that wants it gone has to overwrite it.
    PostResult post(std::vector<const char*> words, const std::string& settingsText = {},
                    const BoardLimits& limits = kQuick)
    {
        if (!settingsText.empty())
            writeFileBytes(settings_, settingsText);
        // The parser takes an argv, whose first entry is the program's name. words is a copy, so
        // the caller's list stays as it was.
        words.insert(words.begin(), "wobblix");
        Options options;
        const ParseResult parsed = parseOptions(static_cast<int>(words.size()), words.data(), options);
        // An ASSERT cannot stand in a function that returns a value. After a failed parse the post
        // therefore still runs, and the parser's message is in the test's log.
        EXPECT_EQ(parsed.outcome, ParseResult::Outcome::Run) << parsed.message;
        return runPost(options, SettingsFile(settings_), limits);
    }

    TempDir folder_;
    std::string replay_;
    std::string settings_;
};

TEST_F(PostCommandTest, EachAnswerIsOneSentenceAndItsExitStatus)
{
    // The sentence pads the score to five digits and turns the rank into an ordinal: score 2430
    // with rank 4 of 57 reads "02430 — 4th of 57". The line break inside the raw string is plain
    // JSON whitespace.
    const std::string game1 = R"({"type": 1, "well": "classic", "score": 2430, "level": 3, "endTick": 3061,
                                  "rank": 4, "of": 57})";
    // A second type, well and rank for the answer with two games, where score 120 has to read
    // 00120 and the games are joined by a semicolon.
    const std::string game2 = R"({"type": 2, "well": "christmas", "score": 120, "level": 0, "endTick": 401,
                                  "rank": 1, "of": 1})";
    const struct {
        const char* what;
        int status;
        std::string body;
        int exitCode;
        std::string out;  // URL stands for the board's address
        std::string err;
    } cases[] = {
        {"posted", 201, R"({"id": "r7Kq2", "games": [)" + game1 + R"(], "deleteToken": "tok-9x"})", 0,
         "Posted: game 1, classic well, 02430 \u2014 4th of 57 on URL/runs/r7Kq2\n"
         "To take the run off the board, send DELETE URL/api/runs/r7Kq2 with the header\n"
         "Wobblix-Delete-Token: tok-9x. Keep the token: it is shown only this once. For example:\n"
         "  curl -X DELETE -H 'Wobblix-Delete-Token: tok-9x' URL/api/runs/r7Kq2\n",
         ""},
        {"posted, a game of each type", 201,
         R"({"id": "r7Kq2", "games": [)" + game1 + "," + game2 + R"(], "deleteToken": "t"})", 0,
         "Posted: game 1, classic well, 02430 \u2014 4th of 57; game 2, christmas well, 00120 \u2014 1st of 1 on "
         "URL/runs/r7Kq2\n",
         ""},
        {"posted before", 200, R"({"id": "r7Kq2", "games": [)" + game1 + "]}", 0,
         "Already posted, under the name it was first posted with: game 1, classic well, 02430 \u2014 4th of 57 on "
         "URL/runs/r7Kq2\n",
         ""},
        {"refused", 422, R"({"error": "line 2: a check failed"})", 1, "",
         "wobblix: the board at URL refused the replay: line 2: a check failed\n"},
        {"too large", 413, R"({"error": "the replay is larger than 1 MiB"})", 1, "",
         "wobblix: the board at URL refused the replay: the replay is larger than 1 MiB\n"},
        {"too many", 429, "", 1, "",
         "wobblix: the board at URL refused the replay: it takes no more posts from this address for now; try "
         "again in a minute\n"},
        {"broken", 500, "", 1, "", "wobblix: could not post to URL: the board answered HTTP 500\n"},
        {"garbled", 201, "{\"id\": ", 1, "",
         "wobblix: could not post to URL: the board's answer (HTTP 201) cannot be read: it is no JSON object\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The handler refers to c, so the board must not outlive this round of the loop. Each case
        // gets its own board and may get another address.
        FakeBoard board([&](const httplib::Request&, httplib::Response& r) {
            r.status = c.status;
            r.set_content(c.body, "application/json");
        });
        // Should url() return a temporary string, it lives to the end of this full expression, so
        // the pointer taken from it holds for the whole call.
        const PostResult result = post({"--post", replay_.c_str(), "--name", "Ann", "--board", board.url().c_str()});
        // The table is built before any board has an address, so the expected texts carry URL and
        // are filled in here, on a copy. The "posted" case has three to replace: the link, the
        // DELETE line and the curl example.
        const auto withUrl = [&](std::string text) {
            // The search goes on from the place just replaced. It ends because an address has no
            // capital "URL" in it.
            for (size_t at = text.find("URL"); at != std::string::npos; at = text.find("URL", at))
                text.replace(at, 3, board.url());
            return text;
        };
        EXPECT_EQ(result.exitCode, c.exitCode);
        // what is a char pointer, so one side is made a std::string to compare text and not
        // addresses. For this case only the first line is checked, as the removal lines are
        // covered by the case before. With no line end in the output, npos + 1 wraps to 0 and the
        // comparison fails on an empty string.
        if (c.what == std::string("posted, a game of each type"))
            EXPECT_EQ(result.out.substr(0, result.out.find('\n') + 1), withUrl(c.out));
        else
            EXPECT_EQ(result.out, withUrl(c.out));
        EXPECT_EQ(result.err, withUrl(c.err));
        // Holds for the refusals and the garbled answer too: the replay went out whole, and only
        // the reply differs.
        EXPECT_EQ(board.lastPost().body, kReplay);
    }

    // Here no answer comes at all. The exit status is 1, as for a refusal; 2 is kept for posts
    // stopped before sending.
    const std::string away = "http://127.0.0.1:" + std::to_string(closedPort());
    const PostResult result = post({"--post", replay_.c_str(), "--name", "Ann", "--board", away.c_str()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "wobblix: could not post to " + away + ": no connection could be made\n");
}

TEST_F(PostCommandTest, TheOptionsWinOverTheSettingsFile)
{
    // Both boards accept whatever they get, so the exit status cannot tell which one was used; the
    // counts and names below do.
    FakeBoard fromFile([](const httplib::Request&, httplib::Response& r) { answerPosted(r); });
    FakeBoard fromOption([](const httplib::Request&, httplib::Response& r) { answerPosted(r); });
    const std::string file = "[board]\nurl = " + fromFile.url() + "\nname = Bea\n";
    const std::string urlOnly = "[board]\nurl = " + fromFile.url() + "\n";
    // The setting ahead of the section must neither hide the name nor cause an error.
    const std::string nameOnly = "volume = 20\n[board]\nname = Bea\n";
    const struct {
        const char* what;
        std::string settings;
        bool nameOption;
        bool boardOption;
        const FakeBoard* board;
        const char* name;
    } cases[] = {
        {"the file alone", file, false, false, &fromFile, "Bea"},
        {"both options", file, true, true, &fromOption, "Ann"},
        {"the name's option", file, true, false, &fromFile, "Ann"},
        {"the board's option", file, false, true, &fromOption, "Bea"},
        {"the board from the file, the name as an option", urlOnly, true, false, &fromFile, "Ann"},
        {"the name from the file, the board as an option", nameOnly, false, true, &fromOption, "Bea"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<const char*> words = {"--post", replay_.c_str()};
        // words keeps only a pointer to this text, so the string is named here to live until
        // post() has run.
        const std::string url = fromOption.url();
        if (c.nameOption)
            words.insert(words.end(), {"--name", "Ann"});
        if (c.boardOption)
            words.insert(words.end(), {"--board", url.c_str()});
        // The boards are shared by the cases and their counts grow: by the third case fromFile
        // already has one post. Hence the comparison with the count before. A post to the wrong
        // board leaves this count unchanged and fails the check.
        const int before = c.board->posts();
        const PostResult result = post(words, c.settings);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(c.board->posts(), before + 1);
        EXPECT_EQ(c.board->lastPost().name, c.name);
    }
}

TEST_F(PostCommandTest, NothingIsSentWithoutABoardANameAndAReadableFile)
{
    // This board would accept anything, so a post that slipped through would show both as exit
    // status 0 and in the count at the end.
    FakeBoard board([](const httplib::Request&, httplib::Response& r) { answerPosted(r); });
    const std::string url = board.url();
    const std::string folder = folder_.path().string();
    const std::string huge = (folder_ / "huge.rec").string();
    // One byte over the limit here and exactly at the limit below, so a limit that is off by one
    // fails on one side or the other.
    writeFileBytes(huge, std::string(kLargestPost + 1, '#'));
    const std::string largest = (folder_ / "largest.rec").string();
    writeFileBytes(largest, std::string(kLargestPost, '#'));
    const std::string pipe = (folder_ / "pipe").string();
    // Nothing ever writes to this pipe. A plain blocking open for reading would wait forever, so
    // the program has to see what it is before reading.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const struct {
        const char* what;
        std::vector<const char*> words;
        std::string settings;
        // The whole error output, compared exactly. The escape byte \x1b in the file's address
        // must come out as U+FFFD, so the terminal never receives it, and a complaint about the
        // settings file comes before the reason the post stopped.
        std::string err;
    } cases[] = {
        {"no board", {"--post", replay_.c_str(), "--name", "Ann"}, "",
         "wobblix: no board to post to: give --board URL, or set url in the [board] section of " + settings_ + "\n"},
        {"no name", {"--post", replay_.c_str(), "--board", url.c_str()}, "[board]\nname =\n",
         "wobblix: no name to post under: give --name NAME, or set name in the [board] section of " + settings_ +
             "\n"},
        {"a bad address", {"--post", replay_.c_str(), "--name", "Ann", "--board", "board.example"}, "",
         "wobblix: 'board.example' is no board's address: a board's address starts with https:// or http://\n"},
        {"a bad address in the file", {"--post", replay_.c_str(), "--name", "Ann"},
         "[board]\nurl = https://x.example/\x1b[2J\n",
         "wobblix: 'https://x.example/\uFFFD[2J' (in " + settings_ +
             ") is no board's address: the address's path has characters a link cannot carry\n"},
        {"a complaint about the file comes too", {"--post", replay_.c_str(), "--board", url.c_str()},
         "[board]\nnick = Ann\n",
         "wobblix: " + settings_ + ":2: unknown setting 'nick' in [board]; ignored\n"
         "wobblix: no name to post under: give --name NAME, or set name in the [board] section of " + settings_ +
             "\n"},
        {"no such file", {"--post", "/nonexistent/run.rec", "--name", "Ann", "--board", url.c_str()}, "",
         "wobblix: cannot post '/nonexistent/run.rec': No such file or directory\n"},
        {"a folder", {"--post", folder.c_str(), "--name", "Ann", "--board", url.c_str()}, "",
         "wobblix: cannot post '" + folder + "': Is a directory\n"},
        {"a pipe", {"--post", pipe.c_str(), "--name", "Ann", "--board", url.c_str()}, "",
         "wobblix: cannot post '" + pipe + "': it is not a file\n"},
        {"too large", {"--post", huge.c_str(), "--name", "Ann", "--board", url.c_str()}, "",
         "wobblix: cannot post '" + huge + "': it is larger than the 1 MiB a board takes\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Written even when empty, because post() skips empty text. Otherwise the 'nick' line of
        // one case would still be there for "no such file" and add its complaint to that output.
        writeFileBytes(settings_, c.settings);
        const PostResult result = post(c.words);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.err);
    }
    // One count for the whole table: none of the cases reached the board.
    EXPECT_EQ(board.posts(), 0);

    // The largest replay a board takes goes whole.
    writeFileBytes(settings_, "");
    const PostResult result = post({"--post", largest.c_str(), "--name", "Ann", "--board", url.c_str()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(board.lastPost().body.size(), kLargestPost);
}

// The real program, with no display at all and a video driver that does not
// exist: posting starts nothing of SDL.
TEST_F(PostCommandTest, TheProgramPostsWithoutADisplay)
{
    FakeBoard board([](const httplib::Request&, httplib::Response& r) { answerPosted(r); });
    // The program looks for wobblix/settings.ini below XDG_CONFIG_HOME, so the test builds that
    // layout.
    const std::string config = (folder_ / "config").string();
    std::filesystem::create_directories(config + "/wobblix");
    writeFileBytes(folder_ / "config/wobblix/settings.ini", "[board]\nurl = " + board.url() + "\nname = Bea\n");
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    // Neither name nor board is given, so both must come from the settings file.
    const ProcessResult posted = runProcess({WOBBLIX_GAME, "--post", replay_});
    EXPECT_EQ(posted.exitCode, 0) << posted.err;
    EXPECT_EQ(posted.out.substr(0, posted.out.find('\n')),
              "Posted: game 1, classic well, 02430 \u2014 4th of 57 on " + board.url() + "/runs/r7Kq2");
    EXPECT_EQ(posted.err, "");
    EXPECT_EQ(board.lastPost().name, "Bea");
    EXPECT_EQ(board.lastPost().body, kReplay);

    // The option wins over the good address in the file, so the post stops instead of falling back
    // to it.
    const ProcessResult refused = runProcess({WOBBLIX_GAME, "--post", replay_, "--board", "ftp://x"});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "wobblix: 'ftp://x' is no board's address: a board's address starts with https:// or "
                           "http://\n");
    // Still the one post of the first run.
    EXPECT_EQ(board.posts(), 1);
}

// The last digit picks the ending, except that 11, 12 and 13 take "th", also after a hundred: 111
// is 111th, while 101 is 101st and 1003 is 1003rd.
TEST(Ordinal, SaysEachPlaceAsItIsSaid)
{
    const struct {
        int64_t n;
        const char* said;
    } cases[] = {{1, "1st"},     {2, "2nd"},     {3, "3rd"},     {4, "4th"},     {10, "10th"},
                 {11, "11th"},   {12, "12th"},   {13, "13th"},   {21, "21st"},   {22, "22nd"},
                 {101, "101st"}, {111, "111th"}, {112, "112th"}, {1003, "1003rd"}};
    for (const auto& c : cases)
        EXPECT_EQ(ordinal(c.n), c.said) << c.n;
}

}  // namespace
