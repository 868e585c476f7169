// The checker must pass the committed assets and catch each kind of broken
// file: every case copies the assets, breaks one file and expects a line
// naming that file.
//
//   asset_rules_test ASSETS_DIR
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "render/assets.h"
#include "tools/art/asset_rules.h"
#include "tools/art/image.h"

namespace fs = std::filesystem;
using namespace art;

namespace {

// A failed write is printed and the run goes on, so the case is then judged by what the checker
// says about whatever is on disk.
void savePng(const fs::path& file, const Image& img, bool transparentZero)
{
    std::string error;
    if (!writeIndexedPng(file.string(), toPng(img, transparentZero), error))
        std::printf("cannot break the file: %s\n", error.c_str());
}

// Changes the indices of an asset, keeping its transparency.
void editPng(const fs::path& file, const std::function<void(Image&)>& edit)
{
    // An unreadable file makes the edit return without writing. The copy then stays as it was, the
    // checker has nothing new to report, and the case shows up as failed.
    IndexedImage png;
    std::string error;
    if (!readIndexedPng(file.string(), png, error))
        return;
    // The edit works on indices, not colours, because the rules tested through here are about
    // which index sits where.
    Image img = fromPng(png);
    edit(img);
    // Whether the file had transparency is carried over, so that an edit to one pixel does not
    // also break a rule about transparency and let the case pass for the wrong reason.
    savePng(file, img, !png.transparency.empty());
}

// Loads the whole file, hands the bytes to `edit` and writes them back, so a case can damage a
// header field that a proper encoder would not write wrongly.
void editBytes(const fs::path& file, const std::function<void(std::vector<char>&)>& edit)
{
    std::vector<char> b;
    {
        // The inner scope closes the reader before the same path is opened for writing and
        // truncated.
        std::ifstream in(file, std::ios::binary);
        b.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    edit(b);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(b.data(), long(b.size()));
}

// One row of the table: a way to break one file and the complaint it must cause. With an empty
// `breakIt` nothing is broken, and the checker must return no lines at all.
struct Case {
    const char* what;
    const char* file;      // relative to the assets folder
    const char* expected;  // a line must start with the file and contain this
    std::function<void(const fs::path&)> breakIt;
};

// The coordinates and the index are captured by value, since the function returned here is stored
// in the table and runs long after this call has ended.
std::function<void(const fs::path&)> pixel(int x, int y, uint8_t v)
{
    return [=](const fs::path& f) { editPng(f, [=](Image& img) { img.at(x, y) = v; }); };
}

}  // namespace

// Returns 0 when every case passed, 1 when at least one failed and 2 for a wrong command line.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: asset_rules_test ASSETS_DIR\n");
        return 2;
    }
    const fs::path source = argv[1];
    // The process id in the name keeps two runs at the same time from clearing each other's
    // folder.
    const fs::path work = fs::temp_directory_path() / ("asset_rules_test_" + std::to_string(::getpid()));

    // The broken pixels sit close to the limit they test where that is possible: column 4 against
    // the allowed 5..19, or row 20 against 13..19. A limit that is off by one in the checker then
    // makes the case fail.
    const std::vector<Case> cases = {
        {"committed assets pass", "", "", nullptr},
        {"EyesDown with a pixel left of column 5", "sprites/sprite-07.png", "outside columns 5..19",
         pixel(4, 16, kWhite)},
        {"EyesUp reaching row 20", "sprites/sprite-06.png", "rows 13..19", pixel(8, 20, kWhite)},
        {"eye overlay whites of another shape", "sprites/sprite-09.png", "eye shape differs", pixel(8, 16, 0)},
        {"snowflake with a 13th pixel", "sprites/sprite-11.png", "exactly 12", pixel(20, 0, kWhite)},
        {"speech bubble below row 19", "sprites/sprite-10.png", "rows 0..19", pixel(12, 20, kWhite)},
        {"sprite 6 x 6 too small", "sprites/sprite-03.png", "must be 24 x 36",
         [](const fs::path& f) { savePng(f, Image(6, 6), true); }},
        {"mark reaching past its band", "marks/mark-02.png", "outside columns 5..18", pixel(12, 20, kWhite)},
        {"mark over the creature's transparent surround", "marks/mark-04.png", "outside the body of",
         pixel(0, 35, kWhite)},
        {"two marks of one shape", "marks/mark-05.png", "shape differs from mark-01.png",
         [](const fs::path& f) { fs::copy_file(f.parent_path() / "mark-01.png", f, fs::copy_options::overwrite_existing); }},
        {"missing mark", "marks/mark-03.png", "cannot", [](const fs::path& f) { fs::remove(f); }},
        {"picture using a black from the palette's tail", "pictures/picture-02.png", "index 230", pixel(120, 150, 230)},
        {"picture using transparent 0", "pictures/picture-06.png", "index 0", pixel(120, 150, 0)},
        {"splash content in row 19", "pictures/picture-00.png", "rows 0..37", pixel(10, 19, kWhite)},
        {"title content in row 300", "pictures/picture-01.png", "rows 289..319", pixel(10, 300, kWhite)},
        {"best scores with something behind the lines", "pictures/picture-05.png", "heading rows",
         pixel(90, 110, kWhite)},
        {"picture 9 one byte off picture 7", "pictures/picture-09.png", "byte for byte",
         pixel(100, 120, cubeIndex(1, 2, 3))},
        {"picture 8 differing on the frame", "pictures/picture-08.png", "outside the well's interior",
         pixel(2, 100, cubeIndex(5, 0, 0))},
        {"score band of the well not black", "pictures/picture-10.png", "behind the score",
         pixel(60, 20, cubeIndex(5, 5, 5))},
        {"preview box not black", "pictures/picture-11.png", "preview box", pixel(210, 30, cubeIndex(0, 5, 0))},
        {"game over with 0 off the checkerboard", "pictures/picture-04.png", "checkerboard",
         [](const fs::path& f) {
             // Two neighbours in a row lie on opposite colours of a checkerboard, so with both set
             // to 0 one of them is off the pattern, whichever colour the pattern starts with.
             editPng(f, [](Image& img) {
                 img.at(0, 0) = 0;
                 img.at(1, 0) = 0;
             });
         }},
        {"sprite stored as RGB", "sprites/sprite-00.png", "indexed",
         [](const fs::path& f) {
             // Re-encode as greyscale: not indexed at all.
             std::vector<uint8_t> grey(kSpriteBytes * 3, 128);
             std::string error;
             writeRgbPng(f.string(), kSpriteWidth, kSpriteHeight, grey, error);
         }},
        {"sound with the wrong data length", "sounds/SOUND01.wav", "data bytes",
         [](const fs::path& f) {
             // In a WAV file with the plain 44-byte header the data size is a little-endian number
             // at offset 40. 789 is 0x0315, so a low byte of 0x14 makes it 788 while the samples
             // themselves stay untouched.
             editBytes(f, [](std::vector<char>& b) {
                 b[40] = char(0x14);  // data chunk size 789 -> 788
             });
         }},
        {"sound in stereo", "sounds/SOUND04.wav", "mono",
         [](const fs::path& f) { editBytes(f, [](std::vector<char>& b) { b[22] = 2; }); }},
        {"missing sound", "sounds/SOUND05.wav", "cannot be opened", [](const fs::path& f) { fs::remove(f); }},
        {"font too wide for the score line", "font/font.png", "score line",
         [](const fs::path& f) {
             // The rows hit are 8, 24, 40, 56, 72 and 88, one through the middle of each 16-pixel
             // line of glyphs. A glyph's width comes from its rightmost ink, so one full row is
             // enough to widen them all.
             editPng(f, [](Image& img) {
                 // Every glyph becomes 16 pixels wide.
                 for (int y = 8; y < 96; y += 16)
                     for (int x = 0; x < 256; ++x)
                         img.at(x, y) = kWhite;
             });
         }},
        {"icon without transparency", "icon/icon-32.png", "tRNS",
         [](const fs::path& f) {
             IndexedImage png;
             std::string error;
             // The same pixels are written back without the transparency, so that this is the one
             // thing wrong with the icon.
             if (readIndexedPng(f.string(), png, error))
                 savePng(f, fromPng(png), false);
         }},
    };

    int passed = 0, failed = 0;
    for (const Case& c : cases) {
        // Each case starts from a fresh copy, so damage from the case before cannot leak in. The
        // folder has to go first, because fs::copy without an overwrite option fails on a file
        // that already exists.
        fs::remove_all(work);
        fs::copy(source, work, fs::copy_options::recursive);
        // Calling an empty std::function throws, so the case without a breaker skips this step.
        if (c.breakIt)
            c.breakIt(work / c.file);
        auto lines = checkAssets(work.string());
        bool ok;
        if (!c.breakIt) {
            ok = lines.empty();
        } else {
            // One matching line is enough, and further lines are allowed because one change can
            // break several rules. The line must start with the path and ": ", so a complaint
            // about another file that merely mentions this one does not count.
            ok = false;
            for (const auto& l : lines)
                if (l.rfind(std::string(c.file) + ": ", 0) == 0 && l.find(c.expected) != std::string::npos)
                    ok = true;
        }
        if (ok) {
            ++passed;
        } else {
            ++failed;
            std::printf("FAIL %s: expected \"%s\" for %s; the checker said:\n", c.what, c.expected, c.file);
            // The checker's whole answer is printed, which tells a missing complaint from one
            // whose wording has changed.
            for (const auto& l : lines)
                std::printf("    %s\n", l.c_str());
            if (lines.empty())
                std::printf("    nothing\n");
        }
    }
    fs::remove_all(work);
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed ? 1 : 0;
}
