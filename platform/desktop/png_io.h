// Reading and writing the game's indexed PNG files, shared by the hosts and
// the build tools.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;              // palette indices, top row first
    std::vector<uint8_t> paletteRgb;          // 3 bytes per PLTE entry
    std::vector<uint8_t> transparency;        // tRNS alpha per entry, may be short
};

// The game's palette as PLTE bytes, 3 an entry.
std::vector<uint8_t> gamePaletteRgb();

// Reads a palette PNG of bit depth 8. On failure returns false with `error`.
bool readIndexedPng(const std::string& path, IndexedImage& image, std::string& error);

// Reads any PNG as 8-bit RGB (rows top first, 3 bytes a pixel).
bool readRgbPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgb, std::string& error);

// How hard a writer works at a small file. Small suits files that are kept,
// such as the art; Quick a picture taken while a run goes on, about five
// times faster for a file a third larger.
enum class PngEffort { Small, Quick };

// Writes an 8-bit RGB PNG (rows top first, 3 bytes a pixel), by the rules of
// output_file.h: a failed write never leaves a partial PNG in a file's place.
bool writeRgbPng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb,
                 std::string& error, PngEffort effort = PngEffort::Small);
// Writes an indexed PNG with the given palette (and optional alpha table).
bool writeIndexedPng(const std::string& path, const IndexedImage& image, std::string& error);
