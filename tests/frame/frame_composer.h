// A second account of one Playing frame, kept on the test side: it knows the
// catalogue only as the bytes the sim exports, places every sprite from the
// frame's own positions and picks every overlay from the rules, written out
// afresh here. It shares no drawing code with the game.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace composer {

constexpr int kWidth = 240;
constexpr int kHeight = 336;
constexpr int kPixels = kWidth * kHeight;

// Sprite numbers as the catalogue lists them.
enum : int {
    kEyesUp = 6,
    kEyesDown = 7,
    kEyesLeft = 8,
    kEyesRight = 9,
    kBubble = 10,
    kFlake = 11,
    kNoOverlay = -1,
};

struct Catalogue {
    std::vector<std::vector<uint8_t>> pictures;  // 12 x 76,800, as stored
    std::vector<std::vector<uint8_t>> sprites;   // 12 x 864
    std::vector<uint8_t> paletteRgb;             // 256 x 3
    // Reads what `wobblix-sim --export-assets` wrote into `dir`.
    bool load(const std::filesystem::path& dir, std::string& error);
};

// A 240 x 336 image held top row first, with a flag per pixel for the places
// where the score line's text may stand instead of the composed value.
class Canvas {
public:
    Canvas();
    uint8_t at(int x, int y) const { return pixels_[y * kWidth + x]; }
    bool loose(int x, int y) const { return loose_[y * kWidth + x]; }
    void fill(uint8_t value);
    // A backdrop picture: 6 rows lower and one column right of its own
    // coordinates, the wrapped pixel in column 0, over buffer rows 7..269.
    void backdrop(const std::vector<uint8_t>& picture);
    // Top-left at (x, y); sprite bytes of 0 are see-through; the edges clip.
    // Returns how many pixels it wrote.
    int sprite(const std::vector<uint8_t>& sprite, int x, int y);
    void loosen(int left, int top, int right, int bottom);  // right, bottom exclusive
    // Bottom row first, the way the game stores its buffer.
    std::vector<uint8_t> storageOrder() const;

    // The lowest and right-most pixel that sprites of the well (cells, piece,
    // snow) have written, or -1 while there is none.
    int wellRight = -1;
    int wellBottom = -1;
    bool tracking = false;  // set while the well's sprites are drawn

private:
    std::vector<uint8_t> pixels_;
    std::vector<bool> loose_;
};

// What a frame starts from, as the sim's dumps tell it.
struct FrameInputs {
    int christmas = 0;
    int backdropIndex = 0;
    std::array<int32_t, 80> cells{};
    // The clocks as the cell pass finds them: the tick's own message has
    // already raised idleClock and bobClock.
    int32_t idleClock = 0;
    int32_t bobClock = 0;
    int32_t vanishClock = 0;
    int32_t snowMix = 0;
    std::array<int32_t, 32> snowDepth{};
    int gameOver = 0;
    // The piece and the preview colour as they stand when they are drawn.
    int pieceColour = 0;
    int pieceRow = 0;
    int pieceColumn = 3;
    int pieceDrop = 0;
    int nextColour = 1;
};

struct ComposedFrame {
    Canvas canvas;
    // The state the frame leaves behind, where the frame's own steps decide it.
    std::array<int32_t, 80> cellsAfterPass{};
    int32_t idleClock = 0;
    int32_t bobClock = 0;
    int32_t vanishClock = 0;
    int32_t snowMix = 0;
    std::array<int32_t, 32> snowDepth{};
    int vanishSounds = 0;
    // Overlay per cell 0..62 (kNoOverlay where none), for reading failures.
    std::array<int, 63> overlays{};
};

ComposedFrame compose(const FrameInputs& in, const Catalogue& assets);

// Compares the game's 80,640 buffer bytes with the composed frame. On a
// mismatch writes a side-by-side image (expected, actual, differences) into
// the temporary folder and returns a message naming it; empty when equal.
std::string compareFrame(const Canvas& expected, const std::string& actualStorage, const Catalogue& assets,
                         const std::string& label);

}  // namespace composer
