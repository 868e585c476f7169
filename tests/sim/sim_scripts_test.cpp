// Recorded scripts with their expected dumps, and the sim's answer to bad
// scripts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "replay/script.h"
#include "tests/support/run_process.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// Plays scripts through the simulator, each in a process of its own, and judges the dumps, the
// error text and the exit code. Three suites are driven by tables: recordings compared with
// expected JSON files, bad scripts that must stop at a given line, and odd words that must be
// quoted harmlessly in the message. Each table row becomes a test of its own, named by the
// function at the end of its INSTANTIATE call. Single tests cover leading zeros, commands after
// the program's end, paths in write errors and running out of memory.
const fs::path kScripts = fs::path(WOBBLIX_SOURCE_DIR) / "tests" / "sim" / "scripts";

// Splits the output into one JSON value a line. No output gives an empty list, which callers catch
// by checking the count, and a line that is not JSON throws and so fails the test.
std::vector<Json> dumpsOf(const std::string& out)
{
    std::vector<Json> dumps;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line))
        dumps.push_back(Json::parse(line));
    return dumps;
}

// --- Regression scripts ------------------------------------------------------------

struct Fixture {
    // Also the stem of the two files in the scripts folder: "slow-host" reads slow-host.sim and
    // slow-host.expected.json.
    const char* name;
    // What the recording is there to protect. It is printed only when a check fails, through the
    // SCOPED_TRACE in the test.
    const char* why;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failing row would be printed as the raw bytes of the object.
void PrintTo(const Fixture& f, std::ostream* os)
{
    *os << f.name;
}

class Scripts : public ::testing::TestWithParam<Fixture> {};

// Each script writes its dumps to standard output; the expected file holds,
// per dump, the keys worth pinning down and their values. A key left out of
// the expected file is not compared.
TEST_P(Scripts, DumpsMatchTheRecording)
{
    const Fixture& f = GetParam();
    SCOPED_TRACE(f.why);
    const ProcessResult run = runProcess({WOBBLIX_SIM, (kScripts / (std::string(f.name) + ".sim")).string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<Json> dumps = dumpsOf(run.out);
    const Json expected = Json::parse(readFileBytes(kScripts / (std::string(f.name) + ".expected.json")));
    // The count has to agree before the loop, which uses one index for both lists: a const JSON
    // array is not checked for reading past its end.
    ASSERT_EQ(dumps.size(), expected.size());
    // Goes through the keys of the expected file, not those of the dump, which is what lets a
    // recording leave keys out. The dumps are const, so looking up a key cannot add it: an
    // expected file may name only keys that the dump writes.
    for (size_t n = 0; n < dumps.size(); ++n)
        for (const auto& [key, value] : expected[n].items())
            EXPECT_EQ(dumps[n][key], value) << "dump " << n << ", key " << key;
}

// A new row needs both its script and its expected file in the scripts folder before it can pass.
INSTANTIATE_TEST_SUITE_P(
    Recorded, Scripts,
    ::testing::Values(
        Fixture{"first-game",
                "the shortest way into a game by key: guards at 20 and 25, the theme key arming a move that is "
                "lost at row 0, the first landing in (8, 3) on frame 72, partial copies from stateTicks 28"},
        Fixture{"full-cycle",
                "every time-out of the cycle, a whole game played out in column 3 ending at row 1 column 3, the "
                "score recorded by FinalScores, and Restart's resets and carry-overs"},
        Fixture{"slow-host", "refused ticks lengthen the period and move the speed table to its slowest band; "
                             "ticks without a drawing context count but present nothing"},
        Fixture{"game-over-frame",
                "the frame that ends the game still rolls and still scores a triple; the piece is not written"}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so "first-game" is listed as
        // first_game while its files keep the dash.
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == '-')
                ch = '_';
        return name;
    });

// --- Bad scripts -------------------------------------------------------------------

struct BadScript {
    const char* name;
    std::string script;  // OUT stands for a writable path, BAD for one that is not
    int line;
};

void PrintTo(const BadScript& c, std::ostream* os)
{
    *os << c.name;
}

class BadScripts : public ::testing::TestWithParam<BadScript> {};

// Exit status 2, one line on standard error naming the script line, nothing
// run after it, and whatever earlier lines wrote left in place.
TEST_P(BadScripts, StopAtTheLineWithOneMessage)
{
    const BadScript& c = GetParam();
    TempDir dir;
    const std::string out = (dir / "before.json").string();
    // The folder "missing" is never made, so opening this path for writing fails. The last check
    // of the test also shows that the simulator does not create it.
    const std::string bad = (dir / "missing" / "file").string();
    // The bad lines stand between two dumps: the first proves that earlier work is kept, the
    // second that nothing runs after the error.
    std::string script = "tick 3\ndump " + out + "\n" + c.script + "\ndump " + (dir / "after.json").string() + "\n";
    for (size_t at; (at = script.find("BAD")) != std::string::npos;)
        script.replace(at, 3, bad);

    const ProcessResult run = runProcess({WOBBLIX_SIM}, script);
    EXPECT_EQ(run.exitCode, 2);
    const std::string prefix = "wobblix-sim: line " + std::to_string(c.line) + ": ";
    EXPECT_EQ(run.err.compare(0, prefix.size(), prefix), 0) << run.err;
    // The 1 is the closing newline, so there must be at least one character of text between the
    // prefix and it.
    EXPECT_GT(run.err.size(), prefix.size() + 1) << "a message says what is wrong";
    // One newline in all, and the next check finds it at the very end: together they make the
    // message exactly one line.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.err.back(), '\n');

    // Reading the first dump back whole shows that the later error neither removed nor cut it.
    const Json before = Json::parse(readFileBytes(out));
    EXPECT_EQ(before["ticks"], 3);
    EXPECT_FALSE(fs::exists(dir / "after.json"));
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

INSTANTIATE_TEST_SUITE_P(
    Errors, BadScripts,
    ::testing::Values(BadScript{"unknown_command", "jump", 3}, BadScript{"count_zero", "tick 0", 3},
                      BadScript{"count_too_big", "tick 100000001", 3}, BadScript{"count_not_a_number", "msg 1e3", 3},
                      BadScript{"two_counts", "busy 1 2", 3}, BadScript{"unknown_key", "press banana", 3},
                      BadScript{"code_too_big", "down 0x100", 3}, BadScript{"code_not_hex", "up 0xG1", 3},
                      BadScript{"missing_key", "press", 3},
                      BadScript{"unknown_field", "set nosuch 1", 3},
                      BadScript{"not_settable", "set ticks 5", 3},
                      BadScript{"colour_too_big", "set colour 128", 3},
                      BadScript{"colour_too_small", "set colour -129", 3},
                      BadScript{"unsigned_negative", "set stateTicks -1", 3},
                      BadScript{"byte_too_big", "set leftCountdown 256", 3},
                      BadScript{"cell_beyond_80", "set cell 11 3 0", 3},
                      BadScript{"cell_missing_code", "set cell 1 3", 3},
                      BadScript{"short_score", "set score 1234", 3},
                      BadScript{"flake_zero", "set snowDepth 0 5", 3},
                      BadScript{"argument_to_tap", "tap now", 3},
                      // Blank lines and comments still count as lines.
                      BadScript{"counted_past_comments", "# a comment\n\n  \ttick 2 # two more\njump", 6},
                      BadScript{"event_after_tap", "tap\ntick", 4},
                      BadScript{"event_after_destroy", "destroy\nset colour 2\npress left", 5},
                      BadScript{"unwritable_dump", "dump BAD", 3},
                      BadScript{"unwritable_shot", "shot BAD", 3},
                      BadScript{"unwritable_raw", "raw BAD", 3}),
    [](const auto& info) { return std::string(info.param.name); });

// A number is its value, however many zeros lead it.
TEST(SimNumbers, LeadingZerosAreAccepted)
{
    // Limits apply to the value and not to the number of digits, and the zeros may also follow a
    // minus sign.
    const ProcessResult run =
        runProcess({WOBBLIX_SIM}, "tick 0000000000000000002\nset colour -0000000000000000000004\ndump -\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<Json> dumps = dumpsOf(run.out);
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_EQ(dumps[0]["ticks"], 2);
    EXPECT_EQ(dumps[0]["fallingPiece"]["colour"], -4);
}

// Inspection and setup still work after the program has ended.
TEST(SimEnd, InspectionAfterTheEnd)
{
    // The tap ends the program with exit code 0 and is the third message after two ticks. Setting
    // a field and dumping are not events, so they still work, whereas a tick here would be an
    // error.
    const ProcessResult run = runProcess({WOBBLIX_SIM}, "tick 2\ntap\nset colour 4\ndump -\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<Json> dumps = dumpsOf(run.out);
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_EQ(dumps[0]["ended"], true);
    EXPECT_EQ(dumps[0]["exitCode"], 0);
    EXPECT_EQ(dumps[0]["fallingPiece"]["colour"], 4);
    EXPECT_EQ(dumps[0]["messages"], 3);
}

}  // namespace

// --- The bad word in an error line --------------------------------------------------

struct ShownWord {
    const char* name;
    // A std::string and not a C string, because one row has a zero byte inside the word.
    std::string word;
    // The exact text expected between the quotes of the message, with the dots of a shortened word
    // included.
    std::string shown;
};

// Only the name is printed, which keeps the control characters of the words out of the test's own
// log.
void PrintTo(const ShownWord& c, std::ostream* os)
{
    *os << c.name;
}

class ShownWords : public ::testing::TestWithParam<ShownWord> {};

// Whatever the word, the error is one short line that cannot steer the
// terminal.
TEST_P(ShownWords, QuotedEscapedAndCut)
{
    const ShownWord& c = GetParam();
    const ProcessResult run = runProcess({WOBBLIX_SIM}, "tick 1\n" + c.word + " 5\n");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "wobblix-sim: line 2: unknown command '" + c.shown + "'\n");
}

// Up to 60 characters are shown and a longer word gets three dots. Characters count, not bytes: 59
// letters and two of "\xc3\xbc" keep the first of the pair whole. Bytes that are not valid UTF-8,
// control characters and marks that turn the text's direction are escaped byte by byte. The
// longest word leaves 2 bytes for the " 5" added by the test, so its line is exactly at the limit.
// "\x9b" and "31m" are separate literals because a hex escape would otherwise take in the digits
// after it.
INSTANTIATE_TEST_SUITE_P(
    Words, ShownWords,
    ::testing::Values(ShownWord{"escape_sequence", "jump\x1b[31mred", "jump\\x1b[31mred"},
                      ShownWord{"nul", std::string("ju\0mp", 5), "ju\\x00mp"},
                      ShownWord{"delete_and_bell", "a\x7f\x07", "a\\x7f\\x07"},
                      ShownWord{"backslash", "a\\x41", "a\\\\x41"},
                      ShownWord{"sixty_characters", std::string(60, 'w'), std::string(60, 'w')},
                      ShownWord{"sixty_one_characters", std::string(61, 'w'), std::string(60, 'w') + "..."},
                      ShownWord{"the_longest_line", std::string(kLongestScriptLine - 2, 'w'),
                                std::string(60, 'w') + "..."},
                      ShownWord{"letters_beyond_ascii", "gr\xc3\xbc\xc3\x9f", "gr\xc3\xbc\xc3\x9f"},
                      ShownWord{"cut_between_characters", std::string(59, 'w') + "\xc3\xbc\xc3\xbc",
                                std::string(59, 'w') + "\xc3\xbc..."},
                      ShownWord{"stray_bytes", "a\xff\xc3", "a\\xff\\xc3"},
                      ShownWord{"text_turned_around", "evil\u202Etxt\u2066", "evil\\xe2\\x80\\xaetxt\\xe2\\x81\\xa6"},
                      ShownWord{"line_separator", "a\u2028b\u200F", "a\\xe2\\x80\\xa8b\\xe2\\x80\\x8f"},
                      ShownWord{"c1_control_in_utf8", "a\xc2\x9b" "31m", "a\\xc2\\x9b31m"}),
    [](const auto& info) { return std::string(info.param.name); });

// Paths in a write error are shown the same way.
TEST(SimErrors, APathInAWriteErrorIsShownTheSameWay)
{
    // The cut counts characters of the path before escaping. "/nonexistent" is 12, the escape
    // character 1 and "[2J/" 4, which makes 17 and leaves room for 43 of the 100 letters. Counting
    // the four characters of the written escape would leave only 40.
    const std::string path = "/nonexistent\x1b[2J/" + std::string(100, 'p');
    const ProcessResult run = runProcess({WOBBLIX_SIM}, "dump " + path + "\n");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "wobblix-sim: line 1: cannot write '/nonexistent\\x1b[2J/" + std::string(43, 'p') +
                           "...': No such file or directory\n");
}

// --- Memory --------------------------------------------------------------------------

// A script the sim cannot hold in memory ends like any bad line: one line and
// exit status 2, never an abort, and never a quiet end that drops the rest. A
// line is never held whole past its limit, so only a replay read whole for a
// GIF can run out.
TEST(SimMemory, RunningOutIsAScriptError)
{
    TempDir dir;
    // 32 MiB of address space, set by prlimit for the simulator alone. The test itself is not
    // bound by it and can build the large scripts.
    const std::string limit = "--as=" + std::to_string(32 << 20);
    const struct {
        const char* name;
        // Placed after the binary's path. With none, the script is simply run from standard input.
        std::vector<std::string> options;
        std::string script;
        const char* error;
    } cases[] = {
        {"a line far longer than any", {}, "tick 1\n" + std::string(40 << 20, 'w') + "\ntick 1\n",
         "wobblix-sim: line 2: a line holds at most 1048576 bytes\n"},
        {"a replay of too many lines for a GIF", {"--gif", (dir / "out.gif").string()}, [] {
             std::string text;
             // Two million lines of 4 bytes are 8,000,000 bytes, less than the limit, so it is not
             // the bare text that exhausts the memory but what is kept for a replay read whole.
             // The other case has a line of 40 MiB, more than the limit: it can end in the message
             // about line length only if the line is never held whole.
             for (int i = 0; i < 2000000; ++i)
                 text += "msg\n";
             return text;
         }(), "wobblix-sim: out of memory\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv = {"/usr/bin/prlimit", limit, WOBBLIX_SIM};
        argv.insert(argv.end(), c.options.begin(), c.options.end());
        // The dump at the end would leave a file if the simulator took the failed read for the end
        // of the script and carried on.
        const ProcessResult run = runProcess(argv, c.script + "dump " + (dir / "after.json").string() + "\n");
        EXPECT_EQ(run.exitCode, 2) << c.name;
        EXPECT_EQ(run.err, c.error) << c.name;
        EXPECT_FALSE(fs::exists(dir / "after.json")) << c.name;
    }
}
