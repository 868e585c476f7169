/*
 * Plays a replay through the real game loop on a silent host and picks out the best scoring game
 * of each mode. verdictOfCommands resets the shared `judging` state, installs the host and enters
 * appMain; the loop then pulls its messages from judgingGetMessage, which watches the game before
 * handing out the next one. When the loop returns, the runner's stop reason decides between an
 * error and the games that were kept.
 */
#include "replay/verdict.h"

#include "game/game_state.h"
#include "game/scoring.h"
#include "render/back_buffer.h"
#include "replay/rule.h"
#include "replay/runner.h"
#include "shell/app.h"

// Detects a change between two calls: the last one saw Playing and this one sees GameOver. A game
// that stays on GameOver is thus counted once, and leaving Playing for some other state counts
// nothing.
void watchGame(GameWatch& watch, uint64_t ticks)
{
    const bool playing = game.screenState == Playing;
    if (watch.playing && game.screenState == GameOver) {
        ++watch.played;
        watch.lastEndTick = ticks;
        const VerdictGame seen{
            .gameType = game.gameType,
            .christmas = game.christmas != 0,
            .score = shownScore(game.scoreLine),
            .level = shownLevel(game.scoreLine),
            .endTick = ticks,
        };
        if ((seen.gameType == 1 || seen.gameType == 2) && seen.score > 0) {
            // Type 1 classic is 0, type 1 christmas 1, type 2 classic 2 and type 2 christmas 3.
            // The type check above keeps the index inside the arrays.
            const int mode = (seen.gameType - 1) * 2 + (seen.christmas ? 1 : 0);
            // Equal scores: the earlier game keeps its place.
            if (!watch.kept[mode] || seen.score > watch.best[mode].score) {
                watch.best[mode] = seen;
                watch.kept[mode] = true;
            }
        }
    }
    watch.playing = playing;
}

// Leaves `ticks` at zero; verdictOfCommands fills it in.
ReplayVerdict verdictOf(const GameWatch& watch)
{
    ReplayVerdict verdict;
    verdict.played = watch.played;
    verdict.lastEndTick = watch.lastEndTick;
    for (int mode = 0; mode < kVerdictModes; ++mode) {
        if (!watch.kept[mode])
            continue;
        // Insertion sort by end tick. With ends at 900, 300 and 600 for the first three modes, the
        // list grows as 900, then 300 900, then 300 600 900.
        int at = verdict.count++;
        for (; at > 0 && verdict.games[at - 1].endTick > watch.best[mode].endTick; --at)
            verdict.games[at] = verdict.games[at - 1];
        verdict.games[at] = watch.best[mode];
    }
    return verdict;
}

namespace {

// The host a verdict plays on: nothing to show, hear or save. One run at a
// time, so its state is the file's.
struct Judging {
    ScriptRunner runner;
    GameWatch watch;
    bool quitPosted = false;
    int quitCode = 0;
} judging;

bool quietYes()
{
    return true;
}
bool quietNo()
{
    return false;
}
int quietCheckWindow()
{
    return 1;
}
void quietNothing() {}
void quietSetTimer(uint32_t) {}
intptr_t quietDefaultProcessing(const Message&)
{
    return 0;
}
void quietCopy(const uint8_t*, int, int, int, int) {}
void quietSound(const char*, bool) {}
bool quietOpenScoreFile(ScoreFileMode)
{
    return false;
}
int quietReadScoreByte()
{
    return -1;
}
void quietWriteScoreByte(uint8_t) {}

// Watching comes first, so the effect of the previous message is recorded before another can
// change the state, and the last message is still seen when the replay runs out. Returns 0 after a
// quit or when no message is left.
int judgingGetMessage(Message* out)
{
    watchGame(judging.watch, judging.runner.counters().ticks);
    judging.runner.release();
    if (judging.quitPosted) {
        *out = Message{MsgQuit, static_cast<uintptr_t>(judging.quitCode), 0};
        return 0;
    }
    if (judging.runner.upcoming() == NextMessage::None)
        return 0;
    *out = judging.runner.deliver();
    return 1;
}

// Only notes the quit; the loop gets MsgQuit at its next judgingGetMessage call.
void judgingPostQuit(int code)
{
    judging.quitPosted = true;
    judging.quitCode = code;
    judging.runner.gameEnded(code);
}

bool judgingDrawingContext()
{
    return judging.runner.drawingContext();
}

const Host kJudgingHost = {
    .findRunningInstance = quietNo,
    .registerWindowClass = quietYes,
    .createWindow = quietYes,
    .checkWindow = quietCheckWindow,
    .showWindow = quietNothing,
    .updateWindow = quietNothing,
    .setTimer = quietSetTimer,
    .getMessage = judgingGetMessage,
    .defaultProcessing = quietDefaultProcessing,
    .postQuit = judgingPostQuit,
    .getDrawingContext = judgingDrawingContext,
    .releaseDrawingContext = quietNothing,
    .copyToWindow = quietCopy,
    .playSound = quietSound,
    .openScoreFile = quietOpenScoreFile,
    .readScoreByte = quietReadScoreByte,
    .writeScoreByte = quietWriteScoreByte,
    .closeScoreFile = quietNothing,
};

}  // namespace

// `judging` outlives a call, so the watch and quit fields are cleared before appMain starts asking
// for messages.
VerdictResult verdictOfCommands(const std::vector<Command>& commands)
{
    judging.runner.start(commands);
    judging.watch = GameWatch{};
    judging.quitPosted = false;
    judging.quitCode = 0;
    loadProgramDefaults();
    installHost(&kJudgingHost);
    // Nothing in a replay looks at the pictures, so none is drawn; the
    // drawing's clocks, cells and sounds go on as ever.
    const bool wasWriting = writingPixels();
    writePixels(false);
    appMain();
    if (judging.quitPosted)
        judging.runner.finish();
    // Put back before the results are sorted out, so the early returns below also leave the
    // caller's setting as it was.
    writePixels(wasWriting);

    VerdictResult result;
    switch (judging.runner.stopped()) {
    // The status is already Refused by default, so only the reason is filled in.
    case RunStop::ScriptError:
        result.error = judging.runner.error();
        return result;
    case RunStop::CheckFailed:
        result.status = VerdictStatus::CheckFailed;
        result.error = judging.runner.error();
        return result;
    case RunStop::None:
        break;
    }
    result.verdict = verdictOf(judging.watch);
    result.verdict.ticks = judging.runner.counters().ticks;
    // The tick and played counts stay in the result even though it is refused.
    if (result.verdict.count == 0) {
        result.error = ScriptError{0, "the replay holds no game with a score above zero"};
        return result;
    }
    result.status = VerdictStatus::Games;
    return result;
}

// If readReplay fails, nothing is played and the default Refused status goes back with the
// reader's error.
VerdictResult verdictOfReplay(std::istream& in)
{
    std::vector<Command> commands;
    VerdictResult result;
    if (!readReplay(in, commands, result.error))
        return result;
    return verdictOfCommands(commands);
}

// For example "game type 2, classic well: score 1200, level 3, ended at tick 5400".
std::string verdictLine(const VerdictGame& game)
{
    return "game type " + std::to_string(game.gameType) + ", " + (game.christmas ? "christmas" : "classic") +
           " well: score " + std::to_string(game.score) + ", level " + std::to_string(game.level) +
           ", ended at tick " + std::to_string(game.endTick);
}
