// A replay from someone else may only replay: every place that plays one
// refuses, in the same words, whatever the recorder does not write, and a
// refused replay changes nothing, not even a file it names.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "replay/player.h"
#include "replay/rule.h"
#include "tests/support/fake_host.h"
#include "tests/support/run_process.h"

namespace fs = std::filesystem;

namespace {

// Puts each forbidden replay through readReplay, through ReplayPlayer::load and through the sim
// run as a process, and compares the errors. The text from readReplay is held against the table,
// and the others are held against that text. OUT in a case stands for a real file in a temporary
// folder, which is read again at the end to show that no command touched it. The second test takes
// the other side: a replay exactly at the tick limit is accepted, and a plain script may still use
// commands that a replay may not.
const std::string kBlock = "set highScoreBlock " + std::string(398, '0') + "\n";

struct RefusedReplay {
    const char* name;
    std::string replay;  // may name OUT, a file in a fresh folder
    std::string error;   // the sim's whole line
};

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    // The search goes on behind the inserted text, so a path that itself contains the searched
    // word is not replaced again. `from` must not be empty, because an empty text is found at
    // every position.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

TEST(ReplayRule, RefusesWhatTheRecorderNeverWritesAtItsLineEverywhereAReplayPlays)
{
    // Begins with the quote that closes the command's name; each case supplies the opening quote
    // and the name. For set, the name includes the field, as in 'set score'.
    const std::string notRecorded = "' is not a line the recorder writes, and a replay holds no other";
    const RefusedReplay cases[] = {
        {"a dump over someone's file", "tick 5\ndump OUT\n", "wobblix-sim: line 2: 'dump" + notRecorded},
        {"a shot", "shot OUT\n", "wobblix-sim: line 1: 'shot" + notRecorded},
        {"a raw buffer", "tick\nraw OUT\n", "wobblix-sim: line 2: 'raw" + notRecorded},
        {"a GIF", "gif OUT\ntick 5\n", "wobblix-sim: line 1: 'gif" + notRecorded},
        {"a score of its own, with the check that proves it",
         "tick 5\nset score 99999\ncheck scoreLine \"Score: 99999 - Level: 01\"\n",
         "wobblix-sim: line 2: 'set score" + notRecorded},
        {"a game field set", "set screenState 5\ntick\n", "wobblix-sim: line 1: 'set screenState" + notRecorded},
        {"a cell set", "set cell 3 3 2\n", "wobblix-sim: line 1: 'set cell" + notRecorded},
        {"a press, which the recorder writes as a down and an up", "press left\n",
         "wobblix-sim: line 1: 'press" + notRecorded},
        {"a refused tick", "tick\nbusy 3\n", "wobblix-sim: line 2: 'busy" + notRecorded},
        {"a second table", kBlock + "tick\n" + kBlock,
         "wobblix-sim: line 3: a replay sets highScoreBlock once"},
        {"a second table before any event", kBlock + "# again\n" + kBlock,
         "wobblix-sim: line 3: a replay sets highScoreBlock once"},
        {"the table after the first event", "msg\n" + kBlock,
         "wobblix-sim: line 2: a replay sets highScoreBlock before its first event"},
        {"too many ticks", "tick 600000\nnodc 399999\ntick 2\ntick 5\n",
         "wobblix-sim: line 3: a replay holds at most 1000000 ticks"},
        {"a bad line, in the sim's own words", "tick 5\nwobble\n", "wobblix-sim: line 2: unknown command 'wobble'"},
    };
    for (const RefusedReplay& c : cases) {
        TempDir dir;
        const std::string out = (dir / "victim").string();
        // The file exists with known content beforehand, so overwriting, emptying or deleting it
        // would all show in the comparison at the end.
        writeFileBytes(out, "mine\n");
        const std::string replay = replaced(c.replay, "OUT", out);
        writeFileBytes(dir / "evil.wob", replay);

        std::vector<Command> commands;
        ScriptError error;
        std::istringstream in(replay);
        EXPECT_FALSE(readReplay(in, commands, error)) << c.name;
        EXPECT_EQ(errorLine(error), replaced(c.error, "OUT", out)) << c.name;

        installFakeHost();
        ReplayPlayer player;
        std::string playerError;
        // A second stream over the same text, because readReplay has already read from the first.
        std::istringstream again(replay);
        EXPECT_FALSE(player.load(again, playerError)) << c.name;
        EXPECT_EQ(playerError, errorLine(error)) << c.name;

        const fs::path gif = dir / "run.gif";
        for (const std::vector<std::string>& argv :
             {std::vector<std::string>{WOBBLIX_SIM, "--replay", (dir / "evil.wob").string()},
              std::vector<std::string>{WOBBLIX_SIM, "--gif", gif.string(), (dir / "evil.wob").string()}}) {
            const ProcessResult run = runProcess(argv);
            // 2 stands for a refused replay; a check that fails exits with 3.
            EXPECT_EQ(run.exitCode, 2) << c.name << ": " << argv[1];
            EXPECT_EQ(run.err, errorLine(error) + "\n") << c.name << ": " << argv[1];
            // Holds also for the cases where good lines come before the bad one.
            EXPECT_EQ(run.out, "") << c.name;
        }
        // Not even an empty GIF may be left behind, although the command line asked for one.
        EXPECT_FALSE(fs::exists(gif)) << c.name;
        EXPECT_EQ(readFileBytes(out), "mine\n") << c.name;
    }
}

TEST(ReplayRule, AdmitsEverythingTheRecorderWritesAndTheScriptOfOnesOwnKeepsTheWholeLanguage)
{
    // 600000 + 399990 + 10 is exactly the 1000000 ticks allowed. The msg, key and close lines
    // between them do not count towards the limit.
    const std::string replay = "# Wobblix replay, format 1\n" + kBlock +
                               "tick 600000\nnodc 399990\nmsg 7\ndown 0x25\nup 0x25\nclose\ntick 10\ncheck ticks 1000000\n"
                               "tap\ncheck ended true\n";
    std::vector<Command> commands;
    ScriptError error;
    std::istringstream in(replay);
    EXPECT_TRUE(readReplay(in, commands, error)) << errorLine(error);
    // The table, nine lines from "tick 600000" to "tap" and the last check make 11. The comment
    // line yields no command, and a count such as "tick 600000" stays one command.
    EXPECT_EQ(commands.size(), 11u);

    // The same sim plays a script of its own with every command in it.
    const ProcessResult own = runProcess({WOBBLIX_SIM, "-"}, "set score 99999\npress left\nbusy\n"
                                                             "check scoreLine \"Score: 99999 - Level: 01\"\n");
    // Success also means that the check on the last line held, so the score that was set did reach
    // the score line.
    EXPECT_EQ(own.exitCode, 0) << own.err;
}

}  // namespace
