// wobblix: the game as a desktop program, on SDL2.
//
// [SECTION] State      everything the host holds for the run
// [SECTION] Host       the functions appMain calls, in its order
// [SECTION] Main       the options, the run, and what is closed after it
//
// The window and its picture are game_window.*, SDL's events as messages
// event_translator.*, the sound sound_output.*. Everything the game sees
// arrives through getMessage on this one thread; the only other thread is
// SDL's audio callback, which touches the sound channel alone and only with
// the device locked.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/game_state.h"
#include "platform/desktop/replay_writer.h"
#include "platform/desktop/score_store.h"
#include "platform/desktop/small_file.h"
#include "platform/sdl/desktop_clock.h"
#include "platform/sdl/event_translator.h"
#include "platform/sdl/game_window.h"
#include "platform/sdl/options.h"
#include "platform/sdl/playback.h"
#include "platform/sdl/player_controls.h"
#include "platform/sdl/post_command.h"
#include "platform/sdl/single_instance.h"
#include "platform/sdl/sound_output.h"
#include "platform/sdl/tick_timer.h"
#include "render/frame.h"
#include "seam/host.h"
#include "shell/app.h"

namespace {

// [SECTION] State

// The host's one instance, owned here and used from this thread alone.
struct Desktop {
    SingleInstance instance;
    ScoreStore store;
    ScoreFileMode scoreMode = ScoreFileMode::Read;

    PlayerControls controls;
    GameWindow window{controls};
    EventTranslator events{window, controls};
    SoundOutput sound;
    PresenterChoice presenterChoice;
    // Sound and gamepads open once the first frame is on screen.
    bool devicesOpen = false;

    TickTimer timer;
    bool quitPosted = false;
    int quitCode = 0;
    uint64_t ticksDelivered = 0;
    std::string tickCountFile;  // a testing aid: WOBBLIX_TICK_COUNT_FILE
    std::string tickLimitFile;  // and another: WOBBLIX_TICK_LIMIT_FILE
    uint64_t tickLimit = 0;
};

Desktop d;

// Nothing of the first frame needs them, and opening them takes longer than
// opening the display.
void openDevices()
{
    d.devicesOpen = true;
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (!d.sound.open(d.controls) && d.controls.noSound(desktopNowUs()).redraw)
        d.window.present();
}

// A testing aid: with WOBBLIX_TICK_COUNT_FILE set, that file always holds the
// number of timer messages the game has been given.
void countTick()
{
    ++d.ticksDelivered;
    if (d.tickCountFile.empty())
        return;
    const std::string temp = d.tickCountFile + ".new";
    if (FILE* f = std::fopen(temp.c_str(), "w")) {
        std::fprintf(f, "%llu\n", static_cast<unsigned long long>(d.ticksDelivered));
        if (std::fclose(f) == 0)
            std::rename(temp.c_str(), d.tickCountFile.c_str());
    }
}

// A testing aid: with WOBBLIX_TICK_LIMIT_FILE set, no timer message goes
// past the number that file holds (none while it holds none), so a test
// can put its input at exact ticks and get the same recording every time.
enum class TickGate { Open, Held, Raised };

// Called with a tick due. Raised: the file allows more now, but the events
// sent before it was raised go to the game first.
TickGate tickGate()
{
    if (d.tickLimitFile.empty() || d.ticksDelivered < d.tickLimit)
        return TickGate::Open;
    std::string text;
    if (readSmallFile(d.tickLimitFile, 32, text) == 0)
        d.tickLimit = std::strtoull(text.c_str(), nullptr, 10);
    return d.ticksDelivered < d.tickLimit ? TickGate::Raised : TickGate::Held;
}

// [SECTION] Host

bool desktopFindRunningInstance()
{
    switch (d.instance.start(SingleInstance::defaultFolder())) {
    case SingleInstance::Outcome::Signalled:
        // Said, since the window may come up on another display than this one.
        std::fprintf(stderr, "wobblix: the game is already running; its window was brought to the front\n");
        return true;
    case SingleInstance::Outcome::NotAnswering:
        // Ends as a second start does, rather than open a second window.
        std::fprintf(stderr, "wobblix: the game is already running but does not answer\n");
        return true;
    default:
        return false;
    }
}

bool desktopOpenDisplay()
{
    return d.window.openDisplay();
}

bool desktopCreateWindow()
{
    return d.window.create(d.presenterChoice);
}

int desktopCheckWindow()
{
    return d.window.ready() ? 1 : 0;
}

void desktopShowWindow()
{
    d.window.show();
}

void desktopUpdateWindow()
{
    d.window.present();
}

void desktopSetTimer(uint32_t periodMs)
{
    d.timer.set(periodMs, desktopNowUs());
}

int desktopGetMessage(Message* out)
{
    // Without a timer the loop still looks at the instance socket now and then.
    constexpr int kLongestWaitMs = 100;
    for (;;) {
        if (d.quitPosted) {
            *out = Message{MsgQuit, static_cast<uintptr_t>(d.quitCode), 0};
            return 0;
        }
        if (d.events.take(*out))
            return 1;
        if (d.instance.takeRaiseRequest())
            d.window.raise();
        SDL_Event e;
        if (SDL_PollEvent(&e)) {
            d.events.translate(e);
            continue;
        }
        const uint64_t now = desktopNowUs();
        if (d.controls.poll(now).redraw)
            d.window.present();
        // While paused the timer runs on, but no tick reaches the game.
        const bool paused = d.controls.paused();
        const TickGate gate = !paused && d.timer.due(now) ? tickGate() : TickGate::Open;
        if (gate == TickGate::Raised)
            continue;
        const bool held = gate == TickGate::Held;
        if (!paused && !held && d.timer.due(now)) {
            d.timer.deliver(now);
            countTick();
            *out = Message{MsgTimer, 1, 0};
            return 1;
        }
        int wait = paused || held ? -1 : d.timer.waitMs(now);
        if (wait < 0 || wait > kLongestWaitMs)
            wait = kLongestWaitMs;
        const int hostWait = d.controls.msUntilChange(now);
        if (hostWait >= 0 && hostWait < wait)
            wait = hostWait;
        if (SDL_WaitEventTimeout(&e, wait))
            d.events.translate(e);
    }
}

intptr_t desktopDefaultProcessing(const Message&)
{
    return 0;
}

void desktopPostQuit(int code)
{
    d.quitPosted = true;
    d.quitCode = code;
}

bool desktopGetDrawingContext()
{
    return d.window.ready();
}

void desktopReleaseDrawingContext()
{
    d.window.presentCopied();
    if (!d.devicesOpen)
        openDevices();
}

void desktopCopyToWindow(const uint8_t* buffer, int destX, int destY, int width, int height)
{
    d.window.copy(buffer, destX, destY, width, height);
}

void desktopPlaySound(const char* name, bool dropIfBusy)
{
    d.sound.play(name, dropIfBusy);
}

bool desktopOpenScoreFile(ScoreFileMode mode)
{
    d.scoreMode = mode;
    return mode == ScoreFileMode::Read ? d.store.openRead() : d.store.openWrite();
}

int desktopReadScoreByte()
{
    return d.store.readByte();
}

void desktopWriteScoreByte(uint8_t byte)
{
    d.store.writeByte(byte);
}

void desktopCloseScoreFile()
{
    if (!d.store.close() && d.scoreMode == ScoreFileMode::Write)
        std::fprintf(stderr, "wobblix: the best scores %s: %s\n",
                     d.store.savesRefused() ? "will not be saved" : "were not saved", d.store.lastError().c_str());
}

const Host kDesktopHost = {
    .findRunningInstance = desktopFindRunningInstance,
    .registerWindowClass = desktopOpenDisplay,
    .createWindow = desktopCreateWindow,
    .checkWindow = desktopCheckWindow,
    .showWindow = desktopShowWindow,
    .updateWindow = desktopUpdateWindow,
    .setTimer = desktopSetTimer,
    .getMessage = desktopGetMessage,
    .defaultProcessing = desktopDefaultProcessing,
    .postQuit = desktopPostQuit,
    .getDrawingContext = desktopGetDrawingContext,
    .releaseDrawingContext = desktopReleaseDrawingContext,
    .copyToWindow = desktopCopyToWindow,
    .playSound = desktopPlaySound,
    .openScoreFile = desktopOpenScoreFile,
    .readScoreByte = desktopReadScoreByte,
    .writeScoreByte = desktopWriteScoreByte,
    .closeScoreFile = desktopCloseScoreFile,
};

// What watching a replay takes of the window: its events serve the window
// and the host's keys alone.
const PlaybackHooks kPlaybackHooks = {
    .windowEvent =
        [](const SDL_Event& e) {
            d.events.translate(e);
            d.events.dropWaiting();
        },
    .hostClock =
        [](uint64_t now) {
            if (d.controls.poll(now).redraw)
                d.window.present();
            return d.controls.msUntilChange(now);
        },
    .nowUs = desktopNowUs,
    .paused = [] { return d.controls.paused(); },
    .quitAsked = [] { return d.events.quitAsked(); },
    .setTitle = [](const char* t) { d.controls.setTitle(t); },
    .keys = []() -> const KeyMap& { return d.controls.settings().keys; },
    .over =
        [] {
            if (d.controls.replayOver(desktopNowUs()).redraw)
                d.window.present();
        },
};

}  // namespace

// [SECTION] Main

int main(int argc, char** argv)
{
    // Past a file-size limit a save fails with EFBIG, like a full disk,
    // instead of ending the game.
    std::signal(SIGXFSZ, SIG_IGN);
    Options options;
    const ParseResult parsed = parseOptions(argc, argv, options);
    if (parsed.outcome == ParseResult::Outcome::Exit) {
        std::fputs(parsed.message.c_str(), parsed.toStderr ? stderr : stdout);
        return parsed.exitCode;
    }
    if (!options.postPath.empty()) {
        const PostResult posted = runPost(options, SettingsFile(SettingsFile::defaultPath()));
        std::fputs(posted.out.c_str(), stdout);
        std::fputs(posted.err.c_str(), stderr);
        return posted.exitCode;
    }
    if (std::string known; options.renderer && !presenterNameKnown(*options.renderer, known)) {
        std::fprintf(stderr, "wobblix: no renderer '%s'; there are: %s\n", options.renderer->c_str(), known.c_str());
        return 2;
    }
    d.presenterChoice = choosePresenter(options.renderer, SDL_GetHint(SDL_HINT_RENDER_DRIVER));
    const bool watching = !options.replayPath.empty();
    if (watching && !loadPlayback(options.replayPath, options.replaySpeed))
        return 2;
    if (const char* file = SDL_getenv("WOBBLIX_TICK_COUNT_FILE"))
        d.tickCountFile = file;
    if (const char* file = SDL_getenv("WOBBLIX_TICK_LIMIT_FILE"))
        d.tickLimitFile = file;
    d.controls.begin(SettingsFile(SettingsFile::defaultPath()), options);
    showMarks(d.controls.settings().marks);
    d.store = ScoreStore(ScoreStore::defaultPath());
    loadProgramDefaults();
    installHost(&kDesktopHost);
    ReplayWriter replay;
    if (watching)
        installHost(&playbackHost(kDesktopHost, kPlaybackHooks));
    else if (options.record)
        startRecording(kDesktopHost, replay, "wobblix " WOBBLIX_VERSION);
    int code = appMain();
    finishRecording();
    if (watching)
        code = finishPlayback();
    // A game that cannot be seen has not run: that is a failure to start.
    if (d.window.noDisplay())
        code = 1;
    if (d.window.exists())
        d.controls.end(d.window.scale());
    d.sound.close();
    d.events.closePads();
    d.window.close();
    SDL_Quit();
    return code;
}
