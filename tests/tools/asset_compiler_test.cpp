// The build refuses an asset that breaks the catalogue's rules, naming the
// file and what is wrong, and leaves no generated source behind.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "platform/desktop/png_io.h"
#include "tests/support/run_process.h"

namespace fs = std::filesystem;

namespace {

// A picture of one flat colour index in the game's own palette, so a case built on it breaks only
// the rule it means to break.
IndexedImage image(int w, int h, uint8_t value)
{
    IndexedImage img;
    img.width = w;
    img.height = h;
    img.pixels.assign(static_cast<size_t>(w) * h, value);
    img.paletteRgb = gamePaletteRgb();
    return img;
}

// ASSERT_TRUE returns from this function only; a caller carries on after a failed write, with the
// test already marked as failed.
void savePng(const fs::path& path, const IndexedImage& img)
{
    std::string error;
    ASSERT_TRUE(writeIndexedPng(path.string(), img, error)) << error;
}

// RIFF WAVE, PCM; `channels` and the sizes as given.
std::string wave(uint32_t rate, uint16_t bits, uint32_t dataBytes, uint16_t channels = 1)
{
    // Lowest byte first, as RIFF wants: 11025 is 0x2B11 and becomes 11 2B 00 00.
    auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto le16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    // These fields add up to the 16 bytes announced below. For 11025 Hz, 16 bits and two channels
    // the byte rate is 44100 and the block size 4.
    std::string fmt = le16(1) + le16(channels) + le32(rate) + le32(rate * bits / 8 * channels) +
                      le16(static_cast<uint16_t>(bits / 8 * channels)) + le16(bits);
    std::string body = "WAVEfmt " + le32(16) + fmt + "data" + le32(dataBytes) + std::string(dataBytes, '\x80');
    // RIFF chunks are padded to an even length. The pad counts in the RIFF size but not in the
    // data size: 789 data bytes make a body of 36 + 789 + 1 = 826.
    if (dataBytes & 1)
        body += '\0';
    return "RIFF" + le32(static_cast<uint32_t>(body.size())) + body;
}

struct Case {
    const char* name;
    std::function<void(const fs::path& assets)> breakIt;
    const char* file;    // the file the message must name
    const char* reason;  // a part of the message
};

}  // namespace

// The baseline for the refusals below: they start from a copy of these same assets, so each
// refusal comes from the one thing its case changed.
TEST(AssetCompiler, AcceptsTheCommittedAssets)
{
    TempDir out;
    const ProcessResult r = runProcess({WOBBLIX_ASSET_COMPILER, WOBBLIX_ASSETS, (out / "data.cpp").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(fs::exists(out / "data.cpp"));
}

TEST(AssetCompiler, RefusesBrokenAssetsNamingTheFile)
{
    // Each case breaks one rule and expects the message for that rule. The truncated WAVE, for
    // instance, announces a RIFF size of 36 + 8094 = 8130 in a file cut to 100 bytes, so the size
    // check has to catch it.
    const Case cases[] = {
        {"sprite of the wrong size", [](const fs::path& a) { savePng(a / "sprites/sprite-03.png", image(24, 35, 0)); },
         "sprite-03.png", "must be 24 x 36"},
        {"picture of the wrong size",
         [](const fs::path& a) { savePng(a / "pictures/picture-07.png", image(240, 319, 216)); }, "picture-07.png",
         "must be 240 x 320"},
        {"colour outside the palette",
         [](const fs::path& a) {
             // Changes the first byte of palette entry 7, at offset 21, and gives one pixel that
             // index, so the wrong colour is really used in the picture.
             IndexedImage img = image(240, 320, 216);
             img.paletteRgb[3 * 7] = 1;
             img.pixels[100] = 7;
             savePng(a / "pictures/picture-02.png", img);
         },
         "picture-02.png", "not the game's colour"},
        {"a missing picture", [](const fs::path& a) { fs::remove(a / "pictures/picture-11.png"); }, "picture-11.png",
         "missing"},
        {"one sprite too many",
         [](const fs::path& a) { fs::copy_file(a / "sprites/sprite-00.png", a / "sprites/sprite-12.png"); },
         "sprites", "exactly 12"},
        {"a missing mark", [](const fs::path& a) { fs::remove(a / "marks/mark-04.png"); }, "mark-04.png", "missing"},
        {"not a PNG", [](const fs::path& a) { writeFileBytes(a / "font/font.png", "GIF89a"); }, "font.png",
         "not a PNG"},
        {"sound at the wrong rate",
         [](const fs::path& a) { writeFileBytes(a / "sounds/SOUND01.wav", wave(22050, 8, 789)); }, "SOUND01.wav",
         "must be 11025 Hz 8-bit"},
        {"sound of the wrong length",
         [](const fs::path& a) { writeFileBytes(a / "sounds/SOUND02.wav", wave(22050, 8, 13000)); }, "SOUND02.wav",
         "must hold exactly 13078"},
        {"stereo sound",
         [](const fs::path& a) { writeFileBytes(a / "sounds/SOUND04.wav", wave(11025, 16, 1696, 2)); },
         "SOUND04.wav", "one channel"},
        {"not a WAVE", [](const fs::path& a) { writeFileBytes(a / "sounds/SOUND05.wav", "hello"); }, "SOUND05.wav",
         "not a RIFF WAVE"},
        {"truncated WAVE",
         [](const fs::path& a) { writeFileBytes(a / "sounds/SOUND03.wav", wave(11025, 8, 8094).substr(0, 100)); },
         "SOUND03.wav", "RIFF size"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps one breakage from leaking into the next; the folder
        // goes at the end of the round.
        TempDir dir;
        const fs::path assets = dir / "assets";
        fs::copy(WOBBLIX_ASSETS, assets, fs::copy_options::recursive);
        c.breakIt(assets);
        const fs::path output = dir / "data.cpp";
        const ProcessResult r = runProcess({WOBBLIX_ASSET_COMPILER, assets.string(), output.string()});
        // Exactly 1, so a crash (-1) or a compiler that could not be started (127) does not pass
        // for a refusal.
        EXPECT_EQ(r.exitCode, 1) << c.name;
        EXPECT_NE(r.err.find(c.file), std::string::npos) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.name << ": " << r.err;
        // One newline means one line of message: a single fault must not set off a string of
        // further complaints.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.name << ": " << r.err;
        // Neither the output nor its .partial file may remain, or a later build step could pick up
        // source from refused assets.
        EXPECT_FALSE(fs::exists(output)) << c.name;
        EXPECT_FALSE(fs::exists(output.string() + ".partial")) << c.name;
    }
}
