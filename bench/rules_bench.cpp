// The rules of one Playing frame without its drawing, on a crowded well, and
// the whole frame as it runs when no pixel is written.
#include <benchmark/benchmark.h>

#include <cstring>

#include "game/game_state.h"
#include "game/playfield.h"
#include "render/back_buffer.h"
#include "shell/screens.h"
#include "tests/support/fake_host.h"
#include "tests/support/well_text.h"

namespace {

// Columns of mixed colours with gaps for creatures to roll into, and two
// columns that hold triples.
const WellText kDenseWell = {
    "1.2.3.4", ".5.0.1.", "2.3.4.5", "0.1.2.3", "4450124", "1431203", "2421543", "3415213",
};

CellCode denseField[kPlayfieldCells];

void prepare()
{
    installFakeHost();
    initGameState();
    game.screenState = Playing;
    game.gameType = 2;
    game.fallStep = 3;
    game.moveDelay = 5;
    setWell(kDenseWell);
    std::memcpy(denseField, game.playfield, sizeof denseField);
}

void resetWell()
{
    std::memcpy(game.playfield, denseField, sizeof denseField);
}

void BM_SettleDense(benchmark::State& state)
{
    prepare();
    for (auto _ : state) {
        resetWell();
        settleDiagonally();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SettleDense);

// Two triples a frame: 600 single points dominate.
void BM_ClearTriplesDense(benchmark::State& state)
{
    prepare();
    for (auto _ : state) {
        resetWell();
        clearTriples();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ClearTriplesDense);

void BM_AdvanceFallAndSpawn(benchmark::State& state)
{
    prepare();
    for (auto _ : state) {
        resetWell();
        game.fallingPiece = FallingPiece{2, 0, 3, 21};
        advanceFall();  // into row 1
        game.fallingPiece.dropOffset = 21;
        advanceFall();  // lands on row 2's creature, 10 points, next piece
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_AdvanceFallAndSpawn);

void BM_ApplySideMoves(benchmark::State& state)
{
    prepare();
    for (auto _ : state) {
        game.fallingPiece = FallingPiece{2, 1, 3, 0};
        game.leftCountdown = 1;
        applySideMoves();
        game.rightCountdown = 1;
        applySideMoves();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ApplySideMoves);

// The four rule steps of a frame, in their order, on the crowded well.
void BM_RulesOfOneFrame(benchmark::State& state)
{
    prepare();
    for (auto _ : state) {
        resetWell();
        game.fallingPiece = FallingPiece{2, 1, 3, 21};
        game.leftCountdown = 1;
        advanceFall();
        settleDiagonally();
        clearTriples();
        applySideMoves();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RulesOfOneFrame);

// The frame's every step with the drawing's pixels left out, as a replay is
// checked: on the crowded well (1) and on an empty one (0), in the Christmas
// game.
void BM_PlayingFrameWithoutPixels(benchmark::State& state)
{
    prepare();
    game.christmas = 1;
    if (state.range(0) == 0)
        for (CellCode& cell : denseField)
            cell = kEmpty;
    writePixels(false);
    for (auto _ : state) {
        resetWell();
        game.fallingPiece = FallingPiece{2, 1, 3, 0};
        runGameFrame();
        benchmark::ClobberMemory();
    }
    writePixels(true);
}
BENCHMARK(BM_PlayingFrameWithoutPixels)->Arg(0)->Arg(1)->ArgName("crowded");

}  // namespace
