/*
 * Plays a recorded run through the game's ordinary message loop by replacing part of the desktop's
 * Host with functions that ask a ReplayPlayer. Those functions take no context argument, so they
 * share the one record pb. Both loadPlayback and playbackHost have to run before the loop asks for
 * a message; finishPlayback then turns the player's verdict into an exit status.
 */
#include "platform/sdl/playback.h"

#include <ext/stdio_filebuf.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <istream>
#include <string>

#include "platform/desktop/host_keys.h"
#include "platform/desktop/small_file.h"
#include "platform/sdl/keymap.h"
#include "replay/player.h"
#include "replay/script.h"
#include "shell/window.h"

namespace {

// Waits never run longer, so the window stays lively while nothing is due.
constexpr int kLongestWaitMs = 100;

// The values index kStates in showState, so the two must keep the same order.
enum class Shown { None, Playing, Paused, Over };

// desktop is a borrowed pointer, so the Host given to playbackHost must outlive the playback.
struct Playback {
    ReplayPlayer player;
    PlaybackHooks hooks{};
    Host host{};
    const Host* desktop = nullptr;
    Shown shown = Shown::None;
    bool closed = false;
    bool reported = false;
} pb;

// Acts only when the state differs from the last one shown, so it can be called on each idle turn
// of the loop. reported keeps the over hook and the lines on standard error to a single time.
void showState()
{
    const Shown now = pb.player.over() ? Shown::Over : pb.player.paused() ? Shown::Paused : Shown::Playing;
    if (now == pb.shown)
        return;
    pb.shown = now;
    // The label first, so whoever reads the title finds it drawn.
    if (now == Shown::Over && !pb.reported)
        pb.hooks.over();
    // Plain ASCII: SDL gives up on the window manager's title for anything
    // else unless the process has a UTF-8 locale.
    static const char* const kStates[] = {"", " - replay", " - replay, paused", " - replay over"};
    pb.hooks.setTitle((std::string(kWindowTitle) + kStates[static_cast<int>(now)]).c_str());
    if (now == Shown::Over && !pb.reported) {
        pb.reported = true;
        if (pb.player.failed())
            std::fprintf(stderr, "%s\n", pb.player.failure().c_str());
        if (pb.player.checksRun() > 0 && !pb.player.failed())
            std::fprintf(stderr, "wobblix: the replay is over and its %d checks hold\n", pb.player.checksRun());
    }
}

void takeEvent(const SDL_Event& e)
{
    if (e.type == SDL_QUIT) {
        pb.closed = true;
        return;
    }
    // Once the replay is over there is nothing to pause: Q ends, as it
    // does while paused.
    if (e.type == SDL_KEYDOWN && !e.key.repeat && pb.player.over() &&
        routeKey(pb.hooks.keys(), e.key.keysym.sym, e.key.keysym.scancode, e.key.keysym.mod, true).action ==
            HostAction::Quit) {
        pb.closed = true;
        return;
    }
    // The hooks see the event first, because quitAsked reports what they made of it.
    pb.hooks.windowEvent(e);
    pb.closed = pb.closed || pb.hooks.quitAsked();
}

// Empties SDL's event queue, brings the pause up to date, then asks the player for a message; only
// when none is ready does it show the state and sleep. Answers 1 with a message and 0 with
// MsgQuit. closed is never reset, so further calls answer 0 too.
int playbackGetMessage(Message* out)
{
    for (;;) {
        if (pb.closed) {
            *out = Message{MsgQuit, 0, 0};
            return 0;
        }
        SDL_Event e;
        if (SDL_PollEvent(&e)) {
            takeEvent(e);
            continue;
        }
        const uint64_t now = pb.hooks.nowUs();
        const int hostWaitMs = pb.hooks.hostClock(now);
        // Comes before next(), so a pause taken from the events just read already counts for this
        // message.
        if (pb.hooks.paused() != pb.player.paused())
            pb.player.setPaused(pb.hooks.paused(), now);
        if (pb.player.next(now, *out))
            return 1;
        showState();
        const int64_t waitUs = pb.player.waitUs(now);
        if (waitUs == 0)
            continue;
        // Rounded up, so 1500 us waits 2 ms and does not wake before the message is due. A
        // negative answer takes the longest wait.
        int waitMs = waitUs < 0 ? kLongestWaitMs : static_cast<int>((waitUs + 999) / 1000);
        if (waitMs > kLongestWaitMs)
            waitMs = kLongestWaitMs;
        if (hostWaitMs >= 0 && hostWaitMs < waitMs)
            waitMs = hostWaitMs;
        // The wait takes the event off the queue, so it has to be handled here.
        if (SDL_WaitEventTimeout(&e, waitMs))
            takeEvent(e);
    }
}

bool playbackFindRunningInstance()
{
    return false;
}

void playbackShowWindow()
{
    showState();
    pb.desktop->showWindow();
}

void playbackSetTimer(uint32_t periodMs)
{
    pb.player.setTimer(periodMs, pb.hooks.nowUs());
}

// Only tells the player: the loop ends on pb.closed alone, which this leaves untouched.
void playbackPostQuit(int code)
{
    pb.player.gameEnded(code);
}

// The desktop is asked for its context only when the player allows one.
bool playbackGetDrawingContext()
{
    return pb.player.drawingContext() && pb.desktop->getDrawingContext();
}

bool playbackOpenScoreFile(ScoreFileMode)
{
    return false;
}

}  // namespace

bool loadPlayback(const std::string& path, int speed)
{
    int fd = -1;
    if (const int failure = openRegularFile(path, fd)) {
        const char* why = failure == EINVAL ? "not a regular file" : std::strerror(failure);
        std::fprintf(stderr, "wobblix: cannot open the replay '%s': %s\n", shown(path).c_str(), why);
        return false;
    }
    // Read through the library's file buffer, which tells a failed read
    // from the end; it closes the descriptor.
    __gnu_cxx::stdio_filebuf<char> file(fd, std::ios::in);
    std::istream in(&file);
    std::string error;
    if (!pb.player.load(in, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    pb.player.setSpeed(speed);
    return true;
}

// The reference is to pb.host, which lives as long as the program; a second call overwrites it.
// Entries not replaced here stay the desktop's.
const Host& playbackHost(const Host& desktop, const PlaybackHooks& hooks)
{
    pb.desktop = &desktop;
    pb.hooks = hooks;
    pb.host = desktop;
    pb.host.findRunningInstance = playbackFindRunningInstance;
    pb.host.showWindow = playbackShowWindow;
    pb.host.setTimer = playbackSetTimer;
    pb.host.getMessage = playbackGetMessage;
    pb.host.postQuit = playbackPostQuit;
    pb.host.getDrawingContext = playbackGetDrawingContext;
    pb.host.openScoreFile = playbackOpenScoreFile;
    return pb.host;
}

int finishPlayback()
{
    return pb.player.failed() ? 3 : 0;
}
