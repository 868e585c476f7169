// The sim's animated GIFs, read back with giflib, and once with ImageMagick:
// frames, their delays, their pixels against `shot`, and the refusals.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/desktop/png_io.h"
#include "render/back_buffer.h"
#include "tests/support/run_process.h"

namespace fs = std::filesystem;

namespace {

struct Gif {
    int width = 0, height = 0;
    std::vector<int> delays;
    std::vector<int> disposals;
    // Each frame composited, as a viewer shows it: a colour a pixel.
    std::vector<std::vector<Rgb>> frames;
    std::vector<Rgb> colours;  // the global table
};

// Frames are laid one over the other, as a viewer shows them, each in the
// colours of its own table where it has one; a frame that gives way leaves
// the picture as it was before it.
bool readGif(const fs::path& path, Gif& out)
{
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif)
        return false;
    std::unique_ptr<GifFileType, void (*)(GifFileType*)> closer(gif, [](GifFileType* g) {
        int ignored = 0;
        DGifCloseFile(g, &ignored);
    });
    if (DGifSlurp(gif) != GIF_OK || !gif->SColorMap)
        return false;
    out.width = gif->SWidth;
    out.height = gif->SHeight;
    for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
        const GifColorType c = gif->SColorMap->Colors[i];
        out.colours.push_back(Rgb{c.Red, c.Green, c.Blue});
    }
    std::vector<Rgb> canvas(static_cast<size_t>(out.width) * out.height, Rgb{0, 0, 0});
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        GraphicsControlBlock control{};
        if (DGifSavedExtensionToGCB(gif, i, &control) != GIF_OK)
            return false;
        EXPECT_TRUE(control.DisposalMode == DISPOSE_DO_NOT || control.DisposalMode == DISPOSE_PREVIOUS) << i;
        if (i == 0) {
            EXPECT_EQ(control.TransparentColor, NO_TRANSPARENT_COLOR) << "the first frame covers everything";
            EXPECT_EQ(control.DisposalMode, DISPOSE_DO_NOT) << "the first frame stays";
        }
        out.delays.push_back(control.DelayTime);
        out.disposals.push_back(control.DisposalMode);
        const GifImageDesc& d = image.ImageDesc;
        EXPECT_FALSE(d.Interlace);
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        const std::vector<Rgb> before = canvas;
        for (int y = 0; y < d.Height; ++y)
            for (int x = 0; x < d.Width; ++x) {
                const uint8_t pixel = image.RasterBits[y * d.Width + x];
                if (pixel == control.TransparentColor)
                    continue;
                if (pixel >= map->ColorCount)
                    return false;
                const GifColorType c = map->Colors[pixel];
                canvas[(d.Top + y) * out.width + d.Left + x] = Rgb{c.Red, c.Green, c.Blue};
            }
        out.frames.push_back(canvas);
        if (control.DisposalMode == DISPOSE_PREVIOUS)
            canvas = before;
    }
    return true;
}

// Every pixel of the frame against the shot, each shot pixel scale x scale.
void expectFrameIsShot(const Gif& gif, size_t frame, const fs::path& shot, int scale)
{
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    std::string error;
    ASSERT_TRUE(readRgbPng(shot.string(), w, h, rgb, error)) << error;
    ASSERT_EQ(gif.width, w * scale);
    ASSERT_EQ(gif.height, h * scale);
    ASSERT_LT(frame, gif.frames.size());
    for (int y = 0; y < gif.height; ++y)
        for (int x = 0; x < gif.width; ++x) {
            const Rgb c = gif.frames[frame][y * gif.width + x];
            const uint8_t* s = &rgb[((y / scale) * w + x / scale) * 3];
            ASSERT_TRUE(c.r == s[0] && c.g == s[1] && c.b == s[2]) << "frame " << frame << " at " << x << ", " << y;
        }
}

std::string path(const TempDir& dir, const char* name)
{
    return (dir / name).string();
}

}  // namespace

class GifScales : public ::testing::TestWithParam<int> {};

// The first frame is the window after the first tick; the last, composited,
// is the window at the end; the colour table is the game's palette.
TEST_P(GifScales, FramesAreTheShotScaled)
{
    const int scale = GetParam();
    TempDir dir;
    // The GIF starts before the first tick with an interval of 1, so the shot taken right after
    // that tick must match frame 0. The last shot comes after 61 ticks, when the title has
    // replaced the splash.
    const std::string script = "gif " + path(dir, "g.gif") + " 1 " + std::to_string(scale) + "\ntick 1\nshot " +
                               path(dir, "first.png") + "\ntick 60\nshot " + path(dir, "last.png") + "\ngif end\n";
    const ProcessResult r = runProcess({WOBBLIX_SIM}, script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Gif gif;
    ASSERT_TRUE(readGif(dir / "g.gif", gif));
    ASSERT_EQ(gif.colours.size(), 256u);
    for (int i = 0; i < 256; ++i) {
        const Rgb want = palette()[i];
        EXPECT_TRUE(gif.colours[i].r == want.r && gif.colours[i].g == want.g && gif.colours[i].b == want.b) << i;
    }
    ASSERT_EQ(gif.frames.size(), 2u) << "the splash and the title";
    expectFrameIsShot(gif, 0, dir / "first.png", scale);
    expectFrameIsShot(gif, 1, dir / "last.png", scale);
}

INSTANTIATE_TEST_SUITE_P(Scale, GifScales, ::testing::Values(1, 2, 3, 4));

// One row of the delay table: the arguments that follow the path, how many ticks to run, and the
// delays expected in hundredths of a second, where a tick lasts 4.
struct Timing {
    const char* name;
    const char* args;  // after the path
    int ticks;
    std::vector<int> delays;
};

// GoogleTest finds this by overload and prints the name in place of the raw bytes of the struct.
void PrintTo(const Timing& t, std::ostream* os)
{
    *os << t.name;
}

class GifTimings : public ::testing::TestWithParam<Timing> {};

// The splash shows for the first 50 ticks, then the title: identical frames
// merge into one that lasts as long as they did together.
TEST_P(GifTimings, DelaysAddUpTheTicksShown)
{
    const Timing& t = GetParam();
    TempDir dir;
    const ProcessResult r = runProcess(
        {WOBBLIX_SIM}, "gif " + path(dir, "g.gif") + " " + t.args + "\ntick " + std::to_string(t.ticks) + "\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Gif gif;
    ASSERT_TRUE(readGif(dir / "g.gif", gif));
    EXPECT_EQ(gif.delays, t.delays);
}

// At 4 hundredths a tick, 60 ticks give 50 * 4 = 200 and 10 * 4 = 40. Every third tick, 16 frames
// of 12 fall within the splash and 4 after it: 192 and 48. Every seventh, 7 frames of 28 and then
// 1 give 196 and 28, and the last 4 ticks are lost. An interval of 100 is never reached, so one
// frame stands for it whole: 400. A delay field has 16 bits, so 20000 * 4 = 80000 splits into
// 65535 and 14465.
INSTANTIATE_TEST_SUITE_P(
    Frames, GifTimings,
    ::testing::Values(Timing{"every_tick", "", 60, {200, 40}},
                      Timing{"every_third", "3", 60, {192, 48}},
                      Timing{"every_seventh_drops_the_last_ticks", "7 1", 60, {196, 28}},
                      Timing{"no_frame_due_shows_the_window_at_the_end", "100", 60, {400}},
                      Timing{"delay_beyond_what_a_frame_holds", "20000 1", 20000, {65535, 14465}}),
    [](const auto& info) { return std::string(info.param.name); });

// A game changes a little every tick: each frame carries only what changed,
// and laid one over another they end in the window as it is.
TEST(SimGif, AGameAddsUpToTheShot)
{
    TempDir dir;
    // The ticks before the gif command are not recorded, so the first frame must already cover a
    // game in progress. Only the 150 and 50 ticks after it count.
    const std::string script = "tick 11\npress space\ntick 11\npress space\ntick 11\npress space\ntick 11\n"
                               "down left\ntick 13\ndown right\ngif " + path(dir, "g.gif") +
                               " 1 1\ntick 150\npress left\ntick 50\nshot " + path(dir, "s.png") + "\n";
    const ProcessResult r = runProcess({WOBBLIX_SIM}, script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Gif gif;
    ASSERT_TRUE(readGif(dir / "g.gif", gif));
    // Guards against a recording that merged into a few frames and would not exercise partial
    // updates.
    EXPECT_GT(gif.frames.size(), 100u);
    int total = 0;
    for (int delay : gif.delays)
        total += delay;
    // Merging frames may change how many there are, but not their total time: 200 ticks of 4
    // hundredths each.
    EXPECT_EQ(total, 200 * 4);
    expectFrameIsShot(gif, gif.frames.size() - 1, dir / "s.png", 1);
}

TEST(SimGif, ShortFormIsAGifFromLineZero)
{
    TempDir dir;
    writeFileBytes(dir / "replay.sim", "tick 30\ndown space\nup space\ntick 40\n");
    const ProcessResult longForm =
        runProcess({WOBBLIX_SIM}, "gif " + path(dir, "long.gif") + "\ntick 30\ndown space\nup space\ntick 40\n");
    ASSERT_EQ(longForm.exitCode, 0) << longForm.err;
    const ProcessResult shortForm = runProcess({WOBBLIX_SIM, "--gif", path(dir, "short.gif"), path(dir, "replay.sim")});
    ASSERT_EQ(shortForm.exitCode, 0) << shortForm.err;
    const std::string bytes = readFileBytes(dir / "short.gif");
    EXPECT_GT(bytes.size(), 1000u);
    EXPECT_EQ(bytes, readFileBytes(dir / "long.gif"));
}

// A run that stops at a failed check or a bad line keeps the GIF of the way
// there.
TEST(SimGif, FinishedWhenTheScriptStops)
{
    TempDir dir;
    // A failed check ends the run with status 3, a line that cannot be read with status 2.
    for (const auto& [stop, status] : {std::pair{"check ticks 0", 3}, std::pair{"jump", 2}}) {
        // Removes the GIF of the previous round, which would otherwise satisfy readGif even if
        // this run wrote none.
        fs::remove(dir / "g.gif");
        const ProcessResult r =
            runProcess({WOBBLIX_SIM}, "gif " + path(dir, "g.gif") + "\ntick 60\n" + stop + "\ntick 5\n");
        EXPECT_EQ(r.exitCode, status) << r.err;
        Gif gif;
        ASSERT_TRUE(readGif(dir / "g.gif", gif)) << stop;
        // The 5 ticks after the stop must not run; they would add 20 to the second delay.
        EXPECT_EQ(gif.delays, (std::vector<int>{200, 40})) << stop;
    }
}

struct GifRefusal {
    const char* name;
    std::string lines;  // OUT stands for a writable path, BAD for one that is not
    int line;
    std::string message;
};

// Prints the case by name in failure messages, as for Timing.
void PrintTo(const GifRefusal& c, std::ostream* os)
{
    *os << c.name;
}

class GifRefusals : public ::testing::TestWithParam<GifRefusal> {};

TEST_P(GifRefusals, AreScriptErrors)
{
    const GifRefusal& c = GetParam();
    TempDir dir;
    // Both the script and the expected message pass through here, so each names the same temporary
    // path.
    auto fill = [&](std::string text) {
        // Searches again after each replacement until no marker is left, so a text may hold
        // several.
        for (size_t at; (at = text.find("BAD")) != std::string::npos;)
            text.replace(at, 3, (dir / "missing" / "g.gif").string());
        for (size_t at; (at = text.find("OUT")) != std::string::npos;)
            text.replace(at, 3, (dir / "g.gif").string());
        return text;
    };
    const ProcessResult r = runProcess({WOBBLIX_SIM}, "tick 1\n" + fill(c.lines) + "\ntick 1\n");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "wobblix-sim: line " + std::to_string(c.line) + ": " + fill(c.message) + "\n");
    // The directory is never created by the test, which is why opening the path fails, and the sim
    // must not create it either.
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

INSTANTIATE_TEST_SUITE_P(
    Errors, GifRefusals,
    ::testing::Values(
        GifRefusal{"no_path", "gif", 2, "'gif' takes a path, or 'end'"},
        GifRefusal{"interval_zero", "gif OUT 0", 2, "frame interval '0' must be a whole number from 1 to 100000000"},
        GifRefusal{"interval_not_a_number", "gif OUT x", 2,
                   "frame interval 'x' must be a whole number from 1 to 100000000"},
        GifRefusal{"scale_zero", "gif OUT 1 0", 2, "scale '0' must be 1, 2, 3 or 4"},
        GifRefusal{"scale_five", "gif OUT 1 5", 2, "scale '5' must be 1, 2, 3 or 4"},
        GifRefusal{"too_many_words", "gif OUT 1 2 3", 2, "'gif' takes a path, a frame interval and a scale at most"},
        GifRefusal{"end_with_more", "gif OUT\ngif end now", 3, "'gif end' takes nothing more"},
        GifRefusal{"end_without_gif", "gif end", 2, "'gif end' with no GIF being written"},
        GifRefusal{"second_gif", "gif OUT\ntick 2\ngif OUT", 4,
                   "a GIF is being written to 'OUT' already; 'gif end' finishes it"},
        GifRefusal{"unwritable", "gif BAD", 2, "cannot write 'BAD': No such file or directory"}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

// Into a Christmas game, then pieces dropped where they fall until the well
// fills: 57 ticks of menus, and the game over shows at tick 2593.
const std::string kToTheGame = "tick 11\ndown space\nup space\ntick 11\ndown space\nup space\ntick 11\n"
                               "down space\nup space\ntick 11\ndown left\nup left\ntick 13\ndown right\nup right\n";
constexpr int kMenuTicks = 57;
constexpr int kGameOverTick = 2593;
const std::string kGameReplay = kToTheGame + "tick 3000\n";

// The replay with a shot after each tick from `from` to `to`, named by it.
std::string withShots(const std::string& replay, int from, int to, const TempDir& dir)
{
    std::istringstream lines(replay);
    std::string script;
    int tick = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.compare(0, 5, "tick ") != 0) {
            script += line + "\n";
            continue;
        }
        for (int n = std::stoi(line.substr(5)); n > 0; --n) {
            script += "tick 1\n";
            if (++tick >= from && tick <= to)
                script += "shot " + (dir / ("t" + std::to_string(tick) + ".png")).string() + "\n";
        }
    }
    return script;
}

// One composited frame a tick, each repeated for as long as it shows.
std::vector<std::vector<Rgb>> framesByTick(const Gif& gif)
{
    std::vector<std::vector<Rgb>> ticks;
    for (size_t i = 0; i < gif.frames.size(); ++i)
        for (int shown = 0; shown < gif.delays[i]; shown += 4)
            ticks.push_back(gif.frames[i]);
    return ticks;
}

}  // namespace

struct GifRange {
    const char* name;
    std::vector<std::string> options;
    int from, to;     // the ticks the frames should show
    bool givesWay;    // some frames must be laid over a canvas older than the frame before
};

void PrintTo(const GifRange& r, std::ostream* os)
{
    *os << r.name;
}

class GifRanges : public ::testing::TestWithParam<GifRange> {};

// Every tick of the range, decoded and laid over what came before, is the
// window as `shot` takes it at that tick: snow, bobbing creatures, the game
// over, at a scale that repeats every pixel.
TEST_P(GifRanges, EveryFrameIsTheWindowAtItsTick)
{
    const GifRange& range = GetParam();
    TempDir dir;
    writeFileBytes(dir / "game.rep", kGameReplay);
    std::vector<std::string> args = {WOBBLIX_SIM, "--gif", path(dir, "g.gif")};
    args.insert(args.end(), range.options.begin(), range.options.end());
    args.push_back(path(dir, "game.rep"));
    const ProcessResult r = runProcess(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;

    const ProcessResult s = runProcess({WOBBLIX_SIM}, withShots(kGameReplay, range.from, range.to, dir));
    ASSERT_EQ(s.exitCode, 0) << s.err;

    Gif gif;
    ASSERT_TRUE(readGif(dir / "g.gif", gif));
    const std::vector<std::vector<Rgb>> ticks = framesByTick(gif);
    ASSERT_EQ(ticks.size(), static_cast<size_t>(range.to - range.from + 1));
    Gif oneTick = gif;
    oneTick.frames = ticks;
    for (int tick = range.from; tick <= range.to; ++tick)
        expectFrameIsShot(oneTick, static_cast<size_t>(tick - range.from),
                          dir / ("t" + std::to_string(tick) + ".png"), 2);
    if (range.givesWay) {
        EXPECT_GT(std::count(gif.disposals.begin(), gif.disposals.end(), DISPOSE_PREVIOUS), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Options, GifRanges,
    ::testing::Values(GifRange{"from_and_to", {"--from", "1200", "--to", "1260"}, 1200, 1260, true},
                      GifRange{"one_tick", {"--to", "700", "--from", "700"}, 700, 700, false},
                      GifRange{"to_alone_starts_at_the_start", {"--to", "40"}, 1, 40, false},
                      GifRange{"last_ends_at_the_game_over", {"--last", "2"}, kGameOverTick - 49, kGameOverTick,
                               true}),
    [](const auto& info) { return std::string(info.param.name); });

// The short form's range takes the very frames the script's own `gif` takes
// when started and ended at those ticks, to the byte; --last counts back
// from the game over that --replay reports.
TEST(SimGif, RangesAreTheScriptsGifBetweenThoseTicks)
{
    TempDir dir;
    writeFileBytes(dir / "game.rep", kGameReplay);
    const std::string script = kToTheGame + "tick " + std::to_string(kGameOverTick - 250 - kMenuTicks) + "\ngif " +
                               path(dir, "long.gif") + "\ntick 250\ngif end\ntick 100\n";
    ASSERT_EQ(runProcess({WOBBLIX_SIM}, script).exitCode, 0);
    const std::string want = readFileBytes(dir / "long.gif");
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"--last", "10"},
          {"--from", std::to_string(kGameOverTick - 249), "--to", std::to_string(kGameOverTick)}}) {
        std::vector<std::string> args = {WOBBLIX_SIM, "--gif", path(dir, "short.gif")};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(path(dir, "game.rep"));
        const ProcessResult r = runProcess(args);
        ASSERT_EQ(r.exitCode, 0) << options[0] << ": " << r.err;
        EXPECT_EQ(readFileBytes(dir / "short.gif"), want) << options[0];
    }
}

// A second reader, ImageMagick, lays the frames over one another by its own
// rules, for the frames that give way too: every frame it shows is the one
// read here, which the tests above hold to the shots.
TEST(SimGif, ImageMagickShowsTheSameFrames)
{
    TempDir dir;
    writeFileBytes(dir / "game.rep", kGameReplay);
    const ProcessResult r = runProcess(
        {WOBBLIX_SIM, "--gif", path(dir, "g.gif"), "--from", "1200", "--to", "1260", path(dir, "game.rep")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Gif gif;
    ASSERT_TRUE(readGif(dir / "g.gif", gif));
    ASSERT_GT(std::count(gif.disposals.begin(), gif.disposals.end(), DISPOSE_PREVIOUS), 0);
    const ProcessResult convert = runProcess(
        {"/bin/sh", "-c", "exec convert \"$0\" -coalesce \"$1\"", path(dir, "g.gif"), path(dir, "f%d.png")});
    ASSERT_EQ(convert.exitCode, 0) << convert.err;
    for (size_t i = 0; i < gif.frames.size(); ++i) {
        int w = 0, h = 0;
        std::vector<uint8_t> rgb;
        std::string error;
        ASSERT_TRUE(readRgbPng((dir / ("f" + std::to_string(i) + ".png")).string(), w, h, rgb, error)) << error;
        ASSERT_EQ(w, gif.width);
        ASSERT_EQ(h, gif.height);
        for (size_t at = 0; at < gif.frames[i].size(); ++at) {
            const Rgb c = gif.frames[i][at];
            ASSERT_TRUE(c.r == rgb[at * 3] && c.g == rgb[at * 3 + 1] && c.b == rgb[at * 3 + 2])
                << "frame " << i << " at " << at % w << ", " << at / w;
        }
    }
    EXPECT_FALSE(fs::exists(dir / ("f" + std::to_string(gif.frames.size()) + ".png")));
}

struct GifRangeRefusal {
    const char* name;
    std::vector<std::string> options;
    std::string replay;
    std::string message;  // the whole of standard error
};

void PrintTo(const GifRangeRefusal& c, std::ostream* os)
{
    *os << c.name;
}

class GifRangeRefusals : public ::testing::TestWithParam<GifRangeRefusal> {};

TEST_P(GifRangeRefusals, AreOneLineAndNoFile)
{
    const GifRangeRefusal& c = GetParam();
    TempDir dir;
    writeFileBytes(dir / "game.rep", c.replay);
    std::vector<std::string> args = {WOBBLIX_SIM, "--gif", path(dir, "g.gif")};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(path(dir, "game.rep"));
    const ProcessResult r = runProcess(args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "wobblix-sim: " + c.message + "\n");
    EXPECT_FALSE(fs::exists(dir / "g.gif"));
}

const std::string kShortReplay = "tick 100\ndown 0x25\nup 0x25\ntick 50\n";
const std::string kTickRange = "a tick, a whole number from 0 to 1000000";

INSTANTIATE_TEST_SUITE_P(
    Errors, GifRangeRefusals,
    ::testing::Values(
        GifRangeRefusal{"from_after_to", {"--from", "90", "--to", "80"}, kShortReplay, "--from 90 is after --to 80"},
        GifRangeRefusal{"to_past_the_end", {"--to", "151"}, kShortReplay, "--to 151 is past the replay's end, tick 150"},
        GifRangeRefusal{"from_past_the_end", {"--from", "999"}, kShortReplay,
                        "--from 999 is past the replay's end, tick 150"},
        GifRangeRefusal{"negative", {"--from", "-5"}, kShortReplay, "--from needs " + kTickRange + ", not '-5'"},
        GifRangeRefusal{"not_a_number", {"--from", "1e3"}, kShortReplay, "--from needs " + kTickRange + ", not '1e3'"},
        GifRangeRefusal{"to_zero", {"--to", "0"}, kShortReplay,
                        "--to needs a tick, a whole number from 1 to 1000000, not '0'"},
        GifRangeRefusal{"too_many_seconds", {"--last", "40001"}, kShortReplay,
                        "--last needs a number of seconds, a whole number from 1 to 40000, not '40001'"},
        GifRangeRefusal{"last_without_a_game_over", {"--last", "3"}, kShortReplay,
                        "--last counts back from the replay's last game over, and it has none"},
        GifRangeRefusal{"last_with_from", {"--last", "3", "--from", "2"}, kShortReplay,
                        "--last cannot be given with --from or --to\nTry 'wobblix-sim --help'."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SimGif, RangesNeedTheShortForm)
{
    const ProcessResult r = runProcess({WOBBLIX_SIM, "--to", "5"}, "tick 10\n");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "wobblix-sim: --to is an option of --gif\nTry 'wobblix-sim --help'.\n");
}
