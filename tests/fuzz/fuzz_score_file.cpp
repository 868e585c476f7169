// Any best-scores file: loaded, recorded into, drawn and saved again. The
// input is the file; bytes past the 199th (ignored by the load) pick a score
// and a text rectangle. Each entry is also drawn from a heap copy of exactly
// its 11 units, so a read past an entry is a fault the sanitizer reports.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "game/game_state.h"
#include "game/scoring.h"
#include "shell/screens.h"
#include "seam/host.h"
#include "shell/score_file.h"
#include "render/text.h"
#include "tests/fuzz/quiet_host.h"

namespace {

const uint8_t* input = nullptr;
size_t inputSize = 0;
size_t readAt = 0;
uint8_t written[kScoreBlockBytes + 1];
size_t writtenCount = 0;

bool openScore(ScoreFileMode mode)
{
    readAt = 0;
    if (mode == ScoreFileMode::Write)
        writtenCount = 0;
    return true;
}
int readScore()
{
    return readAt < inputSize ? input[readAt++] : -1;
}
void writeScore(uint8_t byte)
{
    if (writtenCount <= kScoreBlockBytes)
        written[writtenCount++] = byte;
}
const Host kHost = [] {
    Host host = quietHost();
    host.openScoreFile = openScore;
    host.readScoreByte = readScore;
    host.writeScoreByte = writeScore;
    return host;
}();

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

int extra(size_t i, int fallback)
{
    return kScoreBlockBytes + i < inputSize ? input[kScoreBlockBytes + i] : fallback;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    input = data;
    inputSize = size;
    loadProgramDefaults();
    installHost(&kHost);
    loadHighScores();

    uint8_t loaded[kScoreBlockBytes];
    highScoreBlock(loaded);
    for (int i = 0; i < kScoreBlockBytes; ++i)
        check(loaded[i] == (static_cast<size_t>(i) < size ? data[i] : 0xFF));

    // A score to record, from the bytes a load leaves alone.
    if (size > kScoreBlockBytes) {
        for (int d = 0; d < 5; ++d)
            game.scoreLine[7 + d] = static_cast<char16_t>('0' + extra(d, 0) % 10);
        game.scoreDirty = 1;
    }
    char16_t before[kTableUnits];
    std::memcpy(before, game.highScores, sizeof before);
    game.screenState = FinalScores;
    drawBestScores();
    // Only the low bytes of the digit units may have changed.
    for (int u = 0; u < kTableUnits; ++u) {
        const bool digit = u % kEntryUnits >= 5 && u % kEntryUnits <= 9;
        check(digit ? (game.highScores[u] & 0xFF00) == (before[u] & 0xFF00) : game.highScores[u] == before[u]);
    }

    const TextRect rect{extra(5, 84) - 128, extra(6, 84) - 128, extra(7, 240) * 2 - 128, extra(8, 320) * 2 - 128};
    for (int e = 0; e < kEntries; ++e) {
        auto entry = std::make_unique<char16_t[]>(kEntryUnits);
        std::memcpy(entry.get(), game.highScores + e * kEntryUnits, kEntryUnits * sizeof(char16_t));
        drawText(entry.get(), kEntryUnits, rect, kTextWhite, kTextBlack);
    }

    saveHighScores();
    uint8_t block[kScoreBlockBytes];
    highScoreBlock(block);
    check(writtenCount == kScoreBlockBytes && std::memcmp(written, block, kScoreBlockBytes) == 0);
    // The trailer goes back exactly as it came.
    check(std::memcmp(block + kTableUnits * 2, loaded + kTableUnits * 2, kTrailerBytes) == 0);
    return 0;
}
