// The game's 256 colours: 0..215 a 6 x 6 x 6 cube with red fastest, each
// channel in steps of 51, and 216..255 black.
#pragma once

#include <cstdint>

struct Rgb {
    uint8_t r, g, b;
};

constexpr int kPaletteSize = 256;
constexpr int kCubeColours = 216;
constexpr int kChannelStep = 51;  // between the six levels of a channel

// The cube entry of channel levels 0..5.
constexpr uint8_t cubeIndex(int r, int g, int b)
{
    return static_cast<uint8_t>(r + 6 * g + 36 * b);
}

constexpr Rgb paletteColour(int index)
{
    if (index >= kCubeColours)
        return Rgb{0, 0, 0};
    return Rgb{static_cast<uint8_t>(kChannelStep * (index % 6)), static_cast<uint8_t>(kChannelStep * (index / 6 % 6)),
               static_cast<uint8_t>(kChannelStep * (index / 36))};
}
