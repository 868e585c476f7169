// Once no later line can look at the pictures, the sim draws without writing
// pixels. Everything else must stay as a run drawn in full has it: every
// byte of every dump (the whole state, the best scores a save would write,
// the sounds, the presents) and each picture taken before the last look.
#include <gtest/gtest.h>

#include <cstring>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "render/back_buffer.h"
#include "replay/verdict.h"
#include "shell/app.h"
#include "tests/support/fake_host.h"
#include "tests/support/run_process.h"
#include "tests/support/sim_games.h"

namespace {

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string textOf(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// Random play dumped every 40 ticks, with what a replay never holds strewn
// over it: vanishing and coloured cells set by hand, refused ticks, the
// Christmas well switched on mid-game. Games end by filling the well, so the
// game-over overlay, the picture screens and saves all come by.
std::vector<std::string> randomScript(uint32_t seed, uint64_t ticks)
{
    std::mt19937 rng(seed);
    std::vector<std::string> lines;
    for (const std::string& line : linesOf(dumpedText(randomReplay(seed, ticks), 40, {}))) {
        lines.push_back(line);
        switch (rng() % 40) {
        case 0:
            lines.push_back("set cell " + std::to_string(rng() % 9) + " " + std::to_string(rng() % 7) + " " +
                            std::to_string(6 + rng() % 249));
            break;
        case 1:
            lines.push_back("set cell " + std::to_string(rng() % 9) + " " + std::to_string(rng() % 7) + " " +
                            std::to_string(rng() % 6));
            break;
        case 2:
            lines.push_back("busy " + std::to_string(1 + rng() % 3));
            break;
        case 3:
            lines.push_back("set christmas 1");
            break;
        default:
            break;
        }
    }
    lines.push_back("dump -");
    lines.push_back("tap");
    lines.push_back("dump -");
    return lines;
}


// A script file, as only a file is read through before it runs: by its
// name, or as standard input.
ProcessResult runScript(const TempDir& dir, const std::string& name, const std::vector<std::string>& lines,
                        bool asInput = false)
{
    const std::string script = (dir / (name + ".sim")).string();
    writeFileBytes(script, textOf(lines));
    if (asInput)
        return runProcess({"/bin/sh", "-c", "exec \"$0\" < \"$1\"", WOBBLIX_SIM, script});
    return runProcess({WOBBLIX_SIM, script});
}

void expectSameRun(const ProcessResult& drawn, const ProcessResult& run, const std::string& what)
{
    EXPECT_EQ(run.exitCode, drawn.exitCode) << what << ": " << run.err;
    EXPECT_EQ(run.err, drawn.err) << what;
    // One line a dump: a difference is told by its dump and first key.
    const std::vector<std::string> want = linesOf(drawn.out), got = linesOf(run.out);
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        if (got[i] == want[i])
            continue;
        const nlohmann::json wantDump = nlohmann::json::parse(want[i]), gotDump = nlohmann::json::parse(got[i]);
        for (const auto& [key, value] : wantDump.items())
            if (gotDump[key] != value)
                FAIL() << what << ", dump " << i << ": " << key << " is " << gotDump[key].dump().substr(0, 300)
                       << ", drawn " << value.dump().substr(0, 300);
        FAIL() << what << ", dump " << i << " differs: " << got[i];
    }
}

}  // namespace

// Three runs of each script: drawn to the end (a look at the buffer as its
// last line), never drawn (no look at all), and drawn up to a look somewhere
// in the middle. The last one's pictures there must be those of a run that
// goes on drawing after them.
TEST(SimNoDraw, ChangesNoStateByteNoSoundAndNoPictureTakenBeforeIt)
{
    for (const uint32_t seed : {3u, 77u, 2024u, 99991u}) {
        const std::string name = "seed " + std::to_string(seed);
        TempDir dir;
        const std::vector<std::string> script = randomScript(seed, 40000);

        std::vector<std::string> toTheEnd = script;
        toTheEnd.push_back("raw " + (dir / "end.raw").string());
        const ProcessResult drawn = runScript(dir, "drawn", toTheEnd);
        ASSERT_EQ(drawn.exitCode, 0) << name << ": " << drawn.err;
        ASSERT_NE(drawn.out.find("\"screenState\":6"), std::string::npos) << name << ": no game ended";

        expectSameRun(drawn, runScript(dir, "undrawn", script), name + ", never drawn");

        // A shot and a raw look at different ticks, in either order.
        std::mt19937 rng(seed);
        std::vector<std::string> halfway = script;
        const std::string lookAtWindow = "shot " + (dir / "half.png").string();
        const std::string lookAtBuffer = "raw " + (dir / "half.raw").string();
        const size_t first = rng() % (halfway.size() / 2), second = first + 1 + rng() % (halfway.size() / 3);
        halfway.insert(halfway.begin() + static_cast<long>(second), seed % 2 ? lookAtWindow : lookAtBuffer);
        halfway.insert(halfway.begin() + static_cast<long>(first), seed % 2 ? lookAtBuffer : lookAtWindow);
        std::vector<std::string> halfwayThenOn = halfway;
        halfwayThenOn.push_back("raw " + (dir / "end.raw").string());
        // The pictures of the run drawn to the end first, before the other
        // run writes them again.
        const ProcessResult on = runScript(dir, "halfway-then-on", halfwayThenOn);
        const std::string shotDrawn = readFileBytes(dir / "half.png"), rawDrawn = readFileBytes(dir / "half.raw");
        expectSameRun(drawn, on, name + ", drawn to the end with looks halfway");
        for (const bool asInput : {false, true}) {
            const std::string how = asInput ? " from standard input" : "";
            expectSameRun(drawn, runScript(dir, "halfway", halfway, asInput), name + ", drawn up to halfway" + how);
            EXPECT_TRUE(readFileBytes(dir / "half.raw") == rawDrawn) << name << ": the buffer halfway differs" << how;
            EXPECT_TRUE(readFileBytes(dir / "half.png") == shotDrawn) << name << ": the window halfway differs" << how;
        }
    }
}

// A GIF left open takes a frame after every tick, so the frames go on being
// drawn to the end of the script, and the last frame shows the last tick.
TEST(SimNoDraw, AGifLeftOpenKeepsTheDrawingOnAndOneEndedLetsItStop)
{
    TempDir dir;
    const std::vector<std::string> base = {"tick 11", "press space", "tick 11", "press space", "tick 11",
                                           "press space", "tick 11", "down left", "tick 13", "down left"};
    std::vector<std::string> open = base, ended = base;
    open.insert(open.end(), {"gif " + (dir / "open.gif").string() + " 1 1", "tick 200"});
    ended.insert(ended.end(), {"gif " + (dir / "ended.gif").string() + " 1 1", "tick 200", "gif end", "tick 200"});
    std::vector<std::string> openShot = open, endedShot = ended;
    openShot.push_back("shot " + (dir / "open.png").string());
    endedShot.push_back("raw " + (dir / "ended.raw").string());
    const ProcessResult openRun = runScript(dir, "open", open);
    const std::string openGif = readFileBytes(dir / "open.gif");
    const ProcessResult endedRun = runScript(dir, "ended", ended);
    const std::string endedGif = readFileBytes(dir / "ended.gif");
    expectSameRun(runScript(dir, "open-shot", openShot), openRun, "open");
    EXPECT_TRUE(readFileBytes(dir / "open.gif") == openGif) << "the open GIF differs";
    expectSameRun(runScript(dir, "ended-shot", endedShot), endedRun, "ended");
    EXPECT_TRUE(readFileBytes(dir / "ended.gif") == endedGif) << "the ended GIF differs";
}

// The replay check draws nothing, and leaves the drawing on for whoever
// draws next in the same process. (That its games are those of the drawn
// sim is the verdict's own test.)
TEST(SimNoDraw, TheReplayCheckWritesNoPixelAndLeavesTheDrawingOn)
{
    std::memset(backBuffer, 0x5A, kBufferBytes);
    const std::string before(reinterpret_cast<const char*>(backBuffer), kBufferBytes);
    std::istringstream in(replayText(randomReplay(5, 3000)));
    const VerdictResult result = verdictOfReplay(in);
    ASSERT_EQ(result.status, VerdictStatus::Games) << errorLine(result.error);
    EXPECT_TRUE(std::string(reinterpret_cast<const char*>(backBuffer), kBufferBytes) == before);
    EXPECT_TRUE(writingPixels());
}
