// The script reader the sim and the desktop's replays share: a whole file
// becomes its commands, and a bad one is refused with the very line the sim
// prints for it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "replay/script.h"
#include "tests/support/run_process.h"

TEST(ScriptReader, AWholeScriptBecomesItsCommands)
{
    std::istringstream in(
        "# a replay\n"
        "tick 3\n"
        "\n"
        "press left   # a comment\r\n"
        "down 0xc1\n"
        "set colour -2\n"
        "set cell 11 2 7\n"
        "set score 00120\n"
        "check scoreLine \"Score: 00120 - Level: 01\" # after the quotes\n"
        "check ended false\n"
        "gif out.gif 5 3\n"
        "gif end\n"
        "tap\n");
    std::vector<Command> commands;
    ScriptError error;
    ASSERT_TRUE(readScript(in, commands, error)) << errorLine(error);
    ASSERT_EQ(commands.size(), 11u);

    EXPECT_EQ(commands[0].op, Op::Tick);
    EXPECT_EQ(commands[0].line, 2);
    EXPECT_EQ(commands[0].count, 3u);
    EXPECT_EQ(commands[1].op, Op::Press);
    EXPECT_EQ(commands[1].line, 4);
    EXPECT_EQ(commands[1].key, 0x25);
    EXPECT_EQ(eventMessage(commands[1]).code, MsgKeyDown);
    EXPECT_EQ(commands[2].key, 0xC1);
    EXPECT_EQ(commands[3].op, Op::Set);
    EXPECT_STREQ(commands[3].field->name, "colour");
    EXPECT_EQ(commands[3].value, -2);
    EXPECT_EQ(commands[4].op, Op::SetCell);
    EXPECT_EQ(commands[4].index, 79);
    EXPECT_EQ(commands[5].op, Op::SetScore);
    EXPECT_EQ(commands[5].text, "00120");
    EXPECT_EQ(commands[6].op, Op::Check);
    EXPECT_EQ(commands[6].text, "\"Score: 00120 - Level: 01\"");
    EXPECT_EQ(commands[7].text, "false");
    EXPECT_EQ(commands[8].op, Op::Gif);
    EXPECT_EQ(commands[8].text, "out.gif");
    EXPECT_EQ(commands[8].count, 5u);
    EXPECT_EQ(commands[8].index, 3);
    EXPECT_EQ(commands[9].op, Op::GifEnd);
    EXPECT_EQ(commands[10].op, Op::Tap);
    EXPECT_TRUE(isEvent(commands[10].op));
    EXPECT_FALSE(isEvent(commands[9].op));
}

class ReaderAgreesWithTheSim : public ::testing::TestWithParam<std::string> {};

// What a program that reads a replay first prints for a bad one is what the
// sim prints when it reaches that line.
TEST_P(ReaderAgreesWithTheSim, OnTheFirstBadLine)
{
    const std::string script = "tick 2\npress left\n# fine so far\n" + GetParam() + "\ntick 1\njump\n";
    std::istringstream in(script);
    std::vector<Command> commands;
    ScriptError error;
    ASSERT_FALSE(readScript(in, commands, error));
    EXPECT_EQ(error.line, 4);
    EXPECT_EQ(commands.size(), 2u) << "the commands before the bad line";

    const ProcessResult run = runProcess({WOBBLIX_SIM}, script);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, errorLine(error) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Lines, ReaderAgreesWithTheSim,
                         ::testing::Values("jump", "tick 0", "busy 1 2", "press banana", "down 0x1ff", "tap now",
                                           "dump", "set nosuch 1", "set ticks 1", "set colour 200",
                                           "set cell 11 3 0", "set score 12", "set snowDepth 33 1",
                                           "set highScoreBlock abc", "check playfield 1", "check nosuch 1",
                                           "check scoreLine Score", "check ended yes", "gif", "gif a.gif 0",
                                           "gif end now", std::string("cr\x1b[0m") + std::string(80, 'x')));
