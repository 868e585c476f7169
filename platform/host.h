// The seam between the game and whatever runs it.
//
// The game, its drawing code and the shell above this file are the same bytes
// in every host; a host (the desktop program, the headless sim, a test fake)
// fills one `Host` with its functions and installs it before calling appMain.
// Every function is called on the game's one thread. None of them may call back
// into the game, except getMessage's caller dispatching what it returns.
#pragma once

#include <cstdint>

// Window messages, by the codes the game was written against.
enum MessageCode : uint32_t {
    MsgDestroy = 0x0002,
    MsgPaint = 0x000F,
    MsgClose = 0x0010,
    MsgKeyDown = 0x0100,
    MsgKeyUp = 0x0101,
    MsgTimer = 0x0113,
    MsgStylusDown = 0x0201,
};

struct Message {
    uint32_t code;
    uintptr_t wParam;  // key code, timer id, or the quit code of the last message
    intptr_t lParam;
};

enum class ScoreFileMode { Read, Write };

struct Host {
    // --- Start-up, in the order appMain calls them ---

    // Looks for a running instance of the game; if there is one, asks it to
    // show its window and answers true, and this process ends at once.
    bool (*findRunningInstance)();
    // Answers false when the window class cannot be registered.
    bool (*registerWindowClass)();
    // Makes the one window, titled "Wobblix V3.1", 240 x 296, still hidden.
    // Answers false when there is none.
    bool (*createWindow)();
    // Answers exactly 1 when the new window is a real window.
    int (*checkWindow)();
    void (*showWindow)();
    void (*updateWindow)();

    // --- The message loop ---

    // (Re)arms the one periodic timer; setting it again replaces the period.
    void (*setTimer)(uint32_t periodMs);
    // Waits for the next message. Answers 1 for a message to dispatch; any
    // other answer ends the loop (after postQuit, `out->wParam` holds the code).
    int (*getMessage)(Message* out);
    // What the platform does with a message the game does not take.
    intptr_t (*defaultProcessing)(const Message& message);
    // The next getMessage ends the loop with this code.
    void (*postQuit)(int code);

    // --- Drawing, once per tick ---

    // The window's drawing context for this tick; false when it cannot be had.
    bool (*getDrawingContext)();
    void (*releaseDrawingContext)();
    // Copies the top-left width x height pixels of the back buffer (80,640
    // bytes, bottom row first) to the window at (destX, destY); the window
    // clips what falls outside it.
    void (*copyToWindow)(const uint8_t* backBuffer, int destX, int destY, int width, int height);

    // --- Sound ---

    // Starts the named sound ("SOUND01".."SOUND05") and returns at once. With
    // dropIfBusy, a request made while a sound plays is given up.
    void (*playSound)(const char* name, bool dropIfBusy);

    // --- The best-scores file, as a byte stream ---

    // Read: the saved file, if any. Write: a fresh, empty file that becomes the
    // saved one when it is closed.
    bool (*openScoreFile)(ScoreFileMode mode);
    // The next byte, or -1 past the end.
    int (*readScoreByte)();
    void (*writeScoreByte)(uint8_t byte);
    void (*closeScoreFile)();
};

// Installs the host that every later call goes through. Called once, before
// appMain; tests may install a new one between cases.
void installHost(const Host* host);
const Host& host();
