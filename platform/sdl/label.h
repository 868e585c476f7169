// The host's own words over the picture ("Paused", the volume): lines of the
// game's font on a dark panel, as a small image the host draws over the frame.
// It never goes into the game's buffer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct LabelImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;  // top row first; alpha in the high byte
};

constexpr uint32_t kLabelInk = 0xFFFFFFFFu;
constexpr uint32_t kLabelPanel = 0xE0181820u;
constexpr uint32_t kLabelEdge = 0xFF707080u;
constexpr int kLabelPadX = 6;
constexpr int kLabelPadY = 2;
// The widest a label grows: the picture's width, less a margin.
constexpr int kLabelWidest = 240 - 16;

// The width of one line of text in the game's font, in picture pixels.
int labelTextWidth(std::u16string_view line);

// Lines split at '\n', and where a line would be wider than kLabelWidest,
// each centred on the panel.
LabelImage drawLabel(std::u16string_view text);

// The host's words (UTF-8) as the label's text. The font has the printable
// ASCII; a dash is drawn as a long hyphen, and anything else as the font's
// placeholder.
std::u16string labelText(std::string_view words);
