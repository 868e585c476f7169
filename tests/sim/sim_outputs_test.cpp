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

// Runs the simulator as a child process and judges what it leaves behind: files in a temporary
// folder, standard output, standard error and the exit code. The helper here puts the binary's
// path in front of the options and feeds the script through standard input. What is expected comes
// from the asset functions linked into this test, from fixed numbers, or from a second run that
// must give the same bytes. Exit codes are checked before the files are read, so that a failed run
// shows its error text and not a puzzling mismatch.
ProcessResult sim(const std::string& script, std::vector<std::string> args = {})
{
    // The list is the function's own copy, so a caller may go on reading the list it passed, as
    // the marks test does with its forms.
    args.insert(args.begin(), WOBBLIX_SIM);
    return runProcess(args, script);
}

}  // namespace

TEST(SimExport, WritesTheCatalogueAsTheGameHoldsIt)
{
    TempDir dir;
    // Two levels that do not exist yet, so the export has to make the whole path itself.
    const fs::path out = dir / "new" / "folder";
    const ProcessResult r = sim("", {"--export-assets", out.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    for (int i = 0; i < kPictureCount; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "picture-%02d.raw", i);
        const std::string bytes = readFileBytes(out / name);
        // The size is asserted first because the memcmp below reads kPictureBytes whatever the
        // file holds.
        ASSERT_EQ(bytes.size(), size_t(kPictureBytes)) << name;
        EXPECT_EQ(std::memcmp(bytes.data(), picture(i), kPictureBytes), 0) << name;
    }
    // Storage order: pixel (px, t) is byte t * 240 + 239 - px of the picture.
    IndexedImage png;
    std::string error;
    ASSERT_TRUE(readIndexedPng(std::string(WOBBLIX_ASSETS) + "/pictures/picture-01.png", png, error)) << error;
    // Each row is stored right to left. For t = 37 and px = 1 the raw byte is 37 * 240 + 239 - 1 =
    // 9118, while the PNG, stored left to right, has that pixel at 37 * 240 + 1 = 8881.
    const std::string title = readFileBytes(out / "picture-01.raw");
    for (int t : {0, 37, 319})
        for (int px : {0, 1, 120, 239})
            EXPECT_EQ(uint8_t(title[t * 240 + 239 - px]), png.pixels[t * 240 + px]) << px << ", " << t;

    for (int i = 0; i < kSpriteCount; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "sprite-%02d.raw", i);
        // Comparing whole strings checks the length along with the bytes, so a short or overlong
        // file fails too.
        EXPECT_EQ(readFileBytes(out / name), std::string(reinterpret_cast<const char*>(sprite(i)), kSpriteBytes));
    }
    for (int i = 0; i < kSoundCount; ++i) {
        const std::string wav = readFileBytes(out / (std::string(soundAsset(i).name) + ".wav"));
        EXPECT_EQ(wav, std::string(reinterpret_cast<const char*>(soundAsset(i).bytes), soundAsset(i).size));
        EXPECT_EQ(wav.substr(0, 4), "RIFF");
    }
    const std::string rgb = readFileBytes(out / "palette.raw");
    // 256 entries of three bytes each, in the order red, green, blue. Byte 15 is the red of entry
    // 5, byte 647 the blue of entry 215, and byte 648 the red of the entry after it.
    ASSERT_EQ(rgb.size(), 768u);
    EXPECT_EQ(uint8_t(rgb[3 * 5]), 255);      // entry 5: pure red
    EXPECT_EQ(uint8_t(rgb[3 * 215 + 2]), 255);  // entry 215: white
    EXPECT_EQ(uint8_t(rgb[3 * 216]), 0);
}

TEST(SimPictures, ShotBufferAndRawAgree)
{
    TempDir dir;
    // No tick stands between the three commands, so all three files show the same moment and can
    // be compared pixel by pixel.
    const std::string script = "tick 3\nshot " + (dir / "s.png").string() + "\nbuffer " + (dir / "b.png").string() +
                               "\nraw " + (dir / "r.raw").string() + "\n";
    const ProcessResult r = sim(script);
    ASSERT_EQ(r.exitCode, 0) << r.err;

    const std::string raw = readFileBytes(dir / "r.raw");
    ASSERT_EQ(raw.size(), size_t(kBufferBytes));
    // The raw buffer holds its bottom row first: y = 335 starts at byte 0 and y = 0 at byte 335 *
    // 240 = 80400. Within a row x runs left to right, unlike in the stored pictures.
    auto rawAt = [&](int x, int y) { return uint8_t(raw[(335 - y) * 240 + x]); };
    // The splash picture's row 20 lands in buffer row 0, one column right.
    EXPECT_EQ(rawAt(1, 0), picture(SplashPicture)[20 * 240 + 239 - 0]);

    int w = 0, h = 0;
    std::vector<uint8_t> shot, buffer;
    std::string error;
    ASSERT_TRUE(readRgbPng((dir / "s.png").string(), w, h, shot, error)) << error;
    // The sizes are checked here because reading the second PNG overwrites w and h.
    ASSERT_EQ(w, 240);
    ASSERT_EQ(h, 296);
    ASSERT_TRUE(readRgbPng((dir / "b.png").string(), w, h, buffer, error)) << error;
    ASSERT_EQ(w, 240);
    ASSERT_EQ(h, 336);
    const Rgb* colours = palette();
    // The raw bytes are palette indices, so each goes through the palette before it is compared
    // with a PNG's colours. Rows of the shot are 20 further down than those of the buffer: shot
    // row 20 is raw row 0, and shot row 295, the last, is raw row 275. Raw rows 276 to 335 are
    // therefore checked against the buffer picture alone.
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
    // ImageMagick's convert, found through PATH, writes bare RGB triples of 8 bits a channel to
    // standard output, the same layout readRgbPng gives. Where it is not installed, env fails and
    // the assertion below stops the test.
    const ProcessResult theirs = runProcess({"/usr/bin/env", "convert", png, "-depth", "8", "rgb:-"});
    ASSERT_EQ(theirs.exitCode, 0) << theirs.err;
    ASSERT_EQ(theirs.out.size(), ours.size());
    // Program output is held as char, which may be signed. Without the cast a byte of 200 would be
    // read as -56 and never equal the 200 on our side. The sizes must already agree, since
    // std::equal takes the second length on trust.
    EXPECT_TRUE(std::equal(ours.begin(), ours.end(), theirs.out.begin(),
                           [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); }));
}

TEST(SimDump, HasEveryKeyInOrder)
{
    // Two dumps with nothing between them: the first covers the two ticks and the key press, the
    // second an empty stretch.
    const ProcessResult r = sim("tick 2\npress space\ndump -\ndump -\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // A dump is a single line, so the first newline parts the two. The rest must be one JSON value
    // with nothing but white space after it, or the parse throws.
    const size_t split = r.out.find('\n');
    ASSERT_NE(split, std::string::npos);
    // ordered_json keeps the keys as written. The plain json type sorts them by name, and the
    // comparison of order would mean nothing.
    const auto first = nlohmann::ordered_json::parse(r.out.substr(0, split));
    const auto second = nlohmann::ordered_json::parse(r.out.substr(split + 1));
    // The whole list is compared, so a key that is added, dropped or moved in the dump has to be
    // changed here as well.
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
    // Two hex digits a byte, so 398 characters are a block of 199 bytes.
    EXPECT_EQ(first["highScoreBlock"].get<std::string>().size(), 398u);
    EXPECT_EQ(first["scoreLine"], "Score: 00000 - Level: 01");
    EXPECT_EQ(first["highScores"][0], "1) - 00080");
    EXPECT_EQ(first["ticks"], 2);
    // Two ticks count for two messages, and the press, a key going down and up, for the other two.
    EXPECT_EQ(first["messages"], 4);
    // Each present is its tick, width and height: here one copy of the full window on each of the
    // two ticks.
    EXPECT_EQ(first["presents"], nlohmann::ordered_json::parse("[[1,240,320],[2,240,320]]"));
    // The exit code stays null as long as the program has not ended.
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
    // An entry is ten characters of two bytes, low byte first, and a two-byte zero: 22 bytes, or
    // 176 for all eight. Cut at 100, the file holds four whole entries (88 bytes) and six
    // characters of the fifth.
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
    // The sixth entry would start at byte 110, wholly past the end, so it reads as eleven units of
    // 0xFFFF. The search is in the raw output because parsing would undo the escapes and hide how
    // they were written.
    EXPECT_NE(r.out.find("\"\\uffff\\uffff\\uffff\\uffff\\uffff\\uffff\\uffff\\uffff\\uffff\\uffff\\uffff\""),
              std::string::npos)
        << r.out;
    const auto dump = nlohmann::json::parse(r.out);
    // The 100 bytes of the file take the first 200 hex digits. The 99 bytes left of the block's
    // 199 give 198 times 'f'.
    EXPECT_EQ(dump["highScoreBlock"].get<std::string>().substr(200), std::string(198, 'f'));
}

// A script file that never shows the window spares the sim its copies; one
// that does, in any spelling of the command, sees every copy made.
TEST(SimPictures, AScriptFileSeesTheWindowItAsksFor)
{
    // The plain command, one with blanks and tabs around its words and a comment behind, and one
    // from a file with carriage returns at its line ends.
    for (const std::string form : {"shot OUT", " \tshot\tOUT  # at last", "shot OUT\r"}) {
        TempDir dir;
        std::string line = form;
        // Every form must contain OUT: without it find gives npos and replace throws.
        line.replace(line.find("OUT"), 3, (dir / "file.png").string());
        const std::string body = "tick 60\npress space\ntick 30\n";
        writeFileBytes(dir / "script.sim", body + line + "\n");
        const ProcessResult fromFile = sim("", {(dir / "script.sim").string()});
        ASSERT_EQ(fromFile.exitCode, 0) << fromFile.err;
        // The yardstick is the same body with the plain spelling, sent through standard input
        // instead of a file. The PNGs must match byte for byte, not only in their pixels.
        const ProcessResult fromInput = sim(body + "shot " + (dir / "input.png").string() + "\n");
        ASSERT_EQ(fromInput.exitCode, 0) << fromInput.err;
        EXPECT_EQ(readFileBytes(dir / "file.png"), readFileBytes(dir / "input.png")) << form;
    }
}

TEST(SimExport, TheMarksComeOnlyWithMarks)
{
    TempDir dir;
    // The export without marks is what both forms below are measured against.
    ASSERT_EQ(sim("", {"--export-assets", (dir / "plain").string()}).exitCode, 0);
    const std::vector<std::vector<std::string>> forms = {{"--export-assets", (dir / "after").string(), "--marks"},
                                                         {"--marks", "--export-assets", (dir / "before").string()}};
    for (const auto& form : forms) {
        const ProcessResult r = sim("", form);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // The folder is the word after --export-assets: the third when --marks leads, otherwise
        // the second.
        const fs::path out = form[0] == "--marks" ? form[2] : form[1];
        int files = 0;
        for (const auto& entry : fs::directory_iterator(out)) {
            ++files;
            const std::string name = entry.path().filename().string();
            // rfind with position 0 can match only at the start, so this asks whether the name
            // begins with "mark-". Those files are checked by number below.
            if (name.rfind("mark-", 0) == 0)
                continue;
            EXPECT_EQ(readFileBytes(entry.path()), readFileBytes(dir / "plain" / name)) << name;
        }
        // The loop above sees only files that are there. The total catches one that the marked
        // export left out.
        EXPECT_EQ(files, int(std::distance(fs::directory_iterator(dir / "plain"), fs::directory_iterator())) +
                             kMarkCount);
        for (int i = 0; i < kMarkCount; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "mark-%02d.raw", i);
            // A mark has the size of a sprite, hence kSpriteBytes.
            EXPECT_EQ(readFileBytes(out / name), std::string(reinterpret_cast<const char*>(mark(i)), kSpriteBytes));
            EXPECT_FALSE(fs::exists(dir / "plain" / name)) << name;
        }
    }
    const ProcessResult other = sim("", {"--export-assets", (dir / "x").string(), "--score-file", "s"});
    EXPECT_EQ(other.exitCode, 2);
    EXPECT_NE(other.err.find("nothing else but --marks"), std::string::npos) << other.err;
}

// The same game with marks and without: every dump and saved byte the same,
// and the shots apart only where creatures are drawn.
TEST(SimMarks, ShotsDifferOnlyInsideCreatures)
{
    TempDir dir;
    // Rows 3..8 full, no three of a colour in a column, the piece above.
    std::string script = "tick 11\npress space\ntick 11\npress space\ntick 11\npress space\ntick 11\n"
                         "down left\ntick 14\ndown left\ntick 3\n";
    // Neighbouring cells differ by 1 along a row, by 2 down a column and by 1 or 3 on the
    // diagonals, modulo 6, so no two touching cells share a colour and nothing should vanish
    // before the shot. All codes lie in 0 to 5, the range counted as creatures below.
    for (int r = 3; r <= 8; ++r)
        for (int c = 0; c < 7; ++c)
            script += "set cell " + std::to_string(r) + " " + std::to_string(c) + " " + std::to_string((c + 2 * r) % 6) +
                      "\n";
    script += "set colour 3\nset row 1\nset column 3\nset dropOffset 0\nset nextColour 4\ntick 5\n";
    // Plays the script once, with every output named after the run. The tap ends the program, so
    // the second dump shows the state after the end. The finished command line is the binary,
    // --score-file and its path, the options given, then "-" for standard input.
    auto run = [&](const std::string& name, std::vector<std::string> args) {
        args.push_back("-");
        const std::string lines = script + "dump " + (dir / (name + ".json")).string() + "\nshot " +
                                  (dir / (name + ".png")).string() + "\ntap\ndump " +
                                  (dir / (name + "-end.json")).string() + "\n";
        const ProcessResult r = runProcess([&] {
            args.insert(args.begin(), WOBBLIX_SIM);
            args.insert(args.begin() + 1, "--score-file");
            args.insert(args.begin() + 2, (dir / (name + ".dat")).string());
            return args;
        }(), lines);
        ASSERT_EQ(r.exitCode, 0) << r.err;
    };
    run("plain", {});
    run("marked", {"--marks"});
    for (const std::string end : {".json", "-end.json", ".dat"})
        EXPECT_EQ(readFileBytes(dir / ("marked" + end)), readFileBytes(dir / ("plain" + end))) << end;

    const auto dump = nlohmann::json::parse(readFileBytes(dir / "plain.json"));
    // Each creature's sprite, with any bob it may have, in window rows.
    struct Box {
        // Both corners belong to the box, as the <= tests below require.
        int x0, y0, x1, y1;
    };
    std::vector<Box> creatures;
    // Cell j is row j / 7, column j % 7, and 0 to 62 covers rows 0 to 8. Cell 62 gives x from 8 +
    // 144 = 152 to 175 and y from 39 + 192 = 231 to 269: 24 columns, and 36 rows with 3 more for
    // the bob. The leading 20 is the black band above the buffer in the window.
    for (int j = 0; j <= 62; ++j)
        if (dump["playfield"][j].get<int>() <= 5)
            creatures.push_back({8 + 24 * (j % 7), 20 + 19 + 24 * (j / 7), 8 + 24 * (j % 7) + 23,
                                 20 + 19 + 24 * (j / 7) + 3 + 35});
    const auto& piece = dump["fallingPiece"];
    // The position is read from the dump because the piece may have moved in the five ticks since
    // it was set. At row 1 with offset 0 its top would be 20 + 24 - 5 = 39, level with row 0 of
    // the playfield.
    const int pieceX = 8 + 24 * piece["column"].get<int>();
    const int pieceY = 20 + 24 * piece["row"].get<int>() + piece["dropOffset"].get<int>() - 5;
    creatures.push_back({pieceX, pieceY, pieceX + 23, pieceY + 35});
    creatures.push_back({200, 36, 223, 71});
    // 42 cells, the falling piece and the creature at a fixed place. Another number means that
    // cells vanished or the piece landed, and the boxes would no longer describe the intended
    // scene.
    ASSERT_EQ(creatures.size(), 6 * 7 + 2u);

    int w = 0, h = 0;
    std::vector<uint8_t> plain, marked;
    std::string error;
    ASSERT_TRUE(readRgbPng((dir / "plain.png").string(), w, h, plain, error)) << error;
    ASSERT_TRUE(readRgbPng((dir / "marked.png").string(), w, h, marked, error)) << error;
    int changed = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t at = (size_t(y) * w + x) * 3;
            if (std::memcmp(&plain[at], &marked[at], 3) == 0)
                continue;
            ++changed;
            bool inside = false;
            for (const Box& b : creatures)
                inside = inside || (x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1);
            ASSERT_TRUE(inside) << "pixel (" << x << ", " << y << ") of the shot changed outside every creature";
        }
    // Two equal shots would pass the loop without a single check. Asking for more than 50 * 44 =
    // 2200 changed pixels proves that marks were drawn.
    EXPECT_GT(changed, 50 * int(creatures.size()));
}
