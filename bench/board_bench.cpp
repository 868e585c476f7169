// The board's cost of one post: a 10-minute game checked the way a post is,
// in a child process of its own, on one core.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/board/verifier.h"
#include "tests/support/sim_games.h"

namespace {

void BM_BoardVerifyTenMinuteGame(benchmark::State& state)
{
    // 15,000 ticks of 40 ms, keys at random as a player's replay has them.
    const std::string replay = replayText(randomReplay(2027, 15000));
    Verifier verifier(WOBBLIX_BOARD, VerifierLimits{.atOnce = 1});
    for (auto _ : state) {
        CheckedReplay checked;
        std::string why;
        bool busy = false;
        if (!verifier.verify(replay, checked, why, busy) || !checked.accepted)
            state.SkipWithError(("the replay was refused: " + why + checked.refusal).c_str());
        benchmark::DoNotOptimize(checked.games.size());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("items/s = verifications a second");
}
BENCHMARK(BM_BoardVerifyTenMinuteGame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
