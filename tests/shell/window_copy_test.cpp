// The copy of the back buffer into a host's window image: every block the
// game or a host may ask for, clipped to the buffer and the window, on every
// set of blit loops, against a pixel-by-pixel reading of the rule.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "render/back_buffer.h"
#include "shell/window.h"
#include "tests/support/kernel_sets.h"

namespace {

constexpr uint8_t kUntouched = 0xAB;

std::vector<uint8_t> expectedWindow(const std::vector<uint8_t>& buffer, int destX, int destY, int width, int height)
{
    std::vector<uint8_t> window(kWindowPixels, kUntouched);
    for (int row = 0; row < height && row < kBufferHeight; ++row)
        for (int column = 0; column < width && column < kBufferWidth; ++column) {
            const long long wx = static_cast<long long>(destX) + column;
            const long long wy = static_cast<long long>(destY) + row;
            if (wx >= 0 && wx < kWindowWidth && wy >= 0 && wy < kWindowHeight)
                window[wy * kWindowWidth + wx] = buffer[(kBufferHeight - 1 - row) * kBufferWidth + column];
        }
    return window;
}

class WindowCopy : public EachKernelSet {};

}  // namespace

TEST_P(WindowCopy, EveryBlockLandsClippedWhereTheRuleSays)
{
    std::vector<uint8_t> buffer(kBufferBytes);
    std::mt19937 rng(5);
    for (uint8_t& b : buffer)
        b = static_cast<uint8_t>(rng());
    for (int width : {240, 180, 1, 15, 16, 17, 100, 239, 300, 0, -4})
        for (int destX : {0, 5, -3, -239, -240, 239, 240})
            for (int destY : {20, 0, -5, 295, 296, -400})
                for (int height : {320, 250, 0, 1, 336, 400}) {
                    std::vector<uint8_t> window(kWindowPixels, kUntouched);
                    copyBufferToWindow(window.data(), buffer.data(), destX, destY, width, height);
                    ASSERT_EQ(window, expectedWindow(buffer, destX, destY, width, height))
                        << width << " x " << height << " at (" << destX << ", " << destY << ")";
                }
}

INSTANTIATE_TEST_SUITE_P(Kernels, WindowCopy, everyKernelSet(), kernelSetName);
