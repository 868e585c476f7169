// The board's verdict: how many ticks of a replay it plays a second, once the
// replay is read.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "replay/rule.h"
#include "replay/verdict.h"

namespace {

std::vector<Command> commandsOf(const std::string& text)
{
    std::istringstream in(text);
    std::vector<Command> commands;
    ScriptError error;
    if (!readReplay(in, commands, error))
        std::abort();
    return commands;
}

// Keys at random between short runs of ticks, as a player's replay looks.
std::string playedReplay(uint64_t ticks)
{
    static const char* const kKeys[] = {"0x25", "0x27", "0x26", "0x28", "0x20", "0xC1"};
    std::mt19937 rng(5);
    std::string text;
    for (uint64_t t = 0; t < ticks;) {
        const uint64_t run = 1 + rng() % 12;
        text += "tick " + std::to_string(run) + "\n";
        t += run;
        const char* key = kKeys[rng() % 6];
        text += std::string("down ") + key + "\nup " + key + "\n";
    }
    return text;
}

void runVerdict(benchmark::State& state, const std::vector<Command>& commands)
{
    uint64_t ticks = 0;
    for (auto _ : state) {
        const VerdictResult result = verdictOfCommands(commands);
        ticks += result.verdict.ticks;
        benchmark::DoNotOptimize(result.verdict.count);
    }
    state.SetItemsProcessed(static_cast<int64_t>(ticks));
}

void BM_VerdictIdleTicks(benchmark::State& state)
{
    runVerdict(state, commandsOf("tick 100000\n"));
}
BENCHMARK(BM_VerdictIdleTicks)->Unit(benchmark::kMillisecond);

void BM_VerdictPlayedTicks(benchmark::State& state)
{
    runVerdict(state, commandsOf(playedReplay(100000)));
}
BENCHMARK(BM_VerdictPlayedTicks)->Unit(benchmark::kMillisecond);

}  // namespace
