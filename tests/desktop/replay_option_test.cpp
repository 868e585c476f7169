// What `wobblix --replay` says of a file it cannot watch, before any window.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/run_process.h"

namespace {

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

}  // namespace
