/*
 * Maps RGB values to opaque palette indices and rasterises shapes into an Image. Ellipses and
 * strokes become an inside test plus a bounding box for fillShape, which clips, samples the test
 * and writes the colour. Index 0 stands for an empty pixel, which the blits skip and outline()
 * grows into, so a shape can be drawn on its own layer, outlined there and blitted onto the
 * picture.
 */
#include "tools/art/draw.h"

#include <algorithm>
#include <cmath>

namespace art {

namespace {

int level(double v)
{
    return std::clamp(int(std::lround(v / kChannelStep)), 0, 5);
}

const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// The thresholds run from 1/32 to 31/32, so a value between two levels rounds up on a matching
// share of each 4 x 4 block. At 2.25 steps, the four cells holding 12 to 15 reach 3 and the other
// twelve stay at 2.
int ditherLevel(double v, int x, int y)
{
    double t = (kBayer[y & 3][x & 3] + 0.5) / 16.0;
    return std::clamp(int(std::floor(v / kChannelStep + t)), 0, 5);
}

// Cube entry 0 is black but also marks an empty pixel, so black moves to kBlack, which the blits
// copy.
uint8_t opaque(int r, int g, int b)
{
    uint8_t i = cubeIndex(r, g, b);
    return i == 0 ? kBlack : i;
}

}  // namespace

uint8_t nearest(double r, double g, double b)
{
    return opaque(level(r), level(g), level(b));
}

uint8_t dithered(double r, double g, double b, int x, int y)
{
    return opaque(ditherLevel(r, x, y), ditherLevel(g, x, y), ditherLevel(b, x, y));
}

uint8_t shade(uint8_t index, double f)
{
    if (index == 0 || index >= kCubeColours)
        return kBlack;
    const Rgb c = paletteColour(index);
    return nearest(c.r * f, c.g * f, c.b * f);
}

void fillShape(Image& img, int x0, int y0, int x1, int y1, const Inside& inside, const Paint& paint)
{
    // Clipping first lets the loop write through at(), which does no bounds check.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, img.w);
    y1 = std::min(y1, img.h);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    if (inside(x + (sx + 0.5) / 4.0, y + (sy + 0.5) / 4.0))
                        ++hits;
            // The paint is asked once, at the pixel's centre, which may itself lie outside the
            // shape; a returned 0 leaves the pixel as it was.
            if (hits >= 8) {
                uint8_t c = paint(x + 0.5, y + 0.5);
                if (c)
                    img.at(x, y) = c;
            }
        }
}

void fillShape(Image& img, int x0, int y0, int x1, int y1, const Inside& inside, uint8_t colour)
{
    fillShape(img, x0, y0, x1, y1, inside, [colour](double, double) { return colour; });
}

void fillEllipse(Image& img, double cx, double cy, double rx, double ry, uint8_t colour)
{
    fillShape(
        img, int(std::floor(cx - rx)) - 1, int(std::floor(cy - ry)) - 1, int(std::ceil(cx + rx)) + 1,
        int(std::ceil(cy + ry)) + 1,
        [=](double x, double y) {
            double dx = (x - cx) / rx, dy = (y - cy) / ry;
            return dx * dx + dy * dy <= 1.0;
        },
        colour);
}

void fillRect(Image& img, int x0, int y0, int x1, int y1, uint8_t colour)
{
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            img.set(x, y, colour);
}

void strokePath(Image& img, const std::vector<std::pair<double, double>>& pts, double width, uint8_t colour)
{
    if (pts.empty())
        return;
    double r = width / 2;
    double minx = 1e9, miny = 1e9, maxx = -1e9, maxy = -1e9;
    for (auto& p : pts) {
        minx = std::min(minx, p.first);
        maxx = std::max(maxx, p.first);
        miny = std::min(miny, p.second);
        maxy = std::max(maxy, p.second);
    }
    auto inside = [&](double x, double y) {
        // A single point runs once with both ends equal, so t stays 0 and the result is a disc. On
        // longer paths, clamping t to 0..1 measures points past an end from the end itself, hence
        // the round caps.
        for (size_t i = 0; i + 1 < pts.size() || i == 0; ++i) {
            auto a = pts[i];
            auto b = pts[std::min(i + 1, pts.size() - 1)];
            double vx = b.first - a.first, vy = b.second - a.second;
            double len2 = vx * vx + vy * vy;
            double t = len2 > 0 ? std::clamp(((x - a.first) * vx + (y - a.second) * vy) / len2, 0.0, 1.0) : 0.0;
            double dx = x - (a.first + t * vx), dy = y - (a.second + t * vy);
            if (dx * dx + dy * dy <= r * r)
                return true;
            if (pts.size() == 1)
                break;
        }
        return false;
    };
    fillShape(img, int(minx - r) - 1, int(miny - r) - 1, int(maxx + r) + 2, int(maxy + r) + 2, inside, colour);
}

void outline(Image& layer, uint8_t colour, bool diagonal)
{
    // Neighbours are read from a copy, or freshly painted pixels would count as filled and the
    // outline would run on to the right and downwards. Growth stops at the layer's edge, so the
    // layer needs a margin.
    Image src = layer;
    for (int y = 0; y < layer.h; ++y)
        for (int x = 0; x < layer.w; ++x) {
            if (src.at(x, y))
                continue;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    if (!dx && !dy)
                        continue;
                    if (!diagonal && dx && dy)
                        continue;
                    if (src.inside(x + dx, y + dy) && src.at(x + dx, y + dy))
                        near = true;
                }
            if (near)
                layer.at(x, y) = colour;
        }
}

void outlineN(Image& layer, uint8_t colour, int n, bool diagonal)
{
    // With `diagonal`, alternating 8- and 4-neighbour passes keeps grown corners from turning
    // square: n = 3 gives 8, 4, 8.
    for (int i = 0; i < n; ++i)
        outline(layer, colour, diagonal && (i % 2 == 0 || n == 1));
}

void blit(Image& dst, const Image& src, int x, int y)
{
    for (int r = 0; r < src.h; ++r)
        for (int c = 0; c < src.w; ++c)
            if (src.at(c, r))
                dst.set(x + c, y + r, src.at(c, r));
}

void blitAs(Image& dst, const Image& src, int x, int y, uint8_t colour)
{
    for (int r = 0; r < src.h; ++r)
        for (int c = 0; c < src.w; ++c)
            if (src.at(c, r))
                dst.set(x + c, y + r, colour);
}

Image crop(const Image& src, int x, int y, int w, int h)
{
    Image out(w, h);
    // Pixels beyond src stay 0, so the window may hang over its edges.
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            if (src.inside(x + c, y + r))
                out.at(c, r) = src.at(x + c, y + r);
    return out;
}

}  // namespace art
