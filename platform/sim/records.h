// The sounds and presents since the last dump, kept small whatever the count:
// presents on ticks in a row with one size are one run, a pattern of runs or
// sounds that repeats is one repeat, and what is left is a stream of a few
// bytes a change. The stream stays in memory up to a bound and goes on in an
// unnamed temporary file beyond it, so the sim's memory never grows with the
// ticks.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

struct SoundRecord {
    uint64_t tick;
    const char* name;
    bool dropIfBusy;
};

struct PresentRecord {
    uint64_t tick;
    int width, height;
    bool operator==(const PresentRecord&) const = default;
};

// Four numbers, by kind: a run of presents (ticks from the end of the last
// run to its start, ticks in the run, width, height) or a sound (ticks since
// the last sound, which, dropIfBusy, 0).
struct RecordToken {
    int64_t gap = 0;
    int64_t a = 0;
    int64_t b = 0;
    int64_t c = 0;
    bool operator==(const RecordToken&) const = default;
};

// Tokens as bytes, with repeats found on the way.
class TokenLog {
public:
    TokenLog() = default;
    ~TokenLog();
    TokenLog(const TokenLog&) = delete;
    TokenLog& operator=(const TokenLog&) = delete;

    // False, with the reason, when the temporary file cannot be had or written.
    bool add(const RecordToken& token, std::string& why);
    // Every token added since the last clear, in order.
    bool forEach(const std::function<void(const RecordToken&)>& visit, std::string& why);
    void clear();

    uint64_t bytesKept() const { return spilled_ + memory_.size(); }

private:
    static constexpr int kLongestPeriod = 16;
    static constexpr size_t kMemoryBytes = 64 * 1024;

    bool flushRepeat(std::string& why);
    bool put(int64_t value, std::string& why);
    bool spill(std::string& why);
    void remember(const RecordToken& token);
    const RecordToken& back(int steps) const;

    std::vector<uint8_t> memory_;
    std::FILE* spill_ = nullptr;
    uint64_t spilled_ = 0;

    // The last tokens, newest last, as the repeat finder compares them.
    RecordToken history_[kLongestPeriod];
    int historyCount_ = 0;
    int historyNext_ = 0;
    int repeatPeriod_ = 0;  // tokens back that the open repeat copies; 0: none
    uint64_t repeatLength_ = 0;
};

class PresentLog {
public:
    bool add(uint64_t tick, int width, int height, std::string& why);
    bool forEach(const std::function<void(const PresentRecord&)>& visit, std::string& why);
    void clear();
    uint64_t bytesKept() const { return tokens_.bytesKept(); }

private:
    TokenLog tokens_;
    bool open_ = false;
    uint64_t first_ = 0, count_ = 0, lastEnd_ = 0;
    int width_ = 0, height_ = 0;
};

class SoundLog {
public:
    // `which` is the sound's number in the catalogue, or -1 for a name the
    // catalogue does not have.
    bool add(uint64_t tick, int which, bool dropIfBusy, std::string& why);
    bool forEach(const std::function<void(const SoundRecord&)>& visit, std::string& why);
    void clear();

private:
    TokenLog tokens_;
    uint64_t last_ = 0;
};
