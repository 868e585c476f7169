// wobblix --replay FILE wants a regular file it can read whole: anything else
// is refused at once, in one line, with exit status 2, before any window.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "replay/script.h"
#include "tests/support/run_process.h"

namespace {

namespace fs = std::filesystem;

TEST(ReplayFile, WhatCannotBeReadWholeIsRefusedInOneLine)
{
    TempDir dir;
    fs::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    writeFileBytes(dir / "long.wob", "tick 1\n" + std::string(kLongestScriptLine + 1, 'w') + "\ntick 1\n");
    const struct {
        const char* name;
        fs::path path;
        std::string error;
    } cases[] = {
        {"a folder", dir / "folder", ": cannot open the replay '" + (dir / "folder").string() + "': Is a directory"},
        // Would wait for a writer before any message.
        {"a pipe", dir / "pipe", ": cannot open the replay '" + (dir / "pipe").string() + "': not a regular file"},
        {"a device", "/dev/zero", ": cannot open the replay '/dev/zero': not a regular file"},
        {"missing", dir / "missing.wob",
         ": cannot open the replay '" + (dir / "missing.wob").string() + "': No such file or directory"},
        // In the sim's own words, as every bad line of a replay.
        {"a line too long", dir / "long.wob", "-sim: line 2: a line holds at most 1048576 bytes"},
    };
    for (const auto& c : cases) {
        // No display: were the replay taken, the game would fail for want of one.
        const ProcessResult run = runProcessFrom(
            {"/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", WOBBLIX_GAME, "--replay", c.path.string()},
            "/dev/null", 60);
        EXPECT_EQ(run.exitCode, 2) << c.name;
        EXPECT_EQ(run.err, "wobblix" + c.error + "\n") << c.name;
        EXPECT_EQ(run.out, "") << c.name;
    }
}

}  // namespace
