// What wobblix-sim writes: the exported catalogue, the three pictures of the
// screen and the dump's shape.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/desktop/png_io.h"
#include "render/assets.h"
#include "render/back_buffer.h"
#include "tests/support/run_process.h"

namespace fs = std::filesystem;

namespace {

ProcessResult sim(const std::string& script, std::vector<std::string> args = {})
{
    args.insert(args.begin(), WOBBLIX_SIM);
    return runProcess(args, script);
}

}  // namespace

TEST(SimExport, WritesTheCatalogueAsTheGameHoldsIt)
{
    TempDir dir;
    const fs::path out = dir / "new" / "folder";
    const ProcessResult r = sim("", {"--export-assets", out.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    for (int i = 0; i < kPictureCount; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "picture-%02d.raw", i);
        const std::string bytes = readFileBytes(out / name);
        ASSERT_EQ(bytes.size(), size_t(kPictureBytes)) << name;
        EXPECT_EQ(std::memcmp(bytes.data(), picture(i), kPictureBytes), 0) << name;
    }
    // Storage order: pixel (px, t) is byte t * 240 + 239 - px of the picture.
    IndexedImage png;
    std::string error;
    ASSERT_TRUE(readIndexedPng(std::string(WOBBLIX_ASSETS) + "/pictures/picture-01.png", png, error)) << error;
    const std::string title = readFileBytes(out / "picture-01.raw");
    for (int t : {0, 37, 319})
        for (int px : {0, 1, 120, 239})
            EXPECT_EQ(uint8_t(title[t * 240 + 239 - px]), png.pixels[t * 240 + px]) << px << ", " << t;

    for (int i = 0; i < kSpriteCount; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "sprite-%02d.raw", i);
        EXPECT_EQ(readFileBytes(out / name), std::string(reinterpret_cast<const char*>(sprite(i)), kSpriteBytes));
    }
    for (int i = 0; i < kSoundCount; ++i) {
        const std::string wav = readFileBytes(out / (std::string(soundAsset(i).name) + ".wav"));
        EXPECT_EQ(wav, std::string(reinterpret_cast<const char*>(soundAsset(i).bytes), soundAsset(i).size));
        EXPECT_EQ(wav.substr(0, 4), "RIFF");
    }
    const std::string rgb = readFileBytes(out / "palette.raw");
    ASSERT_EQ(rgb.size(), 768u);
    EXPECT_EQ(uint8_t(rgb[3 * 5]), 255);      // entry 5: pure red
    EXPECT_EQ(uint8_t(rgb[3 * 215 + 2]), 255);  // entry 215: white
    EXPECT_EQ(uint8_t(rgb[3 * 216]), 0);
}

TEST(SimPictures, ShotBufferAndRawAgree)
{
    TempDir dir;
    const std::string script = "tick 3\nshot " + (dir / "s.png").string() + "\nbuffer " + (dir / "b.png").string() +
                               "\nraw " + (dir / "r.raw").string() + "\n";
    const ProcessResult r = sim(script);
    ASSERT_EQ(r.exitCode, 0) << r.err;

    const std::string raw = readFileBytes(dir / "r.raw");
    ASSERT_EQ(raw.size(), size_t(kBufferBytes));
    auto rawAt = [&](int x, int y) { return uint8_t(raw[(335 - y) * 240 + x]); };
    // The splash picture's row 20 lands in buffer row 0, one column right.
    EXPECT_EQ(rawAt(1, 0), picture(SplashPicture)[20 * 240 + 239 - 0]);

    int w = 0, h = 0;
    std::vector<uint8_t> shot, buffer;
    std::string error;
    ASSERT_TRUE(readRgbPng((dir / "s.png").string(), w, h, shot, error)) << error;
    ASSERT_EQ(w, 240);
    ASSERT_EQ(h, 296);
    ASSERT_TRUE(readRgbPng((dir / "b.png").string(), w, h, buffer, error)) << error;
    ASSERT_EQ(w, 240);
    ASSERT_EQ(h, 336);
    const Rgb* colours = palette();
    for (int y = 0; y < 336; ++y)
        for (int x = 0; x < 240; ++x) {
            const Rgb c = colours[rawAt(x, y)];
            const uint8_t* b = &buffer[(y * 240 + x) * 3];
            ASSERT_TRUE(b[0] == c.r && b[1] == c.g && b[2] == c.b) << "buffer at " << x << ", " << y;
            // The window shows buffer rows 0..275 from its row 20 down; above is black.
            if (y < 296) {
                const uint8_t* s = &shot[(y * 240 + x) * 3];
                const Rgb want = y < 20 ? Rgb{0, 0, 0} : colours[rawAt(x, y - 20)];
                ASSERT_TRUE(s[0] == want.r && s[1] == want.g && s[2] == want.b) << "shot at " << x << ", " << y;
            }
        }
}

// Shots are written for speed, not size; another program's reader still
// sees the very pixels ours does, in a busy frame of a game.
TEST(SimPictures, AnotherReaderSeesTheSameShot)
{
    TempDir dir;
    const std::string png = (dir / "s.png").string();
    const ProcessResult r = sim("tick 11\npress space\ntick 11\npress space\ntick 11\npress space\ntick 11\n"
                                "down left\ntick 13\ndown left\ntick 2000\ncheck screenState 5\nshot " + png + "\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    int w = 0, h = 0;
    std::vector<uint8_t> ours;
    std::string error;
    ASSERT_TRUE(readRgbPng(png, w, h, ours, error)) << error;
    const ProcessResult theirs = runProcess({"/usr/bin/env", "convert", png, "-depth", "8", "rgb:-"});
    ASSERT_EQ(theirs.exitCode, 0) << theirs.err;
    ASSERT_EQ(theirs.out.size(), ours.size());
    EXPECT_TRUE(std::equal(ours.begin(), ours.end(), theirs.out.begin(),
                           [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); }));
}

TEST(SimDump, HasEveryKeyInOrder)
{
    const ProcessResult r = sim("tick 2\npress space\ndump -\ndump -\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const size_t split = r.out.find('\n');
    ASSERT_NE(split, std::string::npos);
    const auto first = nlohmann::ordered_json::parse(r.out.substr(0, split));
    const auto second = nlohmann::ordered_json::parse(r.out.substr(split + 1));
    const std::vector<std::string> keys = {
        "screenState", "stateTicks",  "gameType",     "christmas",      "moveDelay",        "fallStep",
        "playfield",   "fallingPiece", "nextColour",  "sequencePos",    "leftCountdown",    "rightCountdown",
        "gameOver",    "scoreLine",   "levelNumber",  "backdropIndex",  "pointsSinceLevel", "scoreDirty",
        "highScores",  "highScoreBlock", "idleClock", "bobClock",       "vanishClock",      "snowMix",
        "snowDepth",   "tickPeriodMs", "busy",        "screenWidth",    "screenHeight",     "ticks",
        "messages",    "sounds",      "presents",     "ended",          "exitCode"};
    std::vector<std::string> got;
    for (auto it = first.begin(); it != first.end(); ++it)
        got.push_back(it.key());
    EXPECT_EQ(got, keys);
    EXPECT_EQ(first["playfield"].size(), 80u);
    EXPECT_EQ(first["snowDepth"].size(), 32u);
    EXPECT_EQ(first["highScoreBlock"].get<std::string>().size(), 398u);
    EXPECT_EQ(first["scoreLine"], "Score: 00000 - Level: 01");
    EXPECT_EQ(first["highScores"][0], "1) - 00080");
    EXPECT_EQ(first["ticks"], 2);
    EXPECT_EQ(first["messages"], 4);
    EXPECT_EQ(first["presents"], nlohmann::ordered_json::parse("[[1,240,320],[2,240,320]]"));
    EXPECT_TRUE(first["exitCode"].is_null());
    // Sounds and presents are those since the previous dump.
    EXPECT_TRUE(second["presents"].empty());
    EXPECT_TRUE(second["sounds"].empty());
}

TEST(SimDump, EscapesCodeUnitsOutsidePrintableAscii)
{
    TempDir dir;
    // A best-scores file of 100 bytes: everything past it reads as 0xFF.
    std::string file;
    for (int e = 0; e < 8; ++e) {
        const std::string text = std::to_string(e + 1) + ") - 00010";
        for (char c : text) {
            file += c;
            file += '\0';
        }
        file += std::string(2, '\0');
    }
    writeFileBytes(dir / "scores.dat", file.substr(0, 100));
    const ProcessResult r = sim("dump -\n", {"--score-file", (dir / "scores.dat").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("\"\\uffff\\uffff\\uffff\\uffff\\uffff\\uffff\\uffff\\uffff\\uffff\\uffff\\uffff\""),
              std::string::npos)
        << r.out;
    const auto dump = nlohmann::json::parse(r.out);
    EXPECT_EQ(dump["highScoreBlock"].get<std::string>().substr(200), std::string(198, 'f'));
}

// A script file that never shows the window spares the sim its copies; one
// that does, in any spelling of the command, sees every copy made.
TEST(SimPictures, AScriptFileSeesTheWindowItAsksFor)
{
    for (const std::string form : {"shot OUT", " \tshot\tOUT  # at last", "shot OUT\r"}) {
        TempDir dir;
        std::string line = form;
        line.replace(line.find("OUT"), 3, (dir / "file.png").string());
        const std::string body = "tick 60\npress space\ntick 30\n";
        writeFileBytes(dir / "script.sim", body + line + "\n");
        const ProcessResult fromFile = sim("", {(dir / "script.sim").string()});
        ASSERT_EQ(fromFile.exitCode, 0) << fromFile.err;
        const ProcessResult fromInput = sim(body + "shot " + (dir / "input.png").string() + "\n");
        ASSERT_EQ(fromInput.exitCode, 0) << fromInput.err;
        EXPECT_EQ(readFileBytes(dir / "file.png"), readFileBytes(dir / "input.png")) << form;
    }
}
