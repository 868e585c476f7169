// What the board takes from a post is what the sim shows: recorded desktop
// sessions, long random replays and a million idle ticks, posted over HTTP;
// and every kind of replay the board must refuse.
#include <nlohmann/json.hpp>

#include "platform/board/verifier_child.h"
#include "platform/desktop/replay_recorder.h"
#include "replay/hex.h"
#include "tests/board/board_fixture.h"
#include "tests/board/board_server.h"
#include "tests/support/board_games.h"
#include "tests/support/sim_games.h"

namespace {

using nlohmann::json;

class BoardVerification : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server_.up()) << server_.log();
        client_ = server_.client();
    }

    json post(const std::string& replay, int expected = 201)
    {
        const auto result = client_->Post("/api/runs?name=Tester", replay, "text/plain");
        EXPECT_TRUE(result);
        if (!result)
            return json();
        EXPECT_EQ(result->status, expected) << result->body;
        return json::parse(result->body);
    }

    // The board's games, in the runner's words.
    static std::vector<std::string> lines(const json& games)
    {
        std::vector<std::string> out;
        for (const json& game : games)
            out.push_back(verifiedGameLine(game["type"], game["well"] == "christmas", game["score"], game["level"],
                                           game["endTick"]));
        return out;
    }

    // What the sim shows at each game over of `events`, looking closely at
    // the ticks where the board says games ended.
    static std::vector<std::string> simLines(const std::vector<ReplayEvent>& events, const json& games)
    {
        std::set<uint64_t> fine;
        for (const json& game : games) {
            fine.insert(game["endTick"].get<uint64_t>() - 1);
            fine.insert(game["endTick"].get<uint64_t>());
        }
        const ProcessResult sim = runProcess({WOBBLIX_SIM, "-"}, dumpedText(events, 40, fine));
        EXPECT_EQ(sim.exitCode, 0) << sim.err;
        return keptLines(gamesInDumps(sim.out));
    }

    TempDir dir_;
    BoardServer server_{"sqlite:" + (dir_.path() / "board.sqlite").string()};
    std::unique_ptr<httplib::Client> client_;
};

// The table the sim holds after `script`.
void blockAfter(const std::string& script, uint8_t (&block)[kScoreBlockBytes])
{
    const ProcessResult sim = runProcess({WOBBLIX_SIM, "-"}, script + "dump -\n");
    ASSERT_EQ(sim.exitCode, 0) << sim.err;
    const std::string hex = json::parse(sim.out)["highScoreBlock"];
    ASSERT_EQ(hex.size(), 2u * kScoreBlockBytes);
    for (int i = 0; i < kScoreBlockBytes; ++i)
        block[i] = static_cast<uint8_t>(hexDigit(hex[2 * i]) * 16 + hexDigit(hex[2 * i + 1]));
}

// A session as the desktop program records it: the recorder handed each
// message the game was handed, and the run closed with its proofs.
std::string recordedSession(const std::vector<ReplayEvent>& events)
{
    uint8_t start[kScoreBlockBytes];
    uint8_t end[kScoreBlockBytes];
    blockAfter("", start);
    blockAfter(replayText(events), end);
    ReplayRecorder recorder;
    recorder.begin("wobblix 3.1.0", "2027-01-04 12:00:00", start);
    for (const ReplayEvent& e : events) {
        const auto key = static_cast<uintptr_t>(e.key.empty() ? 0 : std::stoul(e.key, nullptr, 16));
        if (e.word == "tick" || e.word == "nodc") {
            for (uint64_t i = 0; i < e.count; ++i) {
                recorder.delivered({MsgTimer, 1, 0});
                if (e.word == "nodc")
                    recorder.noDrawingContext();
            }
        } else if (e.word == "msg") {
            for (uint64_t i = 0; i < e.count; ++i)
                recorder.delivered({MsgPaint, 0, 0});
        } else if (e.word == "down" || e.word == "up") {
            recorder.delivered({e.word == "down" ? MsgKeyDown : MsgKeyUp, key, 0});
        } else if (e.word == "close") {
            recorder.delivered({MsgClose, 0, 0});
        }
    }
    recorder.end(end);
    return recorder.take();
}

TEST_F(BoardVerification, RecordedSessionsEnterWhatTheSimShows)
{
    for (uint32_t seed : {3u, 2027u}) {
        const std::vector<ReplayEvent> events = randomReplay(seed, 40000);
        const std::string replay = recordedSession(events);
        ASSERT_NE(replay.find("check highScoreBlock"), std::string::npos);
        const json answer = post(replay);
        ASSERT_TRUE(answer.contains("games")) << seed;
        EXPECT_EQ(lines(answer["games"]), simLines(events, answer["games"])) << "seed " << seed;
    }
}

TEST_F(BoardVerification, LongRandomReplaysEnterWhatTheSimShows)
{
    for (uint32_t seed : {11u, 90210u}) {
        const std::vector<ReplayEvent> events = randomReplay(seed, 60000);
        const json answer = post(replayText(events));
        ASSERT_TRUE(answer.contains("games")) << seed;
        EXPECT_FALSE(answer["games"].empty());
        EXPECT_EQ(lines(answer["games"]), simLines(events, answer["games"])) << "seed " << seed;
    }
}

TEST_F(BoardVerification, AMillionIdleTicksEnterEachBoardOnce)
{
    const std::vector<ReplayEvent> idle = {{"tick", 1000000, ""}};
    const json answer = post(replayText(idle));
    ASSERT_TRUE(answer.contains("games"));
    std::set<std::string> modes;
    for (const json& game : answer["games"]) {
        EXPECT_TRUE(modes.insert(std::to_string(game["type"].get<int>()) + game["well"].get<std::string>()).second)
            << "one mode twice";
        EXPECT_EQ(game["of"], 1);
    }
    EXPECT_EQ(lines(answer["games"]), simLines(idle, answer["games"]));
    for (const char* mode : {"1-classic", "1-christmas", "2-classic", "2-christmas"})
        EXPECT_LE(json::parse(client_->Get((std::string("/api/boards/") + mode).c_str())->body)["total"], 1) << mode;
}

TEST_F(BoardVerification, RefusedReplaysSayWhichLineAndWhy)
{
    const struct {
        const char* label;
        std::string replay;
        const char* starts;  // the error's opening words
    } cases[] = {
        {"an unknown command", "tick 5\njump 3\n", "line 2: "},
        {"a number out of range", "tick 0\n", "line 1: "},
        {"a setting other than the table", "set score 99999\ntick 3200\n", "line 1: "},
        {"the table after the first event", "tick 1\nset highScoreBlock " + std::string(398, '0') + "\n", "line 2: "},
        {"the table twice", "set highScoreBlock " + std::string(398, '0') + "\nset highScoreBlock " +
                                std::string(398, '0') + "\ntick 3200\n", "line 2: "},
        {"busy", "busy 3\ntick 3200\n", "line 1: "},
        {"dump", "tick 3200\ndump -\n", "line 2: "},
        {"shot", "tick 3200\nshot x.png\n", "line 2: "},
        {"buffer", "tick 3200\nbuffer x.png\n", "line 2: "},
        {"raw", "tick 3200\nraw x.raw\n", "line 2: "},
        {"gif", "gif x.gif\ntick 3200\n", "line 1: "},
        {"press", "tick 3200\npress space\n", "line 2: "},
        {"a check that fails", "tick 3200\ncheck ticks 5\n", "line 2: check failed: ticks is 3200, expected 5"},
        {"an event after the end", "tick 3200\ntap\ntick 1\n", "line 3: "},
        {"more than a million ticks", "tick 999999\ntick 2\n", "line 2: "},
        {"no game that scored", "tick 100\n", ""},
        {"nothing at all", "", ""},
    };
    for (const auto& c : cases) {
        const json answer = post(c.replay, 422);
        ASSERT_TRUE(answer.contains("error")) << c.label;
        const std::string error = answer["error"];
        EXPECT_EQ(error.rfind(c.starts, 0), 0u) << c.label << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.label;
    }
    EXPECT_EQ(json::parse(client_->Get("/api/boards/1-classic")->body)["total"], 0);
}

TEST_F(BoardVerification, TheCommandLineChecksAsAPostWould)
{
    writeFileBytes(dir_ / "good.wob", "tick 3200\n");
    const ProcessResult good = runProcess({WOBBLIX_BOARD, "verify", (dir_ / "good.wob").string()});
    EXPECT_EQ(good.exitCode, 0) << good.err;
    const json posted = post("tick 3200\n");
    EXPECT_EQ(good.out, lines(posted["games"])[0] + "\n");

    writeFileBytes(dir_ / "bad.wob", "tick 3200\ndump -\n");
    const ProcessResult bad = runProcess({WOBBLIX_BOARD, "verify", (dir_ / "bad.wob").string()});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_EQ(bad.out, "");
    EXPECT_NE(bad.err.find("line 2: "), std::string::npos) << bad.err;
    EXPECT_EQ(std::count(bad.err.begin(), bad.err.end(), '\n'), 1);

    EXPECT_EQ(runProcess({WOBBLIX_BOARD, "verify", (dir_ / "missing.wob").string()}).exitCode, 2);
    EXPECT_EQ(runProcess({WOBBLIX_BOARD, "verify"}).exitCode, 2);
}

}  // namespace
