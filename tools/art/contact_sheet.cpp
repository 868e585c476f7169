// One PNG to look at everything: all pictures and sprites at 2x through the
// game palette (sprites on a mid grey so their outlines show), each creature
// with its mark, followed by any screenshots given.
//
//   contact_sheet ASSETS_DIR OUT.png [SCREENSHOT.png ...]
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "render/assets.h"
#include "tools/art/image.h"
#include "tools/asset_compiler/asset_paths.h"

using namespace art;

namespace {

constexpr int kGap = 12;
constexpr int kColumns = 4;
constexpr int kScale = 2;
// Larger screenshots are cropped to this size, not scaled down.
constexpr int kShotWidth = 240, kShotHeight = 296;  // the sim's screenshots

// An RGB canvas that starts as dark grey. Its size is fixed when it is made, so main works out all
// rows beforehand.
struct Sheet {
    int w, h;
    std::vector<uint8_t> rgb;
    Sheet(int width, int height) : w(width), h(height), rgb(size_t(width) * height * 3, 40) {}
    void put(int x, int y, Rgb c)
    {
        // Anything past the edge is dropped, so a row wider than the sheet is cut off and does not
        // spill into the next line of pixels.
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;
        const size_t o = (size_t(y) * w + x) * 3;
        rgb[o] = c.r;
        rgb[o + 1] = c.g;
        rgb[o + 2] = c.b;
    }
};

// Enlarges by repeating pixels and looks each index up in the game palette. Index 0 counts as
// transparent only if the caller says so; otherwise it is drawn as its palette colour.
void drawIndexed(Sheet& s, const Image& img, int x0, int y0, bool transparentZero)
{
    for (int y = 0; y < img.h * kScale; ++y)
        for (int x = 0; x < img.w * kScale; ++x) {
            const uint8_t v = img.at(x / kScale, y / kScale);
            if (transparentZero && v == 0) {
                // Checks show where a sprite is transparent.
                const bool light = ((x / 6) + (y / 6)) % 2;
                // The squares are 6 sheet pixels wide, or 3 image pixels at 2x, and are counted
                // from the image's own corner, so the pattern looks the same wherever the image is
                // placed.
                s.put(x0 + x, y0 + y, light ? Rgb{120, 120, 130} : Rgb{96, 96, 106});
            } else {
                s.put(x0 + x, y0 + y, paletteColour(v));
            }
        }
}

// Reads an asset into `img`, or says why not.
bool readAsset(const std::string& dir, const std::string& rel, Image& img)
{
    // On failure `img` keeps what it held, and the caller counts the failure.
    IndexedImage png;
    std::string error;
    if (!readIndexedPng(dir + "/" + rel, png, error)) {
        std::fprintf(stderr, "contact_sheet: %s\n", error.c_str());
        return false;
    }
    img = fromPng(png);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: contact_sheet ASSETS_DIR OUT.png [SCREENSHOT.png ...]\n");
        return 2;
    }
    const std::string dir = argv[1];
    // The check above guarantees argc of at least 3, so this is 0 or more.
    const int shots = argc - 3;
    const int pictureW = kPictureWidth * kScale + kGap, pictureH = kPictureHeight * kScale + kGap;
    const int spriteW = kSpriteWidth * kScale + kGap, spriteH = kSpriteHeight * kScale + kGap;
    const int shotH = kShotHeight * kScale + kGap;
    // Both divisions round up: 5 shots in 4 columns give (5 + 3) / 4 = 2 rows, and no shots give 3
    // / 4 = 0.
    const int pictureRows = (kPictureCount + kColumns - 1) / kColumns, shotRows = (shots + kColumns - 1) / kColumns;
    // The three sprite rows are sprites on checks, sprites on black, and marks. A new row needs
    // its height added here, or put will clip it away.
    Sheet sheet(kColumns * pictureW + kGap, kGap + pictureRows * pictureH + spriteH * 3 + shotRows * shotH + kGap);
    int failures = 0;
    // An unreadable picture leaves its cell empty and the rest is still drawn. The failure shows
    // in the exit code at the end.
    for (int id = 0; id < kPictureCount; ++id) {
        Image img;
        if (!readAsset(dir, picturePath(id), img)) {
            ++failures;
            continue;
        }
        // The game over picture is the one picture drawn with index 0 as transparent.
        drawIndexed(sheet, img, kGap + (id % kColumns) * pictureW, kGap + (id / kColumns) * pictureH,
                    id == GameOverPicture);
    }
    int y = kGap + pictureRows * pictureH;
    for (int id = 0; id < kSpriteCount; ++id) {
        Image img;
        if (!readAsset(dir, spritePath(id), img)) {
            ++failures;
            continue;
        }
        drawIndexed(sheet, img, kGap + id * spriteW, y, true);
        // The same sprite on black, as the well shows it.
        drawIndexed(sheet, img, kGap + id * spriteW, y + spriteH, false);
    }
    y += spriteH * 2;
    // Each creature with its mark laid over it, as a game with marks on shows it.
    for (int colour = 0; colour < kMarkCount; ++colour) {
        Image body, mark;
        // Relies on the creature sprites having consecutive ids from YellowCreature on, in the
        // same order as the marks.
        if (!readAsset(dir, spritePath(YellowCreature + colour), body) || !readAsset(dir, markPath(colour), mark)) {
            ++failures;
            continue;
        }
        // The marks alone fill the first kMarkCount cells of the row, and the marked creatures
        // follow in the same order. A mark pixel of 0 lets the creature show through.
        drawIndexed(sheet, mark, kGap + colour * spriteW, y, true);
        for (size_t p = 0; p < body.px.size(); ++p)
            body.px[p] = mark.px[p] ? mark.px[p] : body.px[p];
        drawIndexed(sheet, body, kGap + (kMarkCount + colour) * spriteW, y, true);
    }
    y += spriteH;
    for (int k = 0; k < shots; ++k) {
        int w, h;
        std::vector<uint8_t> rgb;
        std::string error;
        if (!readRgbPng(argv[3 + k], w, h, rgb, error)) {
            std::fprintf(stderr, "contact_sheet: %s\n", error.c_str());
            ++failures;
            continue;
        }
        const int x0 = kGap + (k % kColumns) * pictureW, y0 = y + (k / kColumns) * shotH;
        // A shot smaller than the limit is drawn at its own size, so the loop does not read past
        // its last row or column.
        for (int yy = 0; yy < std::min(h, kShotHeight) * kScale; ++yy)
            for (int xx = 0; xx < std::min(w, kShotWidth) * kScale; ++xx) {
                // The row offset uses the shot's real width w, not the cropped one, or the rows of
                // a wide shot would slide sideways.
                const size_t o = (size_t(yy / kScale) * w + xx / kScale) * 3;
                sheet.put(x0 + xx, y0 + yy, Rgb{rgb[o], rgb[o + 1], rgb[o + 2]});
            }
    }
    std::string error;
    if (!writeRgbPng(argv[2], sheet.w, sheet.h, sheet.rgb, error)) {
        std::fprintf(stderr, "contact_sheet: %s\n", error.c_str());
        return 1;
    }
    // The sheet has been written even if some inputs were missing, but the exit code still reports
    // them.
    return failures ? 1 : 0;
}
