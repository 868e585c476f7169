// Where the sim's script comes from: a file, standard input, a pipe. Every
// way of taking it reads a pipe to its end, and says in one line when the
// input cannot be read or holds a line longer than any script has.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "replay/script.h"
#include "tests/support/run_process.h"

namespace fs = std::filesystem;

namespace {

// How a run is given its script: `SCRIPT` stands for the path.
struct Way {
    const char* name;
    std::vector<std::string> args;
    bool onStandardInput;
};

std::vector<Way> ways(const TempDir& dir)
{
    const std::string gif = (dir / "out.gif").string();
    return {
        {"a script file", {"SCRIPT"}, false},
        {"standard input", {}, true},
        {"standard input as '-'", {"-"}, true},
        {"a replay to judge", {"--replay", "SCRIPT"}, false},
        {"a replay to judge on standard input", {"--replay", "-"}, true},
        {"a replay for a GIF", {"--gif", gif, "SCRIPT"}, false},
        {"a replay for a GIF on standard input", {"--gif", gif}, true},
    };
}

ProcessResult runSim(const Way& way, const fs::path& script)
{
    std::vector<std::string> argv = {WOBBLIX_SIM};
    for (const std::string& arg : way.args)
        argv.push_back(arg == "SCRIPT" ? script.string() : arg);
    return runProcessFrom(argv, way.onStandardInput ? script : fs::path("/dev/null"), 60);
}

TEST(SimScriptInput, WhatCannotBeReadIsAnErrorInOneLineEveryWay)
{
    TempDir dir;
    fs::create_directory(dir / "folder");
    writeFileBytes(dir / "long.wob", "tick 1\n" + std::string(kLongestScriptLine + 1, ' ') + "\ntick 1\n");
    const struct {
        const char* name;
        fs::path script;
        const char* error;
    } inputs[] = {
        {"a folder", dir / "folder", "wobblix-sim: cannot read the script: Is a directory\n"},
        {"a line too long", dir / "long.wob", "wobblix-sim: line 2: a line holds at most 1048576 bytes\n"},
    };
    for (const auto& input : inputs)
        for (const Way& way : ways(dir)) {
            const ProcessResult run = runSim(way, input.script);
            EXPECT_EQ(run.exitCode, 2) << input.name << ", " << way.name;
            EXPECT_EQ(run.err, input.error) << input.name << ", " << way.name;
            EXPECT_EQ(run.out, "") << input.name << ", " << way.name;
        }
    EXPECT_FALSE(fs::exists(dir / "out.gif"));
}

// A file named on the command line that cannot be opened says so in one
// line. Run as an unprivileged user: root opens any file.
TEST(SimScriptInput, AFileThatCannotBeOpenedIsOneLine)
{
    TempDir dir;
    writeFileBytes(dir / "locked.wob", "tick 1\n");
    fs::permissions(dir / "locked.wob", fs::perms::none);
    const struct {
        const char* name;
        fs::path path;
        const char* why;
    } files[] = {
        {"missing", dir / "missing.wob", "No such file or directory"},
        {"unreadable", dir / "locked.wob", "Permission denied"},
    };
    const std::vector<std::string> nobody = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    for (const auto& file : files)
        for (const Way& way : ways(dir)) {
            if (way.onStandardInput)
                continue;
            std::vector<std::string> argv = ::geteuid() == 0 ? nobody : std::vector<std::string>{};
            argv.push_back(WOBBLIX_SIM);
            for (const std::string& arg : way.args)
                argv.push_back(arg == "SCRIPT" ? file.path.string() : arg);
            const ProcessResult run = runProcess(argv);
            const std::string what = way.args[0] == "--replay" ? "replay" : "script";
            EXPECT_EQ(run.exitCode, 2) << file.name << ", " << way.name;
            EXPECT_EQ(run.err, "wobblix-sim: cannot open " + what + " '" + shown(file.path.string()) + "': " + file.why +
                                   "\n")
                << file.name << ", " << way.name;
        }
}

// Pipes are how scripts arrive: one named on the command line or opened as
// standard input is read as it comes, to its end.
TEST(SimScriptInput, APipeIsReadToItsEnd)
{
    TempDir dir;
    const fs::path pipe = dir / "pipe";
    for (const Way& way : ways(dir)) {
        const std::string first = way.args.empty() ? "" : way.args[0];
        if (first == "--replay")
            continue;  // a judge wants a scored game, which the rule's own tests bring
        SCOPED_TRACE(way.name);
        // What the run shows: the dump, or for a GIF (a replay, which may
        // not dump) the picture.
        const std::string script = "tick 30\ndown space\nup space\ntick 2\n" + std::string(first == "--gif" ? "" : "dump -\n");
        writeFileBytes(dir / "script", script);
        const ProcessResult expected = runSim(way, dir / "script");
        ASSERT_EQ(expected.exitCode, 0) << expected.err;
        const std::string expectedGif = readFileBytes(dir / "out.gif");
        fs::remove(dir / "out.gif");

        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        std::thread writer([&] {
            const int fd = ::open(pipe.c_str(), O_WRONLY);
            for (size_t at = 0; fd >= 0 && at < script.size(); ++at)
                if (::write(fd, &script[at], 1) != 1)  // a byte at a time: no line arrives whole
                    break;
            ::close(fd);
        });
        const ProcessResult run = runSim(way, pipe);
        // Should the sim not have opened it, the writer still gets its reader.
        const int unblock = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
        writer.join();
        ::close(unblock);
        fs::remove(pipe);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, expected.out);
        EXPECT_EQ(readFileBytes(dir / "out.gif"), expectedGif);
        fs::remove(dir / "out.gif");
    }
}

}  // namespace
