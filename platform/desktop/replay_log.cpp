#include "platform/desktop/replay_log.h"

#include <chrono>
#include <cstring>

#include "shell/score_file.h"

namespace {

constexpr int kScoreDigits = 5;
constexpr int kScoreFirst = 7;  // "Score: 00000 ..."

}  // namespace

uint64_t ReplayLog::now() const
{
    if (settings_.nowMs)
        return settings_.nowMs();
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool ReplayLog::begin(const Settings& settings, Sink sink)
{
    settings_ = settings;
    sink_ = std::move(sink);
    recording_ = true;
    uint8_t block[kScoreBlockBytes];
    highScoreBlock(block);
    recorder_.begin(settings.program, settings.startedAt, block);
    std::memcpy(lastTable_, game.highScores, sizeof lastTable_);
    lastScreen_ = game.screenState;
    flush();
    return recording_;
}

void ReplayLog::beforeMessage()
{
    if (!recording_)
        return;
    bool due = false;
    // A score can enter the table only by beating an entry, which changes it.
    if (std::memcmp(lastTable_, game.highScores, sizeof lastTable_) != 0) {
        std::memcpy(lastTable_, game.highScores, sizeof lastTable_);
        markNewBest();
        due = true;
    }
    if (game.screenState == GameOver && lastScreen_ != GameOver)
        due = true;
    lastScreen_ = game.screenState;
    if (recording_ && (due || now() - lastFlushMs_ >= settings_.flushEveryMs))
        flush();
}

void ReplayLog::finish()
{
    if (!recording_)
        return;
    beforeMessage();
    uint8_t block[kScoreBlockBytes];
    highScoreBlock(block);
    recorder_.end(block);
    flush();
    recording_ = false;
}

void ReplayLog::flush()
{
    lastFlushMs_ = now();
    const std::string text = recorder_.take();
    if (!text.empty() && recording_ && !sink_.append(text))
        recording_ = false;
}

// The header's field gets the run's best score that entered the table,
// written over its place, so a list of runs can tell from the first lines.
void ReplayLog::markNewBest()
{
    char score[kScoreDigits + 1] = {};
    for (int i = 0; i < kScoreDigits; ++i) {
        const char16_t unit = game.scoreLine[kScoreFirst + i];
        score[i] = unit >= u'0' && unit <= u'9' ? static_cast<char>(unit) : '0';
    }
    if (bestScore_[0] != '-' && std::strcmp(score, bestScore_) <= 0)
        return;
    std::memcpy(bestScore_, score, sizeof score);
    // The header went out with the first flush.
    if (!sink_.overwrite(recorder_.bestScoreOffset(), std::string_view(bestScore_, kScoreDigits)))
        recording_ = false;
}
