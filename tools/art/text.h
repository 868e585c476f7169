// Lettering through FreeType: crisp masks of a string, and the styled logo
// and label treatments built from them.
#pragma once

#include <functional>
#include <string>

#include "tools/art/image.h"

namespace art {

class Font {
public:
    explicit Font(const std::string& path);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    bool ok() const { return face_ != nullptr; }

    // 1 where ink, 0 elsewhere. `mono` uses the hinted black-and-white
    // rasteriser (best below ~16 px), otherwise anti-aliased coverage
    // cut at one half. `tracking` adds pixels between letters.
    Image mask(const std::string& text, int pixelSize, bool mono, int tracking = 0) const;
    // Mask of a single character in its own box with the baseline at row
    // `baseline`, ink starting at column 0; width 0 for blank glyphs.
    Image glyph(char c, int pixelSize, int baseline, int cellW, int cellH, bool mono) const;

private:
    void* lib_ = nullptr;
    void* face_ = nullptr;
};

using RowPaint = std::function<uint8_t(int x, int y, int w, int h)>;

// Ink filled by `fill`, then `outlineWidth` rings of `outlineColour`, then a
// drop shadow of `shadowColour` (0 for none) offset by (sx, sy).
Image styleText(const Image& mask, const RowPaint& fill, uint8_t outlineColour, int outlineWidth, uint8_t shadowColour,
                int sx, int sy);

}  // namespace art
