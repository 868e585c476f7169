// The wells behind the game: the classic one, which shows a big creature in
// its shadows, and the Christmas one.
#include <algorithm>
#include <cmath>
#include <tuple>

#include "render/assets.h"
#include "tools/art/layout.h"
#include "tools/art/make_art.h"

namespace art {

namespace {

// Paints the ring between two inclusive rectangles and leaves the inner one untouched, so the
// caller has to fill the opening. Each pixel gets the first case that fits: outer line, inner
// line, highlight, shadow, then face.
void bevelFrame(Image& p, int x0, int y0, int x1, int y1, int ix0, int iy0, int ix1, int iy1)
{
    const uint8_t outer = cubeIndex(0, 0, 1), hi = cubeIndex(4, 3, 5), light = cubeIndex(3, 2, 5),
                  face = cubeIndex(2, 1, 4), dark = cubeIndex(1, 0, 2), inner = cubeIndex(0, 0, 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            if (x >= ix0 && x <= ix1 && y >= iy0 && y <= iy1)
                continue;
            uint8_t c;
            bool edgeOut = x == x0 || x == x1 || y == y0 || y == y1;
            bool edgeIn = x == ix0 - 1 || x == ix1 + 1 || y == iy0 - 1 || y == iy1 + 1;
            int dl = x - x0, dt = y - y0, dr = x1 - x, db = y1 - y;
            // The outer line has already taken distance 0, so the highlight and shadow below are
            // each one pixel wide, at distance 1. In the top-right and bottom-left corners the
            // distances tie, and the <= gives the pixel to the highlight.
            if (edgeOut)
                c = outer;
            else if (edgeIn && x >= ix0 - 1 && x <= ix1 + 1 && y >= iy0 - 1 && y <= iy1 + 1)
                c = inner;
            else if (std::min(dl, dt) <= 1 && std::min(dl, dt) <= std::min(dr, db))
                c = hi;
            else if (std::min(dr, db) <= 1)
                c = dark;
            else {
                // Inner bevel: dark on the top and left, light at the bottom and right (sunken well).
                bool nearTL = (x < ix0 && x >= ix0 - 2) || (y < iy0 && y >= iy0 - 2);
                // Neither band is limited along its length, so both run on past the opening to the
                // frame's edge. Beside the opening the inner line has already taken the nearer of
                // the two pixels.
                bool nearBR = (x > ix1 && x <= ix1 + 2) || (y > iy1 && y <= iy1 + 2);
                // Where the two bands cross, the dark one wins.
                c = nearBR && !nearTL ? light : nearTL ? dark : face;
                // Away from both bands, the flat face becomes a checkerboard of two colours.
                if (!nearBR && !nearTL)
                    c = ((x + y) % 2) ? face : light;
            }
            p.at(x, y) = c;
        }
    // Studs in the corners.
    for (auto [cx, cy] : {std::pair{x0 + 2, y0 + 2}, {x1 - 2, y0 + 2}, {x0 + 2, y1 - 2}, {x1 - 2, y1 - 2}}) {
        p.set(cx, cy, cubeIndex(5, 5, 4));
    }
}

// Builds the picture from back to front, each step painting over the last: wall, ground, frames,
// black openings, label, creatures. The flag changes only colours, hats and where the column
// starts.
void playfieldBase(Image& p, bool christmas)
{
    // Backdrop behind everything: a deep purple wall with soft diamonds.
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x) {
            // Runs from 0 at the top to just under 1 in the last row, and fades the wall's colour
            // down the picture.
            double t = y / double(kPictureHeight);
            // Both offsets run from -8 to 7, which repeats a 16-pixel tile. The test below then
            // gives a diamond seven pixels across, the first one centred on x = 2, y = 4.
            int dx = (x + 6) % 16 - 8, dy = (y + 4) % 16 - 8;
            bool diamond = std::abs(dx) + std::abs(dy) < 4;
            if (christmas)
                p.at(x, y) = diamond ? cubeIndex(1, 2, 3) : dithered(20 + 20 * t, 40 + 30 * t, 102 + 20 * t, x, y);
            else
                p.at(x, y) = diamond ? cubeIndex(2, 1, 3) : dithered(70 - 20 * t, 25, 110 - 30 * t, x, y);
        }
    // Ground under the well.
    for (int y = 250; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x) {
            // The ground starts with bright rows, two for Christmas and six in two greens
            // otherwise, then fades by row. At y = 260 the snow is dithered from 230 - 12 = 218,
            // 225 and 255.
            if (christmas)
                p.at(x, y) = y < 252 ? cubeIndex(3, 4, 5) : dithered(230 - (y - 250) * 1.2, 235 - (y - 250), 255, x, y);
            else
                p.at(x, y) = y < 253   ? cubeIndex(2, 5, 1)
                             : y < 256 ? cubeIndex(1, 4, 0)
                                       : dithered(110, 70 - (y - 256) * 0.3, 30, x, y);
        }
    // The frame ends at row 249, so it stands right on the ground that starts at 250. Its opening
    // still shows the wall until the loop below blackens it.
    bevelFrame(p, 0, 0, 185, 249, kWell.x0, kWell.y0, kWell.x1, kWell.y1);
    for (int y = kWell.y0; y <= kWell.y1; ++y)
        for (int x = kWell.x0; x <= kWell.x1; ++x)
            p.at(x, y) = kBlack;
    bevelFrame(p, 190, 0, 233, 53, kPreviewBox.x0, kPreviewBox.y0, kPreviewBox.x1, kPreviewBox.y1);
    for (int y = kPreviewBox.y0; y <= kPreviewBox.y1; ++y)
        for (int x = kPreviewBox.x0; x <= kPreviewBox.x1; ++x)
            p.at(x, y) = kBlack;
    Image next = label(word("next"), 11, cubeIndex(5, 5, 2), kBlack);
    // The preview frame spans columns 190 to 233, so 212 is its middle.
    centred(p, next, 212, 57);
    // The column of creatures at the right.
    // Drawn from the bottom up so each creature sits in front of the hat or stalk below it.
    for (int i = 5; i >= 0; --i) {
        Look l;
        // Gives the six creatures six different colours: 3, 4, 5, 0, 1, 2 from the top down.
        l.colour = (i + 3) % 6;
        l.gaze = i % 2 ? Gaze::Left : Gaze::Up;
        l.wink = i == 2;
        if (christmas)
            l.hat = Hat::Christmas;
        double s = 1.25;
        int x = 197 + (i % 2 ? 3 : -2);
        // Tops are 40 pixels apart but a creature's box is 36 * 1.25 = 45 tall, so neighbours
        // overlap by 5. The Christmas pom-pom rises about 6 units, or 8 pixels, above the box, and
        // that column starts 10 lower.
        int y = christmas ? 88 + i * 40 : 78 + i * 40;
        drawCreature(p, x, y, s, l);
    }
}

// A big party-hatted creature sitting at the bottom of the well, in shadow.
void wellMascot(Image& p, int colour)
{
    // Drawn on its own blank layer so that only the part inside the well and below the score band
    // is copied. Index 0 there means nothing was drawn.
    Image layer(kPictureWidth, kPictureHeight);
    // A creature's box is 24 x 36 units. Taking off half the width centres it on x = 92, and
    // taking off the full height puts the bottom of the box at 244 + 2 = 246.
    drawCreature(layer, 92 - 4.6 * 12, 244 - 4.6 * 36 + 2, 4.6,
                 Look{.colour = colour, .hat = Hat::Party, .brightness = 0.45});
    for (int y = kWell.y0; y <= kWell.y1; ++y)
        for (int x = kWell.x0; x <= kWell.x1; ++x)
            if (layer.at(x, y) && y > kScoreBandBottom)
                p.at(x, y) = layer.at(x, y);
}

// Draws a tree of height h standing on row base, with its middle at cx. It is built on a separate
// layer so that the outline follows the tree and not what is already in p.
void firTree(Image& p, double cx, double base, double h)
{
    Image t(kPictureWidth, kPictureHeight);
    for (int tier = 0; tier < 3; ++tier) {
        // Tiers start lower, end lower and grow wider in turn, and overlap. With base 232 and h
        // 120 they cover rows 112 to 185, 142 to 200 and 172 to 214, with half widths of 26, 37
        // and 48.
        double top = base - h + tier * h * 0.25, bottom = base - h * 0.15 - (2 - tier) * h * 0.12;
        double halfW = h * (0.22 + tier * 0.09);
        fillShape(
            t, 0, 0, kPictureWidth, kPictureHeight,
            [=](double x, double y) {
                if (y < top || y > bottom)
                    return false;
                double k = (y - top) / (bottom - top);
                return std::abs(x - cx) <= halfW * k;
            },
            [=](double x, double y) {
                double k = (y - top) / (bottom - top);
                // The lower limit of 1 avoids dividing by zero at the tip, where k is 0.
                double rel = (x - cx) / std::max(1.0, halfW * k);
                return rel < -0.4 ? cubeIndex(0, 2, 1) : rel > 0.5 ? cubeIndex(0, 1, 0) : cubeIndex(0, 1, 1);
            });
    }
    fillRect(t, int(cx - 3), int(base - h * 0.15), int(cx + 3), int(base), cubeIndex(1, 0, 0));
    // Outlined before the baubles and star go on, so they get no outline. Bauble offsets are
    // pixels across but a fraction of h down: 0.55 of 120 is 66 pixels below the tip.
    outline(t, cubeIndex(0, 0, 1), false);
    // Baubles and a star.
    for (auto [dx, dy, c] : {std::tuple{-10.0, 0.55, cubeIndex(3, 0, 0)},
                             {8.0, 0.62, cubeIndex(3, 3, 0)},
                             {-3.0, 0.35, cubeIndex(0, 1, 3)},
                             {12.0, 0.8, cubeIndex(3, 0, 2)},
                             {-15.0, 0.82, cubeIndex(3, 2, 0)},
                             {2.0, 0.72, cubeIndex(3, 0, 0)}})
        fillEllipse(t, cx + dx, base - h + dy * h, 2.0, 2.0, c);
    // Two crossing seven-pixel strokes make the star, centred on the tip.
    for (int i = -3; i <= 3; ++i) {
        t.set(int(cx) + i, int(base - h), cubeIndex(3, 3, 0));
        t.set(int(cx), int(base - h) + i, cubeIndex(3, 3, 0));
    }
    blit(p, t, 0, 0);
}

void snowman(Image& p, double cx, double base)
{
    Image s(kPictureWidth, kPictureHeight);
    auto ball = [&](double cy, double r) {
        fillShape(
            s, 0, 0, kPictureWidth, kPictureHeight,
            [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; },
            [=](double x, double y) {
                // How far the point lies towards the upper left, as a share of the radius: about
                // 0.92 at the lit rim and -0.92 opposite.
                double d = ((x - cx) * -0.6 + (y - cy) * -0.7) / r;
                return d > 0.3 ? cubeIndex(3, 3, 4) : d > -0.4 ? cubeIndex(2, 2, 3) : cubeIndex(1, 1, 2);
            });
    };
    // Each ball overlaps the one below and is painted over it. With base 232 they span rows 203 to
    // 233, 185 to 207 and 169.5 to 186.5.
    ball(base - 14, 15);
    ball(base - 36, 11);
    ball(base - 54, 8.5);
    // Done once all three balls are in place, so the line runs round the joined shape and does not
    // cut between them.
    outline(s, cubeIndex(0, 0, 1), false);
    // Face, buttons, scarf, hat.
    s.set(int(cx - 3), int(base - 56), kBlack);
    s.set(int(cx + 3), int(base - 56), kBlack);
    for (int i = 0; i < 5; ++i)
        s.set(int(cx + i), int(base - 52), cubeIndex(3, 1, 0));
    for (int k = 0; k < 3; ++k)
        fillEllipse(s, cx, base - 40 + k * 6, 1.2, 1.2, kBlack);
    fillRect(s, int(cx - 9), int(base - 47), int(cx + 9), int(base - 45), cubeIndex(2, 0, 0));
    fillRect(s, int(cx + 4), int(base - 45), int(cx + 7), int(base - 38), cubeIndex(2, 0, 0));
    fillRect(s, int(cx - 9), int(base - 62), int(cx + 9), int(base - 61), cubeIndex(0, 0, 1));
    fillRect(s, int(cx - 6), int(base - 74), int(cx + 6), int(base - 62), cubeIndex(0, 0, 1));
    // The hat band covers rows of the crown, so it has to come after it.
    fillRect(s, int(cx - 6), int(base - 65), int(cx + 6), int(base - 64), cubeIndex(2, 0, 0));
    blit(p, s, 0, 0);
}

}  // namespace

// Only the mascot depends on colour; the rest of the picture is the same for each call.
Image playfield(int colour)
{
    Image p(kPictureWidth, kPictureHeight, kBlack);
    playfieldBase(p, false);
    wellMascot(p, colour);
    return p;
}

// The scene is composed on a blank layer, later items over earlier ones, and then copied through
// the well's opening. Tree and snow may therefore overrun the sides without touching the frame.
Image christmasField()
{
    Image p(kPictureWidth, kPictureHeight, kBlack);
    playfieldBase(p, true);
    Image scene(kPictureWidth, kPictureHeight);
    starfield(scene, kWell.x0 + 2, 40, kWell.x1 - 2, 150, 5u, 40);
    firTree(scene, 46, 232, 120);
    snowman(scene, 140, 232);
    Image year = labelGrad(word("year"), 30, {cubeIndex(2, 3, 4), cubeIndex(1, 2, 3), cubeIndex(1, 1, 3)},
                           cubeIndex(0, 0, 1), 1, 0);
    centred(scene, year, 92, 60);
    // Snow along the bottom of the well.
    for (int y = 214; y <= kWell.y1; ++y)
        for (int x = kWell.x0; x <= kWell.x1; ++x) {
            // The two waves move the snow line between rows 218 and 234, so starting at 214 misses
            // none of it. It is drawn after the tree and snowman, whose bases at 232 sink into it
            // where it is higher.
            double top = 226 + 5 * std::sin(x / 13.0) + 3 * std::sin(x / 5.0 + 1);
            if (y >= top)
                scene.at(x, y) = y < top + 2 ? cubeIndex(3, 3, 4) : dithered(150, 150, 200, x, y);
        }
    // Copying starts below the score band, which stays black, and skips index 0 so the black well
    // shows behind the scene.
    for (int y = kScoreBandBottom + 1; y <= kWell.y1; ++y)
        for (int x = kWell.x0; x <= kWell.x1; ++x)
            if (scene.at(x, y))
                p.at(x, y) = scene.at(x, y);
    // Snow across the ground, and caps on the frames.
    for (int x = 0; x < 186; ++x)
        for (int y = 0; y < 3 + int(1.5 + 1.5 * std::sin(x / 7.0)); ++y)
            p.at(x, y) = y == 0 ? cubeIndex(4, 4, 5) : kWhite;
    // This cap is 2 to 4 rows deep, against 3 to 5 on the well's frame, and it stops at the
    // preview frame's last column.
    for (int x = 190; x < 234; ++x)
        for (int y = 0; y < 2 + int(1.5 + 1.5 * std::sin(x / 5.0)); ++y)
            p.at(x, y) = kWhite;
    return p;
}

}  // namespace art
