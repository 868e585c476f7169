/*
 * Composes the frame a game should show from its state and its raw pictures, and compares it with
 * an actual buffer pixel by pixel. Catalogue loads the assets; compose paints them on a Canvas
 * from back to front and also steps the clocks, cells and snow on by one frame; compareFrame
 * reports how a buffer differs. The painting order carries meaning: later sprites cover earlier
 * ones, and the bob, vanish and snow values pass from one cell or flake to the next. Pixels where
 * text may stand are marked loose, so the comparison does not depend on the font.
 */
#include "tests/frame/frame_composer.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/desktop/png_io.h"

namespace composer {

namespace {

constexpr int kSpriteW = 24;
constexpr int kSpriteH = 36;
constexpr uint8_t kTextInk = 215;
constexpr uint8_t kTextPaper = 0;

// An exact size is the only check on the contents; on a wrong size, out keeps the bytes that were
// read.
bool readExact(const std::filesystem::path& path, size_t size, std::vector<uint8_t>& out, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path.string();
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (out.size() != size) {
        error = path.string() + " holds " + std::to_string(out.size()) + " bytes, not " + std::to_string(size);
        return false;
    }
    return true;
}

struct Span {
    int from, to, overlay;
};

// The idle eyes by the low seven bits of idleClock: up, left, down, right,
// then a long rest, then the speech bubble.
constexpr Span kIdle[] = {
    {0, 6, kEyesUp}, {7, 14, kEyesLeft}, {15, 30, kEyesDown}, {31, 62, kEyesRight}, {63, 120, kNoOverlay},
    {121, 127, kBubble},
};

// The eyes of a vanishing cell by the vanish clock after its step.
constexpr Span kVanishing[] = {
    {0, 8, kEyesUp}, {9, 16, kEyesDown}, {17, 24, kEyesLeft}, {25, 33, kEyesRight},
};

// Both ends of a span count. A value outside every span, a negative one included, gives
// kNoOverlay.
template <size_t N>
int lookUp(const Span (&table)[N], int64_t v)
{
    for (const Span& s : table)
        if (v >= s.from && v <= s.to)
            return s.overlay;
    return kNoOverlay;
}

// For a positive m the result lies in 0 to m - 1, where plain % keeps the sign: floorMod(-1, 8) is
// 7, not -1.
int64_t floorMod(int64_t a, int64_t m)
{
    const int64_t r = a % m;
    return r < 0 ? r + m : r;
}

// Adds in 64 bits and keeps the low 32, so a clock at 2147483647 wraps to -2147483648 instead of
// overflowing a signed int.
int32_t add32(int32_t a, int64_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(a) + b));
}

}  // namespace

// Stops at the first bad file, which error names, and leaves the catalogue partly filled. The
// sizes are 240 x 320 for a picture, 24 x 36 for a sprite and 256 x 3 for the palette.
bool Catalogue::load(const std::filesystem::path& dir, std::string& error)
{
    pictures.assign(12, {});
    sprites.assign(12, {});
    for (int i = 0; i < 12; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "picture-%02d.raw", i);
        if (!readExact(dir / name, 76800, pictures[i], error))
            return false;
        std::snprintf(name, sizeof name, "sprite-%02d.raw", i);
        if (!readExact(dir / name, 864, sprites[i], error))
            return false;
    }
    return readExact(dir / "palette.raw", 768, paletteRgb, error);
}

Canvas::Canvas() : pixels_(kPixels, 0), loose_(kPixels, false) {}

void Canvas::fill(uint8_t value)
{
    pixels_.assign(kPixels, value);
}

void Canvas::backdrop(const std::vector<uint8_t>& picture)
{
    // Picture pixel (px, t) is stored at t * 240 + 239 - px.
    auto pic = [&](int px, int t) { return picture[t * 240 + 239 - px]; };
    for (int y = 7; y <= 269; ++y) {
        // Column 0 follows the picture's byte order past the row's end: x = 1 reads byte (y - 6) *
        // 240 + 239, and the next byte, (y - 5) * 240, is pic(239, y - 5).
        pixels_[y * kWidth] = pic(239, y - 5);
        for (int x = 1; x < kWidth; ++x)
            pixels_[y * kWidth + x] = pic(x - 1, y - 6);
    }
}

// Value 0 is transparent, and what falls outside the canvas is clipped. A written pixel loses its
// loose mark, so it must match exactly again.
int Canvas::sprite(const std::vector<uint8_t>& sprite, int x, int y)
{
    int written = 0;
    for (int r = 0; r < kSpriteH; ++r)
        for (int c = 0; c < kSpriteW; ++c) {
            const uint8_t v = sprite[r * kSpriteW + c];
            const int bx = x + c;
            const int by = y + r;
            if (v == 0 || bx < 0 || bx >= kWidth || by < 0 || by >= kHeight)
                continue;
            pixels_[by * kWidth + bx] = v;
            loose_[by * kWidth + bx] = false;
            ++written;
            if (tracking) {
                wellRight = bx > wellRight ? bx : wellRight;
                wellBottom = by > wellBottom ? by : wellBottom;
            }
        }
    return written;
}

// Right and bottom are exclusive, and nothing is clipped, so the rectangle must lie within the
// canvas. compose calls this after the preview and before the snow, so flakes over the text area
// stay strict.
void Canvas::loosen(int left, int top, int right, int bottom)
{
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            loose_[y * kWidth + x] = true;
}

// The buffer holds the bottom row first, so canvas row 0 comes out last.
std::vector<uint8_t> Canvas::storageOrder() const
{
    std::vector<uint8_t> out(kPixels);
    for (int y = 0; y < kHeight; ++y)
        std::copy(pixels_.begin() + y * kWidth, pixels_.begin() + (y + 1) * kWidth,
                  out.begin() + (kHeight - 1 - y) * kWidth);
    return out;
}

ComposedFrame compose(const FrameInputs& in, const Catalogue& assets)
{
    ComposedFrame f;
    Canvas& canvas = f.canvas;
    std::array<int32_t, 80> cells = in.cells;

    // The backdrop.
    int backdrop = 7;
    // Christmas overrides the index; otherwise 1 to 3 give pictures 8 to 10, and other values keep
    // 7.
    if (in.christmas != 0)
        backdrop = 11;
    else if (in.backdropIndex == 1 || in.backdropIndex == 2 || in.backdropIndex == 3)
        backdrop = 7 + in.backdropIndex;
    canvas.backdrop(assets.pictures[backdrop]);

    // The cell pass, bob by bob.
    auto look = [&](int k) { return k >= 0 && k < 80 ? cells[k] : 255; };
    int32_t bob = in.bobClock;
    int32_t vanish = in.vanishClock;
    int bubbles = 0;
    canvas.tracking = true;
    for (int j = 0; j < 63; ++j) {
        // The unsigned cast keeps the lift within 0 to 3 for a negative clock too: -1 gives 3. The
        // clock steps for empty cells as well.
        const int lift = static_cast<int>(static_cast<uint32_t>(bob) % 4);
        bob = add32(bob, 1);
        const int x = 8 + 24 * (j % 7);
        const int y = 19 + 24 * (j / 7) + lift;
        const int32_t code = cells[j];
        int overlay = kNoOverlay;
        if (code >= 0 && code <= 5) {
            canvas.sprite(assets.sprites[code], x, y);
            const struct {
                int offset, overlay;
            } neighbours[] = {{-1, kEyesLeft}, {1, kEyesRight}, {-7, kEyesUp}, {7, kEyesDown}};
            bool matched = false;
            // The first match wins, in the order left, right, up, down. Neighbours go by index
            // alone, and an index outside the array reads as 255, which equals no colour.
            for (const auto& n : neighbours)
                if (!matched && look(j + n.offset) == code) {
                    overlay = n.overlay;
                    matched = true;
                }
            if (!matched) {
                overlay = lookUp(kIdle, static_cast<uint32_t>(in.idleClock) % 128);
                if (overlay == kBubble) {
                    // Idle cells share one clock and would all speak at once; only the first three
                    // in cell order get the bubble.
                    if (bubbles < 3)
                        ++bubbles;
                    else
                        overlay = kNoOverlay;
                }
            }
        } else if (code >= 6 && code <= 254) {
            cells[j] = code + 2;
            // All vanishing cells share this clock, which steps once for each of them. With two
            // such cells and a clock of 32, the first steps it to 33 and looks right; the second
            // finds 33, resets it to 0, counts a sound and looks up.
            const int32_t before = vanish;
            vanish = add32(vanish, 1);
            if (before > 32) {
                vanish = 0;
                ++f.vanishSounds;
            }
            overlay = lookUp(kVanishing, vanish);
        }
        if (overlay != kNoOverlay)
            canvas.sprite(assets.sprites[overlay], x, y);
        f.overlays[j] = overlay;
    }

    // The clocks after the cell pass.
    f.idleClock = add32(in.idleClock, 1);
    // With the 63 steps of the cells this makes 64 a frame, and the snow below mixes in this final
    // value.
    bob = add32(bob, 1);
    f.bobClock = bob;
    f.vanishClock = vanish;
    f.cellsAfterPass = cells;

    // The falling piece and the preview, while the game runs.
    if (in.gameOver == 0) {
        // Row 1 with no drop gives y = 19, level with the top row of cells at lift 0.
        if (in.pieceRow > 0)
            canvas.sprite(assets.sprites[in.pieceColour], 8 + 24 * in.pieceColumn,
                          24 * in.pieceRow + in.pieceDrop - 5);
        canvas.tracking = false;
        canvas.sprite(assets.sprites[in.nextColour], 200, 16);
    }
    canvas.tracking = false;

    // The score line: only where the text stands is the font's business.
    canvas.loosen(18, 16, 240, 36);

    // The snow, in the Christmas game.
    f.snowMix = in.snowMix;
    f.snowDepth = in.snowDepth;
    if (in.christmas != 0) {
        canvas.tracking = true;
        for (int i = 1; i <= 32; ++i) {
            // Each flake uses the mix its predecessor left, so the order matters. For i = 1, s = 5
            // and depth 218, the step is 3 + (1 + 1) % 8 = 5; 223 exceeds the limit 216 + 5, so
            // the depth returns to 0.
            const int64_t s = f.snowMix;
            int32_t& depth = f.snowDepth[i - 1];
            depth = add32(depth, 3 + floorMod(i + s / 4, 8));
            if (depth > 216 + floorMod(s, 8))
                depth = 0;
            f.snowMix = static_cast<int32_t>(floorMod(s + static_cast<int64_t>(bob) + 1, 32));
            canvas.sprite(assets.sprites[kFlake], 5 * i - 16, 17 + depth);
        }
        canvas.tracking = false;
    }
    return f;
}

// An empty result means a match; the diff image is written only when pixels differ.
std::string compareFrame(const Canvas& expected, const std::string& actualStorage, const Catalogue& assets,
                         const std::string& label)
{
    if (actualStorage.size() != size_t(kPixels))
        return label + ": the buffer holds " + std::to_string(actualStorage.size()) + " bytes";
    auto actualAt = [&](int x, int y) { return uint8_t(actualStorage[(kHeight - 1 - y) * kWidth + x]); };

    int differing = 0;
    std::ostringstream first;
    std::vector<uint8_t> rgb(size_t(3) * kPixels * 3);
    auto paint = [&](int panel, int x, int y, uint8_t r, uint8_t g, uint8_t b) {
        uint8_t* p = &rgb[(size_t(y) * kWidth * 3 + panel * kWidth + x) * 3];
        p[0] = r;
        p[1] = g;
        p[2] = b;
    };
    auto colour = [&](uint8_t index, int channel) { return assets.paletteRgb[index * 3 + channel]; };
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const uint8_t want = expected.at(x, y);
            const uint8_t got = actualAt(x, y);
            const bool ok =
                got == want || (expected.loose(x, y) && (got == kTextInk || got == kTextPaper));
            paint(0, x, y, colour(want, 0), colour(want, 1), colour(want, 2));
            paint(1, x, y, colour(got, 0), colour(got, 1), colour(got, 2));
            if (ok) {
                // A ninth of the channel sum is a third of the mean, at most 85, so the magenta
                // differences stand out.
                const auto grey = static_cast<uint8_t>((colour(got, 0) + colour(got, 1) + colour(got, 2)) / 9);
                paint(2, x, y, grey, grey, grey);
            } else {
                paint(2, x, y, 255, 0, 255);
                // Every difference is counted, but only the first five are spelled out.
                if (differing++ < 5)
                    first << " (" << x << ", " << y << "): expected " << int(want) << ", got " << int(got) << ";";
            }
        }
    if (differing == 0)
        return {};

    std::string name = "wobblix-frame-";
    for (char ch : label)
        name += (std::isalnum(static_cast<unsigned char>(ch)) ? ch : '-');
    const std::filesystem::path path = std::filesystem::temp_directory_path() / (name + ".png");
    std::string error;
    std::string where = writeRgbPng(path.string(), kWidth * 3, kHeight, rgb, error)
                            ? "diff image (expected | actual | differences): " + path.string()
                            : "no diff image: " + error;
    return label + ": " + std::to_string(differing) + " pixels differ;" + first.str() + " " + where;
}

}  // namespace composer
