// What a `shot` costs: the PNG of a Playing window written the quick way
// against the small way in turns within one run, and the sim's own `shot`
// command, run as a whole process.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/desktop/png_io.h"
#include "shell/window.h"
#include "tests/support/run_process.h"

namespace {

// Into a game, two thousand ticks on: a well two thirds full under the
// falling piece, the score line, the preview and the column of next pieces.
const std::string kToPlaying =
    "tick 11\npress space\ntick 11\npress space\ntick 11\npress space\ntick 11\ndown left\ntick 13\n"
    "down left\ntick 2000\ncheck screenState 5\n";

// The window at that moment, as the sim's own `shot` shows it.
bool playingWindowRgb(const TempDir& dir, std::vector<uint8_t>& rgb, std::string& error)
{
    const std::string path = (dir / "window.png").string();
    const ProcessResult r = runProcess({WOBBLIX_SIM}, kToPlaying + "shot " + path + "\n");
    if (r.exitCode != 0) {
        error = "wobblix-sim failed: " + r.err;
        return false;
    }
    int width = 0, height = 0;
    return readRgbPng(path, width, height, rgb, error);
}

using Clock = std::chrono::steady_clock;

// `ratio` is quick over small; the byte counts are the two files' sizes.
void BM_ShotPngQuickOverSmall(benchmark::State& state)
{
    TempDir dir;
    std::vector<uint8_t> rgb;
    std::string error;
    if (!playingWindowRgb(dir, rgb, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::string quick = (dir / "quick.png").string();
    const std::string small = (dir / "small.png").string();
    Clock::duration quickTime{}, smallTime{};
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        const bool wroteQuick = writeRgbPng(quick, kWindowWidth, kWindowHeight, rgb, error, PngEffort::Quick);
        const Clock::time_point t1 = Clock::now();
        const bool wroteSmall = writeRgbPng(small, kWindowWidth, kWindowHeight, rgb, error, PngEffort::Small);
        const Clock::time_point t2 = Clock::now();
        if (!wroteQuick || !wroteSmall) {
            state.SkipWithError(error.c_str());
            return;
        }
        quickTime += t1 - t0;
        smallTime += t2 - t1;
    }
    const double runs = static_cast<double>(state.iterations());
    const double quickMs = std::chrono::duration<double, std::milli>(quickTime).count() / runs;
    const double smallMs = std::chrono::duration<double, std::milli>(smallTime).count() / runs;
    state.counters["quick_ms"] = quickMs;
    state.counters["small_ms"] = smallMs;
    state.counters["ratio"] = quickMs / smallMs;
    state.counters["quick_bytes"] = static_cast<double>(std::filesystem::file_size(quick));
    state.counters["small_bytes"] = static_cast<double>(std::filesystem::file_size(small));
}
BENCHMARK(BM_ShotPngQuickOverSmall)->Unit(benchmark::kMillisecond);

// The sim with 200 shots of a Playing window, each replacing the last file,
// against the same run with one: `shot_ms` is the cost of one more shot.
void BM_SimShotPlaying(benchmark::State& state)
{
    constexpr int kShots = 200;
    TempDir dir;
    std::string script = kToPlaying;
    const std::string shot = "shot " + (dir / "shot.png").string() + "\n";
    writeFileBytes(dir / "one.sim", script + shot);
    for (int i = 0; i < kShots; ++i)
        script += shot;
    writeFileBytes(dir / "many.sim", script);
    Clock::duration many{}, one{};
    auto run = [&](const char* name, Clock::duration& total) {
        const Clock::time_point start = Clock::now();
        const ProcessResult r = runProcess({WOBBLIX_SIM, (dir / name).string()});
        total += Clock::now() - start;
        return r;
    };
    for (auto _ : state) {
        const ProcessResult a = run("many.sim", many);
        const ProcessResult b = run("one.sim", one);
        if (a.exitCode != 0 || b.exitCode != 0) {
            state.SkipWithError(("wobblix-sim failed: " + a.err + b.err).c_str());
            return;
        }
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["shot_ms"] =
        std::chrono::duration<double, std::milli>(many - one).count() / runs / (kShots - 1);
}
BENCHMARK(BM_SimShotPlaying)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
