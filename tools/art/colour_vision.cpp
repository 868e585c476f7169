// The same two shots, one without marks and one with, as a player with each
// of the three common colour vision deficiencies sees them: one PNG at 2x,
// lettered in the game's own font.
//
//   colour_vision ASSETS_DIR OUT.png PLAIN.png MARKED.png
//
// The deficiencies are simulated by the method of Machado, Oliveira and
// Fernandes (2009), "A Physiologically-based Model for Simulation of Color
// Vision Deficiency", with their matrices for severity 1.0 applied to linear
// RGB.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "render/assets.h"
#include "tools/art/image.h"
#include "tools/asset_compiler/asset_paths.h"

namespace {

constexpr int kScale = 2;
// Used between neighbouring cells and also as the margin at the left and top edges.
constexpr int kGap = 12;
constexpr int kLine = 20;  // a label's band above its picture

struct Vision {
    const char* name;
    // Row k gives output channel k from the red, green and blue input, in linear light. Each row
    // adds up to 1 within rounding, so greys and white come through unchanged.
    double m[3][3];
};

// The first entry is the identity matrix, so the unsimulated view takes the same path through the
// code as the others.
const Vision kVisions[] = {
    {"Common vision", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
    {"Deuteranopia",
     {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}},
    {"Protanopia",
     {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}},
    {"Tritanopia",
     {{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}},
};

// Undoes the sRGB curve, mapping 0..255 to 0..1. The matrices work on light, not on stored values:
// 128 is about half of 255 but only about 0.22 of full light.
double linear(uint8_t v)
{
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

uint8_t encoded(double c)
{
    // The matrices have negative entries and some above 1, so results leave 0..1. Pure blue seen
    // with protanopia gives red -0.205 and blue 1.052; without the clamp such values would wrap
    // around in the uint8_t.
    c = std::clamp(c, 0.0, 1.0);
    const double v = c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
    return uint8_t(std::lround(v * 255));
}

struct Rgb8 {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
};

Rgb8 seenWith(const Rgb8& in, const Vision& vision)
{
    Rgb8 out = in;
    // Steps through whole triples. Adding 2 to p, not subtracting from the size, keeps the test
    // right for an empty buffer, where an unsigned size would wrap.
    for (size_t p = 0; p + 2 < in.rgb.size(); p += 3) {
        const double c[3] = {linear(in.rgb[p]), linear(in.rgb[p + 1]), linear(in.rgb[p + 2])};
        for (int k = 0; k < 3; ++k)
            out.rgb[p + k] = encoded(vision.m[k][0] * c[0] + vision.m[k][1] * c[1] + vision.m[k][2] * c[2]);
    }
    return out;
}

// The output picture, filled with a dark grey that shows as gaps between the cells. Drawing goes
// through put, which does the clipping.
struct Sheet {
    Rgb8 image;
    Sheet(int w, int h)
    {
        image.w = w;
        image.h = h;
        image.rgb.assign(size_t(w) * h * 3, 24);
    }
    void put(int x, int y, const uint8_t* c)
    {
        // Pixels off the sheet are dropped, so draw and letter need no bounds of their own and a
        // long label is cut at the edge.
        if (x < 0 || y < 0 || x >= image.w || y >= image.h)
            return;
        std::copy(c, c + 3, &image.rgb[(size_t(y) * image.w + x) * 3]);
    }
    void draw(const Rgb8& shot, int x0, int y0)
    {
        // Enlarges by repeating pixels: at 2x, sheet columns 0 and 1 both read shot column 0. No
        // blending means no colours that the shot does not contain.
        for (int y = 0; y < shot.h * kScale; ++y)
            for (int x = 0; x < shot.w * kScale; ++x)
                put(x0 + x, y0 + y, &shot.rgb[(size_t(y / kScale) * shot.w + x / kScale) * 3]);
    }
    // In the game's font, any index but 0 of its sheet being ink.
    void letter(const art::Image& font, const std::string& text, int x, int y)
    {
        static const uint8_t kInk[3] = {230, 230, 230};
        for (unsigned char ch : text) {
            // The sheet starts at the space character, so 'A' (0x41) is glyph 33. Anything outside
            // 0x20..0x7E falls back to glyph 95. The unsigned char keeps bytes above 0x7F from
            // turning negative.
            const int g = (ch >= 0x20 && ch <= 0x7E ? ch : 0x7F) - 0x20;
            const int cx = (g % kFontSheetColumns) * kGlyphWidth, cy = (g / kFontSheetColumns) * kGlyphHeight;
            // Stays at -1 for a glyph without ink, and glyphAdvance gets that value as it is.
            int rightmost = -1;
            for (int r = 0; r < kGlyphHeight; ++r)
                for (int c = 0; c < kGlyphWidth; ++c)
                    if (font.at(cx + c, cy + r)) {
                        put(x + c, y + r, kInk);
                        rightmost = std::max(rightmost, c);
                    }
            // The step depends on the ink just measured, so letters are spaced by their own width
            // and not by the cell's.
            x += glyphAdvance(rightmost);
        }
    }
};

bool readShot(const char* path, Rgb8& shot)
{
    std::string error;
    if (readRgbPng(path, shot.w, shot.h, shot.rgb, error))
        return true;
    std::fprintf(stderr, "colour_vision: %s\n", error.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: colour_vision ASSETS_DIR OUT.png PLAIN.png MARKED.png\n");
        return 2;
    }
    IndexedImage fontPng;
    std::string error;
    if (!readIndexedPng(std::string(argv[1]) + "/" + kFontPath, fontPng, error)) {
        std::fprintf(stderr, "colour_vision: %s\n", error.c_str());
        return 1;
    }
    const art::Image font = art::fromPng(fontPng);
    Rgb8 shots[2];
    if (!readShot(argv[3], shots[0]) || !readShot(argv[4], shots[1]))
        return 1;
    // The cell size below comes from the first shot alone, so a second one of another size would
    // not fit the grid.
    if (shots[0].w != shots[1].w || shots[0].h != shots[1].h) {
        std::fprintf(stderr, "colour_vision: the two shots differ in size\n");
        return 1;
    }
    // For shots of 240 x 296 a cell is 492 x 624, and with four visions the sheet becomes 1980 x
    // 1260.
    const int cellW = shots[0].w * kScale + kGap, cellH = kLine + shots[0].h * kScale + kGap;
    const int visions = int(std::size(kVisions));
    Sheet sheet(kGap + visions * cellW, kGap + 2 * cellH);
    // Row 0 is the shot without marks and row 1 the one with them, so each vision's pair stands
    // one above the other for comparison.
    for (int row = 0; row < 2; ++row)
        for (int v = 0; v < visions; ++v) {
            const int x = kGap + v * cellW, y = kGap + row * cellH;
            sheet.letter(font, std::string(kVisions[v].name) + (row ? ", with marks" : ", no marks"), x, y);
            sheet.draw(seenWith(shots[row], kVisions[v]), x, y + kLine);
        }
    if (!writeRgbPng(argv[2], sheet.image.w, sheet.image.h, sheet.image.rgb, error)) {
        std::fprintf(stderr, "colour_vision: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
