// Small raster toolkit for the game's art: layers of palette indices where
// 0 means "nothing here", shapes sampled at 4 x 4 points per pixel so they
// keep clean edges at every scale, and outlines grown around a layer.
#pragma once

#include <functional>

#include "tools/art/image.h"

namespace art {

using Inside = std::function<bool(double x, double y)>;
using Paint = std::function<uint8_t(double x, double y)>;

// Nearest cube colour of an RGB triple (0..255); pure black comes out as 216.
uint8_t nearest(double r, double g, double b);
// The same with a 4 x 4 ordered dither, for smooth gradients.
uint8_t dithered(double r, double g, double b, int x, int y);
// Cube entry scaled towards black (f = 0..1), keeping it opaque.
uint8_t shade(uint8_t index, double f);

// Fills every pixel in [x0,x1) x [y0,y1) that the shape covers at least half.
void fillShape(Image& img, int x0, int y0, int x1, int y1, const Inside& inside, const Paint& paint);
void fillShape(Image& img, int x0, int y0, int x1, int y1, const Inside& inside, uint8_t colour);
void fillEllipse(Image& img, double cx, double cy, double rx, double ry, uint8_t colour);
void fillRect(Image& img, int x0, int y0, int x1, int y1, uint8_t colour);  // inclusive corners
// A thick polyline (round caps) through pts.
void strokePath(Image& img, const std::vector<std::pair<double, double>>& pts, double width, uint8_t colour);

// Paints `colour` on every empty pixel next to a filled one (4-neighbours,
// or 8 when `diagonal`), growing the layer by one pixel.
void outline(Image& layer, uint8_t colour, bool diagonal = false);
// Repeats outline() n times.
void outlineN(Image& layer, uint8_t colour, int n, bool diagonal = true);

// Copies the non-zero pixels of src with its top-left at (x, y).
void blit(Image& dst, const Image& src, int x, int y);
// Copies src's non-zero pixels as `colour` (for shadows).
void blitAs(Image& dst, const Image& src, int x, int y, uint8_t colour);

// Sub-image copy.
Image crop(const Image& src, int x, int y, int w, int h);

}  // namespace art
