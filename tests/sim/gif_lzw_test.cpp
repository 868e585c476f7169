// The sim's LZW coder against giflib's own: the same pictures must come out
// as the same bytes, through every shortcut the coder takes (runs of
// see-through pixels, repeated pixels, tables cleared when full), at every
// code size.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sim/gif_lzw.h"

namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 64;

int keep(GifFileType* gif, const GifByteType* bytes, int size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + size);
    return size;
}

// A one-image GIF of the rectangle, its pixels given to giflib (`ours`
// false) or coded here and handed over as blocks.
std::vector<uint8_t> gifOf(const GifRectangle& rect, bool ours)
{
    std::vector<uint8_t> bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, keep, &error);
    GifColorType colours[256] = {};
    ColorMapObject* map = GifMakeMapObject(256, colours);
    EGifPutScreenDesc(gif, kWidth * rect.scale, kHeight * rect.scale, 8, 0, map);
    GifFreeMapObject(map);
    // giflib codes with as many bits as the image's own table has.
    ColorMapObject* own = rect.codeSize < 8 ? GifMakeMapObject(1 << rect.codeSize, colours) : nullptr;
    EGifPutImageDesc(gif, rect.left * rect.scale, rect.top * rect.scale, rect.width * rect.scale,
                     rect.height * rect.scale, false, own);
    GifFreeMapObject(own);
    if (ours) {
        GifLzw lzw;
        const std::vector<uint8_t>& blocks = lzw.code(rect);
        for (size_t at = 0; at < blocks.size(); at += blocks[at] + 1u)
            EGifPutCodeNext(gif, &blocks[at]);
        EGifPutCodeNext(gif, nullptr);
    } else {
        std::vector<GifPixelType> line;
        std::vector<bool> drawn(static_cast<size_t>(rect.width));
        for (int y = rect.top; y < rect.top + rect.height; ++y) {
            line.clear();
            const uint8_t* now = rect.now + y * rect.stride + rect.left;
            const uint8_t* shown = rect.shown + y * rect.stride + rect.left;
            for (int x = 0; x < rect.width; ++x)
                drawn[x] = rect.seeThrough < 0 || now[x] != shown[x];
            // A short run of shown pixels with changed ones on both sides is
            // drawn.
            for (int x = 0, lastChanged = -1; x < rect.width; ++x)
                if (rect.seeThrough >= 0 && now[x] != shown[x]) {
                    if (lastChanged >= 0 && x - lastChanged - 1 <= rect.bridged)
                        std::fill(drawn.begin() + lastChanged + 1, drawn.begin() + x, true);
                    lastChanged = x;
                }
            for (int x = 0; x < rect.width; ++x) {
                const int index = rect.indexOf ? rect.indexOf[now[x]] : now[x];
                line.insert(line.end(), rect.scale, static_cast<GifPixelType>(drawn[x] ? index : rect.seeThrough));
            }
            for (int copy = 0; copy < rect.scale; ++copy)
                EGifPutLine(gif, line.data(), static_cast<int>(line.size()));
        }
    }
    EGifCloseFile(gif, &error);
    return bytes;
}

struct Picture {
    const char* name;
    int scale;
    bool seeThrough;
    int left, top, width, height;
    int colours;       // how many the changed pixels draw from
    int changedEvery;  // one pixel in so many differs from what is shown
    int codeSize = 8;  // below 8, the colours have indices of their own, after the see-through one
    int bridged = 0;
};

void PrintTo(const Picture& p, std::ostream* os)
{
    *os << p.name;
}

class GifLzwCodes : public ::testing::TestWithParam<Picture> {};

TEST_P(GifLzwCodes, AreGiflibsOwn)
{
    const Picture& p = GetParam();
    std::vector<uint8_t> now(kWidth * kHeight), shown(kWidth * kHeight);
    uint32_t seed = 7;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    for (int i = 0; i < kWidth * kHeight; ++i) {
        shown[i] = static_cast<uint8_t>(next() % p.colours);
        // Changes come in short stretches, as a moving sprite's edges do.
        const bool changed = next() % p.changedEvery == 0 || (i > 0 && now[i - 1] != shown[i - 1] && next() % 2);
        now[i] = changed ? static_cast<uint8_t>((shown[i] + 1 + next() % 3) % p.colours) : shown[i];
    }
    // The see-through colour is one the rectangle does not use. In a table
    // of the image's own it comes first, and the colours drawn, picked from
    // all over the game's, follow in another order.
    const bool own = p.codeSize < 8;
    auto spread = [](int colour) { return static_cast<uint8_t>(colour * 251 % 256); };
    uint8_t indexOf[256] = {};
    if (own) {
        for (int i = 0; i < kWidth * kHeight; ++i) {
            shown[i] = spread(shown[i]);
            now[i] = spread(now[i]);
        }
        for (int colour = 0; colour < p.colours; ++colour)
            indexOf[spread(colour)] = static_cast<uint8_t>(1 + colour * 37 % p.colours);
    }
    const GifRectangle rect{
        .now = now.data(),
        .shown = shown.data(),
        .stride = kWidth,
        .left = p.left,
        .top = p.top,
        .width = p.width,
        .height = p.height,
        .scale = p.scale,
        .seeThrough = p.seeThrough ? (own ? 0 : 255) : -1,
        .indexOf = own ? indexOf : nullptr,
        .codeSize = p.codeSize,
        .bridged = p.bridged,
    };
    EXPECT_EQ(gifOf(rect, true), gifOf(rect, false));
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, GifLzwCodes,
    ::testing::Values(Picture{"whole_and_noisy", 1, false, 0, 0, kWidth, kHeight, 200, 1},
                      Picture{"few_colours_scaled", 3, false, 0, 0, kWidth, kHeight, 4, 1},
                      Picture{"mostly_shown_already", 2, true, 0, 0, kWidth, kHeight, 60, 40},
                      Picture{"half_shown_scaled_four", 4, true, 10, 5, 200, 50, 16, 3},
                      Picture{"all_shown_long_runs", 2, true, 0, 0, kWidth, kHeight, 8, 1000000},
                      Picture{"one_pixel", 2, true, 7, 9, 1, 1, 8, 1},
                      Picture{"a_narrow_column", 1, true, 100, 0, 3, kHeight, 30, 2},
                      Picture{"two_bit_codes", 2, true, 0, 0, kWidth, kHeight, 3, 2, 2},
                      Picture{"two_bits_without_see_through", 1, false, 0, 0, kWidth, kHeight, 3, 1, 2},
                      Picture{"five_bits_noisy", 1, true, 0, 0, kWidth, kHeight, 31, 1, 5},
                      Picture{"seven_bits_scaled", 3, true, 5, 3, 150, 40, 100, 4, 7},
                      Picture{"short_runs_bridged", 2, true, 0, 0, kWidth, kHeight, 20, 6, 5, 6},
                      Picture{"long_runs_bridged", 1, true, 3, 1, 200, 60, 60, 30, 6, 40}),
    [](const auto& info) { return std::string(info.param.name); });

// Noise, nearly a code a pixel, in every count of pixels up to 255 and well
// beyond: the codes widen, and the image ends, where giflib's do.
TEST(GifLzwCodes, SmallImagesEndAsGiflibsDo)
{
    std::vector<uint8_t> now(kWidth * kHeight);
    uint32_t seed = 3;
    for (uint8_t& pixel : now) {
        seed = seed * 1103515245u + 12345u;
        pixel = static_cast<uint8_t>(seed >> 16);
    }
    for (int height = 1; height <= 3; ++height)
        for (int width = 1; width <= kWidth; ++width) {
            const GifRectangle rect{.now = now.data(),
                                    .shown = nullptr,
                                    .stride = kWidth,
                                    .left = 0,
                                    .top = 0,
                                    .width = width,
                                    .height = height,
                                    .scale = 1,
                                    .seeThrough = -1};
            ASSERT_EQ(gifOf(rect, true), gifOf(rect, false)) << width << " x " << height;
        }
}

}  // namespace
