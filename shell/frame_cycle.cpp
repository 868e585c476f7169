#include "shell/frame_cycle.h"

#include "game/game_state.h"
#include "render/back_buffer.h"
#include "seam/host.h"
#include "shell/window.h"

namespace {

constexpr uint32_t kGuardStepMs = 5;

}  // namespace

bool frameGuardRefuses()
{
    if (game.busy == 0)
        return false;
    game.tickPeriodMs += kGuardStepMs;
    host().setTimer(game.tickPeriodMs);
    return true;
}

bool beginFrame()
{
    game.busy = 1;
    if (!host().getDrawingContext()) {
        game.busy = 0;
        return false;
    }
    return true;
}

void presentFrame()
{
    // The whole buffer goes out when a screen starts and every 32 state ticks
    // (16 timer ticks) of a game; in between only the well and its score.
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
