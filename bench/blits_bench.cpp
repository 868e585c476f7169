// The four copies into the back buffer, and one whole picture-screen tick.
#include <benchmark/benchmark.h>

#include "game/game_state.h"
#include "shell/screens.h"
#include "render/assets.h"
#include "render/back_buffer.h"
#include "render/blit_kernels.h"
#include "shell/window.h"
#include "tests/support/fake_host.h"

namespace {

void BM_DrawPicture(benchmark::State& state)
{
    for (auto _ : state) {
        drawPicture(picture(TitlePicture));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 64800);
}
BENCHMARK(BM_DrawPicture);

void BM_OverlayPicture(benchmark::State& state)
{
    for (auto _ : state) {
        overlayPicture(picture(GameOverPicture));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 64800);
}
BENCHMARK(BM_OverlayPicture);

void BM_DrawBackdrop(benchmark::State& state)
{
    for (auto _ : state) {
        drawBackdrop(picture(PlayfieldBackdrop));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 63120);
}
BENCHMARK(BM_DrawBackdrop);

void BM_DrawSprite(benchmark::State& state)
{
    for (auto _ : state) {
        drawSprite(sprite(RedCreature), 80, 115);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawSprite);

// A Title tick as the sim runs it: the picture, then the whole copy out.
void BM_PictureScreenTick(benchmark::State& state)
{
    installFakeHost();
    initGameState();
    createBackBuffer();
    for (auto _ : state) {
        game.screenState = Title;
        game.stateTicks = 10;
        fakeHost().presents.clear();
        TickDriver();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PictureScreenTick);

}  // namespace

namespace {

// The copy to the window as the sim and the desktop make it on most Playing
// ticks (the well and its score) and on the others (the whole picture), on
// every set of loops.
void BM_CopyToWindow(benchmark::State& state)
{
    int count = 0;
    const BlitKernels* const* sets = availableKernels(count);
    if (state.range(0) >= count) {
        state.SkipWithError("this CPU has no such set of loops");
        return;
    }
    const std::string before = blitKernelsName();
    useBlitKernels(sets[state.range(0)]->name);
    state.SetLabel(sets[state.range(0)]->name);
    static uint8_t window[kWindowPixels];
    const int width = static_cast<int>(state.range(1));
    const int height = width == 180 ? 250 : 320;
    for (auto _ : state) {
        copyBufferToWindow(window, backBuffer, 0, kWindowTop, width, height);
        benchmark::ClobberMemory();
    }
    useBlitKernels(before.c_str());
}
BENCHMARK(BM_CopyToWindow)->ArgsProduct({{0, 1, 2, 3}, {180, 240}})->ArgNames({"loops", "width"});

}  // namespace
