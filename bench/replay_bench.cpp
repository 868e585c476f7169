// What recording costs the game: the work at each message, and one write of
// ten seconds of play to the replay's file.
#include <benchmark/benchmark.h>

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

}  // namespace
