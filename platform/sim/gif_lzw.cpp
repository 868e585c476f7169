/*
 * Codes a rectangle of pixels as GIF LZW data, split into length-led blocks. code() cuts each row
 * into drawn and see-through stretches and feeds them to literal() and seeThrough(), which extend
 * current_ while the table knows a longer match; on a miss learn() emits that code and adds an
 * entry. The coder state runs on across stretches, copies and rows, so a match may span them. Code
 * widths must change in step with the decoder's, or the rest of the stream is misread.
 */
#include "platform/sim/gif_lzw.h"

#include <cstring>

namespace {

constexpr int kLastCode = 4095;
constexpr int kSlotBits = 14;  // four times the codes a table holds
constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;

uint32_t slotOf(uint32_t key)
{
    return (key * 2654435761u) >> (32 - kSlotBits);
}

// A prefix code and the pixel after it, never 0.
uint32_t keyOf(int code, int pixel)
{
    // Code 300 and pixel 7 give 300 * 256 + 7 + 1 = 76808. Prefixes stop at 4094, because learning
    // 4095 clears the table, so a key fits in 20 bits and leaves 12 for the code stored beside it.
    return (static_cast<uint32_t>(code) << 8 | static_cast<uint32_t>(pixel)) + 1;
}

}  // namespace

int drawnStretches(const uint8_t* now, const uint8_t* shown, int left, int end, int bridged, int* ends)
{
    int count = 0;
    int x = left;
    for (;;) {
        const int start = x;
        while (x < end) {
            if (now[x] != shown[x]) {
                ++x;
                continue;
            }
            int past = x;
            while (past < end && now[past] == shown[past])
                ++past;
            // A shown run is split off when it starts the row, reaches its end or is longer than
            // `bridged`. For pixels 0 to 9, changed at 2, 3, 6 and 7, with bridged 2, the ends are
            // 0, 2, 8, 10: pixels 4 and 5 are drawn along.
            if (x == start || past == end || past - x > bridged) {
                // Drawn up to here; the run of shown pixels is see-through.
                ends[count++] = x;
                ends[count++] = past;
                x = past;
                break;
            }
            x = past;
        }
        if (x == end) {
            // A see-through run that reached the edge has stored `end` already.
            if (count == 0 || ends[count - 1] != end)
                ends[count++] = end;
            return count;
        }
    }
}

GifLzw::GifLzw() : slots_(new uint32_t[1u << kSlotBits]) {}

void GifLzw::clearTable()
{
    // Zero can mean "no entry" in these tables because learnt codes start at clearCode_ + 2.
    // lastPixel_ is left alone, as the first codes' pixels must survive a clear, and longestRun_
    // bounds what is read of runs_.
    std::memset(slots_.get(), 0, sizeof(uint32_t) << kSlotBits);
    std::memset(sameChild_, 0, sizeof sameChild_);
    std::memset(seeChild_, 0, sizeof seeChild_);
    longestRun_ = 1;
    nextCode_ = clearCode_ + 2;
    width_ = 1;
    while (1 << width_ <= clearCode_)
        ++width_;
}

inline void GifLzw::emit(int code)
{
    // Codes are packed lowest bit first. At most 31 bits wait here, so a 12-bit code always fits
    // in the 64.
    bits_ |= static_cast<uint64_t>(code) << bitCount_;
    bitCount_ += width_;
    if (bitCount_ >= 32) {
        const uint32_t word = static_cast<uint32_t>(bits_);
        const uint8_t bytes[4] = {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8),
                                  static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 24)};
        std::memcpy(out_, bytes, 4);
        out_ += 4;
        bits_ >>= 32;
        bitCount_ -= 32;
    }
}

// The current code has no entry followed by `pixel`: it goes out, and the
// pair becomes the next code. A full table is cleared, as a decoder expects.
inline void GifLzw::learn(int pixel)
{
    emit(current_);
    const int code = nextCode_;
    if (pixel == seeColour_) {
        // seeThrough() gets here with currentRun_ equal to longestRun_, so runs_ grows by one
        // without gaps.
        if (currentRun_ > 0) {
            runs_[currentRun_ + 1] = static_cast<uint16_t>(code);
            longestRun_ = currentRun_ + 1;
        } else {
            seeChild_[current_] = static_cast<uint16_t>(code);
        }
    } else if (pixel == lastPixel_[current_]) {
        sameChild_[current_] = static_cast<uint16_t>(code);
    } else {
        uint32_t slot = slotOf(keyOf(current_, pixel));
        // A free slot always turns up, since the table is at most a quarter full. The pair cannot
        // be in it yet: learn() follows a failed lookup.
        while (slots_[slot] != 0)
            slot = (slot + 1) & kSlotMask;
        slots_[slot] = keyOf(current_, pixel) << 12 | static_cast<uint32_t>(code);
    }
    lastPixel_[code] = static_cast<uint8_t>(pixel);
    // The decoder adds each entry one code later than this side, so 9 bits become 10 when 512
    // itself is assigned, not after 511.
    if (code >= 1 << width_)
        ++width_;
    if (code == kLastCode) {
        // The clear code still goes out at the old width; clearTable() then resets it.
        emit(clearCode_);
        clearTable();
    } else {
        ++nextCode_;
    }
}

inline void GifLzw::literal(int pixel)
{
    if (current_ < 0) {
        current_ = pixel;
        currentRun_ = 0;
        return;
    }
    int next = 0;
    if (pixel == lastPixel_[current_]) {
        next = sameChild_[current_];
    } else {
        const uint32_t key = keyOf(current_, pixel);
        for (uint32_t slot = slotOf(key);; slot = (slot + 1) & kSlotMask) {
            const uint32_t entry = slots_[slot];
            if (entry == 0)
                break;
            if (entry >> 12 == key) {
                next = static_cast<int>(entry & 4095);
                break;
            }
        }
    }
    if (next == 0) {
        learn(pixel);
        // A single pixel is its own code, valid even if learn() has just cleared the table.
        next = pixel;
    }
    current_ = next;
    currentRun_ = 0;
}

// `count` see-through pixels in a row. Within a run the coder's steps are
// known without looking anything up: it walks the runs it has learnt to the
// longest, emits it and learns one longer.
inline void GifLzw::seeThrough(int count)
{
    if (current_ < 0) {
        current_ = seeColour_;
        currentRun_ = 1;
        --count;
    }
    for (; count > 0 && currentRun_ == 0; --count) {
        const int next = seeChild_[current_];
        if (next != 0) {
            current_ = next;
            continue;
        }
        learn(seeColour_);
        current_ = seeColour_;
        currentRun_ = 1;
    }
    // With an empty table, 10 see-through pixels go out as runs of 1, 2 and 3, and the run of 4
    // stays pending in current_.
    while (count > 0) {
        const int known = longestRun_ - currentRun_;
        if (count <= known) {
            currentRun_ += count;
            current_ = runs_[currentRun_];
            return;
        }
        currentRun_ = longestRun_;
        current_ = runs_[currentRun_];
        count -= known;
        learn(seeColour_);
        current_ = seeColour_;
        currentRun_ = 1;
        --count;
    }
}

const std::vector<uint8_t>& GifLzw::code(const GifRectangle& rect)
{
    const size_t pixels = static_cast<size_t>(rect.width) * rect.height * rect.scale * rect.scale;
    // At most a 12-bit code a pixel, and a clear code every 3838 of them.
    const size_t most = pixels * 2 + 16;
    if (raw_.size() < most)
        raw_.resize(most);
    out_ = raw_.data();
    bits_ = 0;
    bitCount_ = 0;
    clearCode_ = 1 << rect.codeSize;
    // Needs clearCode_, from which it derives the first free code and the starting width.
    clearTable();
    for (int i = 0; i < clearCode_; ++i)
        lastPixel_[i] = static_cast<uint8_t>(i);
    seeColour_ = rect.seeThrough;
    runs_[1] = static_cast<uint16_t>(seeColour_ < 0 ? 0 : seeColour_);
    current_ = -1;
    currentRun_ = 0;

    emit(clearCode_);
    const int end = rect.left + rect.width;
    // Only the first stretch can be empty, so a row has at most width + 1 ends.
    stretchEnds_.resize(static_cast<size_t>(rect.width) + 2);
    row_.resize(static_cast<size_t>(end));
    for (int y = rect.top; y < rect.top + rect.height; ++y) {
        const uint8_t* now = rect.now + static_cast<size_t>(y) * rect.stride;
        uint8_t* const index = row_.data();
        for (int x = rect.left; x < end; ++x)
            index[x] = rect.indexOf ? rect.indexOf[now[x]] : now[x];
        // The row as stretches that alternate between changed pixels and
        // see-through ones, found once for all its copies.
        int stretches = 0;
        if (seeColour_ < 0)
            stretchEnds_[stretches++] = end;
        else
            stretches = drawnStretches(now, rect.shown + static_cast<size_t>(y) * rect.stride, rect.left, end,
                                       rect.bridged, stretchEnds_.data());
        for (int copy = 0; copy < rect.scale; ++copy) {
            int x = rect.left;
            for (int i = 0; i < stretches; ++i) {
                const int past = stretchEnds_[i];
                if (i % 2 == 0) {
                    for (; x < past; ++x)
                        for (int s = 0; s < rect.scale; ++s)
                            literal(index[x]);
                } else {
                    seeThrough((past - x) * rect.scale);
                    x = past;
                }
            }
        }
    }
    // The last match is still pending; the rectangle must hold at least one pixel for current_ to
    // be a code.
    emit(current_);
    // The decoder widens its codes as it reads this last one.
    if (nextCode_ >= 1 << width_ && width_ < 12)
        ++width_;
    emit(clearCode_ + 1);
    // Writes the leftover bits, the last byte padded with zeros: 13 bits take 2 bytes.
    for (; bitCount_ > 0; bitCount_ -= 8) {
        *out_++ = static_cast<uint8_t>(bits_);
        bits_ >>= 8;
    }

    const size_t length = static_cast<size_t>(out_ - raw_.data());
    blocks_.clear();
    // A block's length is one byte, so 600 bytes become blocks of 255, 255 and 90.
    for (size_t at = 0; at < length; at += 255) {
        const size_t size = length - at < 255 ? length - at : 255;
        blocks_.push_back(static_cast<uint8_t>(size));
        blocks_.insert(blocks_.end(), raw_.begin() + static_cast<std::ptrdiff_t>(at),
                       raw_.begin() + static_cast<std::ptrdiff_t>(at + size));
    }
    // The caller gets a reference to a member that the next call to code() overwrites.
    return blocks_;
}
