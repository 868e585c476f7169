// Indexed PNG files in the game's palette, and the palette itself.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace art {

struct Rgb {
    uint8_t r, g, b;
};

// 6 x 6 x 6 cube, red fastest, then 40 blacks.
std::array<Rgb, 256> gamePalette();

constexpr uint8_t kClear = 0;    // transparent in sprites and the overlay
constexpr uint8_t kBlack = 216;  // the pictures' opaque black
constexpr uint8_t kWhite = 215;

// Cube entry for channel levels 0..5.
constexpr uint8_t cube(int r, int g, int b) { return static_cast<uint8_t>(r + 6 * g + 36 * b); }

struct Image {
    int w = 0, h = 0;
    std::vector<uint8_t> px;

    Image() = default;
    Image(int width, int height, uint8_t fill = 0) : w(width), h(height), px(size_t(width) * height, fill) {}
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    uint8_t& at(int x, int y) { return px[size_t(y) * w + x]; }
    uint8_t at(int x, int y) const { return px[size_t(y) * w + x]; }
    void set(int x, int y, uint8_t v) {
        if (inside(x, y)) at(x, y) = v;
    }
};

// What a PNG file says about itself, for the checker.
struct PngInfo {
    int colourType = -1;
    int bitDepth = 0;
    std::vector<Rgb> palette;
    int transparentEntries = 0;  // length of tRNS
    int firstEntryAlpha = 255;
};

// transparentZero adds a tRNS chunk that makes entry 0 fully transparent.
bool writeIndexedPng(const std::string& path, const Image& img, bool transparentZero, std::string* err = nullptr);

// Reads an 8-bit indexed PNG as its raw indices. Other formats fail with a message.
bool readIndexedPng(const std::string& path, Image& img, PngInfo& info, std::string& err);

// Writes an RGB PNG (for contact sheets and previews).
bool writeRgbPng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgb, std::string* err = nullptr);
bool readRgbPng(const std::string& path, int& w, int& h, std::vector<uint8_t>& rgb, std::string& err);

}  // namespace art
