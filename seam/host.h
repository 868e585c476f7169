// The seam between the game and whatever runs it; it includes nothing of ours.
//
// The game, its drawing code and the shell are the same bytes in every host; a
// host (the desktop program, the headless sim, the web page, a test fake) fills
// one `Host` with its functions, by name, and installs it before it starts the
// shell. Every function is called on the game's one thread. None of them may
// call back into the game, except getMessage's caller dispatching what it
// returns.
#pragma once

#include <cstdint>

// Window messages, by the codes the game was written against. The game takes
// the first group; the rest go to default processing, and a host delivers
// them all the same, since every message moves the creatures' clocks.
enum MessageCode : uint32_t {
    MsgDestroy = 0x0002,
    MsgPaint = 0x000F,
    MsgClose = 0x0010,
    MsgKeyDown = 0x0100,
    MsgKeyUp = 0x0101,
    MsgTimer = 0x0113,
    MsgStylusDown = 0x0201,

    MsgMove = 0x0003,
    MsgSize = 0x0005,
    MsgSetFocus = 0x0007,
    MsgKillFocus = 0x0008,
    MsgQuit = 0x0012,  // what getMessage hands back once postQuit was called
    MsgShowWindow = 0x0018,
    MsgSysKeyDown = 0x0104,
    MsgSysKeyUp = 0x0105,
    MsgPointerMove = 0x0200,
    MsgStylusUp = 0x0202,
    MsgRightDown = 0x0204,
    MsgMiddleDown = 0x0207,
    MsgWheel = 0x020A,
};

struct Message {
    uint32_t code;
    uintptr_t wParam;  // key code, timer id, or the quit code of the last message
    intptr_t lParam;
};

enum class ScoreFileMode { Read, Write };

struct Host {
    // --- Start-up: appStart calls these once each, in this order ---

    // First of all: looks for a running instance of the game; if there is one,
    // asks it to show its window and answers true, and this process ends.
    bool (*findRunningInstance)();
    // Next: answers false when the window class cannot be registered (for a
    // desktop host: no display), and the program ends.
    bool (*registerWindowClass)();
    // After initGameState has loaded the best scores: makes the one window,
    // with the game's title (kWindowTitle), 240 x 296, still hidden. False
    // when there is none.
    bool (*createWindow)();
    // Right after createWindow: answers exactly 1 when the window is real.
    int (*checkWindow)();
    // After the back buffer exists: show the window, then paint it once.
    void (*showWindow)();
    void (*updateWindow)();

    // --- The message loop ---

    // Called by appStart with 40 ms, and by the tick guard whenever it
    // lengthens the period: (re)arms the one periodic timer.
    void (*setTimer)(uint32_t periodMs);
    // Called by appMain's loop (hosts that deliver messages themselves never
    // need it): waits for the next message. Answers 1 for a message to
    // dispatch; any other answer ends the loop, and after postQuit
    // `out->wParam` holds the quit code.
    int (*getMessage)(Message* out);
    // Called by the event handler for every message the game does not take.
    intptr_t (*defaultProcessing)(const Message& message);
    // Called by the event handler after a tap and on destroy: the next
    // getMessage ends the loop with this code.
    void (*postQuit)(int code);

    // --- Drawing: TickDriver calls these once per tick that it draws ---

    // Before the screen's handler draws: the window's drawing context for
    // this tick; false when it cannot be had, and nothing is drawn.
    bool (*getDrawingContext)();
    // After presentFrame: the frame is over.
    void (*releaseDrawingContext)();
    // From presentFrame: copies the top-left width x height pixels of the
    // back buffer (80,640 bytes, bottom row first) to the window at
    // (destX, destY); the window clips what falls outside it.
    void (*copyToWindow)(const uint8_t* backBuffer, int destX, int destY, int width, int height);

    // --- Sound ---

    // From a key on a picture screen or a menu ("SOUND01") and from the cell
    // pass of a game frame ("SOUND02"): starts the named sound and returns at
    // once. With dropIfBusy, a request made while a sound plays is given up.
    void (*playSound)(const char* name, bool dropIfBusy);

    // --- The best-scores file, as a byte stream ---

    // From loadHighScores at start-up (Read) and saveHighScores after every
    // FinalScores tick and a tap during a game (Write). Read: the saved file,
    // if any. Write: a fresh, empty file that becomes the saved one when it
    // is closed.
    bool (*openScoreFile)(ScoreFileMode mode);
    // The next byte, or -1 past the end.
    int (*readScoreByte)();
    void (*writeScoreByte)(uint8_t byte);
    // Once after the last byte; for Write, this is where the save happens.
    void (*closeScoreFile)();
};

// Installs the host that every later call goes through. Called once by a host
// before it starts the shell; tests may install a new one between cases.
void installHost(const Host* host);
const Host& host();
