// The LZW coding of one GIF image made of the sim's window: a rectangle of
// it, every pixel scale x scale, its colours given as indices into the
// image's own colour table, the pixels a viewer already shows as a
// see-through index. The codes are the ones a plain greedy coder with a
// 12-bit table emits, cleared when full; they are found faster because most
// of a frame is see-through and, scaled, every pixel repeats.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct GifRectangle {
    const uint8_t* now;    // the picture, `stride` bytes a row
    const uint8_t* shown;  // what a viewer shows, the same shape; unused without a see-through colour
    int stride;
    int left, top, width, height;  // in picture pixels
    int scale;
    // The index that stands for a pixel already shown, one no colour the
    // rectangle draws maps to; -1 for none.
    int seeThrough;
    // Each colour's index in the image's table; none when they are the same.
    const uint8_t* indexOf = nullptr;
    // Bits of the first codes' pixels, 2 to 8: every index is below 1 << codeSize.
    int codeSize = 8;
    // Runs of shown pixels this long or shorter between changed ones are
    // drawn as they are, which keeps the changed stretches of a row whole.
    int bridged = 0;
};

// Where each stretch of the row's pixels from `left` to `end` ends, into
// `ends`, and how many there are: drawn pixels first, then see-through ones
// (shown already, `now` the same as `shown`), by turns; a stretch may be
// empty, and the last ends at `end`.
int drawnStretches(const uint8_t* now, const uint8_t* shown, int left, int end, int bridged, int* ends);

class GifLzw {
public:
    GifLzw();

    // The image's data sub-blocks, each led by its length; the code size
    // byte before them and the empty block that ends them are not included.
    const std::vector<uint8_t>& code(const GifRectangle& rect);

private:
    void clearTable();
    void emit(int code);
    void learn(int pixel);
    void literal(int pixel);
    void seeThrough(int count);

    // Codes by prefix and pixel, apart from the two kinds below.
    std::unique_ptr<uint32_t[]> slots_;
    // Most lookups never reach the hashed table: a code followed by its own
    // last pixel again (every scaled pixel), and by the see-through colour.
    uint16_t sameChild_[4096];
    uint16_t seeChild_[4096];
    uint8_t lastPixel_[4096];
    // runs_[k] is the code of k see-through pixels, known up to longestRun_.
    uint16_t runs_[4097];
    int longestRun_ = 1;

    // Where each stretch of a row ends: changed pixels first, then
    // see-through ones, by turns; a stretch may be empty.
    std::vector<int> stretchEnds_;
    // A row as indices, each repeated `scale` times.
    std::vector<uint8_t> row_;

    int seeColour_ = -1;
    int current_ = -1;  // the code of the pixels read but not yet emitted
    int currentRun_ = 0;  // when they are all see-through, how many
    int clearCode_ = 256;
    int nextCode_ = 258;
    int width_ = 9;
    uint64_t bits_ = 0;
    int bitCount_ = 0;
    uint8_t* out_ = nullptr;
    std::vector<uint8_t> raw_;
    std::vector<uint8_t> blocks_;
};
