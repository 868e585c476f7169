// The LZW coding of one GIF image made of the sim's window: a rectangle of
// it, every pixel scale x scale, the pixels a viewer already shows given as
// a see-through colour. The codes are the ones a plain greedy coder with a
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
    // The colour that stands for a pixel already shown, one the rectangle's
    // own pixels do not use; -1 for none.
    int seeThrough;
};

class GifLzw {
public:
    GifLzw();

    // The image's data sub-blocks, each led by its length, for a code size
    // of 8 bits; the empty block that ends them is not included.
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

    int seeColour_ = -1;
    int current_ = -1;  // the code of the pixels read but not yet emitted
    int currentRun_ = 0;  // when they are all see-through, how many
    int nextCode_ = 258;
    int width_ = 9;
    uint64_t bits_ = 0;
    int bitCount_ = 0;
    uint8_t* out_ = nullptr;
    std::vector<uint8_t> raw_;
    std::vector<uint8_t> blocks_;
};
