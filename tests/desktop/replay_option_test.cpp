// What `wobblix --replay` says of a file it cannot watch, before any window.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "replay/script.h"
#include "tests/support/run_process.h"

namespace {

namespace fs = std::filesystem;

TEST(ReplayOption, APathIsEchoedEscapedAndCutShort)
{
    const std::string longName = "/no/such/" + std::string(80, 'r') + ".wob";
    const struct {
        std::string path;
        std::string echoed;
    } cases[] = {
        {"/no/such/run.wob", "/no/such/run.wob"},
        {"/no/such/\x1b[2J\x1b]0;owned\x07.wob", "/no/such/\\x1b[2J\\x1b]0;owned\\x07.wob"},
        {longName, longName.substr(0, 60) + "..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.echoed);
        const ProcessResult watched = runProcess({WOBBLIX_GAME, "--replay", c.path});
        EXPECT_EQ(watched.exitCode, 2);
        EXPECT_EQ(watched.err, "wobblix: cannot open the replay '" + c.echoed + "': No such file or directory\n");
    }
}

// Only a regular file is watched, and only one whose lines a script can
// have: anything else is refused at once, in one line.
TEST(ReplayOption, WhatCannotBeReadWholeIsRefusedInOneLine)
{
    TempDir dir;
    fs::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    fs::permissions(dir / "pipe", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    writeFileBytes(dir / "long.wob", "tick 1\n" + std::string(kLongestScriptLine + 1, 'w') + "\ntick 1\n");
    writeFileBytes(dir / "locked.wob", "tick 1\n");
    fs::permissions(dir / "locked.wob", fs::perms::none);
    const struct {
        const char* name;
        fs::path path;
        std::string error;
    } cases[] = {
        // As an unprivileged user: root opens any file.
        {"unreadable", dir / "locked.wob",
         "wobblix: cannot open the replay '" + shown((dir / "locked.wob").string()) + "': Permission denied"},
        {"a folder", dir / "folder",
         "wobblix: cannot open the replay '" + shown((dir / "folder").string()) + "': Is a directory"},
        // Would wait for a writer before any message.
        {"a pipe", dir / "pipe",
         "wobblix: cannot open the replay '" + shown((dir / "pipe").string()) + "': not a regular file"},
        {"a device", "/dev/zero", "wobblix: cannot open the replay '/dev/zero': not a regular file"},
        // In the sim's own words, as every bad line of a replay.
        {"a line too long", dir / "long.wob", "wobblix-sim: line 2: a line holds at most 1048576 bytes"},
    };
    for (const auto& c : cases) {
        // No display: were the replay taken, the game would fail for want of one.
        std::vector<std::string> argv = {"/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", WOBBLIX_GAME,
                                         "--replay", c.path.string()};
        if (::geteuid() == 0)
            argv.insert(argv.begin(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
        const ProcessResult run = runProcessFrom(argv, "/dev/null", 60);
        EXPECT_EQ(run.exitCode, 2) << c.name;
        EXPECT_EQ(run.err, c.error + "\n") << c.name;
        EXPECT_EQ(run.out, "") << c.name;
    }
}

}  // namespace
