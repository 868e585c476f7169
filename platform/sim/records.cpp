/*
 * Packs presents and sounds into a byte stream and plays them back in order. PresentLog joins
 * presents on successive ticks into runs and SoundLog turns ticks into differences; both hand the
 * results as tokens to a TokenLog. There, add looks for repeats among the last 16 tokens, put
 * encodes numbers, and spill moves full memory to a temporary file. Playback first closes whatever
 * run or repeat is still open, then decodes the file followed by memory. Encoder and decoder must
 * keep the same token history and start from the same zero tick, or repeats and differences would
 * come out wrong.
 */
#include "platform/sim/records.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "render/assets.h"

namespace {

// Repeats are written as their period, 1..16; a literal token as 0 and its
// four numbers. Numbers are zigzag varints: small either side of zero, small
// in bytes.
constexpr int64_t kLiteral = 0;

// An unnamed file in $TMPDIR (or /tmp), gone when the sim ends.
std::FILE* unnamedFile(std::string& why)
{
    const char* folder = std::getenv("TMPDIR");
    if (!folder || !*folder)
        folder = "/tmp";
    // O_TMPFILE needs support from the file system. Where it fails, a named file is made and
    // unlinked at once, so it lives on only through its descriptor.
    int fd = ::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::string name = std::string(folder) + "/wobblix-sim-XXXXXX";
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0)
            ::unlink(name.c_str());
    }
    std::FILE* file = fd >= 0 ? ::fdopen(fd, "w+b") : nullptr;
    if (!file) {
        // The reason is taken before close, which may change errno. When fdopen succeeds, the
        // stream owns the descriptor.
        why = std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
    }
    return file;
}

// Bytes of the spill file, then of memory, one at a time.
class ByteReader {
public:
    // Holds a reference to the memory bytes, which must not change during reading, and reads the
    // file from where the caller has positioned it.
    ByteReader(std::FILE* spill, const std::vector<uint8_t>& memory) : spill_(spill), memory_(memory) {}

    // Undoes put: seven bits a byte, lowest first, until a byte without the top bit. An odd result
    // is a negative number: 1 gives 0 ^ -1, which is -1. Ten bytes cover 64 bits; a longer number,
    // or one cut off by the end of the bytes, gives false.
    bool next(int64_t& value)
    {
        uint64_t bits = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            uint8_t byte = 0;
            if (!nextByte(byte))
                return false;
            bits |= static_cast<uint64_t>(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0) {
                value = static_cast<int64_t>(bits >> 1) ^ -static_cast<int64_t>(bits & 1);
                return true;
            }
        }
        return false;
    }

private:
    bool nextByte(uint8_t& byte)
    {
        // A loop, because refill also succeeds on switching to an empty memory; the following call
        // then reports the end.
        while (at_ == size_)
            if (!refill())
                return false;
        byte = data_[at_++];
        return true;
    }

    bool refill()
    {
        // A read of nothing means the end of the file or an error; both move on to memory, and
        // TokenLog::forEach checks for the error afterwards.
        if (!inMemory_ && spill_) {
            size_ = std::fread(chunk_, 1, sizeof chunk_, spill_);
            data_ = chunk_;
            at_ = 0;
            if (size_ > 0)
                return true;
        }
        if (inMemory_)
            return false;
        inMemory_ = true;
        data_ = memory_.data();
        size_ = memory_.size();
        at_ = 0;
        return true;
    }

    std::FILE* spill_;
    const std::vector<uint8_t>& memory_;
    uint8_t chunk_[16 * 1024];
    const uint8_t* data_ = nullptr;
    size_t size_ = 0, at_ = 0;
    bool inMemory_ = false;
};

}  // namespace

// --- TokenLog ----------------------------------------------------------------

TokenLog::~TokenLog()
{
    if (spill_)
        std::fclose(spill_);
}

// One step back is the newest token, 16 the oldest. Adding the ring size keeps the index from
// going negative: with historyNext_ at 0, one step back is slot 15.
const RecordToken& TokenLog::back(int steps) const
{
    return history_[(historyNext_ - steps + kLongestPeriod) % kLongestPeriod];
}

void TokenLog::remember(const RecordToken& token)
{
    history_[historyNext_] = token;
    historyNext_ = (historyNext_ + 1) % kLongestPeriod;
    if (historyCount_ < kLongestPeriod)
        ++historyCount_;
}

bool TokenLog::spill(std::string& why)
{
    if (!spill_ && !(spill_ = unnamedFile(why)))
        return false;
    // The seek is needed because forEach leaves the stream in the middle of reading, and C
    // requires repositioning between a read and a write.
    if (std::fseek(spill_, 0, SEEK_END) != 0 || std::fwrite(memory_.data(), 1, memory_.size(), spill_) != memory_.size()) {
        why = std::strerror(errno);
        return false;
    }
    spilled_ += memory_.size();
    memory_.clear();
    return true;
}

bool TokenLog::put(int64_t value, std::string& why)
{
    // Zigzag puts the sign in the lowest bit. For example, 150 becomes 300 and is stored as 0xAC
    // 0x02, while -1 becomes 1 and takes one byte. The size is tested only after the whole number
    // is in, so no number is split between file and memory.
    uint64_t bits = (static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63);
    do {
        const uint8_t low = bits & 0x7F;
        bits >>= 7;
        memory_.push_back(static_cast<uint8_t>(low | (bits ? 0x80 : 0)));
    } while (bits);
    return memory_.size() < kMemoryBytes || spill(why);
}

bool TokenLog::flushRepeat(std::string& why)
{
    // Writes an open repeat as its period and length. A period is at least 1, so it can't be
    // mistaken for the literal tag.
    if (repeatPeriod_ == 0)
        return true;
    const int period = repeatPeriod_;
    repeatPeriod_ = 0;
    return put(period, why) && put(static_cast<int64_t>(repeatLength_), why);
}

// For A B A B A B the first two are literals; the third matches two tokens back and opens a repeat
// of period 2, which grows to length 4 without writing a byte. The shortest matching period wins.
bool TokenLog::add(const RecordToken& token, std::string& why)
{
    if (repeatPeriod_ > 0) {
        if (token == back(repeatPeriod_)) {
            ++repeatLength_;
            remember(token);
            return true;
        }
        // The finished repeat must reach the stream before the token that broke it, or playback
        // would swap them.
        if (!flushRepeat(why))
            return false;
    }
    for (int period = 1; period <= historyCount_; ++period)
        if (token == back(period)) {
            repeatPeriod_ = period;
            repeatLength_ = 1;
            remember(token);
            return true;
        }
    remember(token);
    return put(kLiteral, why) && put(token.gap, why) && put(token.a, why) && put(token.b, why) && put(token.c, why);
}

// Closes the open repeat, so a later add starts afresh. The bytes stay, and a second call visits
// every token again.
bool TokenLog::forEach(const std::function<void(const RecordToken&)>& visit, std::string& why)
{
    if (!flushRepeat(why))
        return false;
    if (spill_ && (std::fflush(spill_) != 0 || std::fseek(spill_, 0, SEEK_SET) != 0)) {
        why = std::strerror(errno);
        return false;
    }
    // The decoder keeps its own history, exactly as the tokens were added.
    RecordToken history[kLongestPeriod];
    int next = 0;
    auto keep = [&](const RecordToken& token) {
        history[next] = token;
        next = (next + 1) % kLongestPeriod;
        visit(token);
    };
    ByteReader in(spill_, memory_);
    for (int64_t tag; in.next(tag);) {
        if (tag == kLiteral) {
            RecordToken token;
            if (!in.next(token.gap) || !in.next(token.a) || !in.next(token.b) || !in.next(token.c))
                break;
            keep(token);
            continue;
        }
        int64_t length = 0;
        if (!in.next(length))
            break;
        // Each copy enters the history at once, so a repeat longer than its period copies its own
        // output.
        for (int64_t i = 0; i < length; ++i)
            keep(history[(next - static_cast<int>(tag) + kLongestPeriod) % kLongestPeriod]);
    }
    if (spill_ && std::ferror(spill_)) {
        why = std::strerror(errno);
        return false;
    }
    return true;
}

void TokenLog::clear()
{
    memory_.clear();
    if (spill_) {
        // The file is kept for reuse if it can be truncated; otherwise it is dropped and the next
        // spill makes a new one.
        if (::ftruncate(::fileno(spill_), 0) != 0) {
            std::fclose(spill_);
            spill_ = nullptr;
        } else {
            std::rewind(spill_);
        }
    }
    spilled_ = 0;
    // Old tokens stay in the ring, but a count of 0 keeps add from comparing against them.
    historyCount_ = 0;
    historyNext_ = 0;
    repeatPeriod_ = 0;
    repeatLength_ = 0;
}

// --- PresentLog --------------------------------------------------------------

bool PresentLog::add(uint64_t tick, int width, int height, std::string& why)
{
    // Presents at ticks 10, 11 and 12 with one size form a run of 3; the next at tick 20 closes it
    // and leaves a gap of 7. A second present on the same tick starts a new run with a gap of -1,
    // which is why gaps are signed.
    if (open_ && tick == first_ + count_ && width == width_ && height == height_) {
        ++count_;
        return true;
    }
    if (open_) {
        const RecordToken run{static_cast<int64_t>(first_ - lastEnd_), static_cast<int64_t>(count_), width_, height_};
        lastEnd_ = first_ + count_;
        if (!tokens_.add(run, why))
            return false;
    }
    open_ = true;
    first_ = tick;
    count_ = 1;
    width_ = width;
    height_ = height;
    return true;
}

bool PresentLog::forEach(const std::function<void(const PresentRecord&)>& visit, std::string& why)
{
    // The run still growing is not in the token stream yet, so it is closed and added before
    // playback.
    if (open_) {
        const RecordToken run{static_cast<int64_t>(first_ - lastEnd_), static_cast<int64_t>(count_), width_, height_};
        lastEnd_ = first_ + count_;
        open_ = false;
        if (!tokens_.add(run, why))
            return false;
    }
    uint64_t end = 0;
    return tokens_.forEach(
        [&](const RecordToken& run) {
            const uint64_t first = end + static_cast<uint64_t>(run.gap);
            for (int64_t i = 0; i < run.a; ++i)
                visit(PresentRecord{first + static_cast<uint64_t>(i), static_cast<int>(run.b), static_cast<int>(run.c)});
            end = first + static_cast<uint64_t>(run.a);
        },
        why);
}

void PresentLog::clear()
{
    tokens_.clear();
    open_ = false;
    // Playback counts from tick 0, so the first gap after a clear must be measured from 0 as well.
    lastEnd_ = 0;
}

// --- SoundLog ----------------------------------------------------------------

bool SoundLog::add(uint64_t tick, int which, bool dropIfBusy, std::string& why)
{
    // Two sounds on one tick give a gap of 0 for the second.
    const RecordToken sound{static_cast<int64_t>(tick - last_), which, dropIfBusy, 0};
    last_ = tick;
    return tokens_.add(sound, why);
}

bool SoundLog::forEach(const std::function<void(const SoundRecord&)>& visit, std::string& why)
{
    uint64_t tick = 0;
    return tokens_.forEach(
        [&](const RecordToken& sound) {
            tick += static_cast<uint64_t>(sound.gap);
            // The number -1, for a name not in the catalogue, comes back as "?".
            const char* name = sound.a >= 0 && sound.a < kSoundCount ? soundAsset(static_cast<int>(sound.a)).name : "?";
            visit(SoundRecord{tick, name, sound.b != 0});
        },
        why);
}

void SoundLog::clear()
{
    tokens_.clear();
    last_ = 0;
}
