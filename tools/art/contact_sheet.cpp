// One PNG to look at everything: all pictures and sprites at 2x through the
// game palette (sprites on a mid grey so their outlines show), followed by
// any screenshots given.
//
//   contact_sheet ASSETS_DIR OUT.png [SCREENSHOT.png ...]
#include "png_io.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace art;

namespace {

struct Sheet {
    int w, h;
    std::vector<uint8_t> rgb;
    Sheet(int width, int height) : w(width), h(height), rgb(size_t(width) * height * 3, 40) {}
    void put(int x, int y, Rgb c) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        size_t o = (size_t(y) * w + x) * 3;
        rgb[o] = c.r;
        rgb[o + 1] = c.g;
        rgb[o + 2] = c.b;
    }
};

void drawIndexed(Sheet& s, const Image& img, int x0, int y0, int scale, bool transparentZero) {
    auto pal = gamePalette();
    for (int y = 0; y < img.h * scale; ++y)
        for (int x = 0; x < img.w * scale; ++x) {
            uint8_t v = img.at(x / scale, y / scale);
            if (transparentZero && v == 0) {
                // Checks show where a sprite is transparent.
                bool light = ((x / 6) + (y / 6)) % 2;
                s.put(x0 + x, y0 + y, light ? Rgb{120, 120, 130} : Rgb{96, 96, 106});
            } else {
                s.put(x0 + x, y0 + y, pal[v]);
            }
        }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: contact_sheet ASSETS_DIR OUT.png [SCREENSHOT.png ...]\n");
        return 2;
    }
    std::string dir = argv[1];
    const int gap = 12, cols = 4;
    int shots = argc - 3;
    int picRows = 3, shotRows = (shots + cols - 1) / cols;
    int width = cols * (480 + gap) + gap;
    int height = gap + picRows * (640 + gap) + (72 + gap) * 2 + shotRows * (592 + gap) + gap;
    Sheet sheet(width, height);
    int failures = 0;
    for (int i = 0; i < 12; ++i) {
        char rel[64];
        std::snprintf(rel, sizeof rel, "%s/pictures/picture-%02d.png", dir.c_str(), i);
        Image img;
        PngInfo info;
        std::string err;
        if (!readIndexedPng(rel, img, info, err)) {
            std::fprintf(stderr, "contact_sheet: %s %s\n", rel, err.c_str());
            ++failures;
            continue;
        }
        drawIndexed(sheet, img, gap + (i % cols) * (480 + gap), gap + (i / cols) * (640 + gap), 2, i == 4);
    }
    int y = gap + picRows * (640 + gap);
    for (int i = 0; i < 12; ++i) {
        char rel[64];
        std::snprintf(rel, sizeof rel, "%s/sprites/sprite-%02d.png", dir.c_str(), i);
        Image img;
        PngInfo info;
        std::string err;
        if (!readIndexedPng(rel, img, info, err)) {
            std::fprintf(stderr, "contact_sheet: %s %s\n", rel, err.c_str());
            ++failures;
            continue;
        }
        drawIndexed(sheet, img, gap + i * (48 + gap), y, 2, true);
        // The same sprite on black, as the well shows it.
        drawIndexed(sheet, img, gap + i * (48 + gap), y + 72 + gap, 2, false);
    }
    y += (72 + gap) * 2;
    for (int k = 0; k < shots; ++k) {
        int w, h;
        std::vector<uint8_t> rgb;
        std::string err;
        if (!readRgbPng(argv[3 + k], w, h, rgb, err)) {
            std::fprintf(stderr, "contact_sheet: %s\n", err.c_str());
            ++failures;
            continue;
        }
        int x0 = gap + (k % cols) * (480 + gap), y0 = y + (k / cols) * (592 + gap);
        for (int yy = 0; yy < std::min(h, 296) * 2; ++yy)
            for (int xx = 0; xx < std::min(w, 240) * 2; ++xx) {
                size_t o = (size_t(yy / 2) * w + xx / 2) * 3;
                sheet.put(x0 + xx, y0 + yy, Rgb{rgb[o], rgb[o + 1], rgb[o + 2]});
            }
    }
    std::string err;
    if (!writeRgbPng(argv[2], sheet.w, sheet.h, sheet.rgb, &err)) {
        std::fprintf(stderr, "contact_sheet: %s\n", err.c_str());
        return 1;
    }
    return failures ? 1 : 0;
}
