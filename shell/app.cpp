#include "shell/app.h"

#include "game/game_state.h"
#include "render/back_buffer.h"
#include "shell/screens.h"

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

int appMain()
{
    if (!appStart())
        return 0;
    Message message{};
    while (host().getMessage(&message) == 1)
        appStep(message);
    return static_cast<int>(message.wParam);
}

intptr_t windowProc(const Message& message)
{
    // Every message of any kind moves both clocks, before the game looks at
    // it: a pointer moving over the window makes the creatures bob and look
    // about faster, as they always have.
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
