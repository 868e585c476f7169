// The 199-byte block over the host's byte stream: the table low byte first,
// then the trailer kept as read; short files pad with 0xFF.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "shell/score_file.h"
#include "tests/support/fake_host.h"

namespace {

// The snapshot is taken from the game's memory through highScoreBlock, not from the fake host's
// file, so a test can compare what a load or a failed save left in the table with what reached the
// file.
std::vector<uint8_t> currentBlock()
{
    uint8_t bytes[kScoreBlockBytes];
    highScoreBlock(bytes);
    return std::vector<uint8_t>(bytes, bytes + kScoreBlockBytes);
}

std::vector<uint8_t> defaultBlock()
{
    std::vector<uint8_t> bytes;
    const char* scores[] = {"00080", "00070", "00060", "00050", "00040", "00030", "00020", "00010"};
    for (int e = 0; e < kEntries; ++e) {
        // An entry such as "1) - 00080" has 10 characters, so it takes 20 bytes plus a two-byte
        // NUL, 22 in all. Eight entries make 176 bytes, and the resize below adds the 23 zero
        // bytes of the trailer.
        const std::string text = std::to_string(e + 1) + ") - " + scores[e];
        for (char c : text) {
            bytes.push_back(static_cast<uint8_t>(c));
            bytes.push_back(0);
        }
        bytes.push_back(0);
        bytes.push_back(0);
    }
    bytes.resize(kScoreBlockBytes, 0);
    return bytes;
}

std::vector<uint8_t> pattern(size_t size)
{
    std::vector<uint8_t> bytes(size);
    // Because 37 is odd, no byte value repeats within 256 positions, so a shifted or swapped byte
    // shows up. A shorter pattern is also a prefix of a longer one, which lets the 300-byte case
    // expect pattern(199).
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 37 + 11);
    return bytes;
}

TEST(ScoreFile, TheDefaultBlockIsTheTableAndTwentyThreeZeros)
{
    installFakeHost();
    const std::vector<uint8_t> bytes = currentBlock();
    EXPECT_EQ(bytes, defaultBlock());
    const std::vector<uint8_t> entry0 = {0x31, 0, 0x29, 0, 0x20, 0, 0x2D, 0, 0x20, 0, 0x30,
                                         0,    0x30, 0, 0x30, 0, 0x38, 0, 0x30, 0, 0,    0};
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 22), entry0);
}

TEST(ScoreFile, LoadsAnyLengthAndTheNextSaveWrites199Bytes)
{
    const struct {
        const char* what;
        std::optional<std::vector<uint8_t>> file;
        std::vector<uint8_t> loaded;
    } cases[] = {
        {"no file", std::nullopt, defaultBlock()},
        {"empty", std::vector<uint8_t>{}, std::vector<uint8_t>(kScoreBlockBytes, 0xFF)},
        {"100 bytes", pattern(100),
         [] {
             auto b = pattern(100);
             b.resize(kScoreBlockBytes, 0xFF);
             return b;
         }()},
        {"199 bytes, trailer not zero", pattern(199), pattern(199)},
        {"300 bytes", pattern(300), pattern(199)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeHost& fake = installFakeHost();
        fake.file = c.file;
        loadHighScores();
        EXPECT_EQ(currentBlock(), c.loaded);
        saveHighScores();
        ASSERT_TRUE(fake.file.has_value());
        EXPECT_EQ(*fake.file, c.loaded);
        EXPECT_EQ(fake.saves, 1);
    }
}

TEST(ScoreFile, CodeUnitsAreReadLowByteFirst)
{
    FakeHost& fake = installFakeHost();
    fake.file = pattern(199);
    loadHighScores();
    const std::vector<uint8_t> bytes = pattern(199);
    // For u = 0 the pattern's bytes are 11 and 48 (0x0B and 0x30), so the unit must be 0x300B.
    // Reading high byte first would give 0x0B30.
    for (int u = 0; u < kTableUnits; ++u)
        ASSERT_EQ(game.highScores[u], bytes[2 * u] | (bytes[2 * u + 1] << 8)) << u;
    for (int i = 0; i < kTrailerBytes; ++i)
        ASSERT_EQ(game.highScoreTrailer[i], bytes[176 + i]) << i;
}

TEST(ScoreFile, ASaveThatCannotOpenWritesNothingAndChangesNothing)
{
    FakeHost& fake = installFakeHost();
    fake.file = pattern(199);
    loadHighScores();
    fake.failWrites = true;
    // Unit 9 is the last digit of entry 0. Changing it makes the table differ from the file, so
    // the checks below can tell an untouched table from one reloaded from the file.
    game.highScores[9] = u'5';
    const std::vector<uint8_t> before = currentBlock();
    saveHighScores();
    EXPECT_EQ(fake.saves, 0);
    EXPECT_EQ(*fake.file, pattern(199));
    EXPECT_EQ(currentBlock(), before);
}

}  // namespace
