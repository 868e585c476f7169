/*
 * Converts between the canvas and an indexed PNG by copying indices unchanged; writing attaches
 * the game's palette, and reading ignores the file's own.
 */
#include "tools/art/image.h"

namespace art {

IndexedImage toPng(const Image& img, bool transparentZero)
{
    IndexedImage png;
    png.width = img.w;
    png.height = img.h;
    png.pixels = img.px;
    png.paletteRgb = gamePaletteRgb();
    if (transparentZero)
        png.transparency = {0};
    return png;
}

Image fromPng(const IndexedImage& png)
{
    Image img(png.width, png.height);
    img.px = png.pixels;
    return img;
}

}  // namespace art
