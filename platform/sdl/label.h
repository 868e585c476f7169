// The host's own words over the picture ("Paused", the volume): lines of the
// game's font on a dark panel, as a small image the host draws over the frame.
// It never goes into the game's buffer.
#pragma once

#include <cstdint>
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

// The width of one line of text in the game's font, in picture pixels.
int labelTextWidth(std::u16string_view line);

// Lines split at '\n', each centred on the panel.
LabelImage drawLabel(std::u16string_view text);
