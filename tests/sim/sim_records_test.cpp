// The sim's record of sounds and presents between dumps: it gives back
// exactly what it was given, in order, past its memory bound, and holds a
// steady run in a few bytes however long it lasts.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/sim/records.h"
#include "render/assets.h"
#include "tests/support/run_process.h"

namespace {

std::vector<PresentRecord> readBack(PresentLog& log)
{
    std::vector<PresentRecord> out;
    std::string why;
    EXPECT_TRUE(log.forEach([&](const PresentRecord& p) { out.push_back(p); }, why)) << why;
    return out;
}

void addAll(PresentLog& log, const std::vector<PresentRecord>& presents)
{
    std::string why;
    for (const PresentRecord& p : presents)
        ASSERT_TRUE(log.add(p.tick, p.width, p.height, why)) << why;
}

// A game's copies: fifteen of the well, then the whole window.
std::vector<PresentRecord> gamePattern(uint64_t first, int count)
{
    std::vector<PresentRecord> out;
    for (int i = 0; i < count; ++i)
        out.push_back(i % 16 == 15 ? PresentRecord{first + i, 240, 320} : PresentRecord{first + i, 180, 250});
    return out;
}

}  // namespace

TEST(SimRecords, PresentsComeBackInOrderPastTheMemoryBound)
{
    std::mt19937 random(5);
    std::vector<PresentRecord> presents;
    uint64_t tick = 1;
    // Sizes, gaps and ticks with two copies in them, at random: nothing to
    // run together or repeat, and megabytes of it.
    for (int i = 0; i < 300000; ++i) {
        tick += random() % 3;
        presents.push_back(PresentRecord{tick, static_cast<int>(random() % 300) - 20, static_cast<int>(random() % 400)});
    }
    const auto steady = gamePattern(tick + 5, 1000);
    presents.insert(presents.end(), steady.begin(), steady.end());
    PresentLog log;
    addAll(log, presents);
    EXPECT_GT(log.bytesKept(), 1u << 20) << "the case must reach past what memory holds";
    EXPECT_EQ(readBack(log), presents);

    log.clear();
    EXPECT_TRUE(readBack(log).empty());
    const auto after = gamePattern(7, 40);
    addAll(log, after);
    EXPECT_EQ(readBack(log), after) << "a log used again after clear";
}

TEST(SimRecords, SteadyRunsTakeNoMoreRoomTheLongerTheyLast)
{
    for (const int ticks : {1000, 1000000}) {
        PresentLog log;
        std::vector<PresentRecord> presents = gamePattern(1, ticks);
        presents.push_back(PresentRecord{static_cast<uint64_t>(ticks) + 3, 240, 320});
        addAll(log, presents);
        EXPECT_LT(log.bytesKept(), 32u) << ticks << " ticks";
        EXPECT_EQ(readBack(log), presents) << ticks << " ticks";
    }
}

TEST(SimRecords, SoundsComeBackWithTheirNames)
{
    struct Sound {
        uint64_t tick;
        int which;
        bool drop;
    };
    std::vector<Sound> sounds;
    for (int i = 0; i < 50000; ++i)
        sounds.push_back(Sound{static_cast<uint64_t>(i / 3), i % 7 == 0 ? -1 : i % kSoundCount, i % 5 == 0});
    SoundLog log;
    std::string why;
    for (const Sound& s : sounds)
        ASSERT_TRUE(log.add(s.tick, s.which, s.drop, why)) << why;
    size_t at = 0;
    ASSERT_TRUE(log.forEach(
        [&](const SoundRecord& r) {
            ASSERT_LT(at, sounds.size());
            const Sound& s = sounds[at++];
            EXPECT_EQ(r.tick, s.tick) << at;
            EXPECT_STREQ(r.name, s.which < 0 ? "?" : soundAsset(s.which).name) << at;
            EXPECT_EQ(r.dropIfBusy, s.drop) << at;
        },
        why))
        << why;
    EXPECT_EQ(at, sounds.size());
}

// The sim as a whole: a hundred times the ticks, no dump, the same memory.
TEST(SimRecords, TheSimsMemoryStaysFlatOverALongRun)
{
    auto peakKb = [](int ticks) {
        const ProcessResult r = runProcess({WOBBLIX_SIM, "--peak-memory"}, "tick " + std::to_string(ticks) + "\n");
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const std::string prefix = "wobblix-sim: peak resident size ";
        EXPECT_EQ(r.err.compare(0, prefix.size(), prefix), 0) << r.err;
        return std::stol(r.err.substr(prefix.size()));
    };
    const long shortRun = peakKb(5000);
    const long longRun = peakKb(500000);
    EXPECT_LT(longRun - shortRun, 1024) << "kB more for 495,000 more ticks";
}

// Through the sim: ticks without a drawing context leave gaps between the
// copies, so the record is long, irregular and kept past memory in a
// temporary file; the dump still lists every copy, on the tick it was made.
TEST(SimRecords, ALongIrregularRunComesBackWhole)
{
    std::string script;
    std::vector<uint64_t> copied;
    uint64_t tick = 0;
    uint32_t seed = 7;
    for (int i = 0; i < 40000; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int drawn = 1 + (seed >> 16) % 2;
        const int undrawn = 1 + (seed >> 20) % 4;
        script += "tick " + std::to_string(drawn) + "\nnodc " + std::to_string(undrawn) + "\n";
        for (int t = 0; t < drawn; ++t)
            copied.push_back(++tick);
        tick += undrawn;
    }
    const ProcessResult run = runProcess({WOBBLIX_SIM}, script + "dump -\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const nlohmann::json dump = nlohmann::json::parse(run.out);
    std::vector<uint64_t> got;
    for (const auto& present : dump["presents"])
        got.push_back(present[0].get<uint64_t>());
    EXPECT_EQ(got, copied);

    // Where no temporary file can be made, the run stops with the reason.
    const ProcessResult nowhere =
        runProcess({"/usr/bin/env", "TMPDIR=/nonexistent", WOBBLIX_SIM}, script + "dump -\n");
    EXPECT_EQ(nowhere.exitCode, 2);
    EXPECT_NE(nowhere.err.find(": cannot keep the presents since the last dump: No such file or directory\n"),
              std::string::npos)
        << nowhere.err;
}
