// The art tools' canvas: a picture of palette indices, and its form as the
// game's palette PNG.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/desktop/png_io.h"
#include "render/palette.h"

namespace art {

constexpr uint8_t kClear = 0;             // transparent in sprites and the overlay
constexpr uint8_t kBlack = kCubeColours;  // the pictures' opaque black, first of the black tail
constexpr uint8_t kWhite = cubeIndex(5, 5, 5);

struct Image {
    int w = 0, h = 0;
    std::vector<uint8_t> px;

    Image() = default;
    Image(int width, int height, uint8_t fill = 0) : w(width), h(height), px(size_t(width) * height, fill) {}
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    uint8_t& at(int x, int y) { return px[size_t(y) * w + x]; }
    uint8_t at(int x, int y) const { return px[size_t(y) * w + x]; }
    void set(int x, int y, uint8_t v)
    {
        if (inside(x, y))
            at(x, y) = v;
    }
};

// `img` in the game's palette; entry 0 fully transparent when `transparentZero`.
IndexedImage toPng(const Image& img, bool transparentZero);
// The indices of a PNG, whatever its palette says.
Image fromPng(const IndexedImage& png);

}  // namespace art
