// What recording costs the game: the work at each message, and one write of
// ten seconds of play to the replay's file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "game/game_state.h"
#include "platform/desktop/replay_writer.h"
#include "shell/screens.h"
#include "tests/support/fake_host.h"

namespace fs = std::filesystem;

namespace {

struct Folder {
    Folder()
    {
        char name[] = "/tmp/wobblix-bench-XXXXXX";
        path = ::mkdtemp(name);
    }
    ~Folder() { fs::remove_all(path); }
    std::string path;
};

uint64_t fakeNowMs = 0;

bool openWriter(ReplayWriter& writer, const Folder& folder)
{
    installFakeHost();
    initGameState();
    ReplayWriter::Settings settings;
    settings.folder = folder.path;
    settings.program = "wobblix bench";
    settings.nowMs = [] { return fakeNowMs; };
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return writer.open(settings, local);
}

bool openOrSkip(benchmark::State& state, ReplayWriter& writer, const Folder& folder)
{
    if (openWriter(writer, folder))
        return true;
    state.SkipWithError("no replay file");
    return false;
}

// A tick as the desktop hands it out: the flush rules look at the message
// before, then the tick joins its run.
void BM_RecordATick(benchmark::State& state)
{
    Folder folder;
    ReplayWriter writer;
    if (!openOrSkip(state, writer, folder))
        return;
    const Message tick{MsgTimer, 1, 0};
    for (auto _ : state) {
        writer.beforeMessage();
        writer.delivered(tick);
    }
}
BENCHMARK(BM_RecordATick);

// Ten seconds of a busy game, 250 ticks with a key down and up every ten,
// and then the write they bring on.
void BM_WriteTenSeconds(benchmark::State& state)
{
    Folder folder;
    ReplayWriter writer;
    if (!openOrSkip(state, writer, folder))
        return;
    const Message tick{MsgTimer, 1, 0};
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 250; ++i) {
            writer.delivered(tick);
            if (i % 10 == 0) {
                writer.delivered(Message{MsgKeyDown, 0x25, 1});
                writer.delivered(Message{MsgKeyUp, 0x25, 1});
            }
        }
        fakeNowMs += 10000;
        state.ResumeTiming();
        writer.beforeMessage();
    }
}
BENCHMARK(BM_WriteTenSeconds);

// The start-up's look at a folder of many runs, each read for its start and
// best score: here none is old enough to go, so every pass does it all.
void BM_PruneAFullFolder(benchmark::State& state)
{
    Folder folder;
    const size_t runs = static_cast<size_t>(state.range(0));
    ReplayRecorder recorder;
    const uint8_t block[kScoreBlockBytes] = {};
    for (size_t i = 0; i < runs; ++i) {
        std::tm started{};
        started.tm_year = 126, started.tm_mday = 1, started.tm_min = static_cast<int>(i % 60);
        started.tm_hour = static_cast<int>(i / 60 % 24), started.tm_mon = static_cast<int>(i / 1440 % 12);
        char startedAt[40];
        std::strftime(startedAt, sizeof startedAt, "%Y-%m-%dT%H:%M:%S%z", &started);
        NewReplayFile file = createReplayFile(folder.path, started);
        recorder.begin("wobblix bench", startedAt, block);
        const std::string text = recorder.take() + "tick 1000\n";
        const bool written = file.fd >= 0 && ::write(file.fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        if (file.fd >= 0)
            ::close(file.fd);
        if (!written) {
            state.SkipWithError("cannot make the runs");
            return;
        }
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(pruneReplays(folder.path, runs));
}
BENCHMARK(BM_PruneAFullFolder)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
