// The folder of replays: where it is, how files are named, and which of them
// a start-up removes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "platform/desktop/replay_folder.h"
#include "platform/desktop/replay_recorder.h"
#include "tests/support/run_process.h"

namespace fs = std::filesystem;

namespace {

// std::tm counts years from 1900 and months from 0, so December 2026 becomes 126 and 11. The
// remaining fields stay zero.
std::tm at(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

// A replay's opening lines, with `best` in the best-score field.
std::string header(const char* best, const char* started = "2026-12-18T17:39:46+0000")
{
    uint8_t block[kScoreBlockBytes] = {};
    ReplayRecorder recorder;
    recorder.begin("wobblix 3.1.0", started, block);
    std::string text = recorder.take() + "tick 100\n";
    text.replace(recorder.bestScoreOffset(), 5, best);
    return text;
}

// A sorted set makes the comparison independent of the order in which the directory is read.
// Folders and links count by their own names.
std::set<std::string> namesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

TEST(ReplayFolder, FollowsTheXdgStateHomeRules)
{
    const char* savedState = std::getenv("XDG_STATE_HOME");
    const char* savedHome = std::getenv("HOME");
    // Copied at once, because setenv and unsetenv may invalidate what getenv returned. Afterwards
    // the two pointers only tell whether a variable was set.
    const std::string keepState = savedState ? savedState : "", keepHome = savedHome ? savedHome : "";
    // An empty or relative XDG_STATE_HOME counts as unset and falls back to .local/state under
    // HOME. Trailing slashes are dropped before the folder names are added.
    const struct {
        const char* stateHome;  // nullptr: unset
        const char* expected;
    } cases[] = {
        {"/state", "/state/wobblix/replays"},
        {"/state//", "/state/wobblix/replays"},
        {nullptr, "/home/ann/.local/state/wobblix/replays"},
        {"", "/home/ann/.local/state/wobblix/replays"},
        {"relative/state", "/home/ann/.local/state/wobblix/replays"},
    };
    ::setenv("HOME", "/home/ann", 1);
    for (const auto& c : cases) {
        if (c.stateHome)
            ::setenv("XDG_STATE_HOME", c.stateHome, 1);
        else
            ::unsetenv("XDG_STATE_HOME");
        // EXPECT lets the loop go on after a failure. An ASSERT would return here and leave the
        // changed environment to later tests.
        EXPECT_EQ(defaultReplayFolder(), c.expected) << (c.stateHome ? c.stateHome : "(unset)");
    }
    // A variable that was unset is removed again, not set to an empty string.
    savedState ? ::setenv("XDG_STATE_HOME", keepState.c_str(), 1) : ::unsetenv("XDG_STATE_HOME");
    savedHome ? ::setenv("HOME", keepHome.c_str(), 1) : ::unsetenv("HOME");
}

TEST(ReplayFolder, NamesAFileByItsStartAndNeverReusesOne)
{
    TempDir dir;
    const fs::path folder = dir / "state" / "wobblix" / "replays";
    const std::tm start = at(2026, 12, 18, 17, 39, 46);
    // The time is written with hyphens, not colons, and every field is padded with zeros, so stems
    // sort by time as plain text.
    EXPECT_EQ(replayStem(start), "2026-12-18T17-39-46");
    EXPECT_EQ(replayStem(at(2027, 1, 2, 3, 4, 5)), "2027-01-02T03-04-05");

    std::vector<std::string> names;
    // The same second is asked for three times: the first file gets the plain name, and the next
    // ones count from 2. The caller owns each descriptor and closes it.
    for (int i = 0; i < 3; ++i) {
        NewReplayFile file = createReplayFile(folder.string(), start);
        ASSERT_GE(file.fd, 0) << file.error;
        ASSERT_EQ(::write(file.fd, "x", 1), 1);
        ::close(file.fd);
        names.push_back(fs::path(file.path).filename().string());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"2026-12-18T17-39-46.wob", "2026-12-18T17-39-46-2.wob",
                                               "2026-12-18T17-39-46-3.wob"}));
    // Every folder made on the way, not just the last, must be open to its owner alone.
    for (const fs::path& made : {dir / "state", dir / "state" / "wobblix", folder})
        EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all) << made;
    // The first file still holds its byte, so the later calls did not open it again and empty it.
    EXPECT_EQ(readFileBytes(folder / names[0]), "x");

    // A regular file stands where a folder is needed, so creation fails whatever rights the user
    // has. The error must name the path in the way.
    writeFileBytes(dir / "plain", "x");
    const NewReplayFile blocked = createReplayFile((dir / "plain" / "replays").string(), start);
    EXPECT_LT(blocked.fd, 0);
    EXPECT_NE(blocked.error.find((dir / "plain").string()), std::string::npos) << blocked.error;
}

TEST(ReplayFolder, TellsARunWithANewBestScoreByItsOpeningLines)
{
    TempDir dir;
    const struct {
        const char* name;
        std::string text;
        bool best;
    } cases[] = {
        {"no score entered", header("-----"), false},
        {"a score entered", header("00420"), true},
        {"cut before the field", header("00420").substr(0, 60), false},
        {"no field at all", "tick 5\ntap\n", false},
        {"an empty file", "", false},
    };
    for (const auto& c : cases) {
        writeFileBytes(dir / "r.wob", c.text);
        EXPECT_EQ(replayHoldsNewBest((dir / "r.wob").string()), c.best) << c.name;
    }
    EXPECT_FALSE(replayHoldsNewBest((dir / "missing.wob").string()));
    // A pipe in a run's place, with no writer, must not hold up the start.
    ASSERT_EQ(::mkfifo((dir / "pipe.wob").c_str(), 0600), 0);
    EXPECT_FALSE(replayHoldsNewBest((dir / "pipe.wob").string()));
}

TEST(ReplayFolder, KeepsTheLastRunsAndEveryNewBestAndNothingElseIsTouched)
{
    TempDir dir;
    const fs::path folder = dir.path();
    // 26 runs, one a minute; the fifth minute saw three starts in the
    // same second (plain, -2 and -10 sort in that order).
    std::vector<std::string> runs;
    // Minutes 00 to 23 give 24 names, already oldest first.
    for (int minute = 0; minute < 24; ++minute)
        runs.push_back(replayStem(at(2026, 3, 1, 9, minute, 0)) + ".wob");
    // Index 5 is just after minute 04, so -2 becomes runs[5] and -10 becomes runs[6]. Sorting the
    // names as text would put -10 first, then -2, then the plain name, since a hyphen comes before
    // a full stop.
    runs.insert(runs.begin() + 5, {"2026-03-01T09-04-00-2.wob", "2026-03-01T09-04-00-10.wob"});
    const std::set<std::string> bests = {runs[0], runs[5]};
    for (const std::string& name : runs)
        writeFileBytes(folder / name, header(bests.count(name) ? "01230" : "-----"));

    // The player's own files, and things that are not run files.
    const std::set<std::string> others = {"my-best.wob", "notes.txt", "2026-03-01T09-00-00.wob.bak",
                                          "2026-03-01T09-00-00-1.wob", "2026-13-01T09-00-00x.wob"};
    // None of these holds a new best, so only their names can save them. The suffix -1 is one that
    // createReplayFile does not give out.
    for (const std::string& name : others)
        writeFileBytes(folder / name, header("-----"));
    // The folder and the link carry valid run names older than every real run. If they counted as
    // runs, they would be the first to go.
    fs::create_directory(folder / "2020-01-01T00-00-00.wob");
    fs::create_symlink(folder / runs[1], folder / "2020-01-01T00-00-01.wob");

    const std::vector<std::string> removed = pruneReplays(folder.string(), 20);

    // Runs 0..5 are beyond the newest 20; 0 and 5 hold new bests.
    const std::vector<std::string> expectedRemoved = {runs[1], runs[2], runs[3], runs[4]};
    // Compared as a list, so the removals must also come oldest first.
    EXPECT_EQ(removed, expectedRemoved);
    std::set<std::string> expected(runs.begin(), runs.end());
    for (const std::string& name : expectedRemoved)
        expected.erase(name);
    expected.insert(others.begin(), others.end());
    expected.insert({"2020-01-01T00-00-00.wob", "2020-01-01T00-00-01.wob"});
    // The link's target, runs[1], is gone by now, yet the link itself must remain. Of the 26 runs
    // 22 are left: the newest 20 and two older bests.
    EXPECT_EQ(namesIn(folder), expected);
    // Confirms the edge the test depends on: runs[6] is the oldest of the newest 20, so a wrong
    // order within that second would remove the wrong file.
    EXPECT_EQ(runs[6], "2026-03-01T09-04-00-10.wob");

    // Nothing more goes at the next start, and a missing folder is no fault.
    EXPECT_TRUE(pruneReplays(folder.string(), 20).empty());
    EXPECT_TRUE(pruneReplays((dir / "missing").string(), 20).empty());
}

// The names say local time, which a clock set back or a move to another
// zone puts out of order; the start each file records, with its offset, says
// which run came last. A file that records none is taken at its name.
TEST(ReplayFolder, KeepsTheRunsThatStartedLastByTheTimeTheyRecord)
{
    const struct {
        const char* name;
        const char* started;  // nullptr: the file records no start
        bool removed;
    } runs[] = {
        // 09:00 UTC, though its name is the latest of the timed ones.
        {"2026-03-01T10-00-00.wob", "2026-03-01T10:00:00+0100", true},
        // 14:30 UTC, after a move west.
        {"2026-03-01T09-30-00.wob", "2026-03-01T09:30:00-0500", false},
        // 12:00 UTC: the same second twice, in two zones.
        {"2026-03-01T13-00-00.wob", "2026-03-01T13:00:00+0100", true},
        {"2026-03-01T13-00-00-2.wob", "2026-03-01T07:00:00-0500", true},
        {"2026-03-01T07-00-00.wob", "2026-03-01T12:00:00+0000", true},
        // Names a day apart from the rest, so that the zone the test runs in
        // cannot reorder them.
        {"2026-02-27T12-00-00.wob", nullptr, true},
        {"2026-03-03T12-00-00.wob", nullptr, false},
        {"2026-03-03T18-00-00.wob", "a start no clock wrote", false},
        {"2026-02-26T12-00-00.wob", "2026-03-04T12:00:00+1400", false},
    };
    TempDir dir;
    std::set<std::string> kept;
    for (const auto& run : runs) {
        writeFileBytes(dir / run.name, run.started ? header("-----", run.started) : "tick 100\n");
        if (!run.removed)
            kept.insert(run.name);
    }
    pruneReplays(dir.path().string(), kept.size());
    EXPECT_EQ(namesIn(dir.path()), kept);
}

// The run being recorded is one of those kept, whatever its start says of
// the others: after a clock set back, every other run seems newer.
TEST(ReplayFolder, NeverRemovesTheRunBeingRecorded)
{
    TempDir dir;
    std::set<std::string> kept;
    for (int second = 0; second < 25; ++second) {
        char name[32];
        std::snprintf(name, sizeof name, "2099-01-01T00-00-%02d.wob", second);
        char started[32];
        std::snprintf(started, sizeof started, "2099-01-01T00:00:%02d+0000", second);
        writeFileBytes(dir / name, header("-----", started));
        if (second >= 6)
            kept.insert(name);
    }
    const std::string current = "2026-12-18T17-39-46.wob";
    writeFileBytes(dir / current, header("-----"));
    kept.insert(current);
    pruneReplays(dir.path().string(), 20, current);
    EXPECT_EQ(namesIn(dir.path()), kept);
}

}  // namespace
