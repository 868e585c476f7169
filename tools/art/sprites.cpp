// The sprites that are not creatures, the font sheet and the icon.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>

#include "render/assets.h"
#include "tools/art/layout.h"
#include "tools/art/make_art.h"

namespace art {

namespace {

// Hand-drawn pixel grids: one character a pixel, `h` lines of `w` a grid, the
// grids one after another; blank lines and lines starting with # are left
// out. A character the legend lacks is transparent.
std::vector<Image> gridImages(const std::string& path, int w, int h, int count, const std::map<char, uint8_t>& legend)
{
    // Every grid exists, all zero, before the file is opened, so a failed read still returns
    // `count` images and callers such as gridIcon can index the result.
    std::vector<Image> grids(size_t(count), Image(w, h));
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "make_art: cannot read %s\n", path.c_str());
        sources.failed = true;
        return grids;
    }
    std::string line;
    int y = 0;
    // `y` counts grid lines only, across all grids: with h = 16, y = 17 is row 1 of grid 1.
    // Anything after the last needed line is ignored.
    while (std::getline(in, line) && y < h * count) {
        if (line.empty() || line[0] == '#')
            continue;
        Image& img = grids[size_t(y / h)];
        // A short line leaves the rest of its row transparent, and characters past column w - 1
        // are dropped.
        for (int x = 0; x < w && x < int(line.size()); ++x) {
            const auto it = legend.find(line[x]);
            img.at(x, y % h) = it == legend.end() ? 0 : it->second;
        }
        ++y;
    }
    // Too few lines set the failure flag, but the rows already read are still returned.
    if (y < h * count) {
        std::fprintf(stderr, "make_art: %s holds %d lines of grid, not %d\n", path.c_str(), y, h * count);
        sources.failed = true;
    }
    return grids;
}

Image gridIcon(const std::string& path)
{
    Ramp r = creatureRamp(0);
    const std::map<char, uint8_t> legend = {{'.', 0},
                                            {'o', r.outline},
                                            {'d', r.dark},
                                            {'m', r.mid},
                                            {'l', r.light},
                                            {'s', r.shine},
                                            {'w', kWhite},
                                            {'e', cubeIndex(4, 4, 5)},
                                            {'p', cubeIndex(0, 0, 1)},
                                            {'k', r.blush},
                                            {'r', cubeIndex(2, 0, 0)},
                                            {'t', cubeIndex(5, 2, 2)}};
    return gridImages(path, 16, 16, 1, legend)[0];
}

}  // namespace

// Bubble and mark are drawn on separate images so that each outline follows its own shape. The
// bubble is laid down first because the mark sits inside its area.
Image speechBubble()
{
    Image s(kSpriteWidth, kSpriteHeight);
    Image b(kSpriteWidth, kSpriteHeight);
    // A white rounded bubble in rows 1..14, its pointer down towards the stalk.
    for (int r = 1; r <= 14; ++r)
        for (int c = 7; c <= 21; ++c) {
            // dx and dy measure how far the pixel lies outside columns 8..20 and rows 2..13. Only
            // the four corners fail the test: (7, 1) gives 1 + 1 = 2, while (7, 2) gives 1 and is
            // kept.
            int dx = std::max({8 - c, 0, c - 20}), dy = std::max({2 - r, 0, r - 13});
            if (dx * dx + dy * dy <= 1)
                b.at(c, r) = r >= 12 ? cubeIndex(4, 4, 5) : kWhite;
        }
    // The pointer loses a column on its right in each row: columns 9..12, then 9..11, then 9..10.
    for (int r = 15; r <= 17; ++r)
        for (int c = 9; c <= 12 - (r - 15); ++c)
            b.at(c, r) = cubeIndex(4, 4, 5);
    outline(b, cubeIndex(1, 1, 2), false);
    blit(s, b, 0, 0);
    // The yellow exclamation mark with a brown edge.
    Image mark(kSpriteWidth, kSpriteHeight);
    for (int r = 3; r <= 8; ++r)
        for (int c = 13; c <= 15; ++c)
            mark.at(c, r) = c == 13 ? cubeIndex(5, 5, 1) : r > 6 ? cubeIndex(5, 3, 0) : cubeIndex(5, 4, 0);
    // Clearing both sides of row 8 narrows the stroke to column 14 at its foot. This comes before
    // the outline, which has to follow the finished shape.
    mark.at(13, 8) = 0;
    mark.at(15, 8) = 0;
    for (int r = 10; r <= 11; ++r)
        for (int c = 13; c <= 15; ++c)
            mark.at(c, r) = c == 13 && r == 10 ? cubeIndex(5, 5, 1) : cubeIndex(5, 4, 0);
    mark.at(13, 11) = 0;
    mark.at(15, 11) = 0;
    mark.at(15, 10) = cubeIndex(5, 3, 0);
    outline(mark, cubeIndex(2, 1, 0), false);
    blit(s, mark, 0, 0);
    return s;
}

Image snowflakeSprite()
{
    // A round 4 x 4 flake: the square without its corners, 12 pixels.
    Image s(kSpriteWidth, kSpriteHeight);
    // The first test is true when exactly one coordinate is on the border, giving the 8 edge
    // pixels without corners; the second adds the inner 4.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if ((r == 0 || r == 3) != (c == 0 || c == 3) || (r > 0 && r < 3 && c > 0 && c < 3))
                s.at(20 + c, r) = kWhite;
    return s;
}

// Cells run left to right, then down, in the same layout the asset compiler cuts apart again. It
// takes any nonzero pixel as ink, so white here only marks where ink is.
Image fontSheet()
{
    Image sheet(kFontSheetWidth, kFontSheetHeight);
    for (int cell = 0; cell < kGlyphCount; ++cell) {
        const int cx = (cell % kFontSheetColumns) * kGlyphWidth, cy = (cell / kFontSheetColumns) * kGlyphHeight;
        Image g;
        if (cell == kGlyphCount - 1) {
            // The placeholder for every code the font lacks: an empty box.
            g = Image(kGlyphWidth, kGlyphHeight);
            for (int y = 3; y <= 13; ++y)
                for (int x = 0; x <= 7; ++x)
                    if (x == 0 || x == 7 || y == 3 || y == 13)
                        g.at(x, y) = 1;
        } else {
            // Cell 0 is the space and cell 33 is 0x41, 'A'. The font in `sources` must be loaded
            // before this runs.
            g = sources.textFont->glyph(char(0x20 + cell), 13, 12, kGlyphWidth, kGlyphHeight, true);
        }
        for (int y = 0; y < kGlyphHeight; ++y)
            for (int x = 0; x < kGlyphWidth; ++x)
                if (g.at(x, y))
                    sheet.at(cx + x, cy + y) = kWhite;
    }
    return sheet;
}

std::vector<Image> markSprites()
{
    // The same whites and outline as the creatures' eyes.
    const std::map<char, uint8_t> legend = {
        {'.', 0}, {'o', cubeIndex(0, 0, 1)}, {'w', kWhite}, {'e', cubeIndex(4, 4, 5)}};
    // The symbol box includes both its end coordinates, hence the + 1. The grids in marks.txt must
    // have exactly this size, one for each mark colour and in colour order.
    const int w = kMarkSymbol.x1 - kMarkSymbol.x0 + 1, h = kMarkSymbol.y1 - kMarkSymbol.y0 + 1;
    const std::vector<Image> symbols = gridImages(sources.assetsDir + "/src/marks.txt", w, h, kMarkCount, legend);
    std::vector<Image> marks;
    for (int colour = 0; colour < kMarkCount; ++colour)
        marks.push_back(markSprite(colour, symbols[size_t(colour)]));
    return marks;
}

Image icon(int n)
{
    if (n == 16)
        return gridIcon(sources.assetsDir + "/src/icon-16.txt");
    Image img(n, n);
    // One unit is 1/37 of the icon's side, and a box of 24 x 36 units is centred in it. For n =
    // 74, s is 2 and the offsets are 13 and 1.
    double s = n / 37.0;
    drawCreature(img, (n - 24 * s) / 2.0, (n - 36 * s) / 2.0, s, Look{.colour = 0});
    return img;
}

}  // namespace art
