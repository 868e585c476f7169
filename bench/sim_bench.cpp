// wobblix-sim as a whole process: a one-hour replay with keys, with and
// without a GIF of it, a GIF of its last 30 seconds, and the rate of ticks
// while a game is on and while a picture screen is held, with the window
// left alone (nothing looks at it) and kept. Each reports ticks_per_s
// besides its time; the GIFs their size.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "bench/buffer_copy.h"
#include "tests/support/run_process.h"

namespace {

constexpr const char* kToPlaying =
    "tick 11\npress space\ntick 11\npress space\ntick 11\npress space\ntick 11\ndown left\ntick 13\ndown left\n";

// An hour of play at 25 ticks a second: a key every few ticks, left and right
// at random, which also skips the picture screens and picks option 1 or 2 in
// the menus whenever a game has ended.
std::string hourReplay(uint64_t& ticks)
{
    std::string script = kToPlaying;
    ticks = 57;
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    while (ticks < 90000) {
        const uint64_t wait = 1 + next() % 12;
        script += "tick " + std::to_string(wait) + "\n";
        ticks += wait;
        script += next() % 2 ? "press left\n" : "press right\n";
    }
    return script + "check ticks " + std::to_string(ticks) + "\n";
}

// A game kept going: the well is emptied every 1000 ticks, long before it
// can fill.
std::string playingTicks(uint64_t ticks)
{
    std::string script = kToPlaying;
    for (uint64_t done = 0; done < ticks; done += 1000) {
        script += "tick 1000\n";
        for (int cell = 0; cell < 80; ++cell)
            script += "set cell " + std::to_string(cell / 7) + " " + std::to_string(cell % 7) + " 255\n";
    }
    return script + "check screenState 5\n";
}

// The title screen, held by setting its clock back before it times out.
std::string pictureTicks(uint64_t ticks)
{
    std::string script = "set screenState 2\n";
    for (uint64_t done = 0; done < ticks; done += 40)
        script += "set stateTicks 0\ntick 40\n";
    return script + "check screenState 2\n";
}

struct Looking {
    std::string gifLine;  // `gif` arguments after the path, or none
    bool shotAtEnd = false;
};

// Everything the sim writes stays in the benchmark's own temp folder.
void runSim(benchmark::State& state, std::string script, uint64_t ticks, const Looking& looking = {})
{
    TempDir dir;
    const std::string path = (dir / "script.sim").string();
    if (!looking.gifLine.empty())
        script = "gif " + (dir / "replay.gif").string() + looking.gifLine + "\n" + script;
    if (looking.shotAtEnd)
        script += "shot " + (dir / "end.png").string() + "\n";
    writeFileBytes(path, script);
    double seconds = 0, copyNs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const ProcessResult r = runProcess({WOBBLIX_SIM, path});
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (r.exitCode != 0) {
            state.SkipWithError(("wobblix-sim failed: " + r.err).c_str());
            break;
        }
        state.SetIterationTime(took.count());
        seconds += took.count();
        const double copy = quickestBufferCopyNs(16);
        copyNs = copyNs == 0 || copy < copyNs ? copy : copyNs;
    }
    if (seconds > 0) {
        const double rate = static_cast<double>(ticks * state.iterations()) / seconds;
        state.counters["ticks_per_s"] = benchmark::Counter(rate);
        // The copy timed between the runs stands for the machine: the rate
        // as a machine whose copy takes 1.75 us would show it.
        state.counters["memcpy_ns"] = copyNs;
        state.counters["ticks_per_s_at_1_75us"] = benchmark::Counter(rate * copyNs / 1750.0);
    }
    if (!looking.gifLine.empty() && seconds > 0)
        state.counters["megabytes"] = static_cast<double>(std::filesystem::file_size(dir / "replay.gif")) / 1e6;
}

void BM_SimReplayHour(benchmark::State& state)
{
    uint64_t ticks = 0;
    const std::string script = hourReplay(ticks);
    runSim(state, script, ticks);
}
BENCHMARK(BM_SimReplayHour)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SimReplayHourGif(benchmark::State& state)
{
    uint64_t ticks = 0;
    const std::string script = hourReplay(ticks);
    runSim(state, script, ticks, {.gifLine = " 1 2", .shotAtEnd = false});
}
BENCHMARK(BM_SimReplayHourGif)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The hour as the recorder writes it, a key's press as its down and its up.
std::string asReplay(const std::string& script)
{
    std::string replay;
    size_t at = 0;
    for (size_t end; (end = script.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = script.substr(at, end - at);
        if (line.compare(0, 6, "press ") == 0)
            replay += "down " + line.substr(6) + "\nup " + line.substr(6) + "\n";
        else
            replay += line + "\n";
    }
    return replay;
}

// The short form's GIF of the last 30 seconds before the hour's last game
// over, at scale 2: the replay played through once to find it, then again
// up to it, drawing, with 750 frames written.
void BM_SimGifLastThirtySeconds(benchmark::State& state)
{
    uint64_t ticks = 0;
    TempDir dir;
    writeFileBytes(dir / "hour.rep", asReplay(hourReplay(ticks)));
    const std::string gif = (dir / "last.gif").string();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const ProcessResult r = runProcess({WOBBLIX_SIM, "--gif", gif, "--last", "30", (dir / "hour.rep").string()});
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (r.exitCode != 0) {
            state.SkipWithError(("wobblix-sim failed: " + r.err).c_str());
            return;
        }
        state.SetIterationTime(took.count());
    }
    state.counters["megabytes"] = static_cast<double>(std::filesystem::file_size(gif)) / 1e6;
}
BENCHMARK(BM_SimGifLastThirtySeconds)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SimPlayingTicks(benchmark::State& state)
{
    constexpr uint64_t kTicks = 1000000;
    runSim(state, playingTicks(kTicks), kTicks);
}
BENCHMARK(BM_SimPlayingTicks)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_SimPictureTicks(benchmark::State& state)
{
    constexpr uint64_t kTicks = 1000000;
    runSim(state, pictureTicks(kTicks), kTicks);
}
BENCHMARK(BM_SimPictureTicks)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// The same with a `shot` at the end: the window is then kept up to date on
// every present, as whenever a script looks at it.
void BM_SimPlayingTicksWindowKept(benchmark::State& state)
{
    constexpr uint64_t kTicks = 1000000;
    runSim(state, playingTicks(kTicks), kTicks, {.gifLine = {}, .shotAtEnd = true});
}
BENCHMARK(BM_SimPlayingTicksWindowKept)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_SimPictureTicksWindowKept(benchmark::State& state)
{
    constexpr uint64_t kTicks = 1000000;
    runSim(state, pictureTicks(kTicks), kTicks, {.gifLine = {}, .shotAtEnd = true});
}
BENCHMARK(BM_SimPictureTicksWindowKept)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
