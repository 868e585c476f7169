/*
 * Renders text with FreeType into masks of 0 and 1, and colours such masks into finished
 * lettering. A Font owns one library handle and one face; mask() and glyph() both set the pixel
 * size on that face and load into its single glyph slot, so each bitmap has to be copied out
 * before the next load. Both need a loaded face, so ok() has to hold before either is called.
 * styleText() needs no font: it takes any mask and returns an image in palette colours.
 */
#include "tools/art/text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <vector>

#include "tools/art/draw.h"

namespace art {

Font::Font(const std::string& path)
{
    FT_Library lib;
    if (FT_Init_FreeType(&lib))
        return;
    // Stored before the face is opened, so the destructor still releases the library when opening
    // the font fails. In that case face_ stays null and ok() is false.
    lib_ = lib;
    FT_Face face;
    if (FT_New_Face(lib, path.c_str(), 0, &face))
        return;
    face_ = face;
}

Font::~Font()
{
    // The face goes first, because closing the library also frees the faces that belong to it.
    if (face_)
        FT_Done_Face(FT_Face(face_));
    if (lib_)
        FT_Done_FreeType(FT_Library(lib_));
}

namespace {

void drawBitmap(Image& out, const FT_Bitmap& bm, int left, int top, bool mono)
{
    for (unsigned r = 0; r < bm.rows; ++r)
        for (unsigned c = 0; c < bm.width; ++c) {
            // Mono bitmaps pack eight pixels to a byte, leftmost in the highest bit: column 10 is
            // byte 1, shifted right by 5. Rows are pitch bytes apart, which can be more than the
            // width needs.
            bool ink;
            if (mono)
                ink = (bm.buffer[r * bm.pitch + c / 8] >> (7 - c % 8)) & 1;
            else
                ink = bm.buffer[r * bm.pitch + c] >= 128;
            if (ink)
                out.set(left + int(c), top + int(r), 1);
        }
}

}  // namespace

Image Font::mask(const std::string& text, int pixelSize, bool mono, int tracking) const
{
    FT_Face face = FT_Face(face_);
    FT_Set_Pixel_Sizes(face, 0, pixelSize);
    // FreeType gives these metrics in 64ths of a pixel, hence the shifts by 6. The descender is
    // negative, so subtracting it adds the depth below the baseline.
    int ascent = int(face->size->metrics.ascender >> 6);
    int height = int((face->size->metrics.ascender - face->size->metrics.descender) >> 6) + 2;
    FT_Int32 flags = FT_LOAD_RENDER | (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
    // First pass for the width.
    int pen = 0, maxRight = 0;
    FT_UInt prev = 0;
    struct Placed {
        int x;
        char c;
    };
    std::vector<Placed> placed;
    for (char ch : text) {
        // Each byte is looked up as one character code, so UTF-8 sequences aren't decoded. The
        // unsigned cast keeps bytes from 0x80 up from turning into huge codes.
        FT_UInt gi = FT_Get_Char_Index(face, FT_ULong((unsigned char)ch));
        if (prev && gi && FT_HAS_KERNING(face)) {
            FT_Vector k;
            FT_Get_Kerning(face, prev, gi, FT_KERNING_DEFAULT, &k);
            pen += int(k.x >> 6);
        }
        if (FT_Load_Glyph(face, gi, flags))
            continue;
        // Reached only by glyphs that loaded; a failed one takes no space and leaves prev alone.
        placed.push_back({pen, ch});
        maxRight = std::max(maxRight, pen + face->glyph->bitmap_left + int(face->glyph->bitmap.width));
        pen += int(face->glyph->advance.x >> 6) + tracking;
        prev = gi;
    }
    // The last letter's ink can reach past its advance, or its advance past the ink, so the wider
    // of the two sets the width.
    Image out(std::max(maxRight, pen) + 2, height);
    for (auto& p : placed) {
        FT_UInt gi = FT_Get_Char_Index(face, FT_ULong((unsigned char)p.c));
        if (FT_Load_Glyph(face, gi, flags))
            continue;
        FT_GlyphSlot g = face->glyph;
        // bitmap_top counts upwards from the baseline: with an ascent of 12 and a top of 9, the
        // bitmap starts at row 3.
        drawBitmap(out, g->bitmap, p.x + g->bitmap_left, ascent - g->bitmap_top, mono);
    }
    // Trim to the ink.
    int x0 = out.w, y0 = out.h, x1 = -1, y1 = -1;
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x)
            if (out.at(x, y)) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    // No ink at all, as for an empty string or spaces, gives a single clear pixel, so callers
    // never get an image of size zero.
    if (x1 < 0)
        return Image(1, 1);
    return crop(out, x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

Image Font::glyph(char c, int pixelSize, int baseline, int cellW, int cellH, bool mono) const
{
    FT_Face face = FT_Face(face_);
    FT_Set_Pixel_Sizes(face, 0, pixelSize);
    FT_Int32 flags = FT_LOAD_RENDER | (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
    Image cell(cellW, cellH);
    FT_UInt gi = FT_Get_Char_Index(face, FT_ULong((unsigned char)c));
    if (FT_Load_Glyph(face, gi, flags))
        return cell;
    FT_GlyphSlot g = face->glyph;
    // The margin of 4 on each side holds ink that starts left of the origin or above the cell
    // until it's shifted into place.
    Image tmp(cellW + 8, cellH + 8);
    drawBitmap(tmp, g->bitmap, 4, 4 + baseline - g->bitmap_top, mono);
    int x0 = tmp.w;
    for (int y = 0; y < tmp.h; ++y)
        for (int x = 0; x < tmp.w; ++x)
            if (tmp.at(x, y))
                x0 = std::min(x0, x);
    if (x0 == tmp.w)
        return cell;
    // Moves the ink left to column 0 but keeps its height, so glyphs still line up on the
    // baseline. Whatever passes the cell's edges is cut off.
    for (int y = 0; y < cellH; ++y)
        for (int x = 0; x < cellW; ++x)
            if (tmp.inside(x + x0, y + 4) && tmp.at(x + x0, y + 4))
                cell.at(x, y) = 1;
    return cell;
}

Image styleText(const Image& mask, const RowPaint& fill, uint8_t outlineColour, int outlineWidth, uint8_t shadowColour,
                int sx, int sy)
{
    // Room for the outline plus the larger shadow offset on every side: width 2 with offset (1, 3)
    // gives 2 + 3 + 1 = 6, so the result is 12 larger each way.
    int pad = outlineWidth + std::max(std::abs(sx), std::abs(sy)) + 1;
    Image body(mask.w + 2 * pad, mask.h + 2 * pad);
    for (int y = 0; y < mask.h; ++y)
        for (int x = 0; x < mask.w; ++x)
            if (mask.at(x, y))
                body.at(x + pad, y + pad) = fill(x, y, mask.w, mask.h);
    Image ring = body;
    for (int i = 0; i < outlineWidth; ++i)
        outline(ring, outlineColour, i > 0);
    Image out(body.w, body.h);
    // Drawn first so the lettering covers it, and taken from the ring so the shadow includes the
    // outline's thickness.
    if (shadowColour)
        blitAs(out, ring, sx, sy, shadowColour);
    blit(out, ring, 0, 0);
    return out;
}

}  // namespace art
