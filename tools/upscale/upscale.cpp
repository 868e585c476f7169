// upscale FACTOR IN.png OUT.png: every pixel as a FACTOR x FACTOR block, as
// the desktop window shows the picture.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/desktop/png_io.h"

// Reads an RGB image, repeats each pixel across and down by the factor, and writes the result,
// returning 2 for bad arguments and 1 for a failed read or write.
int main(int argc, char** argv)
{
    // A wrong argument count gives 0, as atoi does for text without a number, so both end in the
    // usage message.
    const int factor = argc == 4 ? std::atoi(argv[1]) : 0;
    if (factor < 1 || factor > 16) {
        std::fprintf(stderr, "usage: upscale FACTOR IN.png OUT.png\n");
        return 2;
    }
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    std::string error;
    if (!readRgbPng(argv[2], width, height, rgb, error)) {
        std::fprintf(stderr, "upscale: %s\n", error.c_str());
        return 1;
    }
    std::vector<uint8_t> out(rgb.size() * static_cast<size_t>(factor * factor));
    const size_t outWidth = static_cast<size_t>(width) * factor;
    // Integer division maps each output pixel back to its source: with factor 3, columns 6..8 all
    // read column 2.
    for (size_t y = 0; y < static_cast<size_t>(height) * factor; ++y)
        for (size_t x = 0; x < outWidth; ++x)
            for (int c = 0; c < 3; ++c)
                out[(y * outWidth + x) * 3 + c] = rgb[((y / factor) * width + x / factor) * 3 + c];
    if (!writeRgbPng(argv[3], width * factor, height * factor, out, error)) {
        std::fprintf(stderr, "upscale: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
