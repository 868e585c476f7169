/*
 * Draws the creatures, their marks and their eye overlays as palette indices, with 0 meaning that
 * nothing is painted. Shapes are given in units of the 24 x 36 sprite, and an origin and a scale
 * turn them into pixels of any size. drawCreature builds stalk, body with face, and hat on
 * separate layers, outlines the parts on their own, and stacks them in that order before the
 * result goes onto the destination. At scale 1 on whole pixels and without a hat, the face is set
 * pixel by pixel; otherwise it is made from ellipses and curves. The eye overlays use the same
 * pixel tables as the small face, so they fit over it.
 */
#include "tools/art/creature.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "render/assets.h"
#include "tools/art/draw.h"
#include "tools/art/layout.h"

namespace art {

namespace {

// The channel levels of each colour's outline, dark, mid, light, shine and blush.
constexpr int kRampLevels[6][6][3] = {
    {{2, 1, 0}, {4, 2, 0}, {5, 4, 0}, {5, 5, 1}, {5, 5, 4}, {5, 2, 1}},  // yellow
    {{0, 0, 2}, {0, 1, 4}, {1, 2, 5}, {2, 3, 5}, {4, 4, 5}, {4, 2, 5}},  // blue
    {{0, 1, 0}, {0, 3, 0}, {1, 4, 0}, {3, 5, 1}, {4, 5, 3}, {4, 4, 1}},  // green
    {{2, 0, 0}, {3, 0, 0}, {5, 1, 0}, {5, 3, 2}, {5, 4, 4}, {5, 3, 3}},  // red
    {{2, 0, 2}, {3, 0, 3}, {5, 1, 4}, {5, 3, 5}, {5, 4, 5}, {5, 2, 3}},  // magenta
    {{0, 1, 1}, {0, 3, 3}, {0, 4, 4}, {1, 5, 5}, {4, 5, 5}, {3, 4, 5}},  // cyan
};

// These four do not come from a ramp, so eyes and mouth have the same colours on every creature.
// Channel levels run from 0 to 5, as in the table above.
constexpr uint8_t kPupil = cubeIndex(0, 0, 1);
constexpr uint8_t kEyeShade = cubeIndex(4, 4, 5);
constexpr uint8_t kMouth = cubeIndex(2, 0, 0);
constexpr uint8_t kTongue = cubeIndex(5, 2, 2);

// Dims all six colours by one factor. At 1.0 or more the ramp is returned as it is, without a trip
// through shade.
Ramp dimmed(Ramp r, double f)
{
    if (f >= 1.0)
        return r;
    return {shade(r.outline, f), shade(r.dark, f),  shade(r.mid, f),
            shade(r.light, f),   shade(r.shine, f), shade(r.blush, f)};
}

// The same rule for a single colour, for parts such as the hat that have no ramp.
uint8_t dimC(uint8_t c, double f)
{
    return f >= 1.0 ? c : shade(c, f);
}

// Body: an ellipse in sprite units, lit from the upper left.
constexpr double kCx = 12.0, kCy = 22.0, kRx = 11.0, kRy = 12.9;

// Treats the body as a rounded solid and compares its surface direction with the light. In the
// centre d is 0.67, which gives mid; at (7, 16), up and to the left, d is about 0.99, which gives
// shine.
uint8_t bodyShade(const Ramp& r, double u, double v)
{
    double nx = (u - kCx) / kRx, ny = (v - kCy) / kRy;
    // inBody reaches a little beyond the true ellipse, where 1 - nx² - ny² is negative. The max
    // keeps the square root from giving NaN there.
    double nz = std::sqrt(std::max(0.0, 1.0 - nx * nx - ny * ny));
    // This vector has a length of almost exactly 1, so d can be read as a cosine. Changing one
    // component alone would shift all the thresholds below.
    const double lx = -0.5, ly = -0.55, lz = 0.67;
    double d = nx * lx + ny * ly + nz * lz;
    if (d < 0.05)
        return r.dark;
    if (d < 0.72)
        return r.mid;
    if (d < 0.97)
        return r.light;
    return r.shine;
}

// A touch squarer than an ellipse, so the head stays wide under the eyes.
bool inBody(double u, double v)
{
    // The absolute values are needed because pow with a fractional exponent gives NaN for a
    // negative base. The exponent 2.35 pushes the diagonals out: at nx = ny = 0.73 an ellipse
    // gives 1.07, outside, while this sum is 0.95, inside.
    double nx = std::abs(u - kCx) / kRx, ny = std::abs(v - kCy) / kRy;
    return std::pow(nx, 2.35) + std::pow(ny, 2.35) <= 1.0;
}

// The stalk: a stem from the crown that curls over to the right.
std::vector<std::pair<double, double>> stalkPath()
{
    // Points run from the foot up. The last stem point is (11.2, 5.5), and the curl starts
    // straight above it at (11.2, 4.1), so moving the curl's centre or radius means moving the
    // stem too.
    std::vector<std::pair<double, double>> pts = {{11.5, 10.0}, {11.3, 7.5}, {11.2, 5.5}};
    const double cx = 13.6, cy = 4.1, rad = 2.4;
    // Eleven points sweep 225 degrees while the radius shrinks from 2.4 to 1.8. Because y grows
    // downwards, a rising angle goes from the left over the top, and the curl ends near (14.9,
    // 5.4).
    for (int i = 0; i <= 10; ++i) {
        double a =
            std::numbers::pi + i * (1.25 * std::numbers::pi / 10);  // from the left, over the top, down the right
        double rr = rad * (1.0 - 0.25 * i / 10.0);
        pts.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
    }
    return pts;
}

// Eyes of the 24 x 36 sprite, pixel-exact; the overlays reuse them.
bool eyeWhite(int c, int r)
{
    // Each eye is a box 7 wide and 6 high with its four corners cut, which leaves 38 pixels. The
    // boxes cover columns 5..11 and 13..19, so column 12 stays free between them.
    if (r < 14 || r > 19)
        return false;
    for (int x0 : {5, 13}) {
        int cc = c - x0;
        if (cc < 0 || cc > 6)
            continue;
        bool corner = (cc == 0 || cc == 6) && (r == 14 || r == 19);
        return !corner;
    }
    return false;
}

// Which way a gaze looks: -1, 0 or 1 across and down.
void gazeDirection(Gaze g, int& across, int& down)
{
    // Positive means right and down, as in pixel coordinates. At most one of the two is non-zero,
    // and any gaze not named here looks straight ahead.
    across = g == Gaze::Left ? -1 : g == Gaze::Right ? 1 : 0;
    down = g == Gaze::Up ? -1 : g == Gaze::Down ? 1 : 0;
}

// The top-left pixel of the left pupil's 3 x 4 box.
void pupilBox(Gaze g, int& c0, int& r0)
{
    int across, down;
    gazeDirection(g, across, down);
    // Straight ahead the box covers columns 7..9 and rows 15..18. Left moves it to 5..7, right to
    // 9..11, up to rows 14..17 and down to 16..19. As a gaze moves it along one axis only, it
    // stays within the white and misses the cut corners.
    c0 = 7 + 2 * across;
    r0 = 15 + down;
}

// Paints both eyes at fixed sprite positions, so `img` must be at least as large as the area
// scanned here. The rim is optional because the overlays leave it out.
void paintSpriteEyes(Image& img, Gaze g, bool rim, uint8_t rimColour, uint8_t lowerRim)
{
    // The scan covers the eyes and a margin, enough to find every pixel that touches a white one.
    if (rim)
        for (int r = 12; r <= 21; ++r)
            for (int c = 3; c <= 21; ++c) {
                if (eyeWhite(c, r))
                    continue;
                // Diagonal neighbours count too. Column 12 touches both eyes, so the rims join
                // into a bridge between them.
                bool near = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (eyeWhite(c + dx, r + dy))
                            near = true;
                // Dark lid above, a softer ring below and at the sides.
                if (near)
                    img.at(c, r) = r <= 13 ? rimColour : lowerRim;
            }
    int c0, r0;
    pupilBox(g, c0, r0);
    for (int r = 14; r <= 19; ++r)
        for (int c = 5; c <= 19; ++c) {
            if (!eyeWhite(c, r))
                continue;
            uint8_t v = r == 19 ? kEyeShade : kWhite;
            // Moves the right eye's columns onto the left one's, so 15 becomes 7 and one pupil box
            // serves both eyes.
            int pc = c >= 13 ? c - 8 : c;
            // The pupil wins over the shaded bottom row, which matters when the gaze is down and
            // the box reaches row 19. Its top-left pixel is white and serves as the glint.
            if (pc >= c0 && pc <= c0 + 2 && r >= r0 && r <= r0 + 3)
                v = (pc == c0 && r == r0) ? kWhite : kPupil;
            img.at(c, r) = v;
        }
}

void paintSpriteMouth(Image& img, const Ramp& r, bool smile)
{
    auto put = [&](int c, int row, uint8_t v) { img.at(c, row) = v; };
    // Rosy cheeks under the eyes.
    for (int c : {3, 4, 20, 21})
        put(c, 22, r.blush);
    // The cheeks are already painted, so a creature without a smile still has them. markSprite
    // uses this to keep the mouth clear of the symbol.
    if (!smile)
        return;
    // A wide open smile: corners up at row 24, tongue at the bottom.
    put(6, 24, r.outline);
    put(18, 24, r.outline);
    for (int c = 7; c <= 17; ++c)
        put(c, 25, r.outline);
    put(8, 26, r.outline);
    put(16, 26, r.outline);
    for (int c = 9; c <= 15; ++c)
        put(c, 26, kMouth);
    put(9, 27, r.outline);
    put(15, 27, r.outline);
    // Column 11 is set to the mouth colour here and replaced just after, so the tongue ends up in
    // columns 11..14. The single pixel must therefore come after this loop.
    for (int c = 10; c <= 14; ++c)
        put(c, 27, c >= 12 ? kTongue : kMouth);
    put(11, 27, kTongue);
    for (int c = 10; c <= 14; ++c)
        put(c, 28, r.outline);
}

// Scaled-up face for the big creatures, drawn with shapes.
void paintBigFace(Image& layer, double ox, double oy, double s, const Ramp& r, const Look& look, double f)
{
    auto X = [&](double u) { return ox + u * s; };
    auto Y = [&](double v) { return oy + v * s; };
    // A pixel box around sprite rows 8 to 36 with a small margin. fillShape gets it as its limits,
    // so a part of the face moved outside would be cut.
    int x0 = int(X(0)) - 2, x1 = int(X(24)) + 3, y0 = int(Y(8)) - 2, y1 = int(Y(36)) + 3;
    // Makes a test for an ellipse given in sprite units but asked in pixels. The inner function
    // copies its values, because it is used after this call has returned.
    auto ell = [&](double cu, double cv, double ru, double rv) {
        return [=](double x, double y) {
            double dx = ((x - ox) / s - cu) / ru, dy = ((y - oy) / s - cv) / rv;
            return dx * dx + dy * dy <= 1.0;
        };
    };
    // The rim is at least one pixel wide, turned back into sprite units because ell expects those.
    // At scale 1 it is 1 unit, at scale 3 it is 0.55.
    double rimW = std::max(1.0, s * 0.55) / s;
    int du, dv;
    gazeDirection(look.gaze, du, dv);
    for (double cu : {8.5, 15.5}) {
        const double cv = 16.8, ru = 3.6, rv = 3.2;
        // The larger ellipse is filled first and the eye painted over it, so only a ring of it
        // remains.
        fillShape(layer, x0, y0, x1, y1, ell(cu, cv, ru + rimW, rv + rimW), dimC(r.outline, f));
        // Eye centres are at 8.5 and 15.5, so only the right one can wink.
        bool winkThis = look.wink && cu > 12;
        if (winkThis) {
            // A closed, happy eye: an arch of the outline colour.
            fillShape(layer, x0, y0, x1, y1, ell(cu, cv, ru, rv), bodyShade(r, cu, cv));
            // Keeps the upper part of a ring, which makes the arch. Its thickness is 2.4 pixels at
            // scales below 2 and 1.2 units from there on, so it does not thin out when drawn
            // small.
            fillShape(
                layer, x0, y0, x1, y1,
                [=](double x, double y) {
                    double u = (x - ox) / s - cu, v = (y - oy) / s - (cv + 0.8);
                    double d = std::sqrt(u * u + v * v);
                    return v < 0.3 && d > 1.9 && d < 1.9 + std::max(1.2, 1.6 / s * 1.5);
                },
                dimC(r.outline, f));
            continue;
        }
        fillShape(layer, x0, y0, x1, y1, ell(cu, cv, ru, rv), [&](double, double y) {
            double v = (y - oy) / s;
            return dimC(v > cv + rv * 0.62 ? kEyeShade : kWhite, f);
        });
        // The shift is small enough to keep the pupil in the white: sideways it reaches 1.5 + 1.55
        // = 3.05 of 3.6, and downwards 1.1 + 2.0 = 3.1 of 3.2.
        double pu = cu + du * 1.5, pv = cv + dv * 1.1;
        fillShape(layer, x0, y0, x1, y1, ell(pu, pv, 1.55, 2.0), dimC(kPupil, f));
        // The radius does not fall below 0.62 pixels, so the glint still covers a pixel on a small
        // creature.
        double glint = std::max(0.55, 0.62 / s);
        fillShape(layer, x0, y0, x1, y1, ell(pu - 0.55, pv - 0.8, glint, glint), dimC(kWhite, f));
        // At smaller scales this second glint, 0.3 units in radius, would be little more than half
        // a pixel.
        if (s >= 2.2)
            fillShape(layer, x0, y0, x1, y1, ell(pu + 0.6, pv + 0.9, 0.3, 0.3), dimC(kEyeShade, f));
    }
    // Mouth: a wide open smile with a tongue.
    const double mv = 24.7;
    auto mouth = [=](double x, double y) {
        double u = (x - ox) / s - 12.0, v = (y - oy) / s - mv;
        if (std::abs(u) > 4.6)
            return false;
        // The lower lip is a parabola, 3.1 units deep in the middle and 0 at the ends, 4.6 units
        // out. The upper edge bends only slightly, from -0.35 to -0.1, so the opening closes
        // towards the corners.
        double depth = 3.1 * (1.0 - (u / 4.6) * (u / 4.6));
        return v >= -0.35 + 0.25 * (u / 4.6) * (u / 4.6) && v <= depth;
    };
    // The mouth gets a layer of its own so that the outline follows its shape and not the face
    // already painted around it.
    Image m(layer.w, layer.h);
    fillShape(m, x0, y0, x1, y1, mouth, dimC(kMouth, f));
    // The tongue is an ellipse cut off by the mouth's own test, so it cannot stick out over the
    // lip.
    fillShape(
        m, x0, y0, x1, y1, [&](double x, double y) { return mouth(x, y) && ell(12.8, mv + 3.0, 2.4, 1.5)(x, y); },
        dimC(kTongue, f));
    outlineN(m, dimC(r.outline, f), std::max(1, int(std::lround(s * 0.55))), false);
    blit(layer, m, 0, 0);
    // Corners of the smile.
    for (double side : {-1.0, 1.0})
        fillShape(layer, x0, y0, x1, y1, ell(12.0 + side * 5.0, mv - 0.6, 0.5, 0.5), dimC(r.outline, f));
    // Cheeks.
    for (double cu : {3.6, 20.4})
        fillShape(layer, x0, y0, x1, y1, ell(cu, 22.3, 1.5, 0.8), dimC(r.blush, f));
}

void paintHat(Image& layer, double ox, double oy, double s, const Look& look, double f)
{
    auto U = [&](double x) { return (x - ox) / s; };
    auto V = [&](double y) { return (y - oy) / s; };
    // Hats reach above the sprite and to both sides, so these limits run from -6 to 30 units
    // across and from -14 to 14 down.
    int x0 = int(ox - 6 * s), x1 = int(ox + 30 * s), y0 = int(oy - 14 * s), y1 = int(oy + 14 * s);
    if (look.hat == Hat::Party) {
        // A striped cone leaning a little to the right, with a pom-pom.
        const double bu0 = 5.5, bu1 = 18.5, bv = 11.0, au = 14.5, av = -8.5;
        auto cone = [=](double x, double y) {
            double u = U(x), v = V(y);
            if (v > bv + 0.8 || v < av)
                return false;
            // Both edges are interpolated by t from the tip at (14.5, -8.5) to the base at 5.5 and
            // 18.5. The tip is right of the middle, which makes the cone lean. The paint function
            // repeats these formulas and has to change with them.
            double t = (v - av) / (bv - av);  // 0 at the tip
            double l = au + (bu0 - au) * t, r = au + (bu1 - au) * t;
            return u >= l && u <= r && !(v > bv - 0.2 && ((u - 12) / 7.2) * ((u - 12) / 7.2) + 0 > 1.0);
        };
        Image hat(layer.w, layer.h);
        fillShape(hat, x0, y0, x1, y1, cone, [&](double x, double y) {
            double u = U(x), v = V(y);
            double t = (v - av) / (bv - av);
            double l = au + (bu0 - au) * t, r = au + (bu1 - au) * t;
            // At the very tip the cone has no width, so the middle value 0.5 replaces a division
            // by zero.
            double across = r > l ? (u - l) / (r - l) : 0.5;
            // The u term slants the stripes. floor is needed because the value goes below 0 near
            // the tip, and plain truncation would merge the two bands around 0 into one of double
            // width.
            int band = int(std::floor((v - u * 0.45) / 3.2));
            bool stripe = (band & 1) != 0;
            uint8_t c;
            if (stripe)
                c = across < 0.3 ? cubeIndex(5, 5, 2) : across > 0.75 ? cubeIndex(4, 3, 0) : cubeIndex(5, 4, 0);
            else
                c = across < 0.3 ? cubeIndex(5, 2, 5) : across > 0.75 ? cubeIndex(3, 0, 3) : cubeIndex(4, 1, 4);
            // Confetti dots.
            double du = std::fmod(u * 1.0 + 100, 3.0), dv = std::fmod(v + 100, 3.2);
            // The dots repeat every 3.0 units across and 3.2 down. Adding 100 keeps fmod's
            // argument positive, since its result takes the sign of the argument. Below this scale
            // the dots, 0.8 units wide, would be about a pixel.
            if (!stripe && du > 1.1 && du < 1.9 && dv > 1.2 && dv < 2.0 && s > 1.5)
                c = cubeIndex(0, 4, 5);
            return dimC(c, f);
        });
        outlineN(hat, dimC(cubeIndex(1, 0, 1), f), std::max(1, int(std::lround(s * 0.8))), true);
        // Pom-pom.
        Image pom(layer.w, layer.h);
        fillShape(
            pom, x0, y0, x1, y1,
            [&](double x, double y) {
                // The ball's centre lies 0.6 units above the tip, so it covers the point of the
                // cone. It is blitted after the cone for the same reason.
                double du = U(x) - au, dv = V(y) - (av - 0.6);
                return du * du + dv * dv <= 2.4 * 2.4;
            },
            [&](double x, double y) {
                double du = U(x) - au, dv = V(y) - (av - 0.6);
                return dimC(du + dv < -1.2 ? kWhite : du + dv > 1.4 ? cubeIndex(4, 4, 2) : cubeIndex(5, 5, 4), f);
            });
        outlineN(pom, dimC(cubeIndex(2, 1, 0), f), std::max(1, int(std::lround(s * 0.8))), true);
        blit(layer, hat, 0, 0);
        blit(layer, pom, 0, 0);
    } else if (look.hat == Hat::Christmas) {
        // A red cap whose tip flops to the right, white fur trim and pom-pom.
        Image hat(layer.w, layer.h);
        auto capInside = [=](double x, double y) {
            double u = U(x), v = V(y);
            // Body of the cap: a bulge from the trim up, bending right.
            if (v > 10.5 || v < -5.5)
                return false;
            // The centre moves by t squared, so the cap rises almost straight at first and bends
            // late: 12 at the trim, 13.9 halfway and 19.5 at the top. The half width falls from 8
            // to 1 and so does not vanish at the tip. The paint function uses the same formulas.
            double t = (10.5 - v) / 16.0;  // 0 at the trim, 1 at the top
            double centre = 12.0 + 7.5 * t * t;
            double half = 7.0 * (1.0 - t) + 1.0;
            return std::abs(u - centre) <= half;
        };
        fillShape(hat, x0, y0, x1, y1, capInside, [&](double x, double y) {
            double u = U(x), v = V(y);
            double t = (10.5 - v) / 16.0;
            double centre = 12.0 + 7.5 * t * t;
            double half = 7.0 * (1.0 - t) + 1.0;
            double across = (u - centre) / half;
            return dimC(across < -0.45 ? cubeIndex(5, 1, 1)
                        : across > 0.5 ? cubeIndex(3, 0, 0)
                                       : cubeIndex(4, 0, 0),
                        f);
        });
        outlineN(hat, dimC(cubeIndex(1, 0, 0), f), std::max(1, int(std::lround(s * 0.8))), true);
        Image fur(layer.w, layer.h);
        auto trim = [=](double x, double y) {
            double u = U(x), v = V(y);
            // The wave shifts the upper and lower edge together, so the band keeps its height of
            // 3.4 units. furPaint uses the same wave so that the shadow runs along the edge.
            double wob = 0.35 * std::sin(u * 2.1);
            return u >= 3.3 && u <= 20.7 && v >= 8.6 + wob && v <= 12.0 + wob;
        };
        auto furPaint = [&](double x, double y) {
            double u = U(x), v = V(y);
            return dimC(v > 11.0 + 0.35 * std::sin(u * 2.1) ? cubeIndex(3, 4, 4) : kWhite, f);
        };
        fillShape(fur, x0, y0, x1, y1, trim, furPaint);
        auto ball = [=](double x, double y) {
            double du = U(x) - 20.5, dv = V(y) - (-3.5);
            return du * du + dv * dv <= 2.6 * 2.6;
        };
        // The ball shares the trim's layer, so one outline pass serves both, and both cover the
        // red cap when the layers are stacked.
        fillShape(fur, x0, y0, x1, y1, ball, [&](double x, double y) {
            double du = U(x) - 20.5, dv = V(y) + 3.5;
            return dimC(du + dv > 1.6 ? cubeIndex(3, 4, 4) : kWhite, f);
        });
        outlineN(fur, dimC(cubeIndex(1, 1, 2), f), std::max(1, int(std::lround(s * 0.8))), true);
        blit(layer, hat, 0, 0);
        blit(layer, fur, 0, 0);
    }
}

}  // namespace

Ramp creatureRamp(int colour)
{
    // Colours 0 to 4 pick their own row, and anything else, negative numbers included, gets the
    // last one, cyan. The six entries are in the order of Ramp's fields.
    const auto& levels = kRampLevels[colour >= 0 && colour < 5 ? colour : 5];
    auto entry = [&](int k) { return cubeIndex(levels[k][0], levels[k][1], levels[k][2]); };
    return {entry(0), entry(1), entry(2), entry(3), entry(4), entry(5)};
}

void drawCreature(Image& dst, double ox, double oy, double s, const Look& look)
{
    const double f = look.brightness;
    Ramp r = dimmed(creatureRamp(look.colour), f);
    // Everything is collected here first and reaches `dst` in one step at the end, so the outlines
    // are worked out from the creature alone and not from what `dst` already shows. The layers
    // have the destination's size, so one set of coordinates fits them all.
    Image layer(dst.w, dst.h);
    auto U = [&](double x) { return (x - ox) / s; };
    auto V = [&](double y) { return (y - oy) / s; };
    int x0 = int(std::floor(ox)) - 2, y0 = int(std::floor(oy)) - 2;
    int x1 = int(std::ceil(ox + 24 * s)) + 2, y1 = int(std::ceil(oy + 36 * s)) + 2;

    // A hat sits where the stalk would grow, so a creature wearing one gets no stalk.
    if (look.hat == Hat::None) {
        // Stalk first so the body's outline closes over its foot.
        Image stalk(dst.w, dst.h);
        auto path = stalkPath();
        for (auto& p : path)
            p = {ox + p.first * s, oy + p.second * s};
        strokePath(stalk, path, 2.0 * s, r.mid);
        // Light the left edge of the stem.
        Image lit(dst.w, dst.h);
        auto litPath = path;
        // The highlight is a thinner stroke moved up and to the left, towards the light that
        // bodyShade uses.
        for (auto& p : litPath)
            p = {p.first - 0.45 * s, p.second - 0.35 * s};
        strokePath(lit, litPath, 0.9 * s, r.light);
        // Only pixels that lie in both strokes are lit, which keeps the highlight inside the stem.
        // This has to come before the outline is added.
        for (size_t i = 0; i < stalk.px.size(); ++i)
            if (stalk.px[i] && lit.px[i])
                stalk.px[i] = r.light;
        outlineN(stalk, r.outline, std::max(1, int(std::lround(s * 0.9))), false);
        blit(layer, stalk, 0, 0);
    }

    Image body(dst.w, dst.h);
    fillShape(
        body, x0, y0, x1, y1, [&](double x, double y) { return inBody(U(x), V(y)); },
        [&](double x, double y) { return bodyShade(r, U(x), V(y)); });

    // The pixel tables fit only an unscaled creature on whole pixels. Half a pixel of offset,
    // another scale or a hat leads to the face made of shapes.
    if (s == 1.0 && look.hat == Hat::None && ox == std::floor(ox) && oy == std::floor(oy)) {
        Image face(kSpriteWidth, kSpriteHeight);
        // The face is painted on a sprite-sized copy because the tables use sprite coordinates.
        // The inside test lets a creature hang over the edge of the image.
        for (int y = 0; y < kSpriteHeight; ++y)
            for (int x = 0; x < kSpriteWidth; ++x)
                face.at(x, y) = body.inside(int(ox) + x, int(oy) + y) ? body.at(int(ox) + x, int(oy) + y) : 0;
        paintSpriteEyes(face, look.gaze, true, r.outline, r.dark);
        paintSpriteMouth(face, r, look.smile);
        blit(body, face, int(ox), int(oy));
        outline(body, r.outline, false);
    } else {
        outlineN(body, r.outline, std::max(1, int(std::lround(s * 0.9))), false);
        paintBigFace(body, ox, oy, s, r, look, f);
    }
    // The body covers the stalk's foot, and the hat painted next covers the top of the head, so
    // this order matters.
    blit(layer, body, 0, 0);
    paintHat(layer, ox, oy, s, look, f);
    blit(dst, layer, 0, 0);
}

Image creatureSprite(int colour)
{
    Image img(kSpriteWidth, kSpriteHeight);
    drawCreature(img, 0, 0, 1.0, Look{.colour = colour});
    return img;
}

Image markSprite(int colour, const Image& symbol)
{
    Image marked(kSpriteWidth, kSpriteHeight);
    // The creature is drawn in full so that the symbol gets the real body shading around it. It
    // has no smile, which would show beside the symbol.
    drawCreature(marked, 0, 0, 1.0, Look{.colour = colour, .smile = false});
    blit(marked, symbol, kMarkSymbol.x0, kMarkSymbol.y0);
    // The whole band goes over whatever the creature below pokes into it, so
    // the mark is never half hidden by a neighbour's stalk.
    Image mark(kSpriteWidth, kSpriteHeight);
    // The band's limits are inclusive on both ends. Everything outside it stays 0 and lets the
    // creature underneath show.
    for (int y = kMarkBand.y0; y <= kMarkBand.y1; ++y)
        for (int x = kMarkBand.x0; x <= kMarkBand.x1; ++x)
            mark.at(x, y) = marked.at(x, y);
    return mark;
}

Image eyeSprite(Gaze gaze)
{
    Image img(kSpriteWidth, kSpriteHeight);
    // Without a rim, only the whites and pupils are painted and the two rim colours go unused.
    // Which pixels are filled does not depend on the gaze, so each overlay fully covers the eyes
    // of the one before.
    paintSpriteEyes(img, gaze, false, 0, 0);
    return img;
}

}  // namespace art
