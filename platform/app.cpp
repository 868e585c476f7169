/*
 * Runs the program's shell on top of the installed Host: start-up first, then one windowProc call
 * for each message. A timer message goes to TickDriver, while the guard, begin, present and end
 * functions are the steps of a frame, tied together by game.busy. installHost has to come before
 * the rest, since host() dereferences the pointer it stores.
 */
#include "platform/app.h"

#include <cstring>

#include "game/game_state.h"
#include "game/screens.h"
#include "render/back_buffer.h"

namespace {

const Host* installed = nullptr;

constexpr uint32_t kGuardStepMs = 5;

}  // namespace

void installHost(const Host* h)
{
    installed = h;
}

const Host& host()
{
    return *installed;
}

int appMain()
{
    if (!appStart())
        return 0;
    Message message{};
    while (host().getMessage(&message) == 1)
        appStep(message);
    return static_cast<int>(message.wParam);
}

bool appStart()
{
    if (host().findRunningInstance())
        return false;
    if (!host().registerWindowClass())
        return false;
    game.screenWidth = 240;
    game.screenHeight = 320;
    initGameState();
    if (!host().createWindow())
        return false;
    if (host().checkWindow() != 1)
        return false;
    createBackBuffer();
    host().showWindow();
    host().updateWindow();
    host().setTimer(game.tickPeriodMs);
    return true;
}

void appStep(const Message& message)
{
    windowProc(message);
}

intptr_t windowProc(const Message& message)
{
    // Both clocks advance on every message, keys and unknown codes included, so they count
    // messages rather than ticks.
    game.idleClock = wrapAdd(game.idleClock, 1);
    game.bobClock = wrapAdd(game.bobClock, 1);
    switch (message.code) {
    case MsgClose:
        return 0;
    case MsgDestroy:
        host().postQuit(0);
        return 0;
    case MsgKeyDown:
    case MsgKeyUp:
        handleKey(static_cast<uint8_t>(message.wParam & 0xFF));
        return 0;
    case MsgTimer:
        TickDriver();
        return 0;
    case MsgStylusDown:
        handleTap();
        host().postQuit(0);
        return 0;
    default:
        return host().defaultProcessing(message);
    }
}

bool frameGuardRefuses()
{
    if (game.busy == 0)
        return false;
    // A period of 40 becomes 45, and it grows again with each refused tick.
    game.tickPeriodMs += kGuardStepMs;
    host().setTimer(game.tickPeriodMs);
    return true;
}

bool beginFrame()
{
    game.busy = 1;
    if (!host().getDrawingContext()) {
        // Left at 1, this would make frameGuardRefuses turn down the next tick although no frame
        // is being drawn.
        game.busy = 0;
        return false;
    }
    return true;
}

void presentFrame()
{
    // In Playing, ticks 1 to 31 copy only 180 by 250 pixels; tick 0 and each multiple of 32 copy
    // the full 240 by 320.
    const bool partial = game.screenState == Playing && game.stateTicks != 0 && game.stateTicks % 32 != 0;
    if (partial)
        host().copyToWindow(backBuffer, 0, kWindowTop, 180, 250);
    else
        host().copyToWindow(backBuffer, 0, kWindowTop, 240, 320);
}

void endFrame()
{
    host().releaseDrawingContext();
    game.busy = 0;
}

void playSound(const char* name, bool dropIfBusy)
{
    host().playSound(name, dropIfBusy);
}

void copyBufferToWindow(uint8_t* window, const uint8_t* buffer, int destX, int destY, int width, int height)
{
    // Clip the block to both the buffer and the window once, then copy rows.
    int srcX = 0;
    // A destX of -10 with width 50 skips 10 source columns and leaves 40 to copy, starting at
    // window column 0.
    if (destX < 0) {
        srcX = -destX;
        destX = 0;
    }
    int columns = width - srcX;
    if (columns > kBufferWidth - srcX)
        columns = kBufferWidth - srcX;
    if (columns > kWindowWidth - destX)
        columns = kWindowWidth - destX;
    if (columns <= 0)
        return;
    for (int row = 0; row < height && row < kBufferHeight; ++row) {
        const int wy = destY + row;
        if (wy < 0)
            continue;
        if (wy >= kWindowHeight)
            break;
        // The buffer stores its bottom row first, so row 0 is its last kBufferWidth bytes, while
        // the window counts from the top.
        const uint8_t* src = buffer + (kBufferHeight - 1 - row) * kBufferWidth + srcX;
        std::memcpy(window + wy * kWindowWidth + destX, src, static_cast<size_t>(columns));
    }
}
