// A whole Playing frame at its most crowded (every cell taken, every creature
// with eyes, the piece, the preview, the score line and the snow), its drawing
// steps one by one, and a plain copy of the buffer's 80,640 bytes to measure
// them against.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "bench/buffer_copy.h"
#include "game/game_state.h"
#include "game/playfield.h"
#include "shell/screens.h"
#include "render/back_buffer.h"
#include "render/blit_kernels.h"
#include "render/frame.h"
#include "tests/support/fake_host.h"

namespace {

void BM_Memcpy80640(benchmark::State& state)
{
    std::vector<uint8_t> from(kBufferBytes, 7);
    std::vector<uint8_t> to(kBufferBytes);
    for (auto _ : state)
        copyBuffer(to, from);
    state.SetBytesProcessed(state.iterations() * kBufferBytes);
}
BENCHMARK(BM_Memcpy80640);

// Rows 1..8 full, in pairs of one colour side by side so that eyes look
// left and right, with no vertical triple and nothing that can roll.
GameState crowdedGame()
{
    installFakeHost();
    for (CellCode& c : game.playfield)
        c = kEmpty;
    for (int r = 1; r <= 8; ++r)
        for (int c = 0; c < kColumns; ++c)
            game.playfield[r * kColumns + c] = (c / 2 + r) % 6;
    game.screenState = Playing;
    game.christmas = 1;
    game.fallStep = 3;
    game.fallingPiece = FallingPiece{2, 1, 3, 5};
    game.nextColour = 4;
    game.idleClock = 40;  // idle creatures look right
    for (int i = 0; i < kSnowFlakes; ++i)
        game.snowDepth[i] = (i * 37) % 224;
    return game;
}

// The frame changes the state it draws (clocks, snow, the piece), so every
// iteration starts again from the same crowded well; the restore is about a
// kilobyte and is timed with the frame.
void timeCrowdedFrames(benchmark::State& state)
{
    const GameState start = crowdedGame();
    for (auto _ : state) {
        game = start;
        runGameFrame();
        benchmark::ClobberMemory();
    }
}

void BM_PlayingFrameFullWellWithSnow(benchmark::State& state)
{
    timeCrowdedFrames(state);
}
BENCHMARK(BM_PlayingFrameFullWellWithSnow);

// The same frame with no pixel written: its rules, its clocks, the snow's
// steps and the restore. What the frame costs beyond this is the drawing.
void BM_PlayingFrameFullWellWithSnowNoPixels(benchmark::State& state)
{
    writePixels(false);
    timeCrowdedFrames(state);
    writePixels(true);
}
BENCHMARK(BM_PlayingFrameFullWellWithSnowNoPixels);

// The same with every creature wearing its colour-blind mark.
void BM_PlayingFrameFullWellWithSnowAndMarks(benchmark::State& state)
{
    showMarks(true);
    timeCrowdedFrames(state);
    showMarks(false);
}
BENCHMARK(BM_PlayingFrameFullWellWithSnowAndMarks);

// The frame as a multiple of the copy, both timed in turns within the same
// run, so that what the machine is doing meanwhile weighs on both alike.
// `ratio` is the figure to go by; the argument picks the set of blit loops.
void BM_PlayingFrameOverMemcpy(benchmark::State& state)
{
    int count = 0;
    const BlitKernels* const* sets = availableKernels(count);
    const std::string before = blitKernelsName();
    if (state.range(0) >= count) {
        state.SkipWithError("this CPU has no such set of loops");
        return;
    }
    useBlitKernels(sets[state.range(0)]->name);
    state.SetLabel(sets[state.range(0)]->name);
    std::vector<uint8_t> from(kBufferBytes, 7);
    std::vector<uint8_t> to(kBufferBytes);
    const GameState start = crowdedGame();
    constexpr int kRounds = 64;
    using Clock = std::chrono::steady_clock;
    Clock::duration copying{}, framing{};
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        for (int i = 0; i < kRounds; ++i)
            copyBuffer(to, from);
        const Clock::time_point t1 = Clock::now();
        for (int i = 0; i < kRounds; ++i) {
            game = start;
            runGameFrame();
            benchmark::ClobberMemory();
        }
        const Clock::time_point t2 = Clock::now();
        copying += t1 - t0;
        framing += t2 - t1;
    }
    const double runs = static_cast<double>(state.iterations()) * kRounds;
    const double copyNs = std::chrono::duration<double, std::nano>(copying).count() / runs;
    const double frameNs = std::chrono::duration<double, std::nano>(framing).count() / runs;
    state.counters["memcpy_ns"] = copyNs;
    state.counters["frame_ns"] = frameNs;
    state.counters["ratio"] = frameNs / copyNs;
    useBlitKernels(before.c_str());
}
BENCHMARK(BM_PlayingFrameOverMemcpy)->DenseRange(0, 3)->ArgName("loops");

void BM_FrameStepBackdrop(benchmark::State& state)
{
    game = crowdedGame();
    for (auto _ : state) {
        drawFrameBackdrop();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FrameStepBackdrop);

void BM_FrameStepCellPass(benchmark::State& state)
{
    const GameState start = crowdedGame();
    for (auto _ : state) {
        game = start;
        drawAndAdvanceCells();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FrameStepCellPass);

// The backdrop and the cell pass as the frame runs them: in one go.
void BM_FrameStepBackdropAndCells(benchmark::State& state)
{
    const GameState start = crowdedGame();
    for (auto _ : state) {
        game = start;
        drawBackdropAndCells();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FrameStepBackdropAndCells);

void BM_FrameStepScoreLine(benchmark::State& state)
{
    game = crowdedGame();
    for (auto _ : state) {
        drawScoreLine();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FrameStepScoreLine);

void BM_FrameStepSnow(benchmark::State& state)
{
    game = crowdedGame();
    for (auto _ : state) {
        moveAndDrawSnow();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FrameStepSnow);

}  // namespace
