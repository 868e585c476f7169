/*
 * Lays out and paints the host's messages as small ARGB images. UTF-8 words are first turned into
 * UTF-16 by labelText; drawLabel then breaks them into lines, sizes the panel from the widest line
 * and paints background, edge, corners and letters in that order. Measuring and painting take
 * their glyphs from the same function, so a dash is as wide when lines are broken as when they are
 * drawn.
 */
#include "platform/sdl/label.h"

#include <algorithm>

#include "render/assets.h"

namespace {

// The font has no dash of its own: the hyphen, about three times as long.
const Glyph& dashGlyph()
{
    static const Glyph dash = [] {
        const Glyph& hyphen = glyph(u'-');
        Glyph g{};
        // One column of the advance is counted as the gap after the ink, so it comes off before
        // tripling and goes back on after: an advance of 5 gives 12 columns of ink and an advance
        // of 13, unless kGlyphWidth caps it.
        const int wide = std::min(kGlyphWidth - 1, 3 * (hyphen.advance - 1));
        g.advance = static_cast<uint8_t>(wide + 1);
        for (int row = 0; row < kGlyphHeight; ++row)
            if (hyphen.rows[row])
                g.rows[row] = static_cast<uint16_t>((1u << wide) - 1);
        return g;
    }();
    return dash;
}

const Glyph& labelGlyph(char16_t c)
{
    return c == u'\u2014' || c == u'\u2013' ? dashGlyph() : glyph(c);
}

int labelTextWidthOf(std::u16string_view line)
{
    int width = 0;
    for (char16_t c : line)
        width += labelGlyph(c).advance;
    return width;
}


// Where a line too wide for the panel breaks: after its last space that
// fits; else after a '/' or '-' (a path, a file name), the first one that
// leaves the rest a line of its own if there is one, else the last that
// fits; else wherever it must.
size_t breakAt(std::u16string_view line, int widest)
{
    // Starting at 1 makes every cut take at least one character, so the loop in linesOf moves on
    // even when a single glyph is too wide.
    size_t fits = 1;
    while (fits < line.size() && labelTextWidthOf(line.substr(0, fits + 1)) <= widest)
        ++fits;
    // The space stays at the end of the head, where linesOf drops it. Stopping above 1 keeps a
    // leading space from becoming a line of its own.
    for (size_t i = fits; i > 1; --i)
        if (line[i - 1] == u' ')
            return i;
    size_t last = 0;
    for (size_t i = 1; i <= fits; ++i) {
        if (line[i - 1] != u'/' && line[i - 1] != u'-')
            continue;
        if (labelTextWidthOf(line.substr(i)) <= widest)
            return i;
        last = i;
    }
    return last ? last : fits;
}

std::vector<std::u16string_view> linesOf(std::u16string_view text)
{
    // 224 less 6 on either side leaves 212 pixels for the text.
    constexpr int kWidest = kLabelWidest - 2 * kLabelPadX;
    std::vector<std::u16string_view> lines;
    for (;;) {
        // Empty text gives one empty line, and a trailing '\n' an empty last line, so the panel is
        // at least one row high.
        const size_t end = text.find(u'\n');
        std::u16string_view line = text.substr(0, end);
        while (labelTextWidthOf(line) > kWidest) {
            const size_t cut = breakAt(line, kWidest);
            std::u16string_view head = line.substr(0, cut);
            if (head.size() > 1 && head.back() == u' ')
                head.remove_suffix(1);
            lines.push_back(head);
            line.remove_prefix(cut);
        }
        lines.push_back(line);
        if (end == std::u16string_view::npos)
            return lines;
        text.remove_prefix(end + 1);
    }
}

}  // namespace

int labelTextWidth(std::u16string_view line)
{
    return labelTextWidthOf(line);
}

std::u16string labelText(std::string_view words)
{
    std::u16string text;
    for (size_t at = 0; at < words.size();) {
        const auto lead = static_cast<unsigned char>(words[at]);
        const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if (length == 1) {
            text += static_cast<char16_t>(lead);
        } else if (length == 3 && at + 2 < words.size()) {
            // The em dash, bytes E2 80 94, gives 0x2000 | 0 | 0x14 = 0x2014, which labelGlyph
            // looks for.
            text += static_cast<char16_t>((lead & 0x0F) << 12 | (words[at + 1] & 0x3F) << 6 | (words[at + 2] & 0x3F));
        } else {
            text += u'\x7F';
        }
        // This may step past the end when the last sequence is cut short; the loop then ends after
        // one placeholder.
        at += length;
    }
    return text;
}

LabelImage drawLabel(std::u16string_view text)
{
    // The lines are views into text, which must stay alive until they are drawn.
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
        int penX = (label.width - labelTextWidth(line)) / 2;
        for (char16_t c : line) {
            const Glyph& g = labelGlyph(c);
            // Bit 0 is the leftmost column. All 16 bits are tried whatever the advance, so the
            // test on the right keeps ink off the panel's edge.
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
