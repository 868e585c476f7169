// The game's --post against the real board: what the player reads is what the
// board stored, and the removal the sentence teaches works.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "tests/board/board_server.h"
#include "tests/support/run_process.h"

namespace {

// One run is followed from start to end: posted, read back, posted again, and removed. The score,
// run id and token are taken from the printed text and used in the later steps, so the order
// matters.
TEST(PostToBoard, TheSentencesAreTheBoardsAndThePrintedTokenRemovesTheRun)
{
    TempDir folder;
    // The database is new, which is why the run must come out as 1st of 1.
    BoardServer board("sqlite:" + (folder / "board.sqlite").string());
    ASSERT_TRUE(board.up()) << board.log();
    const std::string url = "http://127.0.0.1:" + std::to_string(board.port());
    // An idle run: the game plays one game by itself.
    const std::string replay = (folder / "idle.wob").string();
    writeFileBytes(replay, "# idle\ntick 20000\n");
    ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);

    // The configuration folder set above is never made here, so the tester's own settings stay out
    // and both values come as options.
    const ProcessResult posted = runProcess({WOBBLIX_GAME, "--post", replay, "--name", "Ann", "--board", url});
    ASSERT_EQ(posted.exitCode, 0) << posted.err;
    std::smatch match;
    ASSERT_TRUE(std::regex_search(posted.out, match,
                                  std::regex("^Posted: game 1, classic well, ([0-9]{5}) \u2014 1st of 1 on " + url +
                                             "/runs/([A-Za-z0-9_-]+)\n")))
        << posted.out;
    // Copied out now, because the next search overwrites match.
    const std::string score = match[1], run = match[2];
    ASSERT_TRUE(std::regex_search(posted.out, match, std::regex("-H 'Wobblix-Delete-Token: ([^']+)' " + url +
                                                                "/api/runs/" + run + "\n$")))
        << posted.out;
    const std::string token = match[1];

    // The result is false when no response came, so it is checked before it is read.
    const auto stored = board.client()->Get("/api/runs/" + run);
    ASSERT_TRUE(stored);
    const nlohmann::json runJson = nlohmann::json::parse(stored->body);
    EXPECT_EQ(runJson["name"], "Ann");
    // stoi reads base 10, so the leading zeros of the printed score do no harm.
    EXPECT_EQ(runJson["games"][0]["score"], std::stoi(score));

    // The same bytes under another name still succeed and give the same run, but no token is
    // printed again.
    const ProcessResult again = runProcess({WOBBLIX_GAME, "--post", replay, "--name", "Bea", "--board", url});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.out, "Already posted, under the name it was first posted with: game 1, classic well, " + score +
                             " \u2014 1st of 1 on " + url + "/runs/" + run + "\n");

    writeFileBytes(replay, "tick 10\ndump\n");
    const ProcessResult refused = runProcess({WOBBLIX_GAME, "--post", replay, "--name", "Ann", "--board", url});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err.rfind("wobblix: the board at " + url + " refused the replay: line 2: ", 0), 0u)
        << refused.err;

    // The token read from the curl example must be enough to remove the run, after which it is no
    // longer found.
    const auto removed = board.client()->Delete("/api/runs/" + run, {{"Wobblix-Delete-Token", token}});
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->status, 204);
    EXPECT_EQ(board.client()->Get("/api/runs/" + run)->status, 404);
}

}  // namespace
