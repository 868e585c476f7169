// Golden Playing frames: the real wobblix-sim draws them, and a test-side
// composer builds the expected bytes from the exported catalogue. Each frame
// is composed from the state dumped just before its tick.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/desktop/png_io.h"
#include "tests/frame/frame_composer.h"
#include "tests/support/run_process.h"

namespace fs = std::filesystem;
using nlohmann::json;
using composer::Catalogue;
using composer::ComposedFrame;
using composer::FrameInputs;

namespace {

struct Frames {
    std::vector<json> before, after;
    std::vector<std::string> buffers;
};

const Catalogue& catalogue()
{
    static std::unique_ptr<Catalogue> assets;
    if (!assets) {
        TempDir dir;
        const ProcessResult r = runProcess({WOBBLIX_SIM, "--export-assets", dir.path().string()});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        auto loaded = std::make_unique<Catalogue>();
        std::string error;
        EXPECT_TRUE(loaded->load(dir.path(), error)) << error;
        assets = std::move(loaded);
    }
    return *assets;
}

json readJson(const fs::path& path)
{
    return json::parse(readFileBytes(path));
}

// Runs the set-up, then for each frame: dump, one tick, dump, the raw buffer.
// `between` runs before every frame after the first.
Frames runFrames(const std::string& setup, int count, const TempDir& dir, const std::string& between = {})
{
    std::ostringstream script;
    script << "set screenState 5\n" << setup << "\n";
    for (int k = 0; k < count; ++k) {
        if (k > 0)
            script << between << "\n";
        const std::string n = std::to_string(k);
        script << "dump " << (dir / ("before" + n + ".json")).string() << "\n"
               << "tick\n"
               << "dump " << (dir / ("after" + n + ".json")).string() << "\n"
               << "raw " << (dir / ("frame" + n + ".raw")).string() << "\n";
    }
    const ProcessResult r = runProcess({WOBBLIX_SIM}, script.str());
    Frames frames;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    if (r.exitCode != 0)
        return frames;
    for (int k = 0; k < count; ++k) {
        const std::string n = std::to_string(k);
        frames.before.push_back(readJson(dir / ("before" + n + ".json")));
        frames.after.push_back(readJson(dir / ("after" + n + ".json")));
        frames.buffers.push_back(readFileBytes(dir / ("frame" + n + ".raw")));
    }
    return frames;
}

int32_t plusOne(const json& v)
{
    return static_cast<int32_t>(static_cast<uint32_t>(v.get<int64_t>()) + 1u);
}

// The tick's message raises idleClock and bobClock before the frame; the piece
// and preview are drawn as the drop step leaves them, which is how the frame
// ends when no sideways move is pending.
FrameInputs inputsFor(const json& before, const json& after)
{
    FrameInputs in;
    in.christmas = after["christmas"];
    in.backdropIndex = after["backdropIndex"];
    for (int i = 0; i < 80; ++i)
        in.cells[i] = before["playfield"][i];
    in.idleClock = plusOne(before["idleClock"]);
    in.bobClock = plusOne(before["bobClock"]);
    in.vanishClock = before["vanishClock"];
    in.snowMix = before["snowMix"];
    for (int i = 0; i < 32; ++i)
        in.snowDepth[i] = before["snowDepth"][i];
    in.gameOver = before["gameOver"];
    in.pieceColour = after["fallingPiece"]["colour"];
    in.pieceRow = after["fallingPiece"]["row"];
    in.pieceColumn = after["fallingPiece"]["column"];
    in.pieceDrop = after["fallingPiece"]["dropOffset"];
    in.nextColour = after["nextColour"];
    return in;
}

// The frame's bytes and what its own steps leave behind in the state.
ComposedFrame checkFrame(const Frames& frames, int k, const std::string& label)
{
    const json& before = frames.before[k];
    const json& after = frames.after[k];
    EXPECT_EQ(before["leftCountdown"], 0);
    EXPECT_EQ(before["rightCountdown"], 0);
    EXPECT_EQ(after["screenState"], 5) << label << ": the game must not end in a golden frame";

    const ComposedFrame f = composer::compose(inputsFor(before, after), catalogue());
    const std::string where = label + " frame " + std::to_string(k + 1);
    const std::string diff = composer::compareFrame(f.canvas, frames.buffers[k], catalogue(), where);
    EXPECT_TRUE(diff.empty()) << diff;

    EXPECT_EQ(after["idleClock"], f.idleClock) << where;
    EXPECT_EQ(after["bobClock"], f.bobClock) << where;
    EXPECT_EQ(after["vanishClock"], f.vanishClock) << where;
    EXPECT_EQ(after["snowMix"], f.snowMix) << where;
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(after["snowDepth"][i], f.snowDepth[i]) << where << ", flake " << i + 1;
    int vanishSounds = 0;
    for (const json& s : after["sounds"]) {
        EXPECT_EQ(s[1], "SOUND02") << where;
        EXPECT_EQ(s[2], false) << where;
        ++vanishSounds;
    }
    EXPECT_EQ(vanishSounds, f.vanishSounds) << where;
    return f;
}

std::string cell(int r, int c, int code)
{
    return "set cell " + std::to_string(r) + " " + std::to_string(c) + " " + std::to_string(code) + "\n";
}

// A crowded well from a fixed seed: four colours so that neighbours match
// often, a few holes and a few vanishing cells.
std::string denseWell()
{
    std::string s;
    uint32_t seed = 12345;
    for (int r = 1; r <= 8; ++r)
        for (int c = 0; c < 7; ++c) {
            seed = seed * 1103515245u + 12345u;
            const uint32_t roll = (seed >> 16) % 20;
            const int code = roll < 2 ? 255 : roll == 2 ? 215 + 2 * int((seed >> 8) % 20) : int(roll % 4);
            s += cell(r, c, code);
        }
    return s;
}

struct Overlay {
    int frame, cell, overlay;
};

struct Golden {
    const char* name;
    std::string setup;
    int frames;
    std::vector<Overlay> overlays;  // hand-checked eyes the case is built to show
};

void PrintTo(const Golden& g, std::ostream* os)
{
    *os << g.name;
}

std::vector<Golden> goldens()
{
    using namespace composer;
    return {
        {"EmptyWellClassic", "set backdropIndex 0\n", 1, {}},
        {"BackdropOne", "set backdropIndex 1\nset row 1\n", 1, {}},
        {"BackdropTwo", "set backdropIndex 2\nset row 4\nset column 0\nset dropOffset 12\n", 1, {}},
        {"BackdropThree", "set backdropIndex 3\nset row 8\nset column 6\nset dropOffset 20\n", 1, {}},
        {"BackdropOutOfRange", "set backdropIndex 200\nset nextColour 5\n", 1, {}},
        {"ChristmasBackdropWins", "set backdropIndex 2\nset christmas 1\n", 1, {}},
        {"DenseWell", denseWell() + "set idleClock 59\nset row 2\nset column 5\nset dropOffset 10\nset vanishClock 30\n",
         2, {}},
        // (4,0) and (3,6) see each other across the row edge; so do (1,0) and
        // (0,6), and (8,6) and the floor cell after it.
        {"RowEdgeWrap",
         cell(4, 0, 2) + cell(3, 6, 2) + cell(1, 0, 1) + cell(0, 6, 1) + cell(8, 6, 4) + cell(9, 0, 4) +
             cell(8, 5, 0) + "set idleClock 99\n",
         1,
         {{0, 28, kEyesLeft}, {0, 27, kEyesRight}, {0, 7, kEyesLeft}, {0, 6, kEyesRight}, {0, 62, kEyesRight},
          {0, 61, kNoOverlay}}},
        {"NeighbourOrder",
         cell(5, 2, 3) + cell(5, 1, 3) + cell(4, 2, 3) + cell(3, 4, 1) + cell(4, 4, 1) + cell(6, 4, 5) +
             cell(7, 4, 215) + "set idleClock 70\n",
         1,
         {{0, 37, kEyesLeft}, {0, 36, kEyesRight}, {0, 30, kEyesDown}, {0, 25, kEyesDown}, {0, 32, kEyesUp},
          {0, 46, kNoOverlay}, {0, 53, kEyesUp}}},
        // Five idle creatures in row 8; the pair in column 5 and (8,6) are not idle.
        {"FiveIdleBubbles",
         cell(8, 0, 0) + cell(8, 1, 1) + cell(8, 2, 2) + cell(8, 3, 3) + cell(8, 4, 4) + cell(8, 5, 5) +
             cell(8, 6, 5) + cell(7, 5, 5) + "set idleClock 120\n",
         2,
         {{0, 54, kEyesDown}, {0, 56, kBubble}, {0, 57, kBubble}, {0, 58, kBubble}, {0, 59, kNoOverlay},
          {0, 60, kNoOverlay}, {0, 61, kEyesRight}, {1, 56, kBubble}, {1, 58, kBubble}, {1, 59, kNoOverlay}}},
        // A triple in column 0 held in place by its neighbours, from its first
        // step to the frame after it has gone.
        {"VanishingTriple",
         cell(6, 0, 215) + cell(7, 0, 215) + cell(8, 0, 215) + cell(7, 1, 3) + cell(8, 1, 1) + cell(8, 2, 2) +
             cell(8, 3, 1) + cell(8, 4, 2) + cell(8, 5, 1) + cell(8, 6, 2) + "set vanishClock 0\n",
         21,
         {{0, 42, kEyesUp}, {0, 56, kEyesUp}, {2, 56, kEyesDown}, {5, 42, kEyesDown}, {5, 56, kEyesLeft},
          {8, 56, kEyesRight}, {11, 42, kEyesUp}, {19, 56, kEyesRight}, {20, 42, kNoOverlay}}},
        {"ChristmasSnow",
         [] {
             std::string s = "set christmas 1\nset snowMix 13\nset row 3\nset column 2\nset dropOffset 4\n";
             for (int i = 1; i <= 32; ++i)
                 s += "set snowDepth " + std::to_string(i) + " " + std::to_string(i == 8 ? 215 : i * 37 % 224) + "\n";
             s += "set snowDepth 5 0\nset snowDepth 20 2\n";
             s += cell(8, 0, 1) + cell(8, 1, 1) + cell(7, 0, 4) + "set idleClock 40\n";
             return s;
         }(),
         3, {}},
        {"GameOverDrawsNoPiece", "set gameOver 1\nset row 4\nset dropOffset 7\n" + cell(8, 3, 2), 1, {}},
        // The piece lands on the floor in this frame: neither it nor its cell
        // shows until the next one.
        {"LandingFrame", "set row 8\nset column 3\nset dropOffset 21\nset colour 4\nset nextColour 2\n", 2, {}},
    };
}

}  // namespace

class GoldenFrame : public ::testing::TestWithParam<Golden> {};

TEST_P(GoldenFrame, MatchesTheComposedFrame)
{
    const Golden& g = GetParam();
    TempDir dir;
    const Frames frames = runFrames(g.setup, g.frames, dir);
    ASSERT_EQ(frames.buffers.size(), size_t(g.frames));
    std::vector<ComposedFrame> composed;
    for (int k = 0; k < g.frames; ++k)
        composed.push_back(checkFrame(frames, k, g.name));
    // The case shows what it was built to show.
    for (const Overlay& o : g.overlays)
        EXPECT_EQ(composed[o.frame].overlays[o.cell], o.overlay) << "frame " << o.frame + 1 << ", cell " << o.cell;
}

INSTANTIATE_TEST_SUITE_P(Frames, GoldenFrame, ::testing::ValuesIn(goldens()),
                         [](const ::testing::TestParamInfo<Golden>& info) { return std::string(info.param.name); });

TEST(GoldenFrameSound, VanishSoundOnTheThirtyFourthStep)
{
    // Three vanishing cells advance the clock three steps a frame: step 34 is
    // the first cell of the twelfth frame.
    TempDir dir;
    const Frames frames =
        runFrames(cell(6, 0, 215) + cell(7, 0, 215) + cell(8, 0, 215) + cell(7, 1, 3) + cell(8, 1, 1) +
                      cell(8, 2, 2) + "set vanishClock 0\n",
                  13, dir);
    ASSERT_EQ(frames.after.size(), 13u);
    for (int k = 0; k < 13; ++k)
        EXPECT_EQ(frames.after[k]["sounds"].size(), k == 11 ? 1u : 0u) << "frame " << k + 1;
    EXPECT_EQ(frames.after[11]["sounds"], json::parse(R"([[12, "SOUND02", false]])"));
    EXPECT_EQ(frames.after[11]["vanishClock"], 2);
}

namespace {

// The window as `shot` wrote it, against the composed buffer copied in at
// (0, 20) over `width` x `height`, black where nothing was copied.
void expectWindow(const fs::path& shot, const ComposedFrame& f, int width, int height, const std::string& label)
{
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    std::string error;
    ASSERT_TRUE(readRgbPng(shot.string(), w, h, rgb, error)) << error;
    ASSERT_EQ(w, 240);
    ASSERT_EQ(h, 296);
    const std::vector<uint8_t>& pal = catalogue().paletteRgb;
    int wrong = 0;
    for (int y = 0; y < 296; ++y)
        for (int x = 0; x < 240; ++x) {
            const uint8_t* got = &rgb[(y * 240 + x) * 3];
            auto is = [&](int index) {
                return got[0] == pal[index * 3] && got[1] == pal[index * 3 + 1] && got[2] == pal[index * 3 + 2];
            };
            const int by = y - 20;
            bool ok;
            if (by < 0 || x >= width || by >= height)
                ok = got[0] == 0 && got[1] == 0 && got[2] == 0;
            else
                ok = is(f.canvas.at(x, by)) || (f.canvas.loose(x, by) && (is(0) || is(215)));
            if (!ok && wrong++ < 5)
                ADD_FAILURE() << label << ": window pixel (" << x << ", " << y << ")";
        }
    EXPECT_EQ(wrong, 0) << label;
}

}  // namespace

TEST(GoldenFramePresent, PartialCopyHoldsTheWellAndTheWholeCopyTheRest)
{
    // A full well with the piece at its lowest and right-most, every bob at
    // its deepest in the bottom row's last cell, and the snow.
    std::string setup = "set christmas 1\nset bobClock 0\nset row 8\nset column 6\nset dropOffset 20\n";
    for (int r = 1; r <= 8; ++r)
        for (int c = 0; c < 7; ++c)
            setup += cell(r, c, (r + 2 * c) % 6);
    for (int i = 1; i <= 32; ++i)
        setup += "set snowDepth " + std::to_string(i) + " " + std::to_string(200 + i % 24) + "\n";
    TempDir dir;
    std::ostringstream script;
    script << "set screenState 5\n" << setup << "set stateTicks 0\n"
           << "dump " << (dir / "b0.json").string() << "\ntick\n"
           << "dump " << (dir / "a0.json").string() << "\nshot " << (dir / "partial.png").string() << "\n"
           << "set stateTicks 30\n"
           << "dump " << (dir / "b1.json").string() << "\ntick\n"
           << "dump " << (dir / "a1.json").string() << "\nshot " << (dir / "whole.png").string() << "\n";
    const ProcessResult r = runProcess({WOBBLIX_SIM}, script.str());
    ASSERT_EQ(r.exitCode, 0) << r.err;

    const json a0 = readJson(dir / "a0.json");
    EXPECT_EQ(a0["presents"], json::parse("[[1, 180, 250]]"));
    const ComposedFrame first = composer::compose(inputsFor(readJson(dir / "b0.json"), a0), catalogue());
    EXPECT_GT(first.canvas.wellRight, 152);
    EXPECT_LT(first.canvas.wellRight, 180);
    EXPECT_GT(first.canvas.wellBottom, 214);
    EXPECT_LT(first.canvas.wellBottom, 250);
    expectWindow(dir / "partial.png", first, 180, 250, "partial copy");

    const json a1 = readJson(dir / "a1.json");
    EXPECT_EQ(a1["presents"], json::parse("[[2, 240, 320]]"));
    const ComposedFrame second = composer::compose(inputsFor(readJson(dir / "b1.json"), a1), catalogue());
    expectWindow(dir / "whole.png", second, 240, 320, "whole copy");
}
