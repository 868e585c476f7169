// Runs recorded around the real game: what the file holds when, that the
// sim replays it to the very state the game had, and what a failing disk, an
// unwritable folder and a killed process leave behind.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "platform/desktop/replay_writer.h"
#include "shell/app.h"
#include "shell/score_file.h"
#include "tests/support/board_games.h"
#include "tests/support/fake_host.h"
#include "tests/support/run_process.h"
#include "tests/support/score_text.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// --- A player --------------------------------------------------------------------

// Plays the real game through the fake host's door: skips the pictures,
// picks from the menus, steers at random and throws in every other kind of
// message the desktop delivers. `atEachMessage` runs before each message is
// chosen, when the recording has seen all before it.
struct Player {
    explicit Player(uint32_t seed) : random(seed) {}

    std::mt19937 random;
    int gamesToPlay = 2;
    int gamesOver = 0;
    uint64_t clockMs = 0;
    bool context = true;
    std::function<void()> atEachMessage;

    uint32_t roll(uint32_t n) { return random() % n; }
    bool next(Message& out);

private:
    ScreenState lastScreen = 0;
};

Player* player = nullptr;
Host playedHost;

bool Player::next(Message& out)
{
    if (atEachMessage)
        atEachMessage();
    if (game.screenState == GameOver && lastScreen != GameOver)
        ++gamesOver;
    lastScreen = game.screenState;
    context = true;
    if (gamesOver >= gamesToPlay && (game.screenState == Playing || game.screenState == Title)) {
        out = Message{MsgStylusDown, 0, 0};
        return true;
    }
    const uint32_t r = roll(1000);
    if (r < 880) {
        clockMs += 40;
        context = roll(200) != 0;
        out = Message{MsgTimer, 1, 0};
    } else if (r < 960) {
        static const uint8_t kKeys[] = {0x25, 0x27, 0xC1, 0xC2, 0xC3, 0xC4, 0x20, 0x41, 0x44};
        const uintptr_t key = roll(4) == 0 ? roll(256) : kKeys[roll(sizeof kKeys)];
        out = Message{roll(2) ? MsgKeyDown : MsgKeyUp, key | (roll(2) ? 0x100 : 0), 1};
    } else {
        static const uint32_t kOthers[] = {MsgPaint,      MsgPointerMove, MsgSysKeyDown, MsgSysKeyUp,
                                           MsgStylusUp,   MsgWheel,       MsgSetFocus,   MsgKillFocus,
                                           MsgClose,      MsgSize,        MsgRightDown};
        out = Message{kOthers[roll(sizeof kOthers / sizeof kOthers[0])], 0x41, 0};
    }
    return true;
}

int playedGetMessage(Message* out)
{
    if (fakeHost().quitCode >= 0) {
        *out = Message{MsgQuit, static_cast<uintptr_t>(fakeHost().quitCode), 0};
        return 0;
    }
    return player->next(*out) ? 1 : 0;
}

bool playedGetDrawingContext()
{
    return player->context;
}

// Best scores on "disk" that differ from the built-in ones in the table and
// in the trailer, so that the replay must carry them.
std::vector<uint8_t> storedScores()
{
    loadProgramDefaults();
    uint8_t block[kScoreBlockBytes];
    highScoreBlock(block);
    block[2 * 7] = '0';  // "1) - 00080" becomes "1) - 09080"
    block[2 * 8] = '9';
    block[kScoreBlockBytes - 1] = 0x5A;
    return std::vector<uint8_t>(block, block + kScoreBlockBytes);
}

// Everything the sim's dump reports of the state, taken from the game itself.
Json gameStateJson(uint64_t ticks, uint64_t messages)
{
    Json j;
    for (const auto& [key, value] : std::initializer_list<std::pair<const char*, long long>>{
             {"screenState", game.screenState},
             {"stateTicks", game.stateTicks},
             {"gameType", game.gameType},
             {"christmas", game.christmas},
             {"moveDelay", game.moveDelay},
             {"fallStep", game.fallStep},
             {"nextColour", game.nextColour},
             {"sequencePos", game.sequencePos},
             {"leftCountdown", game.leftCountdown},
             {"rightCountdown", game.rightCountdown},
             {"gameOver", game.gameOver},
             {"levelNumber", game.levelNumber},
             {"backdropIndex", game.backdropIndex},
             {"pointsSinceLevel", game.pointsSinceLevel},
             {"scoreDirty", game.scoreDirty},
             {"idleClock", game.idleClock},
             {"bobClock", game.bobClock},
             {"vanishClock", game.vanishClock},
             {"snowMix", game.snowMix},
             {"tickPeriodMs", game.tickPeriodMs},
             {"busy", game.busy}})
        j[key] = value;
    j["playfield"] = std::vector<int32_t>(game.playfield, game.playfield + kPlayfieldCells);
    j["snowDepth"] = std::vector<int32_t>(game.snowDepth, game.snowDepth + kSnowFlakes);
    j["fallingPiece"] = {{"colour", game.fallingPiece.colour},
                         {"row", game.fallingPiece.row},
                         {"column", game.fallingPiece.column},
                         {"dropOffset", game.fallingPiece.dropOffset}};
    j["scoreLine"] = std::string(game.scoreLine, game.scoreLine + kScoreLineUnits - 1);
    uint8_t block[kScoreBlockBytes];
    highScoreBlock(block);
    j["highScoreBlock"] = blockHex(block);
    j["ticks"] = ticks;
    j["messages"] = messages;
    return j;
}

// The sim's dump after a script, and its exit status.
struct SimRun {
    int exitCode;
    Json dump;
    std::string err;
};
SimRun replayInSim(const std::string& script)
{
    const ProcessResult run = runProcess({WOBBLIX_SIM, "-"}, script + "dump -\n");
    SimRun out{run.exitCode, Json(), run.err};
    if (run.exitCode == 0)
        out.dump = Json::parse(run.out);
    return out;
}

void expectSameState(const Json& sim, const Json& game, const std::string& where)
{
    for (const auto& [key, value] : game.items())
        EXPECT_EQ(sim[key], value) << where << ": " << key;
}

// A game wired up for recording: the fake host with the player at its door.
class RecordedRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        FakeHost& fake = installFakeHost();
        fake.file = storedScores();
        playedHost = host();
        playedHost.getMessage = playedGetMessage;
        playedHost.getDrawingContext = playedGetDrawingContext;
        player = &play;
        settings.folder = (dir / "replays").string();
        settings.program = "wobblix test";
        settings.nowMs = [this] { return play.clockMs; };
    }
    void TearDown() override { player = nullptr; }

    // Runs the game to its end with recording; answers appMain's code.
    int run()
    {
        installRecordingHost(playedHost, writer, settings, started);
        const int code = appMain();
        finishRecording();
        return code;
    }
    std::string file() const { return readFileBytes(writer.path()); }
    void expectStartAmongOtherRuns(const char* pattern, int games);

    TempDir dir;
    Player play{12345};
    ReplayWriter writer;
    ReplayWriter::Settings settings;
    std::tm started = [] {
        std::tm t{};
        t.tm_year = 126, t.tm_mon = 11, t.tm_mday = 18, t.tm_hour = 17, t.tm_min = 39, t.tm_sec = 46;
        return t;
    }();
};

// --- The replay is the game --------------------------------------------------------

TEST_F(RecordedRun, TheSimReplaysTheGameToItsStateAtEveryFlushAndAtTheEnd)
{
    // At each flush the file on disk is what a kill there would leave; each
    // one must replay to the state the game had at that moment.
    struct Cut {
        std::string text;
        Json state;
    };
    std::vector<Cut> cuts;
    std::string seen;
    play.gamesToPlay = 3;
    play.atEachMessage = [&] {
        if (!writer.recording())
            return;
        std::string now = file();
        if (now != seen && now.size() > seen.size()) {
            seen = now;
            cuts.push_back(Cut{now, gameStateJson(0, 0)});
        }
    };
    ASSERT_EQ(run(), 0);
    ASSERT_TRUE(writer.error().empty()) << writer.error();
    EXPECT_EQ(fs::path(writer.path()).filename(), "2026-12-18T17-39-46.wob");
    ASSERT_GE(cuts.size(), 6u);

    const std::string whole = file();
    const SimRun end = replayInSim(whole);
    ASSERT_EQ(end.exitCode, 0) << end.err;
    EXPECT_TRUE(end.dump["ended"]);
    Json expected = gameStateJson(0, 0);
    expected.erase("ticks");
    expected.erase("messages");
    expectSameState(end.dump, expected, "the end");
    EXPECT_EQ(whole.find("nodc"), whole.find("\nnodc") + 1) << "no tick went without a context";
    EXPECT_NE(whole.find("\nmsg"), std::string::npos);

    // Every cut at a game's end and a new best, and some of the timed ones.
    for (size_t i = 0; i < cuts.size(); ++i) {
        if (cuts[i].state["screenState"] == Playing && i % 8 != 0)
            continue;
        const SimRun cut = replayInSim(cuts[i].text);
        ASSERT_EQ(cut.exitCode, 0) << "cut " << i << ": " << cut.err;
        Json state = cuts[i].state;
        state.erase("ticks");
        state.erase("messages");
        expectSameState(cut.dump, state, "cut " + std::to_string(i));
    }
}

TEST_F(RecordedRun, TheFileEndsWithChecksThatHoldInTheSim)
{
    ASSERT_EQ(run(), 0);
    const std::string text = file();
    uint8_t block[kScoreBlockBytes];
    highScoreBlock(block);
    EXPECT_NE(text.find("\ntap\ncheck highScoreBlock " + blockHex(block) + "\ncheck ticks "), std::string::npos);
    const ProcessResult holds = runProcess({WOBBLIX_SIM, writer.path()});
    EXPECT_EQ(holds.exitCode, 0) << holds.err;

    // A file whose result was changed afterwards no longer proves it.
    std::string forged = text;
    const size_t at = forged.rfind("check ticks ") + 12;
    forged.insert(at, "1");
    const ProcessResult fails = runProcess({WOBBLIX_SIM, "-"}, forged);
    EXPECT_EQ(fails.exitCode, 3) << fails.err;
}

TEST_F(RecordedRun, IsAReplayWhoseVerdictIsTheGamesPlayed)
{
    std::vector<VerdictGame> games;
    bool playing = false;
    play.gamesToPlay = 4;
    play.atEachMessage = [&] {
        if (playing && game.screenState == GameOver) {
            const std::string level{static_cast<char>(game.scoreLine[kLevelDigitsAt]),
                                    static_cast<char>(game.scoreLine[kLevelDigitsAt + 1])};
            games.push_back(VerdictGame{.gameType = game.gameType,
                                      .christmas = game.christmas != 0,
                                      .score = std::stoi(scoreDigits()),
                                      .level = std::stoi(level),
                                      .endTick = play.clockMs / 40});
        }
        playing = game.screenState == Playing;
    };
    ASSERT_EQ(run(), 0);
    const std::vector<std::string> kept = keptLines(games);
    ASSERT_FALSE(kept.empty());

    std::istringstream in(file());
    const VerdictResult result = verdictOfReplay(in);
    ASSERT_EQ(result.status, VerdictStatus::Games) << errorLine(result.error);
    EXPECT_EQ(result.verdict.played, games.size());
    EXPECT_EQ(verdictLines(result.verdict), kept);

    std::string printed;
    for (const std::string& line : kept)
        printed += line + "\n";
    const ProcessResult sim = runProcess({WOBBLIX_SIM, "--replay", writer.path()});
    EXPECT_EQ(sim.exitCode, 0) << sim.err;
    EXPECT_EQ(sim.out, printed);
}

// --- When the file is written --------------------------------------------------------

TEST_F(RecordedRun, WritesAtEachGameOverAtEachNewBestAndEveryTenSecondsAndOtherwiseWaits)
{
    // The file is looked at before every message: it may grow only when the
    // message before ended a game, changed the table, or ten seconds have
    // passed since the last write.
    std::string before;
    ScreenState lastScreen = 0;
    char16_t lastTable[kTableUnits] = {};
    uint64_t lastWriteMs = 0;
    int writes = 0, gameOvers = 0, newBests = 0, timed = 0;
    play.atEachMessage = [&] {
        if (!writer.recording())
            return;
        const std::string now = file();
        const bool gameOver = game.screenState == GameOver && lastScreen != GameOver;
        const bool newBest = std::memcmp(lastTable, game.highScores, sizeof lastTable) != 0 && lastScreen != 0;
        const bool tenSeconds = play.clockMs - lastWriteMs >= 10000;
        if (lastScreen != 0 && now != before) {
            ++writes;
            gameOvers += gameOver;
            newBests += newBest;
            timed += !gameOver && !newBest && tenSeconds;
            EXPECT_TRUE(gameOver || newBest || tenSeconds) << "a write at " << play.clockMs << " ms";
            lastWriteMs = play.clockMs;
        }
        if (lastScreen != 0 && now == before) {
            EXPECT_FALSE(gameOver || newBest || tenSeconds) << "no write at " << play.clockMs << " ms";
        }
        if (lastScreen == 0)
            lastWriteMs = play.clockMs;
        before = now;
        lastScreen = game.screenState;
        std::memcpy(lastTable, game.highScores, sizeof lastTable);
    };
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(gameOvers, 2);
    EXPECT_GE(newBests, 1);
    EXPECT_GE(timed, 3);
    EXPECT_GT(writes, gameOvers + newBests);
}

TEST_F(RecordedRun, ANewBestScoreIsNamedInTheOpeningLines)
{
    std::string first;
    play.atEachMessage = [&] {
        if (writer.recording() && first.empty())
            first = file();
    };
    ASSERT_EQ(run(), 0);
    const size_t at = first.find("\n# new best score: -----\n") + 19;
    ASSERT_NE(at, std::string::npos + 19) << first;

    // The best score of the run that entered the table, written over
    // the field in place: the rest of the opening lines is as it was.
    const std::string text = file();
    const std::string score = text.substr(at, 5);
    EXPECT_TRUE(replayHoldsNewBest(writer.path())) << score;
    EXPECT_EQ(text.substr(0, at), first.substr(0, at));
    EXPECT_EQ(text.substr(at + 5, first.size() - at - 5), first.substr(at + 5));
    const std::u16string table(game.highScores, game.highScores + kTableUnits);
    EXPECT_NE(table.find(std::u16string(score.begin(), score.end())), std::u16string::npos) << score;
}

TEST_F(RecordedRun, ARunWithoutANewBestLeavesTheFieldEmpty)
{
    // The table's lowest entry is 9080 here and then all are: no game beats it.
    std::vector<uint8_t> high = storedScores();
    for (int e = 0; e < kEntries; ++e)
        high[2 * (e * kEntryUnits + 5)] = '9';
    fakeHost().file = high;
    play.gamesToPlay = 1;
    ASSERT_EQ(run(), 0);
    EXPECT_NE(file().find("\n# new best score: -----\n"), std::string::npos);
    EXPECT_FALSE(replayHoldsNewBest(writer.path()));
}

// --- What goes wrong ----------------------------------------------------------------------

// Runs `body` in a child process with standard error going to `errPath`;
// answers its exit code, or 128 + the signal that ended it.
int inChild(const std::string& errPath, const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        ::dup2(fd, 2);
        ::_exit(body());
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(RecordedRun, AKilledRunKeepsAValidScriptUpToItsLastGameOver)
{
    // Killed well into the credits after the first game, long before ten
    // seconds have passed since the game over's write.
    const int status = inChild((dir / "err").string(), [&] {
        play.atEachMessage = [&] {
            if (play.gamesOver == 1 && game.screenState == Credits)
                ::raise(SIGKILL);
        };
        run();
        return 0;
    });
    ASSERT_EQ(status, 128 + SIGKILL);
    fs::path only;
    for (const auto& entry : fs::directory_iterator(dir / "replays"))
        only = entry.path();
    const std::string text = readFileBytes(only);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(text.find("check"), std::string::npos);
    const SimRun cut = replayInSim(text);
    ASSERT_EQ(cut.exitCode, 0) << cut.err;
    EXPECT_FALSE(cut.dump["ended"]);
    EXPECT_GE(cut.dump["screenState"], GameOver);
    EXPECT_LE(cut.dump["screenState"], Credits);
    EXPECT_TRUE(replayHoldsNewBest(only.string()));
}

TEST_F(RecordedRun, AFolderThatCannotBeWrittenCostsOneLineAndTheGamePlaysOn)
{
    // Root writes anywhere: the game runs as an unprivileged user in a child.
    fs::create_directories(dir / "locked");
    settings.folder = (dir / "locked" / "replays").string();
    const bool root = ::geteuid() == 0;
    if (!root)
        fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    const int status = inChild((dir / "err").string(), [&] {
        if (root && (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
                     ::setresuid(65534, 65534, 65534) != 0))
            return 3;
        if (run() != 0 || play.gamesOver != 2)
            return 1;
        return fakeHost().saves >= 2 ? 0 : 2;
    });
    fs::permissions(dir / "locked", fs::perms::owner_all);
    EXPECT_EQ(status, 0);
    const std::string err = readFileBytes(dir / "err");
    EXPECT_EQ(err, "wobblix: replays are not recorded: " + settings.folder + ": " + std::strerror(EACCES) + "\n");
    EXPECT_FALSE(fs::exists(settings.folder));
}

TEST_F(RecordedRun, AWriteThatFailsPartWayLeavesWholeLinesAndTheGamePlaysOn)
{
    // A real short write from the kernel: the file may not grow past 2000
    // bytes, so one write is cut in the middle of a line.
    const int status = inChild((dir / "err").string(), [&] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{2000, 2000};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 3;
        return run() == 0 && play.gamesOver == 2 ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    fs::path only;
    for (const auto& entry : fs::directory_iterator(dir / "replays"))
        only = entry.path();
    const std::string err = readFileBytes(dir / "err");
    EXPECT_EQ(err, "wobblix: the replay stopped: " + only.string() + ": " + std::strerror(EFBIG) + "\n");
    const std::string text = readFileBytes(only);
    EXPECT_LE(text.size(), 2000u);
    EXPECT_GT(text.size(), 500u);
    EXPECT_EQ(text.back(), '\n');
    const SimRun cut = replayInSim(text);
    EXPECT_EQ(cut.exitCode, 0) << cut.err;
}

// Starts a run in a folder of 25 others named by `pattern` (0..24 in
// order), plays `games` and checks that the six first of them went, and that
// the run's own file holds the whole run.
void RecordedRun::expectStartAmongOtherRuns(const char* pattern, int games)
{
    fs::create_directories(settings.folder);
    const auto named = [&](int i) {
        char name[32];
        std::snprintf(name, sizeof name, pattern, i);
        return fs::path(settings.folder) / name;
    };
    for (int i = 0; i < 25; ++i)
        writeFileBytes(named(i), "tick\n");
    play.gamesToPlay = games;
    ASSERT_EQ(run(), 0);
    int count = 0;
    for (const auto& entry : fs::directory_iterator(settings.folder))
        count += entry.path().extension() == ".wob";
    EXPECT_EQ(count, 20);
    EXPECT_FALSE(fs::exists(named(5)));
    EXPECT_TRUE(fs::exists(named(6)));
    ASSERT_TRUE(fs::exists(writer.path()));
    const SimRun replayed = replayInSim(file());
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
    EXPECT_TRUE(replayed.dump["ended"]) << "the whole run, to its end checks";
}

TEST_F(RecordedRun, TheStartUpRemovesOldRunsAndKeepsTheNewOne)
{
    expectStartAmongOtherRuns("2026-12-18T16-%02d-00.wob", 0);
}

// After a clock set back every other run seems newer.
TEST_F(RecordedRun, ARunStartedAfterTheClockWentBackRecordsIntoAFileThatStays)
{
    expectStartAmongOtherRuns("2099-01-01T00-00-%02d.wob", 1);
}

}  // namespace
