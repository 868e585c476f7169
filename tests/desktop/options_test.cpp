// The command line: what each option sets, what a bad one says, and the exit
// status the program ends with before it opens a window.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/desktop/key_map.h"
#include "platform/sdl/options.h"

namespace {

// Takes the words as a player would type them after the program's name and hands parseOptions the
// count and array that main would get. The vector comes by value, so adding the name leaves the
// caller's case table as it was. Unlike main's argv there is no null after the last word: the
// count is the sole end mark.
ParseResult parse(std::vector<const char*> words, Options& options)
{
    // argv[0] by convention; without it the first option would sit in the place of the program's
    // name.
    words.insert(words.begin(), "wobblix");
    return parseOptions(static_cast<int>(words.size()), words.data(), options);
}

TEST(Options, NothingGivenLeavesEverySettingToTheFile)
{
    Options options;
    const ParseResult result = parse({}, options);
    EXPECT_EQ(result.outcome, ParseResult::Outcome::Run);
    // These fields are optionals, so the test asks whether each was given, not what it holds. That
    // keeps "--window" (false) and "--volume 0" apart from silence on the matter, where the
    // settings file decides.
    EXPECT_FALSE(options.fullScreen || options.scale || options.volume || options.mute ||
                 options.pauseOnFocusLoss || options.marks || options.renderer);
    // These have a plain default instead of an unset state: recording is on, an empty path means
    // no replay, and the speed is 1.
    EXPECT_TRUE(options.record);
    EXPECT_TRUE(options.replayPath.empty());
    EXPECT_EQ(options.replaySpeed, 1);
}

TEST(Options, EachOptionSetsItsField)
{
    // Each check is a lambda without captures, so it converts to a plain function pointer and sees
    // nothing but the Options it is handed.
    struct Case {
        std::vector<const char*> words;
        void (*check)(const Options&);
    };
    // The table also fixes the rules between words. The later of two opposing or repeated options
    // wins (2 then 3 gives scale 3), a value may follow a space or an equals sign, both ends of
    // each range are allowed, and leading zeros are still decimal (007 is 7).
    const Case cases[] = {
        {{"--fullscreen"}, [](const Options& o) { EXPECT_EQ(o.fullScreen, true); }},
        {{"--window"}, [](const Options& o) { EXPECT_EQ(o.fullScreen, false); }},
        {{"--fullscreen", "--window"}, [](const Options& o) { EXPECT_EQ(o.fullScreen, false); }},
        {{"--window", "--fullscreen"}, [](const Options& o) { EXPECT_EQ(o.fullScreen, true); }},
        {{"--scale", "1"}, [](const Options& o) { EXPECT_EQ(o.scale, 1); }},
        {{"--scale=16"}, [](const Options& o) { EXPECT_EQ(o.scale, 16); }},
        {{"--scale", "2", "--scale", "3"}, [](const Options& o) { EXPECT_EQ(o.scale, 3); }},
        {{"--volume", "0"}, [](const Options& o) { EXPECT_EQ(o.volume, 0); }},
        {{"--volume=100"}, [](const Options& o) { EXPECT_EQ(o.volume, 100); }},
        {{"--volume", "007"}, [](const Options& o) { EXPECT_EQ(o.volume, 7); }},
        {{"--mute"}, [](const Options& o) { EXPECT_EQ(o.mute, true); }},
        {{"--pause-on-focus-loss"}, [](const Options& o) { EXPECT_EQ(o.pauseOnFocusLoss, true); }},
        {{"--marks"}, [](const Options& o) { EXPECT_EQ(o.marks, true); }},
        {{"--renderer", "software"}, [](const Options& o) { EXPECT_EQ(o.renderer, "software"); }},
        {{"--no-record"}, [](const Options& o) { EXPECT_FALSE(o.record); }},
        {{"--replay", "run.rec"},
         [](const Options& o) {
             EXPECT_EQ(o.replayPath, "run.rec");
             // A replay without --speed keeps the default; the next two cases show that --speed
             // may come before or after --replay.
             EXPECT_EQ(o.replaySpeed, 1);
         }},
        {{"--replay", "run.rec", "--speed", "16"}, [](const Options& o) { EXPECT_EQ(o.replaySpeed, 16); }},
        {{"--speed=4", "--replay=run.rec"}, [](const Options& o) { EXPECT_EQ(o.replaySpeed, 4); }},
        {{"--post", "run.rec"},
         [](const Options& o) {
             EXPECT_EQ(o.postPath, "run.rec");
             // Posting alone leaves the name and the board unset, so later code can tell that the
             // player gave neither.
             EXPECT_FALSE(o.postName || o.boardUrl);
         }},
        {{"--post=run.rec", "--name", "Zoë", "--board", "https://b.example"},
         [](const Options& o) {
             // The name has a letter outside ASCII, so its bytes must come through the parser
             // unchanged.
             EXPECT_EQ(o.postName, "Zoë");
             EXPECT_EQ(o.boardUrl, "https://b.example");
         }},
        // A unique prefix is the option, as everywhere on the command line.
        {{"--full"}, [](const Options& o) { EXPECT_EQ(o.fullScreen, true); }},
        {{"--mute", "--volume", "30", "--scale", "2", "--fullscreen"},
         [](const Options& o) {
             EXPECT_EQ(o.mute, true);
             EXPECT_EQ(o.volume, 30);
             EXPECT_EQ(o.scale, 2);
             EXPECT_EQ(o.fullScreen, true);
         }},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const char* w : c.words)
            line += std::string(w) + " ";
        // The checks fail inside lambdas shared by one loop, so the command line is put in the
        // trace to tell which case broke.
        SCOPED_TRACE(line);
        Options options;
        const ParseResult result = parse(c.words, options);
        // Fatal on purpose: after a refused line the fields say nothing about the option under
        // test.
        ASSERT_EQ(result.outcome, ParseResult::Outcome::Run) << result.message;
        c.check(options);
    }
}

TEST(Options, ABadCommandLineSaysWhyOnOneLineThenTheUsageAndExits2)
{
    // Just the first line of each message is listed, since the rest is the same for all. The
    // numbers sit right outside the ranges (0 and 17, -1 and 101), and the twenty-digit one is too
    // big for 64 bits, so it must be refused and not wrap to something in range. A word such as -1
    // after --volume is read as its value, not as another option.
    const struct {
        std::vector<const char*> words;
        const char* firstLine;
    } cases[] = {
        {{"--frobnicate"}, "wobblix: unknown option '--frobnicate'"},
        {{"-x"}, "wobblix: unknown option '-x'"},
        {{"--re"}, "wobblix: unknown option '--re'"},  // the start of two options
        {{"level3"}, "wobblix: unexpected argument 'level3'"},
        {{"--scale"}, "wobblix: --scale needs a value"},
        {{"--scale", "0"}, "wobblix: --scale takes a whole number from 1 to 16, not '0'"},
        {{"--scale", "17"}, "wobblix: --scale takes a whole number from 1 to 16, not '17'"},
        {{"--scale", "2x"}, "wobblix: --scale takes a whole number from 1 to 16, not '2x'"},
        {{"--scale", "+2"}, "wobblix: --scale takes a whole number from 1 to 16, not '+2'"},
        {{"--scale="}, "wobblix: --scale takes a whole number from 1 to 16, not ''"},
        {{"--volume", "101"}, "wobblix: --volume takes a whole number from 0 to 100, not '101'"},
        {{"--volume", "-1"}, "wobblix: --volume takes a whole number from 0 to 100, not '-1'"},
        {{"--volume", "99999999999999999999"},
         "wobblix: --volume takes a whole number from 0 to 100, not '99999999999999999999'"},
        {{"--volume", "half"}, "wobblix: --volume takes a whole number from 0 to 100, not 'half'"},
        {{"--mute=yes"}, "wobblix: --mute takes no value"},
        {{"--renderer="}, "wobblix: --renderer needs a driver's name"},
        {{"--replay"}, "wobblix: --replay needs a value"},
        {{"--replay", "r", "--speed", "17"}, "wobblix: --speed takes a whole number from 1 to 16, not '17'"},
        {{"--replay", "r", "--speed", "0"}, "wobblix: --speed takes a whole number from 1 to 16, not '0'"},
        {{"--speed", "2"}, "wobblix: --speed goes with --replay"},
        {{"--post"}, "wobblix: --post needs a value"},
        {{"--post="}, "wobblix: --post needs a file"},
        {{"--post", "r", "--name="}, "wobblix: --name needs a name"},
        {{"--post", "r", "--board", ""}, "wobblix: --board needs an address"},
        {{"--name", "Ann"}, "wobblix: --name goes with --post"},
        {{"--board", "https://b.example"}, "wobblix: --board goes with --post"},
        {{"--post", "r", "--replay", "r"}, "wobblix: --post and --replay do not go together"},
        // A bad word after --help still makes the line bad.
        {{"--help", "--frobnicate"}, "wobblix: unknown option '--frobnicate'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firstLine);
        Options options;
        // A value the caller had before parsing. It must still be 55 after each refused line.
        options.volume = 55;
        const ParseResult result = parse(c.words, options);
        EXPECT_EQ(result.outcome, ParseResult::Outcome::Exit);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(result.toStderr);
        // The whole text is compared: the reason, the usage and the hint, in that order. An added
        // line or a lost newline fails every case.
        EXPECT_EQ(result.message, std::string(c.firstLine) + "\n" + usageText() +
                                      "Try 'wobblix --help' for every option and key.\n");
        EXPECT_EQ(options.volume, 55) << "a bad line changed the options";
    }
}

TEST(Options, HelpAndVersionPrintToStandardOutputAndExit0)
{
    for (const char* word : {"--help", "-h"}) {
        Options options;
        // A valid option stands in front, so asking for help ends the run even when other settings
        // were read first. The bad-line table has the opposite case: an unknown word after --help
        // gives status 2.
        const ParseResult result = parse({"--scale", "2", word}, options);
        EXPECT_EQ(result.outcome, ParseResult::Outcome::Exit);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_FALSE(result.toStderr);
        EXPECT_EQ(result.message, helpText());
    }
    Options options;
    const ParseResult result = parse({"--version"}, options);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_FALSE(result.toStderr);
    EXPECT_EQ(result.message, std::string("wobblix ") + WOBBLIX_VERSION + "\n");
}

// Every option the parser knows, every key the host takes: --help and the
// manual page must both name them, so neither falls behind the code.
TEST(Options, TheHelpAndTheManualNameEveryOptionAndHostKey)
{
    // Kept by hand: a new option has to be added here before its place in the help and the manual
    // is checked.
    const char* options[] = {"--fullscreen", "--window", "--scale", "--volume", "--mute",
                             "--pause-on-focus-loss", "--marks", "--renderer", "--no-record", "--replay", "--speed",
                             "--post", "--name", "--board", "--help", "--version"};
    for (const char* option : options) {
        Options parsed;
        // The "x" serves as a value for options that take one and is a surplus word for the rest,
        // so many of these lines are refused. That is why the outcome is not looked at, just that
        // the complaint is not about an unknown option.
        const ParseResult result = parse({option, "x"}, parsed);
        EXPECT_EQ(result.message.find("unknown option"), std::string::npos) << option << " is not an option";
    }
    // The source folder is pasted into the path at compile time, so the page is read from the
    // source tree and not from an installed copy.
    std::ifstream file(WOBBLIX_SOURCE_DIR "/docs/wobblix.6.scd");
    ASSERT_TRUE(file) << "no manual page source";
    std::stringstream manual;
    manual << file.rdbuf();
    const std::string help = helpText();
    for (const char* option : options) {
        EXPECT_NE(help.find(option), std::string::npos) << "--help leaves out " << option;
        // The page is scdoc source, where an asterisk opens bold text. An option therefore counts
        // as named when it is set in bold, as in "*--scale"; a plain mention does not do.
        EXPECT_NE(manual.str().find(std::string("*") + option), std::string::npos)
            << "the manual leaves out " << option;
    }
    for (const char* key : {"Esc", "Pause", "F11", "F12", "Start", "Alt+Enter"}) {
        EXPECT_NE(help.find(key), std::string::npos) << "--help leaves out " << key;
        EXPECT_NE(manual.str().find(key), std::string::npos) << "the manual leaves out " << key;
    }
    // And the settings the player writes by hand: the [keys] section's actions.
    std::vector<std::string> words = {"[keys]", "confirm-tap"};
    // The role names come from the code itself, walking the enum from 0 up to kKeyRoleCount. A new
    // role is demanded of both texts without a change here, as long as the roles stay numbered
    // without gaps.
    for (size_t role = 0; role < kKeyRoleCount; ++role)
        words.push_back(keyRoleName(static_cast<KeyRole>(role)));
    for (const std::string& word : words) {
        EXPECT_NE(help.find(word), std::string::npos) << "--help leaves out " << word;
        EXPECT_NE(manual.str().find(word), std::string::npos) << "the manual leaves out " << word;
    }
}

}  // namespace
