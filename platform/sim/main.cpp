// wobblix-sim: the game with no window, no sound device and no clock. A script
// says which messages arrive; the sim writes what the game did.
//
// [SECTION] The script: events become messages, the rest runs on the way
// [SECTION] The host
// [SECTION] Arguments
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <limits>
#include <new>
#include <string>
#include <tuple>
#include <vector>

#include "game/game_state.h"
#include "platform/desktop/score_store.h"
#include "platform/sim/gif_recorder.h"
#include "platform/sim/outputs.h"
#include "platform/sim/records.h"
#include "platform/sim/state.h"
#include "render/assets.h"
#include "render/back_buffer.h"
#include "render/frame.h"
#include "replay/rule.h"
#include "replay/runner.h"
#include "replay/script.h"
#include "replay/verdict.h"
#include "seam/host.h"
#include "shell/app.h"
#include "shell/window.h"

namespace {

constexpr long kLookedAtToTheEnd = std::numeric_limits<long>::max();

// What the sim keeps of the run: the script being run, the window it shows,
// and what it recorded for the next dump. One record, owned by the sim's one
// thread.
struct Sim {
    ScriptRunner runner;
    ScoreStore store;
    uint8_t window[kWindowPixels] = {};
    // False when nothing in the script can show the window: copies to it
    // are then left out, and only recorded.
    bool windowSeen = true;
    // The line of the script's last look at the pictures; once it has run,
    // nothing is drawn.
    long lastLook = kLookedAtToTheEnd;

    SoundLog sounds;
    PresentLog presents;

    bool timerDelivered = false;  // since the last getMessage
    bool quitPosted = false;
    int quitCode = 0;

    GifRecorder gif;
    // The ticks --gif records, both included; the frame of a tick is the
    // window once its timer message has been handled.
    uint64_t gifFrom = 0;
    uint64_t gifTo = std::numeric_limits<uint64_t>::max();
} sim;

// Stops the sim: one line on standard error and the exit status (2 for a
// script error, 3 for a failed check). A GIF being written is finished
// first, so it shows the way to the failure.
[[noreturn]] void stopScript(const ScriptError& error, int status)
{
    static bool stopping = false;
    if (!stopping && sim.gif.isOpen()) {
        stopping = true;
        std::string ignored;
        sim.gif.finish(sim.window, ignored);
    }
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", errorLine(error).c_str());
    std::exit(status);
}

// A script error at the line being run.
[[noreturn]] void scriptError(const std::string& what)
{
    stopScript(ScriptError{sim.runner.line(), what}, 2);
}

// After the runner answers no message: a bad line or a failed check ends the sim.
void stopIfStopped()
{
    switch (sim.runner.stopped()) {
    case RunStop::None:
        return;
    case RunStop::ScriptError:
        stopScript(sim.runner.error(), 2);
    case RunStop::CheckFailed:
        stopScript(sim.runner.error(), 3);
    }
}

// Any allocation that fails ends the sim here, in the form of a script error
// at the line being run, without allocating again. An unfinished GIF is
// removed as the sim's record is torn down.
void outOfMemory()
{
    std::fflush(stdout);
    char text[96];
    const long line = sim.runner.line();
    const int length = line > 0 ? std::snprintf(text, sizeof text, "wobblix-sim: line %ld: out of memory\n", line)
                                : std::snprintf(text, sizeof text, "wobblix-sim: out of memory\n");
    if (::write(STDERR_FILENO, text, static_cast<size_t>(length)) < 0) {
    }
    std::exit(2);
}

constexpr const char* kVersion = "wobblix-sim " WOBBLIX_VERSION;

// A range for --gif that cannot be: one line, exit status 2.
[[noreturn]] void rangeError(const std::string& what)
{
    std::fprintf(stderr, "wobblix-sim: %s\n", what.c_str());
    std::exit(2);
}

[[noreturn]] void usageError(const std::string& what)
{
    std::fprintf(stderr, "wobblix-sim: %s\nTry 'wobblix-sim --help'.\n", what.c_str());
    std::exit(2);
}

// A file named on the command line that cannot be opened: no fault of the
// command line, so one line without the hint.
[[noreturn]] void cannotOpen(const char* what, const std::string& path)
{
    const int error = errno;
    std::fprintf(stderr, "wobblix-sim: cannot open %s '%s': %s\n", what, shown(path).c_str(), std::strerror(error));
    std::exit(2);
}

// --- [SECTION] The script ----------------------------------------------------

// From the script's last look at the pictures on: the game goes on drawing
// as ever, but no pixel reaches the buffer or the window.
void stopDrawing()
{
    writePixels(false);
    sim.windowSeen = false;
}

// Called by the runner for each dump, shot, buffer, raw and gif line.
void inspect(const Command& command, void*)
{
    Outputs outputs{
        .dump = {.counters = sim.runner.counters(), .sounds = sim.sounds, .presents = sim.presents},
        .window = sim.window,
        .gif = sim.gif,
    };
    std::string error;
    if (!runInspection(command, outputs, error))
        scriptError(error);
    if (command.line == sim.lastLook)
        stopDrawing();
}

// --- [SECTION] The host ------------------------------------------------------

bool simFindRunningInstance()
{
    return false;
}
bool simRegisterWindowClass()
{
    return true;
}
bool simCreateWindow()
{
    return true;
}
int simCheckWindow()
{
    return 1;
}
void simNothing() {}
void simSetTimer(uint32_t) {}

// The frame a GIF takes after a timer message is the window once the game has
// handled it, which is now.
void afterTimer()
{
    sim.timerDelivered = false;
    const uint64_t tick = sim.runner.counters().ticks;
    if (tick < sim.gifFrom || !sim.gif.isOpen())
        return;
    std::string error;
    if (!sim.gif.afterTimer(sim.window, error))
        scriptError(error);
    // Past the range nothing else looks at the pictures.
    if (tick == sim.gifTo) {
        if (!sim.gif.finish(sim.window, error))
            scriptError(error);
        stopDrawing();
    }
}

int simGetMessage(Message* out)
{
    if (sim.timerDelivered)
        afterTimer();
    sim.runner.release();
    if (sim.quitPosted) {
        *out = Message{MsgQuit, static_cast<uintptr_t>(sim.quitCode), 0};
        return 0;
    }
    if (sim.runner.upcoming() == NextMessage::None) {
        stopIfStopped();
        return 0;
    }
    *out = sim.runner.deliver();
    sim.timerDelivered = out->code == MsgTimer;
    return 1;
}

intptr_t simDefaultProcessing(const Message&)
{
    return 0;
}

void simPostQuit(int code)
{
    sim.quitPosted = true;
    sim.quitCode = code;
    sim.runner.gameEnded(code);
}

bool simGetDrawingContext()
{
    return sim.runner.drawingContext();
}

void simCopyToWindow(const uint8_t* buffer, int destX, int destY, int width, int height)
{
    if (sim.windowSeen)
        copyBufferToWindow(sim.window, buffer, destX, destY, width, height);
    std::string why;
    if (!sim.presents.add(sim.runner.counters().ticks, width, height, why))
        scriptError("cannot keep the presents since the last dump: " + why);
}

void simPlaySound(const char* name, bool dropIfBusy)
{
    const SoundAsset* sound = findSound(name);
    int which = -1;
    for (int i = 0; i < kSoundCount; ++i)
        if (sound == &soundAsset(i))
            which = i;
    std::string why;
    if (!sim.sounds.add(sim.runner.counters().ticks, which, dropIfBusy, why))
        scriptError("cannot keep the sounds since the last dump: " + why);
}

bool simOpenScoreFile(ScoreFileMode mode)
{
    // Every mode other than Read opens the store for writing.
    return mode == ScoreFileMode::Read ? sim.store.openRead() : sim.store.openWrite();
}
int simReadScoreByte()
{
    return sim.store.readByte();
}
void simWriteScoreByte(uint8_t byte)
{
    sim.store.writeByte(byte);
}
void simCloseScoreFile()
{
    sim.store.close();
}

// Entries must follow the order in which Host declares its members, as C++ designated initialisers
// demand. A function pointer left out would be null unless Host gives it a default.
const Host kSimHost = {
    .findRunningInstance = simFindRunningInstance,
    .registerWindowClass = simRegisterWindowClass,
    .createWindow = simCreateWindow,
    .checkWindow = simCheckWindow,
    .showWindow = simNothing,
    .updateWindow = simNothing,
    .setTimer = simSetTimer,
    .getMessage = simGetMessage,
    .defaultProcessing = simDefaultProcessing,
    .postQuit = simPostQuit,
    .getDrawingContext = simGetDrawingContext,
    .releaseDrawingContext = simNothing,
    .copyToWindow = simCopyToWindow,
    .playSound = simPlaySound,
    .openScoreFile = simOpenScoreFile,
    .readScoreByte = simReadScoreByte,
    .writeScoreByte = simWriteScoreByte,
    .closeScoreFile = simCloseScoreFile,
};

// --- [SECTION] Arguments -----------------------------------------------------

// How a script, up to its first bad line, looks at the pictures. Only a
// regular file is read twice (by its name, or standard input through a
// second opening of it); anything else might not be there again, and is
// drawn in full.
//
// Frames are drawn in full up to the last line that looks at the buffer or
// the window and not at all after it. That is the simplest rule that gives
// every look the very frame a full run gives (the buffer and the window keep
// what earlier frames left), and a replay, which never looks, is never drawn.
struct PictureLooks {
    bool windowSeen = true;
    long lastLook = kLookedAtToTheEnd;
};

PictureLooks picturesLookedAt(std::istream& in)
{
    ScriptReader reader(in);
    Command command;
    PictureLooks looks{.windowSeen = false, .lastLook = 0};
    bool gifOpen = false;
    while (reader.next(command)) {
        switch (command.op) {
        case Op::Shot:
            looks.windowSeen = true;
            break;
        case Op::Gif:
            looks.windowSeen = true;
            gifOpen = true;
            break;
        case Op::GifEnd:
            gifOpen = false;
            break;
        case Op::Buffer:
        case Op::Raw:
            break;
        default:
            continue;
        }
        looks.lastLook = command.line;
    }
    // A GIF still open takes a frame after every tick to the end.
    if (gifOpen)
        looks.lastLook = kLookedAtToTheEnd;
    return looks;
}

PictureLooks picturesLookedAt(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    std::ifstream in(path);
    if (!in)
        return {};
    return picturesLookedAt(in);
}

// From where the sim will start reading it.
PictureLooks picturesLookedAtOnInput()
{
    struct stat st {};
    if (::fstat(STDIN_FILENO, &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    const off_t at = ::lseek(STDIN_FILENO, 0, SEEK_CUR);
    std::ifstream in("/proc/self/fd/0");
    if (at < 0 || !in || !in.seekg(at))
        return {};
    return picturesLookedAt(in);
}

// --gif's range: the ticks to record, a whole number of seconds to end at
// the last game over, and what of them was given.
struct GifOptions {
    bool from = false, to = false, last = false;
    uint64_t fromTick = 0;
    uint64_t toTick = 0;
    uint64_t lastSeconds = 0;
};

// A whole number from `least` to `most` as the value of `option`, or an
// error that names what it should have been.
uint64_t optionNumber(int argc, char** argv, int& i, const char* what, uint64_t least, uint64_t most)
{
    const std::string option = argv[i];
    const std::string range = "a whole number from " + std::to_string(least) + " to " + std::to_string(most);
    if (i + 1 >= argc)
        rangeError(option + " needs " + what + ", " + range);
    const std::string text = argv[++i];
    uint64_t value = 0;
    bool fits = !text.empty() && text.size() <= 8;
    for (char c : text) {
        fits = fits && c >= '0' && c <= '9';
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (!fits || value < least || value > most)
        rangeError(option + " needs " + what + ", " + range + ", not '" + shown(text) + "'");
    return value;
}

// The timer messages a replay holds.
uint64_t replayTicks(const std::vector<Command>& replay)
{
    uint64_t ticks = 0;
    for (const Command& command : replay)
        if (command.op == Op::Tick || command.op == Op::NoDc)
            ticks += command.count;
    return ticks;
}

// The tick at which the replay's last game over first shows, 0 when none
// does. The replay is played once, drawing nothing, in a child process: the
// run the GIF is made of then starts in a process the game has never run in.
// A replay whose own checks fail stops the sim here, as the run would.
uint64_t lastGameOver(const std::vector<Command>& replay)
{
    struct Answer {
        int status = -1;
        long line = 0;
        uint64_t lastEndTick = 0;
        char what[200] = {};
    } answer;
    int ends[2];
    if (::pipe(ends) != 0)
        usageError(std::string("cannot play the replay through: ") + std::strerror(errno));
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        usageError(std::string("cannot play the replay through: ") + std::strerror(errno));
    if (child == 0) {
        ::close(ends[0]);
        const VerdictResult result = verdictOfCommands(replay);
        answer.status = static_cast<int>(result.status);
        answer.line = result.error.line;
        answer.lastEndTick = result.verdict.lastEndTick;
        std::snprintf(answer.what, sizeof answer.what, "%s", result.error.what.c_str());
        const bool sent = ::write(ends[1], &answer, sizeof answer) == static_cast<ssize_t>(sizeof answer);
        ::_exit(sent ? 0 : 1);
    }
    ::close(ends[1]);
    size_t got = 0;
    while (got < sizeof answer) {
        const ssize_t n = ::read(ends[0], reinterpret_cast<char*>(&answer) + got, sizeof answer - got);
        if (n <= 0 && !(n < 0 && errno == EINTR))
            break;
        if (n > 0)
            got += static_cast<size_t>(n);
    }
    ::close(ends[0]);
    int waited = 0;
    while (::waitpid(child, &waited, 0) < 0 && errno == EINTR) {
    }
    if (got < sizeof answer)
        usageError("cannot play the replay through to find its last game over");
    const ScriptError error{answer.line, answer.what};
    if (answer.status == static_cast<int>(VerdictStatus::CheckFailed))
        stopScript(error, 3);
    // A replay with no game that scored still has its game overs.
    if (answer.status == static_cast<int>(VerdictStatus::Refused) && answer.line != 0)
        stopScript(error, 2);
    return answer.lastEndTick;
}

// Turns --gif's options into the ticks to record, once the replay is read.
void chooseGifRange(const GifOptions& options, const std::vector<Command>& replay)
{
    const uint64_t end = replayTicks(replay);
    if (options.last) {
        const uint64_t over = lastGameOver(replay);
        if (over == 0)
            rangeError("--last counts back from the replay's last game over, and it has none");
        const uint64_t ticks = options.lastSeconds * kTicksPerSecond;
        sim.gifFrom = over > ticks ? over - ticks + 1 : 0;
        sim.gifTo = over;
        return;
    }
    if (options.from)
        sim.gifFrom = options.fromTick;
    if (options.to)
        sim.gifTo = options.toTick;
    for (const auto& [given, option, tick] :
         {std::tuple{options.from, "--from", options.fromTick}, std::tuple{options.to, "--to", options.toTick}})
        if (given && tick > end)
            rangeError(std::string(option) + " " + std::to_string(tick) + " is past the replay's end, tick " +
                   std::to_string(end));
}

// --replay: the games the board would take, one line each; exit 0. A replay
// the rule refuses, or one without a scored game, is a script error.
int judge(const std::string& path)
{
    std::ifstream file;
    std::istream* in = &std::cin;
    if (path != "-") {
        file.open(path, std::ios::binary);
        if (!file)
            cannotOpen("replay", path);
        in = &file;
    }
    const VerdictResult result = verdictOfReplay(*in);
    if (result.status != VerdictStatus::Games) {
        std::fprintf(stderr, "%s\n", errorLine(result.error).c_str());
        return result.status == VerdictStatus::CheckFailed ? 3 : 2;
    }
    for (int i = 0; i < result.verdict.count; ++i)
        std::printf("%s\n", verdictLine(result.verdict.games[i]).c_str());
    return 0;
}

void printHelp()
{
    std::printf(
        "Usage: wobblix-sim [--score-file PATH] [--marks] [SCRIPT]\n"
        "       wobblix-sim [--score-file PATH] --gif OUT.gif [--from TICK] [--to TICK] [REPLAY]\n"
        "       wobblix-sim [--score-file PATH] --gif OUT.gif --last SECONDS [REPLAY]\n"
        "       wobblix-sim --replay REPLAY\n"
        "       wobblix-sim --export-assets DIR [--marks]\n"
        "       wobblix-sim --help | --version\n\n"
        "Runs the game with no window, no sound and no clock. SCRIPT (or standard\n"
        "input, or '-') says which messages arrive, one command a line:\n"
        "  events:     tick [N], down KEY, up KEY, press KEY, tap, close, destroy,\n"
        "              msg [N], busy [N], nodc [N]\n"
        "  inspection: dump PATH|-, shot PATH, buffer PATH, raw PATH,\n"
        "              gif PATH [EVERY [SCALE]], gif end, check KEY VALUE\n"
        "  setup:      set FIELD VALUE, set cell R C CODE, set snowDepth I VALUE,\n"
        "              set score DDDDD, set level DD, set highScoreBlock HEX\n"
        "KEY is left, up, right, down, app1..app4, space, enter, esc, a..z or 0xNN.\n\n"
        "A REPLAY is a recorded run, and may hold only what the recorder writes:\n"
        "comments, one 'set highScoreBlock HEX' before the first event, tick, nodc,\n"
        "msg, down, up, tap, close, destroy and check, and at most 1000000 ticks.\n\n"
        "--score-file PATH  the best-scores file read at start-up and written on saves\n"
        "                   (without it nothing is read or written)\n"
        "--marks            every creature in play wears the mark of its colour, in\n"
        "                   shots, buffers and GIFs (--gif too); never in the game\n"
        "--gif OUT.gif      the whole replay as an animated GIF, or with\n"
        "  --from TICK      its frames from tick TICK on (a tick as 'check ticks' counts)\n"
        "  --to TICK        its frames up to tick TICK, that one included\n"
        "  --last SECONDS   the last SECONDS seconds up to the replay's last game over\n"
        "--replay REPLAY    plays the replay and prints the games it would enter on\n"
        "                   the board, the best of each game type and well:\n"
        "                   'game type T, WELL well: score S, level L, ended at tick E'\n"
        "--export-assets DIR  writes the embedded pictures, sprites, sounds and palette,\n"
        "                   and with --marks the marks too\n\n"
        "Exit status: 0 when the whole script ran, 2 on a usage or script error\n"
        "(a replay that breaks the rule, or with no game that scored), 3 when a\n"
        "check failed.\n");
}

}  // namespace

int main(int argc, char** argv)
{
    std::set_new_handler(outOfMemory);
    // Standard input read through the library's own buffer, which tells a
    // failed read from the end.
    std::ios::sync_with_stdio(false);
    // Past a file-size limit a write fails with EFBIG instead of ending the sim.
    std::signal(SIGXFSZ, SIG_IGN);
    std::string scriptPath;
    std::string scorePath;
    std::string gifPath;
    GifOptions gifOptions;
    bool reportPeakMemory = false;
    bool marks = false;
    bool haveScript = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            printHelp();
            return 0;
        }
        if (arg == "--version") {
            std::printf("%s\n", kVersion);
            return 0;
        }
        if (arg == "--replay") {
            if (i + 1 >= argc || argv[i + 1][0] == 0)
                usageError("--replay needs a replay");
            if (argc != 3)
                usageError("--replay takes nothing else");
            return judge(argv[i + 1]);
        }
        if (arg == "--export-assets") {
            if (i + 1 >= argc)
                usageError("--export-assets needs a folder");
            // Beside the folder only --marks may come, before or after.
            const bool withMarks = argc == 4 && std::strcmp(argv[i == 1 ? 3 : 1], "--marks") == 0;
            if (argc != 3 && !withMarks)
                usageError("--export-assets takes nothing else but --marks");
            return exportAssets(argv[i + 1], withMarks);
        }
        if (arg == "--score-file") {
            if (i + 1 >= argc)
                usageError("--score-file needs a path");
            scorePath = argv[++i];
            if (scorePath.empty())
                usageError("--score-file needs a path");
            continue;
        }
        if (arg == "--marks") {
            marks = true;
            continue;
        }
        // For tests: the peak resident size on standard error at the end.
        if (arg == "--peak-memory") {
            reportPeakMemory = true;
            continue;
        }
        if (arg == "--gif") {
            if (i + 1 >= argc || argv[i + 1][0] == 0)
                usageError("--gif needs a path");
            gifPath = argv[++i];
            continue;
        }
        if (arg == "--from" || arg == "--to") {
            const bool from = arg == "--from";
            (from ? gifOptions.from : gifOptions.to) = true;
            (from ? gifOptions.fromTick : gifOptions.toTick) =
                optionNumber(argc, argv, i, "a tick", from ? 0 : 1, kMostReplayTicks);
            continue;
        }
        if (arg == "--last") {
            gifOptions.last = true;
            gifOptions.lastSeconds =
                optionNumber(argc, argv, i, "a number of seconds", 1, kMostReplayTicks / kTicksPerSecond);
            continue;
        }
        if (arg.size() > 1 && arg[0] == '-')
            usageError("unknown option '" + shown(arg) + "'");
        if (haveScript)
            usageError("only one script may be given");
        scriptPath = arg;
        haveScript = true;
    }

    const bool ranged = gifOptions.from || gifOptions.to || gifOptions.last;
    if (ranged && gifPath.empty())
        usageError(std::string(gifOptions.last ? "--last" : gifOptions.from ? "--from" : "--to") +
                   " is an option of --gif");
    if (gifOptions.last && (gifOptions.from || gifOptions.to))
        usageError("--last cannot be given with --from or --to");
    if (gifOptions.from && gifOptions.to && gifOptions.fromTick > gifOptions.toTick)
        rangeError("--from " + std::to_string(gifOptions.fromTick) + " is after --to " +
                   std::to_string(gifOptions.toTick));

    std::ifstream file;
    std::istream* script = &std::cin;
    if (haveScript && scriptPath != "-") {
        file.open(scriptPath);
        if (!file)
            cannotOpen("script", scriptPath);
        script = &file;
    }
    if (gifPath.empty()) {
        const PictureLooks looks = script == &file ? picturesLookedAt(scriptPath) : picturesLookedAtOnInput();
        sim.windowSeen = looks.windowSeen;
        sim.lastLook = looks.lastLook;
    }
    // A GIF is made of someone's recorded run, which may only replay; a
    // script of one's own runs as it is read.
    ScriptReader reader(*script);
    std::vector<Command> replay;
    if (gifPath.empty()) {
        sim.runner.start(reader, inspect);
    } else {
        ScriptError refused;
        if (!readReplay(*script, replay, refused))
            stopScript(refused, 2);
        chooseGifRange(gifOptions, replay);
        sim.runner.start(replay, inspect);
    }
    sim.store = ScoreStore(scorePath);

    std::string error;
    if (!gifPath.empty() && !sim.gif.start(gifPath, 1, 2, error)) {
        std::fprintf(stderr, "wobblix-sim: %s\n", error.c_str());
        return 2;
    }

    if (sim.lastLook == 0)
        stopDrawing();
    loadProgramDefaults();
    showMarks(marks);
    installHost(&kSimHost);
    appMain();
    if (sim.quitPosted) {
        // The loop is over; inspection and setup may still follow, and the
        // runner refuses any further event.
        sim.runner.finish();
        stopIfStopped();
    }
    if (!sim.gif.finish(sim.window, error))
        scriptError(error);
    if (reportPeakMemory) {
        struct rusage usage {};
        ::getrusage(RUSAGE_SELF, &usage);
        std::fprintf(stderr, "wobblix-sim: peak resident size %ld kB\n", usage.ru_maxrss);
    }
    return 0;
}
