// The best scores end to end through wobblix-sim and a real file: the screen
// at start-up and after a game, the file a game leaves, what a tap saves, and
// damaged, short and long files.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "render/assets.h"
#include "render/back_buffer.h"
#include "render/text.h"
#include "tests/support/run_process.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

using Lines = std::array<std::string, kEntries>;

const Lines kDefaults = {"1) - 00080", "2) - 00070", "3) - 00060", "4) - 00050",
                         "5) - 00040", "6) - 00030", "7) - 00020", "8) - 00010"};
const char* kToPlaying = "press space\ntick 60\npress left\ntick 40\npress left\n";  // from BestScores

struct SimRun {
    std::vector<Json> dumps;
    std::string err;
};

SimRun sim(const std::string& script, const fs::path& scoreFile)
{
    const ProcessResult r = runProcess({WOBBLIX_SIM, "--score-file", scoreFile.string()}, script);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    SimRun run{{}, r.err};
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
        run.dumps.push_back(Json::parse(line));
    return run;
}

std::string fileBlock(const Lines& lines, const std::string& trailer = std::string(23, '\0'))
{
    std::string bytes;
    for (const std::string& line : lines) {
        for (char c : line)
            bytes += {c, '\0'};
        bytes += std::string(2 * (kEntryUnits - line.size()), '\0');
    }
    return bytes + trailer;
}

Lines linesOf(const Json& dump)
{
    Lines lines;
    for (int e = 0; e < kEntries; ++e)
        lines[e] = dump["highScores"][e].get<std::string>();
    return lines;
}

// The table a score leaves, by the numbers: below every entry it does not beat.
Lines withScore(const Lines& table, const std::string& score)
{
    Lines out = table;
    int place = 0;
    while (place < kEntries && std::stoi(table[place].substr(5)) >= std::stoi(score))
        ++place;
    for (int e = place; e < kEntries; ++e)
        out[e] = table[e].substr(0, 5) + (e == place ? score : table[e - 1].substr(5));
    return out;
}

// The best-scores screen as it must look, compared with the sim's raw buffer.
void expectScreen(const fs::path& raw, const std::vector<std::u16string>& lines)
{
    std::memset(backBuffer, 0, kBufferBytes);
    drawPicture(picture(BestScoresPicture));
    for (int e = 0; e < kEntries; ++e)
        drawText(lines[e].c_str(), static_cast<int>(lines[e].size()), TextRect{84, 84 + 16 * e, 240, 320},
                 kTextWhite, kTextBlack);
    const std::string got = readFileBytes(raw);
    ASSERT_EQ(got.size(), size_t(kBufferBytes));
    int differences = 0;
    for (int i = 0; i < kBufferBytes; ++i)
        differences += static_cast<uint8_t>(got[i]) != backBuffer[i];
    EXPECT_EQ(differences, 0);
}

std::vector<std::u16string> units(const Lines& lines)
{
    std::vector<std::u16string> out;
    for (const std::string& line : lines)
        out.emplace_back(line.begin(), line.end());
    return out;
}

TEST(ScoresEndToEnd, AFirstGameMakesTheFileAndTheNextRunShowsIt)
{
    TempDir dir;
    const fs::path file = dir / "data" / "wobblix" / "Wobblix.dat";

    // Start-up with no file: the defaults on the screen; then one whole game
    // without a key, watched every 25 ticks until the credits.
    std::string script = "tick 102\nraw " + (dir / "start.raw").string() + "\ndump -\n" + kToPlaying;
    for (int i = 0; i < 200; ++i)
        script += "tick 25\ndump -\n";
    const SimRun first = sim(script, file);
    ASSERT_GE(first.dumps.size(), 2u);
    EXPECT_EQ(first.dumps[0]["screenState"], BestScores);
    EXPECT_EQ(linesOf(first.dumps[0]), kDefaults);
    expectScreen(dir / "start.raw", units(kDefaults));

    const auto ending = std::find_if(first.dumps.begin(), first.dumps.end(),
                                    [](const Json& d) { return d["screenState"] == FinalScores; });
    ASSERT_NE(ending, first.dumps.end()) << "the game never ended";
    const std::string score = (*ending)["scoreLine"].get<std::string>().substr(7, 5);
    ASSERT_GT(std::stoi(score), 10) << "a game worth keeping";
    const Lines expected = withScore(kDefaults, score);
    EXPECT_EQ(linesOf(*ending), expected);
    EXPECT_EQ(linesOf(first.dumps.back()), expected);  // once, however many ticks
    EXPECT_EQ(readFileBytes(file), fileBlock(expected));
    EXPECT_EQ(fs::status(file.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);

    const SimRun second = sim("tick 102\nraw " + (dir / "next.raw").string() + "\ndump -\n", file);
    ASSERT_EQ(second.dumps.size(), 1u);
    EXPECT_EQ(linesOf(second.dumps[0]), expected);
    expectScreen(dir / "next.raw", units(expected));
    EXPECT_EQ(readFileBytes(file), fileBlock(expected));  // BestScores writes nothing
}

TEST(ScoresEndToEnd, TheFinalScoresScreenShowsTheScoreItEnters)
{
    TempDir dir;
    const fs::path file = dir / "Wobblix.dat";
    const SimRun run = sim("set screenState 7\nset score 00065\nset scoreDirty 650\ntick\nraw " +
                            (dir / "ending.raw").string() + "\ndump -\n",
                        file);
    const Lines expected = {"1) - 00080", "2) - 00070", "3) - 00065", "4) - 00060",
                            "5) - 00050", "6) - 00040", "7) - 00030", "8) - 00020"};
    EXPECT_EQ(linesOf(run.dumps.at(0)), expected);
    expectScreen(dir / "ending.raw", units(expected));
    EXPECT_EQ(readFileBytes(file), fileBlock(expected));
}

TEST(ScoresEndToEnd, ATapSavesDuringAGameAndNowhereElse)
{
    TempDir dir;
    const fs::path playing = dir / "playing.dat";
    const SimRun run = sim(std::string("tick 102\n") + kToPlaying + "tick 400\ndump -\ntap\ndump -\n", playing);
    ASSERT_EQ(run.dumps.size(), 2u);
    ASSERT_EQ(run.dumps[0]["screenState"], Playing);
    const std::string score = run.dumps[0]["scoreLine"].get<std::string>().substr(7, 5);
    EXPECT_TRUE(run.dumps[1]["ended"].get<bool>());
    EXPECT_EQ(readFileBytes(playing), fileBlock(withScore(kDefaults, score)));

    // A tap after the game is over, before the ending scores: no file at all.
    const fs::path over = dir / "over.dat";
    sim("set screenState 6\nset score 00065\nset scoreDirty 650\ntap\n", over);
    EXPECT_FALSE(fs::exists(over));
    // Nor from a run that only shows the best scores before a game.
    sim("tick 300\n", over);
    EXPECT_FALSE(fs::exists(over));
}

TEST(ScoresEndToEnd, AFileSizeLimitFailsTheSaveAndTheGamePlaysOn)
{
    // Under a file-size limit a write past it raises SIGXFSZ, which would
    // end the program mid-save; ignored, the write fails like any other.
    // The script's last line is an error on purpose: its message shows that
    // the sim ran on to the end.
    TempDir dir;
    const fs::path file = dir / "Wobblix.dat";
    const std::string old = fileBlock(withScore(kDefaults, "00075"));
    writeFileBytes(file, old);
    const ProcessResult r =
        runProcess({"/usr/bin/prlimit", "--fsize=100", WOBBLIX_SIM, "--score-file", file.string()},
                   "set screenState 7\ntick 3\nbogus\n");
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_EQ(r.err, "wobblix-sim: line 3: unknown command 'bogus'\n");
    EXPECT_EQ(readFileBytes(file), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(ScoresEndToEnd, ShortLongAndDamagedFilesLoadAndSaveAsTheyAre)
{
    TempDir dir;
    std::string trailer(23, '\0');
    for (int i = 0; i < 23; ++i)
        trailer[i] = static_cast<char>(0xA0 + i);
    const std::string good = fileBlock(kDefaults, trailer);

    // Entry 0's digits all 0xFF; entry 3 with no NUL ("4) - 00050!").
    std::string damaged = good;
    for (int d = 0; d < 10; ++d)
        damaged[10 + d] = static_cast<char>(0xFF);
    damaged[3 * 22 + 20] = '!';

    const struct {
        const char* what;
        std::string file;
        std::string loaded;  // the block, and the file after a save
    } cases[] = {
        {"trailer kept", good, good},
        {"100 bytes", good.substr(0, 100), good.substr(0, 100) + std::string(99, '\xFF')},
        {"300 bytes", good + std::string(101, 'z'), good},
        {"damaged", damaged, damaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = dir / "Wobblix.dat";
        writeFileBytes(file, c.file);
        const SimRun run = sim("tick 102\nraw " + (dir / "screen.raw").string() +
                                "\ndump -\nset screenState 7\nset stateTicks 0\ntick\n",
                            file);
        ASSERT_EQ(run.dumps.size(), 1u);
        std::string hex;
        for (unsigned char b : c.loaded) {
            char two[3];
            std::snprintf(two, sizeof two, "%02x", b);
            hex += two;
        }
        EXPECT_EQ(run.dumps[0]["highScoreBlock"], hex);
        EXPECT_EQ(readFileBytes(file), c.loaded);

        // The screen draws each entry from its own 11 units at most.
        std::vector<std::u16string> lines;
        for (int e = 0; e < kEntries; ++e) {
            std::u16string line;
            for (int u = 0; u < kEntryUnits; ++u) {
                const char16_t unit = static_cast<char16_t>(static_cast<uint8_t>(c.loaded[e * 22 + 2 * u]) |
                                                            (static_cast<uint8_t>(c.loaded[e * 22 + 2 * u + 1]) << 8));
                if (unit == 0)
                    break;
                line += unit;
            }
            lines.push_back(line);
        }
        expectScreen(dir / "screen.raw", lines);
    }
}

TEST(ScoresEndToEnd, NothingBeatsADamagedEntry)
{
    TempDir dir;
    const fs::path file = dir / "Wobblix.dat";
    std::string damaged = fileBlock(kDefaults);
    for (int d = 0; d < 10; ++d)
        damaged[10 + d] = static_cast<char>(0xFF);
    writeFileBytes(file, damaged);
    sim("set screenState 7\nset score 99999\nset scoreDirty 1\ntick\n", file);
    const std::string saved = readFileBytes(file);
    EXPECT_EQ(saved.substr(10, 10), std::string(10, '\xFF'));
    EXPECT_EQ(saved.substr(22, 22), fileBlock({"2) - 99999"}).substr(0, 22));
    EXPECT_EQ(saved.substr(44, 22), fileBlock({"3) - 00070"}).substr(0, 22));
}

}  // namespace
