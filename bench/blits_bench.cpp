// The four copies into the back buffer, and one whole picture-screen tick.
#include <benchmark/benchmark.h>

#include "game/game_state.h"
#include "shell/screens.h"
#include "render/assets.h"
#include "render/back_buffer.h"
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
