// What replays lean on: a best-scores table given in the script, checks of the
// state with their own exit status, and the exact words of every refusal.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/run_process.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// Ends in a newline, so the next command can be appended directly.
const char* kToPlaying =
    "tick 11\npress space\ntick 11\npress space\ntick 11\npress space\ntick 11\ndown left\ntick 13\ndown left\n";

// Asks the sim for the table it starts with instead of keeping a copy here, so the tests follow a
// change of the defaults. It starts a process on every call.
std::string defaultBlock()
{
    const ProcessResult r = runProcess({WOBBLIX_SIM}, "dump -\n");
    return Json::parse(r.out)["highScoreBlock"].get<std::string>();
}

// toupper is undefined for negative values, so the lambda takes unsigned char. Hexadecimal digits
// 0 to 9 pass through unchanged.
std::string upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// A table whose first entry reads "9) - 12345", with a trailer of every kind
// of byte.
std::string customBlock()
{
    std::string hex = defaultBlock();
    // Characters are stored low byte first, so "3900" is the code unit 0x0039, the character 9.
    // Only the entry's first character changes; the rest stays as in the default table.
    hex.replace(0, 4, "3900");
    // The last 46 digits are the 23 bytes after the eight entries of 22 bytes: 8 * 22 + 23 = 199.
    // The replacement is just as long, so the block keeps the 398 digits that `set` insists on.
    hex.replace(hex.size() - 46, 46, "00ff7f80deadbeef0102030405060708090a0b0c0d0e0f");
    return hex;
}

// Two digits make a byte, high digit first: "3900" gives 0x39 and 0x00. An odd last digit is
// dropped, and stoi throws on a pair that does not start with a hexadecimal digit.
std::string bytesOfHex(const std::string& hex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

}  // namespace

// --- set highScoreBlock -------------------------------------------------------------

TEST(SimScoreBlock, ReplacesTheTableAndASaveWritesItBack)
{
    TempDir dir;
    const std::string hex = customBlock();
    const fs::path file = dir / "scores.dat";
    // The block goes in as upper case and is expected back in lower case, which shows that the sim
    // stores bytes and not the text it was given. The dump is taken before play starts, so it
    // shows the table as set.
    const ProcessResult r = runProcess({WOBBLIX_SIM, "--score-file", file.string()},
                                       "set highScoreBlock " + upper(hex) + "\ndump -\n" + kToPlaying + "tap\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Json dump = Json::parse(r.out);
    EXPECT_EQ(dump["highScoreBlock"], hex) << "written back in lower case";
    EXPECT_EQ(dump["highScores"][0], "9) - 00080");
    // The tap saves; a score of 0 changes nothing, so the file holds exactly
    // the bytes given.
    EXPECT_EQ(readFileBytes(file), bytesOfHex(hex));
}

// --- check ---------------------------------------------------------------------------

TEST(SimCheck, ChecksThatHoldLetTheScriptRunOn)
{
    const std::string hex = customBlock();
    const std::string script = "set highScoreBlock " + hex +
                               "\n"
                               "check highScoreBlock " + upper(hex) +
                               "\n"
                               "tick 3\n"
                               "check ticks 3\ncheck messages 0003\ncheck screenState 1\ncheck stateTicks 6\n"
                               "check ended false\ncheck exitCode null\ncheck colour 0\ncheck column 3\n"
                               "set colour -7\ncheck colour -7\n"
                               "check scoreLine \"Score: 00000 - Level: 01\"   # spaces inside the quotes\n"
                               "set score 12345\n"
                               "check scoreLine \"Score: 12345 - Level: \\u0030\\u0031\"\n"
                               "tap\ncheck ended true\ncheck exitCode 0\n"
                               "dump -\n";
    const ProcessResult r = runProcess({WOBBLIX_SIM}, script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The dump is the script's last line, so its being there shows that no check stopped the run.
    EXPECT_EQ(Json::parse(r.out)["ticks"], 3) << "the dump after the checks ran";
}

struct FailedCheck {
    const char* name;
    std::string script;
    std::string message;
};

void PrintTo(const FailedCheck& c, std::ostream* os)
{
    *os << c.name;
}

class FailedChecks : public ::testing::TestWithParam<FailedCheck> {};

// Exit status 3, the one line, and nothing after it runs.
TEST_P(FailedChecks, StopWithStatusThree)
{
    const FailedCheck& c = GetParam();
    TempDir dir;
    const std::string after = (dir / "after.json").string();
    // The dump in front shows that earlier output survives the failure. The one behind goes to a
    // file, so its absence shows that the script stopped at the check.
    const ProcessResult r = runProcess({WOBBLIX_SIM}, "tick 3\ndump -\n" + c.script + "\ndump " + after + "\n");
    EXPECT_EQ(r.exitCode, 3) << r.err;
    EXPECT_EQ(r.err, c.message + "\n");
    // A dump is one line, so one newline means one dump.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << "the dump before the check is kept";
    EXPECT_FALSE(fs::exists(after));
}

// The last case calls customBlock and defaultBlock while gtest registers the tests, so the sim is
// started several times before any test runs. The messages quote both values as a dump writes
// them: 0002 becomes 2, and upper-case digits become lower case.
INSTANTIATE_TEST_SUITE_P(
    Checks, FailedChecks,
    ::testing::Values(
        FailedCheck{"number", "check ticks 4", "wobblix-sim: line 3: check failed: ticks is 3, expected 4"},
        FailedCheck{"leading_zeros_shown_as_the_dump_writes", "check screenState 0002",
                    "wobblix-sim: line 3: check failed: screenState is 1, expected 2"},
        FailedCheck{"piece_member", "set row -3\ncheck row 3",
                    "wobblix-sim: line 4: check failed: row is -3, expected 3"},
        FailedCheck{"flag", "check ended true", "wobblix-sim: line 3: check failed: ended is false, expected true"},
        FailedCheck{"null", "check exitCode 0", "wobblix-sim: line 3: check failed: exitCode is null, expected 0"},
        FailedCheck{"exit_code", "tap\ncheck exitCode null",
                    "wobblix-sim: line 4: check failed: exitCode is 0, expected null"},
        FailedCheck{"score_line", "check scoreLine \"Score: 00001 - Level: 01\"",
                    "wobblix-sim: line 3: check failed: scoreLine is \"Score: 00000 - Level: 01\", expected "
                    "\"Score: 00001 - Level: 01\""},
        FailedCheck{"score_line_escapes", "check scoreLine \"Score: 00000 - Level: 0\\u0001\"",
                    "wobblix-sim: line 3: check failed: scoreLine is \"Score: 00000 - Level: 01\", expected "
                    "\"Score: 00000 - Level: 0\\u0001\""},
        FailedCheck{"score_block_in_lower_case", "check highScoreBlock " + upper(customBlock()),
                    "wobblix-sim: line 3: check failed: highScoreBlock is " + defaultBlock() + ", expected " +
                        customBlock()}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Refusals --------------------------------------------------------------------------

struct Refusal {
    const char* name;
    std::string line;
    std::string message;  // after "wobblix-sim: line 2: "
};

void PrintTo(const Refusal& c, std::ostream* os)
{
    *os << c.name;
}

class Refusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(Refusals, AreScriptErrors)
{
    const Refusal& c = GetParam();
    // Status 2 marks a script the sim cannot accept, where a check that does not hold gives 3. The
    // dump behind the refused line must not run, so standard output stays empty.
    const ProcessResult r = runProcess({WOBBLIX_SIM}, "tick 1\n" + c.line + "\ndump -\n");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "wobblix-sim: line 2: " + c.message + "\n");
    EXPECT_EQ(r.out, "");
}

// Each case appends the refused value in single quotes. A long value is cut to its first 60
// characters and "...", so 397 digits and 399 digits are quoted alike.
const std::string kBlockDigits = "highScoreBlock takes exactly 398 hexadecimal digits, not ";
// The 24 characters are those of "Score: 00000 - Level: 01". The value is quoted with its own
// double quotes, and a backslash in it comes back doubled, so \n in the script reads \\n in the
// message.
const std::string kScoreLineForm = "scoreLine takes its 24 characters in double quotes, not ";

// The block lengths 397 and 399 sit on either side of the 398 allowed, and block_not_hex has the
// right length with one wrong digit at its end. Likewise 128 is the first number above colour's
// range. The score line cases break one rule each: the quotes, the length, what follows the
// closing quote, or the escapes.
INSTANTIATE_TEST_SUITE_P(
    Replays, Refusals,
    ::testing::Values(
        Refusal{"block_odd_length", "set highScoreBlock 123", kBlockDigits + "'123'"},
        Refusal{"block_397_digits", "set highScoreBlock " + std::string(397, 'a'),
                kBlockDigits + "'" + std::string(60, 'a') + "...'"},
        Refusal{"block_399_digits", "check highScoreBlock " + std::string(399, '0'),
                kBlockDigits + "'" + std::string(60, '0') + "...'"},
        Refusal{"block_not_hex", "set highScoreBlock " + std::string(397, 'f') + "g",
                kBlockDigits + "'" + std::string(60, 'f') + "...'"},
        Refusal{"block_missing", "set highScoreBlock", "'set' takes a field and a value"},
        Refusal{"block_two_values", "set highScoreBlock 00 00", "'set highScoreBlock' takes one value"},
        Refusal{"not_settable", "set ticks 5", "field 'ticks' cannot be set"},
        Refusal{"check_without_value", "check ticks", "'check' takes a key and a value"},
        Refusal{"check_two_values", "check ticks 1 2", "'check ticks' takes one value"},
        Refusal{"unknown_key", "check nosuch 1", "the dump has no key 'nosuch'"},
        Refusal{"non_scalar_array", "check playfield 1",
                "key 'playfield' holds more than one value and cannot be checked"},
        Refusal{"non_scalar_object", "check fallingPiece 1",
                "key 'fallingPiece' holds more than one value and cannot be checked"},
        Refusal{"non_scalar_records", "check presents []",
                "key 'presents' holds more than one value and cannot be checked"},
        Refusal{"number_out_of_range", "check colour 128",
                "colour takes a whole number from -128 to 127, not '128'"},
        Refusal{"number_malformed", "check ticks 3x",
                "ticks takes a whole number from 0 to 999999999999999999, not '3x'"},
        Refusal{"flag_malformed", "check ended 1", "ended takes true or false, not '1'"},
        Refusal{"exit_code_malformed", "check exitCode nil",
                "exitCode takes null or a whole number from -2147483648 to 2147483647, not 'nil'"},
        Refusal{"score_line_unquoted", "check scoreLine Score:", kScoreLineForm + "'Score:'"},
        Refusal{"score_line_unterminated", "check scoreLine \"Score: 00000 - Level: 01",
                kScoreLineForm + "'\"Score: 00000 - Level: 01'"},
        Refusal{"score_line_short", "check scoreLine \"Score\"", kScoreLineForm + "'\"Score\"'"},
        Refusal{"score_line_long", "check scoreLine \"Score: 00000 - Level: 012\"",
                kScoreLineForm + "'\"Score: 00000 - Level: 012\"'"},
        Refusal{"score_line_after_quotes", "check scoreLine \"Score: 00000 - Level: 01\" x",
                kScoreLineForm + "'\"Score: 00000 - Level: 01\" x'"},
        Refusal{"score_line_bad_escape", "check scoreLine \"Score: 00000 - Level: 0\\n\"",
                kScoreLineForm + "'\"Score: 00000 - Level: 0\\\\n\"'"},
        Refusal{"score_line_short_unicode_escape", "check scoreLine \"Score: 00000 - Level: 0\\u31\"",
                kScoreLineForm + "'\"Score: 00000 - Level: 0\\\\u31\"'"}),
    [](const auto& info) { return std::string(info.param.name); });
