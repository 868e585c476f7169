// The script reader the sim and the desktop's replays share: a whole file
// becomes its commands, and a bad one is refused with the very line the sim
// prints for it.
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "replay/script.h"
#include "tests/support/run_process.h"

TEST(ScriptReader, AWholeScriptBecomesItsCommands)
{
    // Thirteen lines give eleven commands: the comment line and the blank one yield none, yet both
    // still count towards line numbers.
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
    // Fatal, as is the size check below, because the fixed indexes that follow are valid only with
    // all eleven commands present.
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
    // The two coordinates 11 and 2 are folded into the single index 79.
    EXPECT_EQ(commands[4].index, 79);
    EXPECT_EQ(commands[5].op, Op::SetScore);
    // The score stays text, since a number would lose its leading zeros.
    EXPECT_EQ(commands[5].text, "00120");
    EXPECT_EQ(commands[6].op, Op::Check);
    // The quotes remain part of the text, while the comment after them is cut off.
    EXPECT_EQ(commands[6].text, "\"Score: 00120 - Level: 01\"");
    EXPECT_EQ(commands[7].text, "false");
    EXPECT_EQ(commands[8].op, Op::Gif);
    EXPECT_EQ(commands[8].text, "out.gif");
    EXPECT_EQ(commands[8].count, 5u);
    // For a gif command, count holds the frame interval and index holds the scale.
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

    // The sim gets the same script on standard input. Its whole error output must equal the
    // reader's message plus a newline, so the wording cannot differ between the two.
    const ProcessResult run = runProcess({WOBBLIX_SIM}, script);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, errorLine(error) + "\n");
}

// Each value is a single line, which keeps the expected line number at 4. The last one holds an
// escape byte and a long run of letters, so both sides must also print such text alike.
INSTANTIATE_TEST_SUITE_P(Lines, ReaderAgreesWithTheSim,
                         ::testing::Values("jump", "tick 0", "busy 1 2", "press banana", "down 0x1ff", "tap now",
                                           "dump", "set nosuch 1", "set ticks 1", "set colour 200",
                                           "set cell 11 3 0", "set score 12", "set snowDepth 33 1",
                                           "set highScoreBlock abc", "check playfield 1", "check nosuch 1",
                                           "check scoreLine Score", "check ended yes", "gif", "gif a.gif 0",
                                           "gif end now", std::string("cr\x1b[0m") + std::string(80, 'x')));

// Lines of any length up to the limit read whole, across the pieces the
// reader takes them in; a byte more is a bad line, refused before it is
// held whole.
TEST(ScriptReader, ReadsLinesUpToTheLimitAndRefusesLongerOnes)
{
    const struct {
        const char* name;
        std::string line;  // the second line
        bool ok;
    } cases[] = {
        {"a count after a run of spaces", "tick" + std::string(5000, ' ') + "7", true},
        {"ends where a piece does", "tick 7" + std::string(4095 - 6, ' '), true},
        {"a byte past a piece", "tick 7" + std::string(4096 - 6, ' '), true},
        {"a CR last in a piece", "tick 7" + std::string(4094 - 6, ' ') + "\r", true},
        {"exactly the limit", "tick 7 #" + std::string(kLongestScriptLine - 8, 'x'), true},
        {"a byte over the limit", "tick 7 #" + std::string(kLongestScriptLine - 7, 'x'), false},
        {"far over the limit", std::string(3 * kLongestScriptLine, ' ') + "tick 7", false},
    };
    for (const auto& c : cases)
        for (const std::string after : {"\ntick 2\n", ""}) {
            SCOPED_TRACE(std::string(c.name) + (after.empty() ? ", last in the script" : ""));
            std::istringstream in("tick 1\n" + c.line + after);
            std::vector<Command> commands;
            ScriptError error;
            const bool read = readScript(in, commands, error);
            ASSERT_EQ(read, c.ok) << errorLine(error);
            if (!c.ok) {
                EXPECT_EQ(errorLine(error), "wobblix-sim: line 2: a line holds at most 1048576 bytes");
                EXPECT_EQ(commands.size(), 1u);
                continue;
            }
            ASSERT_EQ(commands.size(), after.empty() ? 2u : 3u);
            EXPECT_EQ(commands[1].count, 7u);
            EXPECT_EQ(commands[1].line, 2);
        }
}

// A stream that hands out its text, then fails as a disk does.
class FailingInput : public std::streambuf {
public:
    explicit FailingInput(std::string text) : text_(std::move(text)) {}

protected:
    int_type underflow() override
    {
        if (!served_) {
            served_ = true;
            setg(text_.data(), text_.data(), text_.data() + text_.size());
            return traits_type::to_int_type(text_[0]);
        }
        errno = EIO;
        throw std::ios_base::failure("read");
    }

private:
    std::string text_;
    bool served_ = false;
};

// Input that cannot be read is an error of the script as a whole, never its
// end: a run that stopped there would pass for one that ran.
TEST(ScriptReader, AReadThatFailsIsAnErrorAndNotTheEnd)
{
    TempDir dir;
    std::ifstream folder(dir.path());
    ASSERT_TRUE(folder.is_open()) << "a folder opens as a file and fails at its first read";
    FailingInput afterTwoLines("tick 1\ntick 2\n"), midLine("tick 1\ntic");
    std::istream twoLines(&afterTwoLines), partLine(&midLine);
    const struct {
        const char* name;
        std::istream& in;
        size_t commands;
        const char* error;
    } cases[] = {
        {"a folder", folder, 0, "wobblix-sim: cannot read the script: Is a directory"},
        {"after two lines", twoLines, 2, "wobblix-sim: cannot read the script past line 2: Input/output error"},
        {"in the middle of a line", partLine, 1,
         "wobblix-sim: cannot read the script past line 1: Input/output error"},
    };
    for (const auto& c : cases) {
        std::vector<Command> commands;
        ScriptError error;
        EXPECT_FALSE(readScript(c.in, commands, error)) << c.name;
        EXPECT_EQ(commands.size(), c.commands) << c.name;
        EXPECT_EQ(errorLine(error), c.error) << c.name;
    }
}
