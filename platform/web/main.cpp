// wobblix in a web page: the core below, the page above. input.js turns the
// page's events into the calls exported here, one message at a time; glue.js
// carries out what this file asks of the page (the jsXxx functions).
//
// [SECTION] State      everything the host holds for the run
// [SECTION] Page       what the host asks of the page
// [SECTION] Host       the functions the shell calls
// [SECTION] Exports    what the page calls, from its event handlers
//
// Watching a replay is watch.cpp's; the picture both draw through, page_output.cpp's.
//
// The browser has one thread for the page and never blocks waiting for an
// event, so there is no message loop here: appStart runs once, and every
// event handler of the page hands its message to appStep.
#include <emscripten.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "platform/desktop/host_keys.h"
#include "platform/desktop/host_words.h"
#include "platform/desktop/key_table.h"
#include "platform/desktop/replay_folder.h"
#include "platform/desktop/replay_log.h"
#include "platform/web/page.h"
#include "platform/web/page_output.h"
#include "render/assets.h"
#include "render/frame.h"
#include "seam/host.h"
#include "shell/app.h"

namespace {

// [SECTION] State

enum class Shows { Playing = 0, Paused = 1, Ended = 2, Elsewhere = 3 };

// What answers the page gets from wobblixKey and the other event calls.
enum Answer : int {
    LeftToBrowser = 0,
    Taken = 1,           // the page's own default action is cancelled
    TakenNewRun = 2,     // and the player asked for a fresh run
};

struct Web {
    PageState page;
    bool anotherTab = false;
    bool running = false;
    bool quitPosted = false;
    int32_t described = 0;  // the screen the canvas's text alternative says
    // The pointer is a finger: a tap in a game asks for a second one, and
    // the words say "tap".
    bool touch = false;
    bool toldSilent = false;

    // The run as a replay, in the desktop's words; the page keeps the text.
    ReplayLog replay;

    ScoreFileMode scoreMode = ScoreFileMode::Read;
    uint8_t scoreBytes[kScoreBlockBytes] = {};
    int scoreSize = 0;
    int scoreAt = 0;
    char scoreText[kScoreBlockBytes * 2] = {};
};

Web w;

// [SECTION] Page

// clang-format off
EM_JS(void, jsSetTimer, (uint32_t periodMs), { Module.page.setTimer(periodMs); });
EM_JS(int, jsLoadScores, (char* text, int capacity), { return Module.page.loadScores(text, capacity); });
EM_JS(int, jsSaveScores, (const char* text, int size), { return Module.page.saveScores(text, size); });
EM_JS(void, jsShow, (int shows, const char* words), { Module.page.show(shows, UTF8ToString(words)); });
EM_JS(void, jsSay, (const char* words, int ms), { Module.page.say(UTF8ToString(words), ms); });
EM_JS(int, jsSilent, (), { return Module.sound.silent() ? 1 : 0; });
EM_JS(void, jsKeyComplaint, (int line, const char* what), { Module.page.keyComplaint(line, UTF8ToString(what)); });
EM_JS(void, jsSound, (float gain, int muted, const char* words, int aloud),
      { Module.page.sound(gain, muted, UTF8ToString(words), aloud); });
EM_JS(int, jsStartedAt, (char* text, int capacity), { return Module.page.startedAt(text, capacity); });
EM_JS(int, jsReplayAppend, (const char* text, int size), { return Module.page.replayAppend(text, size); });
EM_JS(int, jsReplayOverwrite, (int at, const char* text, int size), { return Module.page.replayOverwrite(at, text, size); });
EM_JS(void, jsReplayEnded, (), { Module.page.replayEnded(); });
EM_JS(void, jsNewBest, (const char* score), { Module.page.newBest(score); });
EM_JS(void, jsDescribe, (const char* text), { Module.page.describe(UTF8ToString(text)); });
// clang-format on

void startReplay()
{
    char startedAt[40];
    const int length = jsStartedAt(startedAt, static_cast<int>(sizeof startedAt));
    const ReplayLog::Settings settings{
        .program = "wobblix " WOBBLIX_VERSION " (web)",
        .startedAt = std::string(startedAt, length > 0 ? static_cast<size_t>(length) : 0),
    };
    w.replay = ReplayLog{};
    w.replay.begin(settings, ReplayLog::Sink{
                                 .append = [](std::string_view text) {
                                     return jsReplayAppend(text.data(), static_cast<int>(text.size())) != 0;
                                 },
                                 .overwrite = [](size_t at, std::string_view text) {
                                     return jsReplayOverwrite(static_cast<int>(at), text.data(),
                                                              static_cast<int>(text.size())) != 0;
                                 },
                             });
}

// Only when the screen changes, so a screen reader is not told the same
// thing again on every tick.
void describePicture()
{
    if (game.screenState == w.described)
        return;
    w.described = game.screenState;
    jsDescribe(pictureDescription(game.screenState));
}

// The words over the picture for each state, in the desktop's words; the
// page has its own for the others.
std::string wordsFor(Shows shows)
{
    switch (shows) {
    case Shows::Paused:
        return pausedWords(keyLabelFor(w.page.keys, KeyRole::Pause), keyLabelFor(w.page.keys, KeyRole::Quit));
    case Shows::Ended:
        return "Wobblix has ended\n" + playAgainWords(w.touch);
    case Shows::Playing:
    case Shows::Elsewhere:
        break;
    }
    return {};
}

void show(Shows shows)
{
    jsShow(static_cast<int>(shows), wordsFor(shows).c_str());
}

void deliver(uint32_t code, uintptr_t wParam = 0, intptr_t lParam = 0)
{
    if (!w.running)
        return;
    const Message message{code, wParam, lParam};
    char best[6];
    std::memcpy(best, w.replay.bestScore(), sizeof best);
    w.replay.beforeMessage();
    if (std::memcmp(best, w.replay.bestScore(), sizeof best) != 0)
        jsNewBest(w.replay.bestScore());
    w.replay.delivered(message);
    appStep(message);
    describePicture();
    if (w.quitPosted) {
        w.running = false;
        w.page.paused = false;
        w.replay.finish();
        jsReplayEnded();
        show(Shows::Ended);
    }
}

void setPaused(bool paused)
{
    w.page.paused = paused;
    show(paused ? Shows::Paused : Shows::Playing);
}

// aloud: the player changed it, so the page says what it is now.
void setSound(bool aloud)
{
    const std::string words = volumeWords(w.page.volume * 100 / kVolumeSteps, w.page.muted, jsSilent() != 0);
    jsSound(pageGain(w.page), w.page.muted ? 1 : 0, words.c_str(), aloud ? 1 : 0);
}

// [SECTION] Host

bool webFindRunningInstance()
{
    return w.anotherTab;
}

bool webYes()
{
    return true;
}

int webCheckWindow()
{
    return 1;
}

void webShowWindow()
{
    show(Shows::Playing);
}

void webUpdateWindow()
{
    picturePresent(false);
}

void webSetTimer(uint32_t periodMs)
{
    jsSetTimer(periodMs);
}

int webGetMessage(Message*)
{
    return 0;  // never called: the page delivers every message itself
}

intptr_t webDefaultProcessing(const Message&)
{
    return 0;
}

void webPostQuit(int)
{
    w.quitPosted = true;
}

void webReleaseDrawingContext()
{
    pictureReleased(true);
}

bool webOpenScoreFile(ScoreFileMode mode)
{
    w.scoreMode = mode;
    w.scoreSize = 0;
    w.scoreAt = 0;
    if (mode == ScoreFileMode::Write)
        return true;
    const int length = jsLoadScores(w.scoreText, static_cast<int>(sizeof w.scoreText));
    if (length < 0)
        return false;
    w.scoreSize = bytesFromHex(std::string_view(w.scoreText, static_cast<size_t>(length)), w.scoreBytes,
                               kScoreBlockBytes);
    return true;
}

int webReadScoreByte()
{
    return w.scoreAt < w.scoreSize ? w.scoreBytes[w.scoreAt++] : -1;
}

void webWriteScoreByte(uint8_t byte)
{
    if (w.scoreSize < kScoreBlockBytes)
        w.scoreBytes[w.scoreSize++] = byte;
}

void webCloseScoreFile()
{
    if (w.scoreMode != ScoreFileMode::Write)
        return;
    // A save the browser refuses (storage full or denied) leaves the old
    // value; the page says so once and the game plays on.
    hexFromBytes(w.scoreBytes, w.scoreSize, w.scoreText);
    jsSaveScores(w.scoreText, w.scoreSize * 2);
}

const Host kWebHost = {
    .findRunningInstance = webFindRunningInstance,
    .registerWindowClass = webYes,
    .createWindow = webYes,
    .checkWindow = webCheckWindow,
    .showWindow = webShowWindow,
    .updateWindow = webUpdateWindow,
    .setTimer = webSetTimer,
    .getMessage = webGetMessage,
    .defaultProcessing = webDefaultProcessing,
    .postQuit = webPostQuit,
    .getDrawingContext = webYes,
    .releaseDrawingContext = webReleaseDrawingContext,
    .copyToWindow = pictureCopy,
    .playSound = pageSound,
    .openScoreFile = webOpenScoreFile,
    .readScoreByte = webReadScoreByte,
    .writeScoreByte = webWriteScoreByte,
    .closeScoreFile = webCloseScoreFile,
};

}  // namespace

// [SECTION] Exports

extern "C" {

// A fresh run: the program as it is loaded, then its start-up. anotherTab
// says whether another tab of the site holds the game. Answers 1 when the
// game runs.
EMSCRIPTEN_KEEPALIVE int wobblixStart(int anotherTab)
{
    pictureReset();
    w.anotherTab = anotherTab != 0;
    w.quitPosted = false;
    w.page.paused = false;
    loadProgramDefaults();
    installHost(&kWebHost);
    w.running = appStart();
    w.described = 0;
    describePicture();
    if (w.running)
        startReplay();
    else
        show(w.anotherTab ? Shows::Elsewhere : Shows::Ended);
    setSound(false);
    if (!w.toldSilent && jsSilent()) {
        w.toldSilent = true;
        jsSay(kNoSoundWords, 4000);
    }
    return w.running ? 1 : 0;
}

// The page's clock: one tick. No tick reaches a paused game.
EMSCRIPTEN_KEEPALIVE void wobblixTick()
{
    if (!w.page.paused)
        deliver(MsgTimer, 1);
}

// A key of the keyboard. mods: 1 Ctrl, 2 Alt, 4 the logo key.
EMSCRIPTEN_KEEPALIVE int wobblixKey(int down, int repeat, uint32_t typed, uint32_t usage, int mods)
{
    const PageKey key{down != 0, repeat != 0, static_cast<char32_t>(typed), usage, (mods & 1) != 0,
                      (mods & 2) != 0, (mods & 4) != 0};
    const KeyRoute route = routeKey(w.page, key);
    if (!w.running) {
        if (route.goes == KeyGoes::Browser)
            return LeftToBrowser;
        if (!key.down || key.repeat)
            return Taken;
        // The key that starts a run is the page's: its release stays away
        // from the new game.
        w.page.downWent[virtualKeyOf(key.typed, key.usage, key.usage)] = KeyGoes::Nowhere;
        return TakenNewRun;
    }
    switch (route.goes) {
    case KeyGoes::Browser:
        return LeftToBrowser;
    case KeyGoes::Game:
        deliver(key.down ? MsgKeyDown : MsgKeyUp, route.code, keyMessageFlags(key.down, key.repeat));
        return Taken;
    case KeyGoes::SystemKey:
        deliver(key.down ? MsgSysKeyDown : MsgSysKeyUp, route.code, keyMessageFlags(key.down, key.repeat));
        return LeftToBrowser;
    case KeyGoes::Page:
        if (route.action == HostAction::Quit) {
            w.page.paused = false;
            deliver(MsgStylusDown);
        } else if (route.action == HostAction::Pause) {
            setPaused(!w.page.paused);
        } else if (applyHostAction(w.page, route.action)) {
            setSound(true);
        }
        return Taken;
    case KeyGoes::Nowhere:
        return Taken;
    }
    return Taken;
}

// The colour-blind marks on and off; from the next frame drawn.
EMSCRIPTEN_KEEPALIVE void wobblixSetMarks(int on)
{
    showMarks(on != 0);
}

// The page's own pause, for a dialog over the game.
EMSCRIPTEN_KEEPALIVE void wobblixSetPaused(int paused)
{
    if (w.running)
        setPaused(paused != 0);
}

// The touch buttons for pause and sound: 0 pause and play on, 1 sound off
// and on. They work as the keys do.
EMSCRIPTEN_KEEPALIVE void wobblixHostButton(int which)
{
    if (which == 0 && w.running) {
        setPaused(!w.page.paused);
    } else if (which == 1) {
        applyHostAction(w.page, HostAction::Mute);
        setSound(true);
    }
}

// The player's own keys, as the page keeps them: the text of a [keys]
// section, keys by KeyboardEvent.code. Each bad line is told to the page and
// left out. Answers how many there were.
EMSCRIPTEN_KEEPALIVE int wobblixSetKeys(const char* text, int size)
{
    std::vector<KeyMapComplaint> complaints;
    setPageKeys(w.page, std::string_view(text, size > 0 ? static_cast<size_t>(size) : 0), complaints);
    for (const KeyMapComplaint& c : complaints)
        jsKeyComplaint(c.line, c.what.c_str());
    return static_cast<int>(complaints.size());
}

// For the page's list of keys: each action's name as the section writes it,
// and the key that does it now ("" for none). role: a KeyRole.
EMSCRIPTEN_KEEPALIVE const char* wobblixKeyRoleName(int role)
{
    return keyRoleName(static_cast<KeyRole>(role));
}
EMSCRIPTEN_KEEPALIVE const char* wobblixKeyLabel(int role)
{
    static std::string label;
    label = keyLabelFor(w.page.keys, static_cast<KeyRole>(role));
    return label.c_str();
}

// Where the pointer is a finger: the tap guard and the words for a tap.
EMSCRIPTEN_KEEPALIVE void wobblixSetTouch(int touch)
{
    w.touch = touch != 0;
    w.page.tap.setOn(w.touch);
}

// One of the touch buttons below the picture: the handheld's application
// buttons, by their codes.
EMSCRIPTEN_KEEPALIVE int wobblixButton(int down, int code)
{
    if (!w.running)
        return down ? TakenNewRun : Taken;
    if (!w.page.paused)
        deliver(down ? MsgKeyDown : MsgKeyUp, static_cast<uintptr_t>(code & 0xFF), keyMessageFlags(down != 0, false));
    return Taken;
}

// A pointer going down: button 0 the primary (mouse, finger, pen), 1 the
// middle, 2 the right one. On the picture the primary one is the tap, except
// on a paused game, where it plays on. With the tap guard on, a tap on a
// game, paused or not, only asks for a second one, and that one is the tap.
// nowMs: the page's clock.
EMSCRIPTEN_KEEPALIVE int wobblixPointer(int button, int onPicture, double nowMs)
{
    if (!w.running)
        return button == 0 ? TakenNewRun : LeftToBrowser;
    if (button == 0 && onPicture && w.page.tap.on() && game.screenState == Playing) {
        const uint64_t nowUs = static_cast<uint64_t>(nowMs * 1000.0);
        if (!w.page.tap.passes(true, nowUs)) {
            jsSay(kTapAgainWords, w.page.tap.msUntilChange(nowUs));
            return Taken;
        }
        w.page.paused = false;
        deliver(MsgStylusDown);
        return Taken;
    }
    if (w.page.paused) {
        if (button != 0 || !onPicture)
            return LeftToBrowser;
        setPaused(false);
        return Taken;
    }
    switch (button) {
    case 0:
        if (!onPicture)
            return LeftToBrowser;
        deliver(MsgStylusDown);
        return Taken;
    case 1:
        deliver(MsgMiddleDown);
        return LeftToBrowser;
    case 2:
        deliver(MsgRightDown);
        return LeftToBrowser;
    default:
        return LeftToBrowser;
    }
}

// Messages of no interest to the game (pointer moves, focus, resizes), which
// still move the creatures' clocks as they do in every host.
EMSCRIPTEN_KEEPALIVE void wobblixMessage(uint32_t code)
{
    if (!w.page.paused)
        deliver(code);
}

// The page is going away (tab closed, another page opened): the way a tap
// ends the program, so a running game is recorded and saved.
EMSCRIPTEN_KEEPALIVE void wobblixLeave()
{
    w.page.paused = false;
    deliver(MsgStylusDown);
}

// How many of the last runs the page keeps besides those with a new best.
EMSCRIPTEN_KEEPALIVE int wobblixReplaysKept()
{
    return static_cast<int>(kReplaysKept);
}

EMSCRIPTEN_KEEPALIVE int wobblixScreenState()
{
    return game.screenState;
}

// The key table, for the page to turn KeyboardEvent.code into usages.
EMSCRIPTEN_KEEPALIVE int wobblixKeyPlaceCount()
{
    return static_cast<int>(keyPlaces().size());
}
EMSCRIPTEN_KEEPALIVE const char* wobblixKeyPlaceCode(int i)
{
    return keyPlaces()[static_cast<size_t>(i)].code;
}
EMSCRIPTEN_KEEPALIVE uint32_t wobblixKeyPlaceUsage(int i)
{
    return keyPlaces()[static_cast<size_t>(i)].usage;
}

// The sounds, as the RIFF files the program holds.
EMSCRIPTEN_KEEPALIVE int wobblixSoundCount()
{
    return kSoundCount;
}
EMSCRIPTEN_KEEPALIVE const uint8_t* wobblixSoundBytes(int i)
{
    return soundAsset(i).bytes;
}
EMSCRIPTEN_KEEPALIVE int wobblixSoundSize(int i)
{
    return static_cast<int>(soundAsset(i).size);
}

}  // extern "C"
