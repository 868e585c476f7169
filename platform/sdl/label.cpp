/*
 * Renders text into a small ARGB image. The lines are split and measured first, because the widest
 * one and their number fix the image's size; panel, edge, corners and ink are then painted in that
 * order, later ones over earlier ones.
 */
#include "platform/sdl/label.h"

#include <algorithm>

#include "render/assets.h"

namespace {

// The views point into the caller's text, which must outlive them. Empty text gives one empty
// line, and a trailing newline adds an empty last line.
std::vector<std::u16string_view> linesOf(std::u16string_view text)
{
    std::vector<std::u16string_view> lines;
    for (;;) {
        const size_t end = text.find(u'\n');
        lines.push_back(text.substr(0, end));
        if (end == std::u16string_view::npos)
            return lines;
        text.remove_prefix(end + 1);
    }
}

}  // namespace

int labelTextWidth(std::u16string_view line)
{
    int width = 0;
    for (char16_t c : line)
        width += glyph(c).advance;
    return width;
}

LabelImage drawLabel(std::u16string_view text)
{
    const std::vector<std::u16string_view> lines = linesOf(text);
    int widest = 0;
    for (std::u16string_view line : lines)
        widest = std::max(widest, labelTextWidth(line));
    LabelImage label;
    label.width = widest + 2 * kLabelPadX;
    label.height = static_cast<int>(lines.size()) * kGlyphHeight + 2 * kLabelPadY;
    label.argb.assign(static_cast<size_t>(label.width * label.height), kLabelPanel);
    auto at = [&](int x, int y) -> uint32_t& { return label.argb[static_cast<size_t>(y * label.width + x)]; };
    for (int x = 0; x < label.width; ++x) {
        at(x, 0) = kLabelEdge;
        at(x, label.height - 1) = kLabelEdge;
    }
    for (int y = 0; y < label.height; ++y) {
        at(0, y) = kLabelEdge;
        at(label.width - 1, y) = kLabelEdge;
    }
    // Rounded corners: the corner pixels are left clear.
    for (int corner = 0; corner < 4; ++corner)
        at(corner & 1 ? label.width - 1 : 0, corner & 2 ? label.height - 1 : 0) = 0;

    int top = kLabelPadY;
    for (std::u16string_view line : lines) {
        // The widest line starts at kLabelPadX, 6; one 5 pixels narrower starts at 17 / 2 = 8.
        int penX = (label.width - labelTextWidth(line)) / 2;
        for (char16_t c : line) {
            const Glyph& g = glyph(c);
            // Bit 0 is the leftmost column. All 16 columns are tried whatever the advance, so the
            // width test keeps ink off the right edge and out of the next row.
            for (int row = 0; row < kGlyphHeight; ++row)
                for (int x = 0; x < 16; ++x)
                    if ((g.rows[row] >> x & 1u) && penX + x < label.width - 1)
                        at(penX + x, top + row) = kLabelInk;
            penX += g.advance;
        }
        top += kGlyphHeight;
    }
    return label;
}
