// Watching a replay in the page: the program from its start, with the
// replay's messages instead of the player's, paced by the page's clock. A
// seek plays the replay again from the start, as fast as the core goes, up
// to the wanted tick, and shows only the frame it stops at. The watched game
// reads and writes no best scores, so the player's stay as they are.
//
// [SECTION] State
// [SECTION] Host
// [SECTION] Exports
#include <emscripten.h>

#include <cstring>
#include <sstream>
#include <string>

#include "game/game_state.h"
#include "platform/web/page_output.h"
#include "replay/player.h"
#include "replay/script.h"
#include "replay/verdict.h"
#include "seam/host.h"
#include "shell/app.h"

namespace {

// [SECTION] State

struct Watch {
    std::string text;
    std::string error;
    std::string games;  // the verdict's, as JSON
    std::string failure;
    ReplayPlayer player;
    uint64_t totalTicks = 0;
    uint64_t nowUs = 0;  // the page's clock, at the last call
    int speed = 1;
    bool paused = true;
    bool seeking = false;
    bool loaded = false;
};

Watch v;

uint64_t microseconds(double ms)
{
    return ms > 0 ? static_cast<uint64_t>(ms * 1000.0) : 0;
}

// [SECTION] Host

bool watchNo()
{
    return false;
}

bool watchYes()
{
    return true;
}

int watchCheckWindow()
{
    return 1;
}

void watchNothing() {}

void watchUpdateWindow()
{
    picturePresent(false);
}

void watchSetTimer(uint32_t periodMs)
{
    v.player.setTimer(periodMs, v.nowUs);
}

int watchGetMessage(Message*)
{
    return 0;  // never called: the runner hands each message to appStep
}

intptr_t watchDefaultProcessing(const Message&)
{
    return 0;
}

void watchPostQuit(int code)
{
    v.player.gameEnded(code);
}

bool watchGetDrawingContext()
{
    return v.player.drawingContext();
}

void watchReleaseDrawingContext()
{
    pictureReleased(true);
}

// Heard only while playing at the game's own speed.
void watchPlaySound(const char* name, bool dropIfBusy)
{
    if (!v.seeking && v.speed == 1)
        pageSound(name, dropIfBusy);
}

bool watchOpenScoreFile(ScoreFileMode)
{
    return false;
}

int watchReadScoreByte()
{
    return -1;
}

void watchWriteScoreByte(uint8_t) {}

const Host kWatchHost = {
    .findRunningInstance = watchNo,
    .registerWindowClass = watchYes,
    .createWindow = watchYes,
    .checkWindow = watchCheckWindow,
    .showWindow = watchNothing,
    .updateWindow = watchUpdateWindow,
    .setTimer = watchSetTimer,
    .getMessage = watchGetMessage,
    .defaultProcessing = watchDefaultProcessing,
    .postQuit = watchPostQuit,
    .getDrawingContext = watchGetDrawingContext,
    .releaseDrawingContext = watchReleaseDrawingContext,
    .copyToWindow = pictureCopy,
    .playSound = watchPlaySound,
    .openScoreFile = watchOpenScoreFile,
    .readScoreByte = watchReadScoreByte,
    .writeScoreByte = watchWriteScoreByte,
    .closeScoreFile = watchNothing,
};

uint64_t countTicks(const std::string& text)
{
    std::istringstream in(text);
    ScriptReader reader(in);
    Command command;
    uint64_t ticks = 0;
    while (reader.next(command))
        if (command.op == Op::Tick || command.op == Op::Busy || command.op == Op::NoDc)
            ticks += command.count;
    return ticks;
}

// The games the replay would enter on the board, in the board's words.
std::string gamesJson(const std::string& text)
{
    std::istringstream in(text);
    const VerdictResult result = verdictOfReplay(in);
    std::string json = "[";
    if (result.status == VerdictStatus::Games)
        for (int i = 0; i < result.verdict.count; ++i) {
            const VerdictGame& game = result.verdict.games[i];
            json += (i ? "," : "") + std::string("{\"type\":") + std::to_string(game.gameType) + ",\"well\":\"" +
                    (game.christmas ? "christmas" : "classic") + "\",\"score\":" + std::to_string(game.score) +
                    ",\"level\":" + std::to_string(game.level) + ",\"endTick\":" + std::to_string(game.endTick) + "}";
        }
    return json + "]";
}

// The program as it is loaded, then its start-up, with the replay at its
// first line.
bool restart()
{
    v.player = ReplayPlayer{};
    std::istringstream in(v.text);
    if (!v.player.load(in, v.error))
        return false;
    v.player.setSpeed(v.speed);
    v.player.setPaused(v.paused, v.nowUs);
    pictureReset();
    loadProgramDefaults();
    installHost(&kWatchHost);
    appStart();
    return true;
}

// Every message up to and including the replay's tick `tick`, as fast as
// the core goes: the runner's clock jumps to each tick as it falls due.
void runTo(uint64_t tick)
{
    v.seeking = true;
    pictureHold(true);
    const bool paused = v.paused;
    v.player.setPaused(false, v.nowUs);
    uint64_t clock = v.nowUs;
    Message message;
    // The last tick leads to the very end: whatever follows it runs too.
    while (v.player.counters().ticks < tick || (tick >= v.totalTicks && !v.player.over())) {
        const int64_t wait = v.player.waitUs(clock);
        if (wait < 0)
            break;
        clock += static_cast<uint64_t>(wait);
        if (v.player.next(clock, message))
            appStep(message);
    }
    v.player.setPaused(true, v.nowUs);
    v.player.setPaused(paused, v.nowUs);
    v.seeking = false;
    pictureHold(false);
}

}  // namespace

// [SECTION] Exports

extern "C" {

// A replay's text, copied in by the page: the program starts over with it,
// paused at its start. Answers 0 when it cannot be watched; the reason is
// wobblixWatchError's.
EMSCRIPTEN_KEEPALIVE int wobblixWatchLoad(const char* text, int size, double nowMs)
{
    v.text.assign(text, static_cast<size_t>(size > 0 ? size : 0));
    v.error.clear();
    v.nowUs = microseconds(nowMs);
    v.paused = true;
    v.failure.clear();
    v.games = "[]";
    v.loaded = restart();
    v.totalTicks = v.loaded ? countTicks(v.text) : 0;
    return v.loaded ? 1 : 0;
}

// The games of the replay that would enter the board, as JSON: type, well,
// score, level and endTick of each. The verdict plays the whole replay on a
// host of its own, so the watched game then starts over and comes back to
// the tick it was at; the page asks once the first frame is shown.
EMSCRIPTEN_KEEPALIVE const char* wobblixWatchGames(double nowMs)
{
    if (!v.loaded)
        return "[]";
    v.nowUs = microseconds(nowMs);
    const uint64_t at = v.player.counters().ticks;
    v.games = gamesJson(v.text);
    if (restart())
        runTo(at);
    return v.games.c_str();
}

// What stopped the replay on the way (a check that failed), or empty.
EMSCRIPTEN_KEEPALIVE const char* wobblixWatchFailure()
{
    v.failure = v.player.failed() ? v.player.failure() : std::string();
    return v.failure.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* wobblixWatchError()
{
    return v.error.c_str();
}

// Delivers what is due by the page's clock; answers the milliseconds until
// more is due, or -1 when nothing will come (paused, or the replay is over).
EMSCRIPTEN_KEEPALIVE double wobblixWatchRun(double nowMs)
{
    if (!v.loaded)
        return -1;
    v.nowUs = microseconds(nowMs);
    pictureHold(true);
    Message message;
    while (v.player.next(v.nowUs, message))
        appStep(message);
    pictureHold(false);
    const int64_t wait = v.player.waitUs(v.nowUs);
    return wait < 0 ? -1.0 : static_cast<double>(wait) / 1000.0;
}

EMSCRIPTEN_KEEPALIVE void wobblixWatchPause(int paused, double nowMs)
{
    v.nowUs = microseconds(nowMs);
    v.paused = paused != 0;
    v.player.setPaused(v.paused, v.nowUs);
}

// 1, 2, 4 or 16 times the game's own pace.
EMSCRIPTEN_KEEPALIVE void wobblixWatchSpeed(int speed)
{
    v.speed = speed < 1 ? 1 : speed > ReplayPlayer::kMaxSpeed ? ReplayPlayer::kMaxSpeed : speed;
    v.player.setSpeed(v.speed);
}

// To the moment just after the replay's tick `tick` (0: start-up alone; the
// last: the end of the replay), and the frame of that moment in the canvas.
// Backwards starts over.
EMSCRIPTEN_KEEPALIVE void wobblixWatchSeek(double tick, double nowMs)
{
    if (!v.loaded)
        return;
    v.nowUs = microseconds(nowMs);
    const uint64_t wanted = tick > 0 ? static_cast<uint64_t>(tick) : 0;
    if (wanted < v.player.counters().ticks && !restart())
        return;
    runTo(wanted);
}

EMSCRIPTEN_KEEPALIVE double wobblixWatchTicks()
{
    return static_cast<double>(v.player.counters().ticks);
}

EMSCRIPTEN_KEEPALIVE double wobblixWatchTotalTicks()
{
    return static_cast<double>(v.totalTicks);
}

// Every line has run, or the program has ended.
EMSCRIPTEN_KEEPALIVE int wobblixWatchOver()
{
    return v.loaded && v.player.over() ? 1 : 0;
}

}  // extern "C"
