// wobblix: the game as a desktop program, on SDL2.
//
// [SECTION] State      everything the host holds for the run
// [SECTION] Picture    the window surface, its lookup and the present
// [SECTION] Sound      the embedded sounds, converted once, one at a time
// [SECTION] Events     SDL events as the window messages the game knows
// [SECTION] Host       the functions appMain calls, in its order
//
// Everything the game sees arrives through getMessage on this one thread; the
// only other thread is SDL's audio callback, which touches the sound channel
// alone and only with the device locked.
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "game/game_state.h"
#include "shell/app.h"
#include "shell/window.h"
#include "platform/desktop/replay_writer.h"
#include "platform/desktop/score_store.h"
#include "seam/host.h"
#include "platform/sdl/keymap.h"
#include "platform/sdl/layout.h"
#include "platform/sdl/options.h"
#include "platform/sdl/playback.h"
#include "platform/sdl/player_controls.h"
#include "platform/sdl/presenter.h"
#include "platform/sdl/single_instance.h"
#include "platform/sdl/sound_channel.h"
#include "platform/sdl/tick_timer.h"
#include "render/assets.h"
#include "render/back_buffer.h"

namespace {

// [SECTION] State

struct StickState {
    SDL_JoystickID id;
    SDL_GameController* pad;
    StickAsArrows stick;
};

struct Desktop {
    SingleInstance instance;
    ScoreStore store;
    ScoreFileMode scoreMode = ScoreFileMode::Read;

    SDL_Window* window = nullptr;
    PresenterChoice presenterChoice;
    Presenter presenter;
    // Sound and gamepads open once the first frame is on screen.
    bool devicesOpen = false;
    uint8_t surface[kWindowPixels] = {};
    uint32_t lookup[256] = {};
    bool copied = false;

    TickTimer timer;
    bool quitPosted = false;
    bool focusingClick = false;  // its release is no tap's either
    int quitCode = 0;
    // Events that stand for more than one message wait here for the next calls.
    std::vector<Message> pending;
    size_t pendingAt = 0;
    // Keys the host took for itself: their repeats and releases stay with it.
    bool heldByHost[SDL_NUM_SCANCODES] = {};
    std::vector<StickState> pads;

    PlayerControls controls;
    bool noDisplay = false;
    bool watching = false;  // --replay
    bool watchingQuit = false;
    uint64_t ticksDelivered = 0;
    std::string tickCountFile;  // a testing aid: WOBBLIX_TICK_COUNT_FILE

    SDL_AudioDeviceID audio = 0;
    SDL_AudioSpec audioSpec{};
    SoundChannel channel;
    std::vector<std::vector<uint8_t>> clipBytes;
    const char* clipNames[kSoundCount] = {};
};

Desktop d;

uint64_t nowUs()
{
    static const uint64_t frequency = SDL_GetPerformanceFrequency();
    const uint64_t counter = SDL_GetPerformanceCounter();
    return counter / frequency * 1000000 + counter % frequency * 1000000 / frequency;
}

void push(uint32_t code, uintptr_t wParam = 0, intptr_t lParam = 0)
{
    d.pending.push_back(Message{code, wParam, lParam});
}

// [SECTION] Picture

void present(bool everything = false)
{
    d.presenter.present(d.surface, everything, &d.controls);
}

// Whether a point in window units falls on the picture.
bool onPicture(float x, float y)
{
    int winW = 0, winH = 0, outW = 0, outH = 0;
    SDL_GetWindowSize(d.window, &winW, &winH);
    d.presenter.outputSize(outW, outH);
    if (winW <= 0 || winH <= 0)
        return false;
    const Layout l = layoutFor(outW, outH);
    return insidePicture(l, static_cast<int>(x * outW / winW), static_cast<int>(y * outH / winH));
}

// The picture's scale in the window's own units, the units a new window is
// opened in (on a HiDPI screen fewer than the real pixels).
int windowScale()
{
    int w = 0, h = 0;
    SDL_GetWindowSize(d.window, &w, &h);
    return layoutFor(w, h).scale;
}

// A host key's action; Quit goes the close button's way, which for a replay
// being watched ends the watching.
void hostAction(HostAction action)
{
    const PlayerControls::Effect effect = d.controls.act(action, nowUs());
    if (effect.quit) {
        if (d.watching)
            d.watchingQuit = true;
        else
            push(MsgStylusDown);
    }
    if (effect.redraw)
        present();
}

void raiseWindow()
{
    if (SDL_GetWindowFlags(d.window) & SDL_WINDOW_MINIMIZED)
        SDL_RestoreWindow(d.window);
    SDL_ShowWindow(d.window);
    SDL_RaiseWindow(d.window);
}

// [SECTION] Sound

void audioCallback(void*, Uint8* out, int size)
{
    d.controls.mix(d.channel, out, size, d.audioSpec);
}

// Sound libraries below SDL write their complaints about a missing device to
// standard error; the game says it once, in one line.
class QuietStderr {
public:
    QuietStderr() : saved_(::dup(2))
    {
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0)
            ::dup2(null, 2);
        if (null >= 0)
            ::close(null);
    }
    ~QuietStderr()
    {
        if (saved_ >= 0) {
            ::dup2(saved_, 2);
            ::close(saved_);
        }
    }

private:
    int saved_;
};

void openSound()
{
    bool opened = false;
    std::string why;
    {
        QuietStderr quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            SDL_AudioSpec want{};
            want.freq = 22050;
            want.format = AUDIO_S16SYS;
            want.channels = 1;
            want.samples = 512;
            want.callback = audioCallback;
            d.audio = SDL_OpenAudioDevice(nullptr, 0, &want, &d.audioSpec, SDL_AUDIO_ALLOW_ANY_CHANGE);
            opened = d.audio != 0;
            if (!opened) {
                why = SDL_GetError();
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
            }
        } else {
            why = SDL_GetError();
        }
    }
    if (!opened) {
        std::fprintf(stderr, "wobblix: no sound: %s\n", why.c_str());
        return;
    }
    d.clipBytes.resize(kSoundCount);
    for (int i = 0; i < kSoundCount; ++i) {
        const SoundAsset& sound = soundAsset(i);
        d.clipNames[i] = sound.name;
        SDL_AudioSpec clipFormat{};
        Uint8* bytes = nullptr;
        Uint32 size = 0;
        if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(sound.bytes, static_cast<int>(sound.size)), 1, &clipFormat, &bytes, &size))
            continue;
        SDL_AudioCVT cvt;
        if (SDL_BuildAudioCVT(&cvt, clipFormat.format, clipFormat.channels, clipFormat.freq, d.audioSpec.format,
                              d.audioSpec.channels, d.audioSpec.freq) >= 0) {
            std::vector<uint8_t> work(static_cast<size_t>(size) * static_cast<size_t>(cvt.len_mult));
            std::copy(bytes, bytes + size, work.begin());
            cvt.buf = work.data();
            cvt.len = static_cast<int>(size);
            if (cvt.needed == 0 || SDL_ConvertAudio(&cvt) == 0) {
                work.resize(cvt.needed ? static_cast<size_t>(cvt.len_cvt) : size);
                d.clipBytes[i] = std::move(work);
            }
        }
        SDL_FreeWAV(bytes);
    }
    d.controls.setAudioDevice(d.audio);
}

void closeSound()
{
    if (!d.audio)
        return;
    QuietStderr quiet;
    SDL_CloseAudioDevice(d.audio);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    d.audio = 0;
}

// [SECTION] Events

void openPad(int index)
{
    if (!SDL_IsGameController(index))
        return;
    SDL_GameController* pad = SDL_GameControllerOpen(index);
    if (!pad)
        return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    for (const StickState& s : d.pads)
        if (s.id == id) {
            SDL_GameControllerClose(pad);
            return;
        }
    d.pads.push_back(StickState{id, pad, StickAsArrows{}});
}

void closePad(SDL_JoystickID id)
{
    for (size_t i = 0; i < d.pads.size(); ++i) {
        if (d.pads[i].id != id)
            continue;
        if (d.pads[i].stick.held())
            push(MsgKeyUp, d.pads[i].stick.held());
        SDL_GameControllerClose(d.pads[i].pad);
        d.pads.erase(d.pads.begin() + static_cast<long>(i));
        return;
    }
}

void keyEvent(const SDL_KeyboardEvent& key)
{
    const SDL_Scancode sc = key.keysym.scancode;
    const bool down = key.type == SDL_KEYDOWN;
    if (sc < 0 || sc >= SDL_NUM_SCANCODES)
        return;
    if (d.heldByHost[sc]) {
        if (!down)
            d.heldByHost[sc] = false;
        return;
    }
    const SDL_Keycode sym = key.keysym.sym;
    const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    const KeyRoute route = routeKey(sym, sc, key.keysym.mod, d.controls.paused());
    if (route.action != HostAction::None) {
        // Only the volume steps repeat while held.
        const bool repeats = route.action == HostAction::VolumeDown || route.action == HostAction::VolumeUp;
        if (down) {
            d.heldByHost[sc] = !repeats;
            if (!key.repeat || repeats)
                hostAction(route.action);
        }
        return;
    }
    // No code: a key the platform has none for, or any key while paused.
    const uint8_t code = route.code;
    if (code == 0)
        return;
    // As on the handheld, Alt and F10 and whatever is pressed with Alt are
    // system keys, which the game leaves to default processing.
    const bool system = alt || sym == SDLK_F10 || sym == SDLK_LALT || sym == SDLK_RALT;
    const intptr_t flags = 1 | (key.repeat ? intptr_t{1} << 30 : 0) | (down ? 0 : intptr_t{3} << 30);
    if (system)
        push(down ? MsgSysKeyDown : MsgSysKeyUp, code, flags);
    else
        push(down ? MsgKeyDown : MsgKeyUp, code, flags);
}

void translate(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_QUIT:
        // Closing the window ends the program the way a tap does: a running
        // game is recorded and saved first.
        push(MsgStylusDown);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        keyEvent(e.key);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (const uint8_t code = virtualKeyForButton(static_cast<SDL_GameControllerButton>(e.cbutton.button))) {
            const HostAction action = hostActionFor(code, d.controls.paused());
            if (action != HostAction::None) {
                if (e.type == SDL_CONTROLLERBUTTONDOWN)
                    hostAction(action);
            } else if (!d.controls.paused()) {
                push(e.type == SDL_CONTROLLERBUTTONDOWN ? MsgKeyDown : MsgKeyUp, code, 1);
            }
        }
        break;
    case SDL_CONTROLLERAXISMOTION:
        if (e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX)
            break;
        for (StickState& s : d.pads) {
            if (s.id != e.caxis.which)
                continue;
            const StickAsArrows::Change change = s.stick.move(e.caxis.value);
            if (change.released)
                push(MsgKeyUp, change.released, 1);
            if (change.pressed)
                push(MsgKeyDown, change.pressed, 1);
        }
        break;
    case SDL_CONTROLLERDEVICEADDED:
        openPad(e.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        closePad(e.cdevice.which);
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.which == SDL_TOUCH_MOUSEID)
            break;  // the finger itself is taken below
        if (e.button.button == SDL_BUTTON_LEFT) {
            // The click that only brings the window to the front is no tap.
            d.focusingClick = d.controls.isFocusingClick(e.button.timestamp);
            if (!d.focusingClick && onPicture(static_cast<float>(e.button.x), static_cast<float>(e.button.y)))
                push(MsgStylusDown);
        } else if (e.button.button == SDL_BUTTON_RIGHT) {
            push(MsgRightDown);
        } else if (e.button.button == SDL_BUTTON_MIDDLE) {
            push(MsgMiddleDown);
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT &&
            !std::exchange(d.focusingClick, false))
            push(MsgStylusUp);
        break;
    case SDL_FINGERDOWN: {
        int w = 0, h = 0;
        SDL_GetWindowSize(d.window, &w, &h);
        if (onPicture(e.tfinger.x * static_cast<float>(w), e.tfinger.y * static_cast<float>(h)))
            push(MsgStylusDown);
        break;
    }
    case SDL_MOUSEMOTION:
        // The platform keeps one pointer move pending, however fast it moves.
        if (e.motion.which != SDL_TOUCH_MOUSEID) {
            SDL_FlushEvent(SDL_MOUSEMOTION);
            push(MsgPointerMove);
        }
        break;
    case SDL_MOUSEWHEEL:
        push(MsgWheel);
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
            d.presenter.repaint(d.surface, &d.controls);
            push(MsgPaint);
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            present(true);
            push(MsgSize);
            break;
        case SDL_WINDOWEVENT_MOVED:
            push(MsgMove);
            break;
        case SDL_WINDOWEVENT_SHOWN:
            push(MsgShowWindow, 1);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST: {
            const bool gained = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
            if (d.controls.focusChanged(gained, e.window.timestamp).redraw)
                present();
            push(gained ? MsgSetFocus : MsgKillFocus);
            break;
        }
        default:
            break;
        }
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        d.presenter.reset();
        present(true);
        break;
    default:
        break;
    }
}

// [SECTION] Host

bool desktopFindRunningInstance()
{
    switch (d.instance.start(SingleInstance::defaultFolder())) {
    case SingleInstance::Outcome::Signalled:
        return true;
    case SingleInstance::Outcome::NotAnswering:
        // Ends as a second start does, rather than open a second window.
        std::fprintf(stderr, "wobblix: the game is already running but does not answer\n");
        return true;
    default:
        return false;
    }
}

bool desktopOpenDisplayAndDevices()
{
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_APP_NAME, "Wobblix");
    // Every click arrives; the host judges the focusing click itself.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    bool video;
    {
        QuietStderr quiet;
        video = SDL_Init(SDL_INIT_VIDEO) == 0;
    }
    if (!video) {
        std::fprintf(stderr, "wobblix: cannot open a display: %s\n", SDL_GetError());
        d.noDisplay = true;
        return false;
    }
    // With no display SDL falls back to drivers that show nothing; a game
    // nobody can see is no game, unless someone asked for one by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) &&
        !(wanted && SDL_strcasecmp(wanted, driver) == 0)) {
        std::fprintf(stderr, "wobblix: cannot open a display (is DISPLAY or WAYLAND_DISPLAY set?)\n");
        SDL_Quit();
        d.noDisplay = true;
        return false;
    }
    SDL_StopTextInput();
    return true;
}

// Nothing of the first frame needs them, and opening them takes longer than
// opening the display.
void openDevices()
{
    d.devicesOpen = true;
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    openSound();
}

bool desktopCreateWindow()
{
    SDL_Rect usable{0, 0, kWindowWidth, kWindowHeight};
    SDL_GetDisplayUsableBounds(0, &usable);
    const int scale = d.controls.openingScale(initialScale(usable.w, usable.h, 0));
    const Uint32 full = d.controls.settings().fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
    d.window = SDL_CreateWindow("Wobblix V3.1", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWindowWidth * scale,
                                kWindowHeight * scale,
                                SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | full);
    if (!d.window) {
        std::fprintf(stderr, "wobblix: cannot make the window: %s\n", SDL_GetError());
        return false;
    }
    SDL_SetWindowMinimumSize(d.window, kWindowWidth, kWindowHeight);
    const IconImage& icon = iconImage();
    if (SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(icon.rgba), icon.size,
                                                                   icon.size, 32, icon.size * 4,
                                                                   SDL_PIXELFORMAT_RGBA32)) {
        SDL_SetWindowIcon(d.window, surface);
        SDL_FreeSurface(surface);
    }
    if (!d.presenter.open(d.window, d.presenterChoice)) {
        std::fprintf(stderr, "wobblix: cannot draw in the window: %s\n", SDL_GetError());
        return false;
    }
    const Rgb* colours = palette();
    for (int i = 0; i < 256; ++i)
        d.lookup[i] = 0xFF000000u | uint32_t{colours[i].r} << 16 | uint32_t{colours[i].g} << 8 | colours[i].b;
    d.controls.attach(d.window, d.surface, d.lookup);
    return true;
}

int desktopCheckWindow()
{
    return d.window && d.presenter.ready() ? 1 : 0;
}

void desktopShowWindow()
{
    SDL_ShowWindow(d.window);
    // The frame's size is known only once the window is on screen; a title
    // bar that pushes the window past the usable area takes a step of scale.
    int top = 0;
    SDL_Rect usable{};
    if (SDL_GetWindowBordersSize(d.window, &top, nullptr, nullptr, nullptr) == 0 && top > 0 &&
        SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(d.window), &usable) == 0) {
        int w = 0, h = 0;
        SDL_GetWindowSize(d.window, &w, &h);
        const int scale = initialScale(usable.w, usable.h, top);
        if (scale * kWindowHeight < h) {
            SDL_SetWindowSize(d.window, kWindowWidth * scale, kWindowHeight * scale);
            SDL_SetWindowPosition(d.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        }
    }
    d.controls.shown(windowScale());
}

void desktopUpdateWindow()
{
    present();
}

void desktopSetTimer(uint32_t periodMs)
{
    d.timer.set(periodMs, nowUs());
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

int desktopGetMessage(Message* out)
{
    // Without a timer the loop still looks at the instance socket now and then.
    constexpr int kLongestWaitMs = 100;
    for (;;) {
        if (d.quitPosted) {
            *out = Message{MsgQuit, static_cast<uintptr_t>(d.quitCode), 0};
            return 0;
        }
        if (d.pendingAt < d.pending.size()) {
            *out = d.pending[d.pendingAt++];
            if (d.pendingAt == d.pending.size()) {
                d.pending.clear();
                d.pendingAt = 0;
            }
            return 1;
        }
        if (d.instance.takeRaiseRequest())
            raiseWindow();
        SDL_Event e;
        if (SDL_PollEvent(&e)) {
            translate(e);
            continue;
        }
        const uint64_t now = nowUs();
        if (d.controls.poll(now).redraw)
            present();
        // While paused the timer runs on, but no tick reaches the game.
        const bool paused = d.controls.paused();
        if (!paused && d.timer.due(now)) {
            d.timer.deliver(now);
            countTick();
            *out = Message{MsgTimer, 1, 0};
            return 1;
        }
        int wait = paused ? -1 : d.timer.waitMs(now);
        if (wait < 0 || wait > kLongestWaitMs)
            wait = kLongestWaitMs;
        const int hostWait = d.controls.msUntilChange(now);
        if (hostWait >= 0 && hostWait < wait)
            wait = hostWait;
        if (SDL_WaitEventTimeout(&e, wait))
            translate(e);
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
    return d.presenter.ready();
}

void desktopReleaseDrawingContext()
{
    if (d.copied)
        present();
    d.copied = false;
    if (!d.devicesOpen)
        openDevices();
}

void desktopCopyToWindow(const uint8_t* buffer, int destX, int destY, int width, int height)
{
    copyBufferToWindow(d.surface, buffer, destX, destY, width, height);
    d.copied = true;
}

void desktopPlaySound(const char* name, bool dropIfBusy)
{
    if (!d.audio)
        return;
    for (int i = 0; i < kSoundCount; ++i) {
        if (!d.clipNames[i] || SDL_strcmp(d.clipNames[i], name) != 0 || d.clipBytes[i].empty())
            continue;
        SDL_LockAudioDevice(d.audio);
        d.channel.start(Clip{d.clipBytes[i].data(), d.clipBytes[i].size()}, dropIfBusy);
        SDL_UnlockAudioDevice(d.audio);
        return;
    }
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
    .registerWindowClass = desktopOpenDisplayAndDevices,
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

// While a replay plays, SDL's events serve the window and the host's keys
// alone.
void windowEventOnly(const SDL_Event& e)
{
    translate(e);
    d.pending.clear();
    d.pendingAt = 0;
}

int hostClockOnly(uint64_t now)
{
    if (d.controls.poll(now).redraw)
        present();
    return d.controls.msUntilChange(now);
}

}  // namespace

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
    if (std::string known; options.renderer && !presenterNameKnown(*options.renderer, known)) {
        std::fprintf(stderr, "wobblix: no renderer '%s'; there are: %s\n", options.renderer->c_str(), known.c_str());
        return 2;
    }
    d.presenterChoice = choosePresenter(options.renderer, SDL_GetHint(SDL_HINT_RENDER_DRIVER));
    const bool watching = d.watching = !options.replayPath.empty();
    if (watching && !loadPlayback(options.replayPath, options.replaySpeed))
        return 2;
    if (const char* file = SDL_getenv("WOBBLIX_TICK_COUNT_FILE"))
        d.tickCountFile = file;
    d.controls.begin(SettingsFile(SettingsFile::defaultPath()), options);
    d.store = ScoreStore(ScoreStore::defaultPath());
    loadProgramDefaults();
    installHost(&kDesktopHost);
    ReplayWriter replay;
    if (watching)
        installHost(&playbackHost(kDesktopHost, {
                                                    .windowEvent = windowEventOnly,
                                                    .hostClock = hostClockOnly,
                                                    .nowUs = nowUs,
                                                    .paused = [] { return d.controls.paused(); },
                                                    .quitAsked = [] { return d.watchingQuit; },
                                                    .setTitle = [](const char* t) { d.controls.setTitle(t); },
                                                }));
    else if (options.record)
        startRecording(kDesktopHost, replay, "wobblix " WOBBLIX_VERSION);
    int code = appMain();
    finishRecording();
    if (watching)
        code = finishPlayback();
    // A game that cannot be seen has not run: that is a failure to start.
    if (d.noDisplay)
        code = 1;
    if (d.window)
        d.controls.end(windowScale());
    closeSound();
    for (StickState& s : d.pads)
        SDL_GameControllerClose(s.pad);
    d.presenter.close();
    if (d.window)
        SDL_DestroyWindow(d.window);
    SDL_Quit();
    return code;
}
