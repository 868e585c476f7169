// The pictures around the game: splash, title, the two menus, the game-over
// overlay, the best scores' heading and the credits.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "render/assets.h"
#include "tools/art/layout.h"
#include "tools/art/make_art.h"

namespace art {

namespace {

// The game's name in big, round, outlined letters.
Image logo(int size)
{
    // The spacing argument grows with the size in whole steps: sizes 32 and 46 both give 2.
    Image m = sources.logoFont->mask(word("game"), size, false, size / 16);
    RowPaint fill = [](int, int y, int, int h) {
        // Hard colour steps down the letters: on 100 rows, 0..17 are pale, 18..44 yellow, 45..71
        // gold and the rest orange.
        double t = double(y) / h;
        if (t < 0.18)
            return cubeIndex(5, 5, 3);
        if (t < 0.45)
            return cubeIndex(5, 5, 0);
        if (t < 0.72)
            return cubeIndex(5, 4, 0);
        return cubeIndex(5, 3, 0);
    };
    // Size 32 gives a ring of 2 pixels, size 46 one of 3.
    int ow = std::max(2, size / 14);
    Image inner = styleText(m, fill, cubeIndex(3, 1, 0), 1, 0, 0, 0);
    // The margin of ow + 2 on each side leaves room for the ring, which grows by one pixel a pass
    // and cannot spread beyond its layer.
    Image out(inner.w + 2 * ow + 4, inner.h + 2 * ow + 4);
    blit(out, inner, ow + 2, ow + 2);
    Image ring = out;
    for (int i = 0; i < ow; ++i)
        outline(ring, cubeIndex(1, 0, 1), true);
    // The canvas is larger by exactly the shadow's offset of (3, 4). The shadow goes in first so
    // that the ringed letters cover it.
    Image shadowed(ring.w + 3, ring.h + 4);
    blitAs(shadowed, ring, 3, 4, cubeIndex(1, 0, 2));
    blit(shadowed, ring, 0, 0);
    return shadowed;
}

Image blackPicture()
{
    // Filled with the opaque black, not 0, which would count as an empty pixel.
    return Image(kPictureWidth, kPictureHeight, kBlack);
}

// A rounded, bevelled card filling rows y0..y1, x0..x1, with a gradient face.
void card(Image& img, int x0, int y0, int x1, int y1, uint8_t edgeLight, uint8_t edgeDark, std::array<int, 3> top,
          std::array<int, 3> bottom)
{
    const int r = 6;
    // Tells whether a pixel lies in the card shrunk by `inset`. The point is measured from the
    // nearest corner circle's centre; along the straight sides one or both distances are 0, so the
    // test passes there. At inset 0 the corner pixel has dx = dy = -6, and 72 exceeds 6.3 squared
    // (39.69), so it is cut; two pixels in on both axes gives 32 and stays.
    auto inRounded = [&](int x, int y, int inset) {
        int ax0 = x0 + inset, ay0 = y0 + inset, ax1 = x1 - inset, ay1 = y1 - inset;
        if (x < ax0 || x > ax1 || y < ay0 || y > ay1)
            return false;
        int rr = std::max(1, r - inset);
        int cx = x < ax0 + rr ? ax0 + rr : x > ax1 - rr ? ax1 - rr : x;
        int cy = y < ay0 + rr ? ay0 + rr : y > ay1 - rr ? ay1 - rr : y;
        double dx = x - cx, dy = y - cy;
        return dx * dx + dy * dy <= (rr + 0.3) * (rr + 0.3);
    };
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            if (!inRounded(x, y, 0))
                continue;
            // Works inwards, so the order of the tests matters: one dark pixel, two of bevel, one
            // dark again, then the face. The bevel takes the light colour where the pixel is
            // nearer the top-left corner than the bottom-right, counted in steps along x and y.
            uint8_t c;
            if (!inRounded(x, y, 1))
                c = cubeIndex(0, 0, 1);
            else if (!inRounded(x, y, 3))
                c = (x - x0) + (y - y0) < (x1 - x) + (y1 - y) ? edgeLight : edgeDark;
            else if (!inRounded(x, y, 4))
                c = cubeIndex(0, 0, 1);
            else {
                // Needs y1 > y0. `top` and `bottom` are cube levels; kChannelStep turns the mix
                // into the channel values `dithered` takes, which hides the steps between the few
                // cube colours.
                double t = double(y - y0) / (y1 - y0);
                auto channel = [&](int i) { return kChannelStep * (top[i] + (bottom[i] - top[i]) * t); };
                c = dithered(channel(0), channel(1), channel(2), x, y);
            }
            // `at` does not check bounds, so the card must lie wholly inside the image.
            img.at(x, y) = c;
        }
}

// A soft rounded panel for one menu option.
void optionPanel(Image& img, int x0, int y0, int x1, int y1, uint8_t face, uint8_t rim)
{
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // Distance to the rectangle 4 pixels inside the panel, 0 within it. At a corner, (4,
            // 4) gives 5.7 and is left out, (3, 3) gives 4.2 and becomes rim, (2, 2) gives 2.8 and
            // is face.
            int dx = std::max({x0 + 4 - x, 0, x - (x1 - 4)}), dy = std::max({y0 + 4 - y, 0, y - (y1 - 4)});
            double d = std::sqrt(double(dx * dx + dy * dy));
            if (d > 4.3)
                continue;
            img.at(x, y) = d > 3.3 || x == x0 || x == x1 || y == y0 || y == y1 ? rim : face;
        }
}

void triangle(Image& img, int cx, int cy, int dir, uint8_t c, uint8_t edge)
{
    // Drawn on a layer of its own, so that the outline follows the arrow and not whatever the
    // picture already holds.
    Image t(img.w, img.h);
    // Column i reaches 4 - i pixels up and down, from a base 9 high to a tip of one pixel. `dir`
    // puts the tip to the left (-1) or right (1) of cx.
    for (int i = 0; i <= 4; ++i)
        for (int j = -(4 - i); j <= 4 - i; ++j)
            t.set(cx + dir * (i - 2), cy + j, c);
    outline(t, edge, false);
    blit(img, t, 0, 0);
}

// The publisher's bee: round, striped, smiling.
void bee(Image& img, double cx, double cy, double s)
{
    // Wings, body and antennae get separate layers because `outline` surrounds all that is filled
    // in a layer. `s` scales the lengths, which are given in units around (cx, cy).
    Image layer(img.w, img.h);
    // Wings behind the body.
    Image wings(img.w, img.h);
    for (double side : {-1.0, 1.0}) {
        fillShape(
            wings, 0, 0, img.w, img.h,
            [=](double x, double y) {
                double u = (x - (cx + side * 9 * s)) / (8 * s), v = (y - (cy - 13 * s)) / (11 * s);
                return u * u + v * v <= 1.0;
            },
            [=](double x, double y) {
                // Multiplying u by `side` mirrors the shading: on both wings the white part is the
                // upper one towards the body, and the tint deepens down and outwards.
                double u = (x - (cx + side * 9 * s)), v = (y - (cy - 13 * s));
                return u * side + v < -2 * s ? kWhite : u * side + v < 5 * s ? cubeIndex(4, 5, 5) : cubeIndex(3, 4, 5);
            });
    }
    // The outline follows the scale in whole pixels, at least one: s = 2.1 gives 2.
    outlineN(wings, cubeIndex(0, 1, 2), std::max(1, int(s)), false);
    blit(layer, wings, 0, 0);
    Image body(img.w, img.h);
    const double rx = 20 * s, ry = 17 * s;
    fillShape(
        body, 0, 0, img.w, img.h,
        [=](double x, double y) {
            double u = (x - cx) / rx, v = (y - cy) / ry;
            return u * u + v * v <= 1.0;
        },
        [=](double x, double y) {
            double u = (x - cx) / rx, v = (y - cy) / ry;
            // Treats the ellipse as a ball: nz is the height of its surface towards the viewer,
            // and the clamp keeps rounding at the rim from giving the root of a negative number.
            // `d` is then the light from the upper left and front, 0.67 at the centre.
            double nz = std::sqrt(std::max(0.0, 1 - u * u - v * v));
            double d = -0.5 * u - 0.55 * v + 0.67 * nz;
            // The u * u term bends the stripes down towards the sides, as on a round body. On the
            // middle line at s = 2.1, ry is 35.7, so the first stripe runs from about 8 to 16
            // pixels below the centre.
            double band = v - 0.12 * u * u;
            bool black = (band > 0.22 && band < 0.46) || (band > 0.68 && band < 0.92);
            if (black)
                return d > 0.8 ? cubeIndex(1, 1, 1) : cubeIndex(0, 0, 1);
            return d < 0.1    ? cubeIndex(4, 2, 0)
                   : d < 0.7  ? cubeIndex(5, 4, 0)
                   : d < 0.95 ? cubeIndex(5, 5, 1)
                              : cubeIndex(5, 5, 4);
        });
    // Outlined before the face is added, so the outline goes round the body alone.
    outlineN(body, cubeIndex(1, 0, 0), std::max(1, int(s)), false);
    // Face on the front stripe.
    auto dot = [&](double u, double v, double r, uint8_t c) {
        fillShape(
            body, 0, 0, img.w, img.h,
            [=](double x, double y) {
                double dx = x - (cx + u * s), dy = y - (cy + v * s);
                return dx * dx + dy * dy <= r * r * s * s;
            },
            c);
    };
    // Later dots cover earlier ones: dark rim, white, pupil, glint, then the cheek. The shifts of
    // the pupil and glint are not multiplied by `side`, so both eyes look the same way instead of
    // crossing.
    for (double side : {-1.0, 1.0}) {
        dot(side * 6.5, -7, 4.2, cubeIndex(1, 0, 0));
        dot(side * 6.5, -7, 3.4, kWhite);
        dot(side * 6.5 + 1.0, -6.2, 2.0, cubeIndex(0, 0, 1));
        dot(side * 6.5 + 0.3, -7.2, 0.7, kWhite);
        dot(side * 12.0, -1.5, 2.0, cubeIndex(5, 2, 2));
    }
    fillShape(
        body, 0, 0, img.w, img.h,
        [=](double x, double y) {
            // The smile is part of a ring centred 3.5 units above the body's centre; keeping only
            // v > 0.8 leaves its lower arc, which reaches down to 1.5 units below the centre.
            double u = (x - cx) / s, v = (y - cy) / s + 3.5;
            double d = std::sqrt(u * u + v * v);
            return v > 0.8 && d > 3.6 && d < 5.0;
        },
        cubeIndex(1, 0, 0));
    blit(layer, body, 0, 0);
    // Antennae.
    Image ant(img.w, img.h);
    for (double side : {-1.0, 1.0}) {
        strokePath(
            ant,
            {{cx + side * 5 * s, cy - 15 * s}, {cx + side * 9 * s, cy - 24 * s}, {cx + side * 12 * s, cy - 27 * s}},
            1.6 * s, cubeIndex(3, 2, 0));
        fillEllipse(ant, cx + side * 12.5 * s, cy - 28 * s, 2.6 * s, 2.6 * s, cubeIndex(5, 4, 0));
        fillEllipse(ant, cx + side * 12.5 * s - s, cy - 29 * s, 0.9 * s, 0.9 * s, cubeIndex(5, 5, 4));
    }
    Image antOut = ant;
    outline(antOut, cubeIndex(1, 0, 0), false);
    // The antennae go onto the picture before the body and wings, which then hide their lower
    // ends: they start at 15 units up, inside the body's 17.
    blit(img, antOut, 0, 0);
    blit(img, layer, 0, 0);
}

// The card the menus and the credits stand on, over all of the content rows.
void contentCard(Image& p)
{
    card(p, 3, kContentTop, 236, kContentBottom, cubeIndex(3, 2, 5), cubeIndex(1, 0, 2), {1, 0, 2}, {0, 0, 1});
}

void menuFrame(Image& p)
{
    // The card fills its whole area, so it has to come before the logo.
    contentCard(p);
    Image l = logo(32);
    centred(p, l, 120, 40);
}

void hints(Image& p, const std::string& a, const std::string& b)
{
    Image la = label(a, 11, kWhite, kBlack);
    Image lb = label(b, 11, kWhite, kBlack);
    blit(p, la, 30, 250);
    triangle(p, 20, 250 + la.h / 2, -1, cubeIndex(5, 5, 0), cubeIndex(2, 1, 0));
    // Right-aligned: the text image ends at column 208 whatever its width, leaving room for the
    // arrow at 219.
    blit(p, lb, 209 - lb.w, 267);
    triangle(p, 219, 267 + lb.h / 2, 1, cubeIndex(5, 5, 0), cubeIndex(2, 1, 0));
}

void optionHeader(Image& p, int x0, int y0, char digit, const std::string& name, const std::string& sub, int subTop)
{
    // Number badge.
    Image badge(p.w, p.h);
    // The disc and its highlight share a layer, so the outline runs round the badge as a whole.
    fillEllipse(badge, x0 + 12, y0 + 12, 9.5, 9.5, cubeIndex(5, 4, 0));
    fillEllipse(badge, x0 + 10, y0 + 9, 5, 4, cubeIndex(5, 5, 2));
    outline(badge, cubeIndex(2, 1, 0), true);
    blit(p, badge, 0, 0);
    Image d = sources.textFont->mask(std::string(1, digit), 14, true);
    blit(p, styleText(d, flat(cubeIndex(2, 0, 0)), 0, 0, 0, 0, 0), x0 + 12 - d.w / 2 - 1, y0 + 12 - d.h / 2 - 1);
    // The words start at x0 + 28, clear of the badge, whose disc ends 21.5 pixels from x0 before
    // its outline.
    blit(p, label(name, 13, kWhite, kBlack), x0 + 28, y0 + 2);
    blit(p, label(sub, 10, cubeIndex(4, 4, 5), kBlack), x0 + 28, y0 + subTop);
}

// A menu of two options, each on a panel under its numbered heading, and the
// keys that choose them at the foot. The words are `key`_question, `key`_1,
// `key`_1_sub, `key`_hint_1 and so on; each option's pictures go on its
// panel afterwards.
// subTop: where the second line of each option starts below its header.
Image twoOptionMenu(const std::string& key, uint8_t secondFace, uint8_t secondRim, int subTop = 18)
{
    // For key "type" the words are type_question, type_1, type_1_sub and so on. Panels go down
    // before their headers, which are drawn on top of them.
    Image p = blackPicture();
    menuFrame(p);
    centred(p, label(word(key + "_question"), 13, cubeIndex(5, 5, 3), kBlack), 120, 80);
    optionPanel(p, 12, 98, 227, 170, cubeIndex(1, 1, 3), cubeIndex(2, 2, 5));
    optionHeader(p, 18, 103, '1', word(key + "_1"), word(key + "_1_sub"), subTop);
    optionPanel(p, 12, 176, 227, 246, secondFace, secondRim);
    optionHeader(p, 18, 181, '2', word(key + "_2"), word(key + "_2_sub"), subTop);
    hints(p, word(key + "_hint_1"), word(key + "_hint_2"));
    return p;
}

void snowflakeAt(Image& p, int x, int y, uint8_t c)
{
    // Two crossing bars of 5 pixels plus the four diagonal neighbours of the centre. `set` makes
    // it harmless to place a flake at the picture's edge.
    for (int i = -2; i <= 2; ++i) {
        p.set(x + i, y, c);
        p.set(x, y + i, c);
    }
    p.set(x - 1, y - 1, c);
    p.set(x + 1, y + 1, c);
    p.set(x - 1, y + 1, c);
    p.set(x + 1, y - 1, c);
}

}  // namespace

Image splash()
{
    Image p = blackPicture();
    // A sunburst of warm rays behind the bee, fading outwards.
    for (int y = 96; y <= 250; ++y)
        for (int x = 8; x <= 231; ++x) {
            // The rays reach 90 pixels from (120, 176), but the rows 96..250 cut the circle off at
            // 80 above and 74 below.
            double dx = x - 120, dy = y - 176;
            double r = std::sqrt(dx * dx + dy * dy);
            if (r > 90)
                continue;
            double a = std::atan2(dy, dx);
            // Maps the angle to 0..18 and takes alternate wedges of 20 degrees. The number of
            // wedges must stay even, or two alike would meet at the left, where the angle jumps
            // from pi to -pi.
            bool ray = int(std::floor((a + std::numbers::pi) / (2 * std::numbers::pi) * 18)) % 2 == 0;
            // Falls from 1 at the centre to 0 at the rim: halfway, at r = 45, a bright ray is (55,
            // 30, 0) and the gap beside it (20, 10, 10).
            double k = 1.0 - r / 90.0;
            p.at(x, y) = ray ? dithered(90 * k + 10, 60 * k, 0, x, y) : dithered(40 * k, 20 * k, 20 * k, x, y);
        }
    Image name = labelGrad(word("publisher"), 30, {cubeIndex(5, 5, 2), cubeIndex(5, 4, 0), cubeIndex(5, 3, 0)},
                           cubeIndex(1, 0, 0), 2, cubeIndex(2, 1, 0));
    centred(p, name, 120, 46);
    Image sub = label(word("publisher_sub"), 13, cubeIndex(5, 5, 4), cubeIndex(2, 1, 0));
    // Letter-spaced subtitle.
    Image subWide(sub.w * 2, sub.h);
    {
        Image m = sources.textFont->mask(word("publisher_sub"), 13, true, 3);
        subWide = styleText(m, flat(cubeIndex(5, 5, 4)), cubeIndex(2, 1, 0), 1, 0, 0, 0);
    }
    // Placed from the rendered height of the name, so the subtitle follows it if the size or font
    // changes.
    centred(p, subWide, 120, 46 + name.h + 2);
    bee(p, 120, 184, 2.1);
    Image web = label(word("web"), 12, cubeIndex(4, 5, 5), cubeIndex(0, 1, 2));
    centred(p, web, 120, 266);
    return p;
}

Image title()
{
    Image p = blackPicture();
    starfield(p, 4, 40, 235, 286, 7u, 90);
    // Glow discs behind the creatures.
    for (int y = 100; y <= 286; ++y)
        for (int x = 4; x <= 235; ++x) {
            // The glow is an ellipse of radii 112 and 86. It changes pixels that are still black,
            // so the stars drawn before it stay visible; in column 120 the blue part covers rows
            // 143..257.
            double dx = (x - 120) / 112.0, dy = (y - 200) / 86.0;
            double d = dx * dx + dy * dy;
            if (d < 1.0 && p.at(x, y) == kBlack && ((x + y) % 2 == 0 || d < 0.45))
                p.at(x, y) = d < 0.45 ? cubeIndex(0, 0, 1) : kBlack;
        }
    Image l = logo(46);
    centred(p, l, 120, 44);
    // A sprite is 24 pixels wide, so taking off 12 times the scale centres it: 120 - 30 puts the
    // left edge at 90. The two side creatures are placed the same way and look inwards.
    drawCreature(p, 120 - 2.5 * 12, 102, 2.5, Look{.colour = 0});
    drawCreature(p, 62 - 2.3 * 12, 170, 2.3, Look{.colour = 1, .gaze = Gaze::Right});
    drawCreature(p, 178 - 2.3 * 12, 170, 2.3, Look{.colour = 3, .gaze = Gaze::Left, .wink = true});
    Image press = label(word("press"), 12, cubeIndex(5, 5, 3), cubeIndex(1, 0, 1));
    centred(p, press, 120, 272);
    return p;
}

Image gameTypeMenu()
{
    // The second lines sit higher and the creatures lower than on the other
    // menus, so that no antenna touches the words above it.
    Image p = twoOptionMenu("type", cubeIndex(1, 1, 3), cubeIndex(2, 2, 5), 16);
    // Steps of 30 leave 6 pixels between sprites 24 wide, and every second one stands a pixel
    // higher. From row 134 they end at 169, just above the panel's bottom rim at 170.
    for (int i = 0; i < 4; ++i)
        blit(p, creatureSprite(i), 60 + i * 30, 134 - (i % 2));
    blit(p, creatureSprite(4), 60, 210);
    for (int i = 0; i < 3; ++i) {
        Image qm = labelGrad("?", 26, {cubeIndex(5, 5, 2), cubeIndex(5, 3, 0)}, cubeIndex(1, 0, 1), 1, 0);
        blit(p, qm, 96 + i * 30, 212 - (i % 2) * 2);
    }
    return p;
}

Image themeMenu()
{
    Image p = twoOptionMenu("theme", cubeIndex(0, 1, 2), cubeIndex(2, 3, 5));
    // A hat can reach 12 rows above the given y at this scale, so keep that much room when moving
    // these down from the panel's top.
    drawCreature(p, 150, 128, 1.0, Look{.colour = 2, .hat = Hat::Party});
    drawCreature(p, 186, 126, 1.0, Look{.colour = 4, .gaze = Gaze::Left, .hat = Hat::Party});
    drawCreature(p, 150, 206, 1.0, Look{.colour = 3, .hat = Hat::Christmas});
    drawCreature(p, 186, 204, 1.0, Look{.colour = 5, .gaze = Gaze::Left, .hat = Hat::Christmas});
    // The flakes stand beside and between the creatures: the last spans columns 176..180, between
    // sprites ending at 173 and starting at 186.
    snowflakeAt(p, 140, 214, kWhite);
    snowflakeAt(p, 214, 222, cubeIndex(4, 5, 5));
    snowflakeAt(p, 178, 240, kWhite);
    return p;
}

Image gameOver()
{
    Image p(kPictureWidth, kPictureHeight);
    // A checkerboard of entry 0 and entry 1. `main` saves this picture with entry 0 transparent,
    // so the game shows through every second pixel.
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x)
            p.at(x, y) = (x + y) % 2 ? 0 : 1;
    std::vector<uint8_t> stops = {cubeIndex(5, 5, 3), cubeIndex(5, 4, 1), cubeIndex(5, 2, 0), cubeIndex(4, 1, 0)};
    Image a = labelGrad(word("game_over_1"), 46, stops, cubeIndex(1, 0, 0), 2, kBlack);
    Image b = labelGrad(word("game_over_2"), 46, stops, cubeIndex(1, 0, 0), 2, kBlack);
    // Centred on column 96, near the middle of the well (columns 4..180), not on the picture's
    // middle.
    centred(p, a, 96, 120);
    // The second line starts at 118 + a.h, two rows above the end of the first line's image, to
    // keep the lines close.
    centred(p, b, 96, 124 + a.h - 6);
    return p;
}

Image bestScores()
{
    Image p = blackPicture();
    // The heading band is all the picture holds.
    Image h =
        labelGrad(word("best"), 18, {cubeIndex(5, 5, 3), cubeIndex(5, 5, 0), cubeIndex(5, 4, 0), cubeIndex(5, 3, 0)},
                  cubeIndex(1, 0, 1), 1, cubeIndex(1, 0, 2));
    // Centres the heading in the band's 22 rows, 72..93: a height of 18 would start at row 74.
    int hy = kHeadingTop + (kHeadingBottom + 1 - kHeadingTop - h.h) / 2;
    centred(p, h, 120, hy);
    // Little crowns either side.
    for (int side : {-1, 1}) {
        // Measured from the heading's width, so the crowns move outwards with a longer word.
        int cx = 120 + side * (h.w / 2 + 16);
        Image c(p.w, p.h);
        for (int x = -7; x <= 7; ++x)
            for (int y = 0; y <= 5; ++y)
                c.set(cx + x, 84 + y, y == 0 ? cubeIndex(5, 5, 2) : cubeIndex(5, 4, 0));
        // Three points on the crown's base. The integer division widens them downwards: rows 0..2
        // are 1 pixel wide, 3..5 are 3 and row 6 is 5.
        for (int k : {-6, 0, 6})
            for (int y = 0; y < 7; ++y)
                for (int x = -y / 3; x <= y / 3; ++x)
                    c.set(cx + k + x, 77 + y, cubeIndex(5, 4, 0));
        outline(c, cubeIndex(2, 1, 0), false);
        c.set(cx, 87, cubeIndex(5, 0, 1));
        c.set(cx - 5, 87, cubeIndex(0, 3, 5));
        c.set(cx + 5, 87, cubeIndex(0, 3, 5));
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x)
                if (c.at(x, y) && y >= kHeadingTop && y <= kHeadingBottom)
                    p.at(x, y) = c.at(x, y);
    }
    // Must come last: it wipes whatever a tall heading left outside the band, where the game
    // writes its own lines.
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x)
            if (y < kHeadingTop || y > kHeadingBottom)
                p.at(x, y) = kBlack;
    return p;
}

Image credits()
{
    Image p = blackPicture();
    contentCard(p);
    // The stars go over the card's face, staying inside its edges, and before the words and
    // creatures, which then cover them.
    starfield(p, 10, 44, 229, 282, 99u, 40);
    Image name = labelGrad(word("publisher"), 28, {cubeIndex(5, 5, 2), cubeIndex(5, 4, 0), cubeIndex(5, 3, 0)},
                           cubeIndex(1, 0, 0), 2, cubeIndex(1, 0, 1));
    centred(p, name, 120, 46);
    Image t = label(word("credits_title"), 13, cubeIndex(5, 5, 3), kBlack);
    centred(p, t, 120, 88);
    // The outer two mirror each other about column 120: this one has its left edge at 40, the last
    // its right edge at 200. The middle one is larger and starts higher, so all three end near row
    // 170, above the lines at 184.
    drawCreature(p, 40, 112, 1.6, Look{.colour = 2, .gaze = Gaze::Right});
    drawCreature(p, 120 - 1.8 * 12, 106, 1.8, Look{.colour = 4, .wink = true});
    drawCreature(p, 200 - 1.6 * 24, 112, 1.6, Look{.colour = 5, .gaze = Gaze::Left});
    centred(p, label(word("credits_line_1"), 11, kWhite, kBlack), 120, 184);
    centred(p, label(word("credits_line_2"), 11, kWhite, kBlack), 120, 200);
    centred(p, label(word("credits_line_3"), 11, cubeIndex(4, 4, 5), kBlack), 120, 216);
    Image web = label(word("web"), 12, cubeIndex(4, 5, 5), cubeIndex(0, 1, 2));
    centred(p, web, 120, 262);
    return p;
}

}  // namespace art
