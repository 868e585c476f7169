// Draws every picture, sprite, the icon and the font into an assets folder.
//
//   make_art ASSETS_DIR LOGO_FONT.ttf TEXT_FONT.ttf
//
// The words come from ASSETS_DIR/src/words.txt. Everything else is drawn
// here in code, so the output depends on nothing but these inputs.
#include "creature.h"
#include "draw.h"
#include "text.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

using namespace art;

namespace {

std::map<std::string, std::string> gWords;
Font* gLogo = nullptr;
Font* gText = nullptr;
std::string gOut;
bool gFailed = false;

std::string word(const std::string& key) {
    auto it = gWords.find(key);
    if (it == gWords.end()) {
        std::fprintf(stderr, "make_art: words.txt has no \"%s\"\n", key.c_str());
        gFailed = true;
        return key;
    }
    return it->second;
}

bool loadWords(const std::string& path) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        auto eq = line.find(" = ");
        if (eq == std::string::npos) continue;
        gWords[line.substr(0, eq)] = line.substr(eq + 3);
    }
    return true;
}

void save(const std::string& rel, const Image& img, bool transparentZero) {
    std::string err;
    if (!writeIndexedPng(gOut + "/" + rel, img, transparentZero, &err)) {
        std::fprintf(stderr, "make_art: %s\n", err.c_str());
        gFailed = true;
    }
}

// ---------------------------------------------------------------- lettering

// Vertical gradient through a list of colours, top to bottom.
RowPaint gradient(std::vector<uint8_t> stops) {
    return [stops](int, int y, int, int h) {
        size_t i = size_t(double(y) / std::max(1, h) * stops.size());
        return stops[std::min(i, stops.size() - 1)];
    };
}

RowPaint flat(uint8_t c) {
    return [c](int, int, int, int) { return c; };
}

// The game's name in big, round, outlined letters.
Image logo(int size) {
    Image m = gLogo->mask(word("game"), size, false, size / 16);
    RowPaint fill = [](int x, int y, int w, int h) {
        double t = double(y) / h;
        (void)x;
        (void)w;
        if (t < 0.18) return cube(5, 5, 3);
        if (t < 0.45) return cube(5, 5, 0);
        if (t < 0.72) return cube(5, 4, 0);
        return cube(5, 3, 0);
    };
    int ow = std::max(2, size / 14);
    Image inner = styleText(m, fill, cube(3, 1, 0), 1, 0, 0, 0);
    Image out(inner.w + 2 * ow + 4, inner.h + 2 * ow + 4);
    blit(out, inner, ow + 2, ow + 2);
    Image ring = out;
    for (int i = 0; i < ow; ++i) outline(ring, i == 0 ? cube(1, 0, 1) : cube(1, 0, 1), true);
    Image shadowed(ring.w + 3, ring.h + 4);
    blitAs(shadowed, ring, 3, 4, cube(1, 0, 2));
    blit(shadowed, ring, 0, 0);
    return shadowed;
}

// Small readable text with a dark outline.
Image label(const std::string& text, int size, uint8_t colour, uint8_t outlineColour = kBlack) {
    Image m = gText->mask(text, size, true);
    return styleText(m, flat(colour), outlineColour, outlineColour ? 1 : 0, 0, 0, 0);
}

Image labelGrad(const std::string& text, int size, std::vector<uint8_t> stops, uint8_t outlineColour, int ow,
                uint8_t shadow) {
    Image m = gLogo->mask(text, size, false, size / 14);
    return styleText(m, gradient(stops), outlineColour, ow, shadow, 1, 2);
}

void centred(Image& dst, const Image& src, int cx, int y) { blit(dst, src, cx - src.w / 2, y); }

// -------------------------------------------------------------- backgrounds

Image blackPicture() { return Image(240, 320, kBlack); }

// A soft night sky of dithered blue with a few twinkles, for rows y0..y1.
void starfield(Image& img, int x0, int y0, int x1, int y1, unsigned seed, int count) {
    for (int i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        int x = x0 + int((seed >> 8) % unsigned(x1 - x0 + 1));
        seed = seed * 1103515245u + 12345u;
        int y = y0 + int((seed >> 8) % unsigned(y1 - y0 + 1));
        seed = seed * 1103515245u + 12345u;
        int kind = int((seed >> 8) % 6);
        if (kind == 0) {
            img.set(x, y, kWhite);
            for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) img.set(x + dx, y + dy, cube(2, 3, 5));
        } else {
            img.set(x, y, kind < 3 ? cube(2, 2, 4) : cube(1, 1, 3));
        }
    }
}

// A rounded, bevelled card filling rows y0..y1, x0..x1, with a gradient face.
void card(Image& img, int x0, int y0, int x1, int y1, uint8_t edgeLight, uint8_t edgeDark,
          std::array<int, 3> top, std::array<int, 3> bottom) {
    const int r = 6;
    auto inRounded = [&](int x, int y, int inset) {
        int ax0 = x0 + inset, ay0 = y0 + inset, ax1 = x1 - inset, ay1 = y1 - inset;
        if (x < ax0 || x > ax1 || y < ay0 || y > ay1) return false;
        int rr = std::max(1, r - inset);
        int cx = x < ax0 + rr ? ax0 + rr : x > ax1 - rr ? ax1 - rr : x;
        int cy = y < ay0 + rr ? ay0 + rr : y > ay1 - rr ? ay1 - rr : y;
        double dx = x - cx, dy = y - cy;
        return dx * dx + dy * dy <= (rr + 0.3) * (rr + 0.3);
    };
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            if (!inRounded(x, y, 0)) continue;
            uint8_t c;
            if (!inRounded(x, y, 1)) c = cube(0, 0, 1);
            else if (!inRounded(x, y, 3)) c = (x - x0) + (y - y0) < (x1 - x) + (y1 - y) ? edgeLight : edgeDark;
            else if (!inRounded(x, y, 4)) c = cube(0, 0, 1);
            else {
                double t = double(y - y0) / (y1 - y0);
                c = dithered(51 * (top[0] + (bottom[0] - top[0]) * t), 51 * (top[1] + (bottom[1] - top[1]) * t),
                             51 * (top[2] + (bottom[2] - top[2]) * t), x, y);
            }
            img.at(x, y) = c;
        }
}

// A soft rounded panel for one menu option.
void optionPanel(Image& img, int x0, int y0, int x1, int y1, uint8_t face, uint8_t rim) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            int dx = std::max({x0 + 4 - x, 0, x - (x1 - 4)}), dy = std::max({y0 + 4 - y, 0, y - (y1 - 4)});
            double d = std::sqrt(double(dx * dx + dy * dy));
            if (d > 4.3) continue;
            img.at(x, y) = d > 3.3 || x == x0 || x == x1 || y == y0 || y == y1 ? rim : face;
        }
}

void triangle(Image& img, int cx, int cy, int dir, uint8_t c, uint8_t edge) {
    Image t(img.w, img.h);
    for (int i = 0; i <= 4; ++i)
        for (int j = -(4 - i); j <= 4 - i; ++j) t.set(cx + dir * (i - 2), cy + j, c);
    outline(t, edge, false);
    blit(img, t, 0, 0);
}

// ------------------------------------------------------------------ pictures

// The publisher's bee: round, striped, smiling.
void bee(Image& img, double cx, double cy, double s) {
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
                double u = (x - (cx + side * 9 * s)), v = (y - (cy - 13 * s));
                return u * side + v < -2 * s ? kWhite : u * side + v < 5 * s ? cube(4, 5, 5) : cube(3, 4, 5);
            });
    }
    outlineN(wings, cube(0, 1, 2), std::max(1, int(s)), false);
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
            double nz = std::sqrt(std::max(0.0, 1 - u * u - v * v));
            double d = -0.5 * u - 0.55 * v + 0.67 * nz;
            double band = v - 0.12 * u * u;
            bool black = (band > 0.22 && band < 0.46) || (band > 0.68 && band < 0.92);
            if (black) return d > 0.8 ? cube(1, 1, 1) : cube(0, 0, 1);
            return d < 0.1 ? cube(4, 2, 0) : d < 0.7 ? cube(5, 4, 0) : d < 0.95 ? cube(5, 5, 1) : cube(5, 5, 4);
        });
    outlineN(body, cube(1, 0, 0), std::max(1, int(s)), false);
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
    for (double side : {-1.0, 1.0}) {
        dot(side * 6.5, -7, 4.2, cube(1, 0, 0));
        dot(side * 6.5, -7, 3.4, kWhite);
        dot(side * 6.5 + 1.0, -6.2, 2.0, cube(0, 0, 1));
        dot(side * 6.5 + 0.3, -7.2, 0.7, kWhite);
        dot(side * 12.0, -1.5, 2.0, cube(5, 2, 2));
    }
    fillShape(
        body, 0, 0, img.w, img.h,
        [=](double x, double y) {
            double u = (x - cx) / s, v = (y - cy) / s + 3.5;
            double d = std::sqrt(u * u + v * v);
            return v > 0.8 && d > 3.6 && d < 5.0;
        },
        cube(1, 0, 0));
    blit(layer, body, 0, 0);
    // Antennae.
    Image ant(img.w, img.h);
    for (double side : {-1.0, 1.0}) {
        strokePath(ant, {{cx + side * 5 * s, cy - 15 * s}, {cx + side * 9 * s, cy - 24 * s}, {cx + side * 12 * s, cy - 27 * s}},
                   1.6 * s, cube(3, 2, 0));
        fillEllipse(ant, cx + side * 12.5 * s, cy - 28 * s, 2.6 * s, 2.6 * s, cube(5, 4, 0));
        fillEllipse(ant, cx + side * 12.5 * s - s, cy - 29 * s, 0.9 * s, 0.9 * s, cube(5, 5, 4));
    }
    Image antOut = ant;
    outline(antOut, cube(1, 0, 0), false);
    blit(img, antOut, 0, 0);
    blit(img, layer, 0, 0);
}

Image splash() {
    Image p = blackPicture();
    // A sunburst of warm rays behind the bee, fading outwards.
    for (int y = 96; y <= 250; ++y)
        for (int x = 8; x <= 231; ++x) {
            double dx = x - 120, dy = y - 176;
            double r = std::sqrt(dx * dx + dy * dy);
            if (r > 90) continue;
            double a = std::atan2(dy, dx);
            bool ray = int(std::floor((a + M_PI) / (2 * M_PI) * 18)) % 2 == 0;
            double k = 1.0 - r / 90.0;
            p.at(x, y) = ray ? dithered(90 * k + 10, 60 * k, 0, x, y) : dithered(40 * k, 20 * k, 20 * k, x, y);
        }
    Image name = labelGrad(word("publisher"), 30, {cube(5, 5, 2), cube(5, 4, 0), cube(5, 3, 0)}, cube(1, 0, 0), 2,
                           cube(2, 1, 0));
    centred(p, name, 120, 46);
    Image sub = label(word("publisher_sub"), 13, cube(5, 5, 4), cube(2, 1, 0));
    // Letter-spaced subtitle.
    Image subWide(sub.w * 2, sub.h);
    {
        Image m = gText->mask(word("publisher_sub"), 13, true, 3);
        subWide = styleText(m, flat(cube(5, 5, 4)), cube(2, 1, 0), 1, 0, 0, 0);
    }
    centred(p, subWide, 120, 46 + name.h + 2);
    bee(p, 120, 184, 2.1);
    Image web = label(word("web"), 12, cube(4, 5, 5), cube(0, 1, 2));
    centred(p, web, 120, 266);
    return p;
}

Image title() {
    Image p = blackPicture();
    starfield(p, 4, 40, 235, 286, 7u, 90);
    // Glow discs behind the creatures.
    for (int y = 100; y <= 286; ++y)
        for (int x = 4; x <= 235; ++x) {
            double dx = (x - 120) / 112.0, dy = (y - 200) / 86.0;
            double d = dx * dx + dy * dy;
            if (d < 1.0 && p.at(x, y) == kBlack && ((x + y) % 2 == 0 || d < 0.45))
                p.at(x, y) = d < 0.45 ? cube(0, 0, 1) : kBlack;
        }
    Image l = logo(46);
    centred(p, l, 120, 44);
    Look y;
    y.colour = 0;
    drawCreature(p, 120 - 2.5 * 12, 102, 2.5, y);
    Look b;
    b.colour = 1;
    b.gaze = Gaze::Right;
    drawCreature(p, 62 - 2.3 * 12, 170, 2.3, b);
    Look r;
    r.colour = 3;
    r.gaze = Gaze::Left;
    r.wink = true;
    drawCreature(p, 178 - 2.3 * 12, 170, 2.3, r);
    Image press = label(word("press"), 12, cube(5, 5, 3), cube(1, 0, 1));
    centred(p, press, 120, 272);
    return p;
}

void menuFrame(Image& p) {
    card(p, 3, 38, 236, 288, cube(3, 2, 5), cube(1, 0, 2), {1, 0, 2}, {0, 0, 1});
    Image l = logo(32);
    centred(p, l, 120, 40);
}

void hints(Image& p, const std::string& a, const std::string& b) {
    Image la = label(a, 11, kWhite, kBlack);
    Image lb = label(b, 11, kWhite, kBlack);
    blit(p, la, 30, 250);
    triangle(p, 20, 250 + la.h / 2, -1, cube(5, 5, 0), cube(2, 1, 0));
    blit(p, lb, 209 - lb.w, 267);
    triangle(p, 219, 267 + lb.h / 2, 1, cube(5, 5, 0), cube(2, 1, 0));
}

void optionHeader(Image& p, int x0, int y0, char digit, const std::string& name, const std::string& sub) {
    // Number badge.
    Image badge(p.w, p.h);
    fillEllipse(badge, x0 + 12, y0 + 12, 9.5, 9.5, cube(5, 4, 0));
    fillEllipse(badge, x0 + 10, y0 + 9, 5, 4, cube(5, 5, 2));
    outline(badge, cube(2, 1, 0), true);
    blit(p, badge, 0, 0);
    Image d = gText->mask(std::string(1, digit), 14, true);
    blit(p, styleText(d, flat(cube(2, 0, 0)), 0, 0, 0, 0, 0), x0 + 12 - d.w / 2 - 1, y0 + 12 - d.h / 2 - 1);
    blit(p, label(name, 13, kWhite, kBlack), x0 + 28, y0 + 2);
    blit(p, label(sub, 10, cube(4, 4, 5), kBlack), x0 + 28, y0 + 18);
}

Image gameTypeMenu() {
    Image p = blackPicture();
    menuFrame(p);
    Image q = label(word("type_question"), 13, cube(5, 5, 3), kBlack);
    centred(p, q, 120, 80);
    optionPanel(p, 12, 98, 227, 170, cube(1, 1, 3), cube(2, 2, 5));
    optionHeader(p, 18, 103, '1', word("type_1"), word("type_1_sub"));
    for (int i = 0; i < 4; ++i) {
        Image s = creatureSprite(i);
        blit(p, s, 60 + i * 30, 132 - (i % 2) * 2);
    }
    optionPanel(p, 12, 176, 227, 246, cube(1, 1, 3), cube(2, 2, 5));
    optionHeader(p, 18, 181, '2', word("type_2"), word("type_2_sub"));
    blit(p, creatureSprite(4), 60, 208);
    for (int i = 0; i < 3; ++i) {
        Image qm = labelGrad("?", 26, {cube(5, 5, 2), cube(5, 3, 0)}, cube(1, 0, 1), 1, 0);
        blit(p, qm, 96 + i * 30, 210 - (i % 2) * 3);
    }
    hints(p, word("type_hint_1"), word("type_hint_2"));
    return p;
}

void snowflakeAt(Image& p, int x, int y, uint8_t c) {
    for (int i = -2; i <= 2; ++i) {
        p.set(x + i, y, c);
        p.set(x, y + i, c);
    }
    p.set(x - 1, y - 1, c);
    p.set(x + 1, y + 1, c);
    p.set(x - 1, y + 1, c);
    p.set(x + 1, y - 1, c);
}

Image themeMenu() {
    Image p = blackPicture();
    menuFrame(p);
    Image q = label(word("theme_question"), 13, cube(5, 5, 3), kBlack);
    centred(p, q, 120, 80);
    optionPanel(p, 12, 98, 227, 170, cube(1, 1, 3), cube(2, 2, 5));
    optionHeader(p, 18, 103, '1', word("theme_1"), word("theme_1_sub"));
    Look party;
    party.colour = 2;
    party.hat = Hat::Party;
    drawCreature(p, 150, 128, 1.0, party);
    Look party2;
    party2.colour = 4;
    party2.hat = Hat::Party;
    party2.gaze = Gaze::Left;
    drawCreature(p, 186, 126, 1.0, party2);
    optionPanel(p, 12, 176, 227, 246, cube(0, 1, 2), cube(2, 3, 5));
    optionHeader(p, 18, 181, '2', word("theme_2"), word("theme_2_sub"));
    Look xmas;
    xmas.colour = 3;
    xmas.hat = Hat::Christmas;
    drawCreature(p, 150, 206, 1.0, xmas);
    Look xmas2;
    xmas2.colour = 5;
    xmas2.hat = Hat::Christmas;
    xmas2.gaze = Gaze::Left;
    drawCreature(p, 186, 204, 1.0, xmas2);
    snowflakeAt(p, 140, 214, kWhite);
    snowflakeAt(p, 214, 222, cube(4, 5, 5));
    snowflakeAt(p, 178, 240, kWhite);
    hints(p, word("theme_hint_1"), word("theme_hint_2"));
    return p;
}

Image gameOver() {
    Image p(240, 320);
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 240; ++x) p.at(x, y) = (x + y) % 2 ? 0 : 1;
    std::vector<uint8_t> stops = {cube(5, 5, 3), cube(5, 4, 1), cube(5, 2, 0), cube(4, 1, 0)};
    Image a = labelGrad(word("game_over_1"), 46, stops, cube(1, 0, 0), 2, kBlack);
    Image b = labelGrad(word("game_over_2"), 46, stops, cube(1, 0, 0), 2, kBlack);
    centred(p, a, 96, 120);
    centred(p, b, 96, 124 + a.h - 6);
    return p;
}

Image bestScores() {
    Image p = blackPicture();
    // Heading band: rows 72..93 only.
    Image h = labelGrad(word("best"), 18, {cube(5, 5, 3), cube(5, 5, 0), cube(5, 4, 0), cube(5, 3, 0)}, cube(1, 0, 1), 1,
                        cube(1, 0, 2));
    int hy = 72 + (22 - h.h) / 2;
    centred(p, h, 120, hy);
    // Little crowns either side.
    for (int side : {-1, 1}) {
        int cx = 120 + side * (h.w / 2 + 16);
        Image c(p.w, p.h);
        for (int x = -7; x <= 7; ++x)
            for (int y = 0; y <= 5; ++y) c.set(cx + x, 84 + y, y == 0 ? cube(5, 5, 2) : cube(5, 4, 0));
        for (int k : {-6, 0, 6})
            for (int y = 0; y < 7; ++y)
                for (int x = -y / 3; x <= y / 3; ++x) c.set(cx + k + x, 77 + y, cube(5, 4, 0));
        outline(c, cube(2, 1, 0), false);
        c.set(cx, 87, cube(5, 0, 1));
        c.set(cx - 5, 87, cube(0, 3, 5));
        c.set(cx + 5, 87, cube(0, 3, 5));
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x)
                if (c.at(x, y) && y >= 72 && y <= 93) p.at(x, y) = c.at(x, y);
    }
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 240; ++x)
            if (y < 72 || y > 93) p.at(x, y) = kBlack;
    return p;
}

Image credits() {
    Image p = blackPicture();
    card(p, 3, 38, 236, 288, cube(3, 2, 5), cube(1, 0, 2), {1, 0, 2}, {0, 0, 1});
    starfield(p, 10, 44, 229, 282, 99u, 40);
    Image name = labelGrad(word("publisher"), 28, {cube(5, 5, 2), cube(5, 4, 0), cube(5, 3, 0)}, cube(1, 0, 0), 2,
                           cube(1, 0, 1));
    centred(p, name, 120, 46);
    Image t = label(word("credits_title"), 13, cube(5, 5, 3), kBlack);
    centred(p, t, 120, 88);
    Look a;
    a.colour = 2;
    a.gaze = Gaze::Right;
    drawCreature(p, 40, 112, 1.6, a);
    Look b;
    b.colour = 4;
    b.wink = true;
    drawCreature(p, 120 - 1.8 * 12, 106, 1.8, b);
    Look c;
    c.colour = 5;
    c.gaze = Gaze::Left;
    drawCreature(p, 200 - 1.6 * 24, 112, 1.6, c);
    centred(p, label(word("credits_line_1"), 11, kWhite, kBlack), 120, 184);
    centred(p, label(word("credits_line_2"), 11, kWhite, kBlack), 120, 200);
    centred(p, label(word("credits_line_3"), 11, cube(4, 4, 5), kBlack), 120, 216);
    Image web = label(word("web"), 12, cube(4, 5, 5), cube(0, 1, 2));
    centred(p, web, 120, 262);
    return p;
}

// ---------------------------------------------------------------- playfield

constexpr int kWellX0 = 4, kWellX1 = 180, kWellY0 = 5, kWellY1 = 244;

void bevelFrame(Image& p, int x0, int y0, int x1, int y1, int ix0, int iy0, int ix1, int iy1) {
    const uint8_t outer = cube(0, 0, 1), hi = cube(4, 3, 5), light = cube(3, 2, 5), face = cube(2, 1, 4),
                  dark = cube(1, 0, 2), inner = cube(0, 0, 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            if (x >= ix0 && x <= ix1 && y >= iy0 && y <= iy1) continue;
            uint8_t c;
            bool edgeOut = x == x0 || x == x1 || y == y0 || y == y1;
            bool edgeIn = x == ix0 - 1 || x == ix1 + 1 || y == iy0 - 1 || y == iy1 + 1;
            int dl = x - x0, dt = y - y0, dr = x1 - x, db = y1 - y;
            if (edgeOut) c = outer;
            else if (edgeIn && x >= ix0 - 1 && x <= ix1 + 1 && y >= iy0 - 1 && y <= iy1 + 1) c = inner;
            else if (std::min(dl, dt) <= 1 && std::min(dl, dt) <= std::min(dr, db)) c = hi;
            else if (std::min(dr, db) <= 1) c = dark;
            else {
                // Inner bevel: dark on the top and left, light at the bottom and right (sunken well).
                bool nearTL = (x < ix0 && x >= ix0 - 2) || (y < iy0 && y >= iy0 - 2);
                bool nearBR = (x > ix1 && x <= ix1 + 2) || (y > iy1 && y <= iy1 + 2);
                c = nearBR && !nearTL ? light : nearTL ? dark : face;
                if (!nearBR && !nearTL) c = ((x + y) % 2) ? face : light;
            }
            p.at(x, y) = c;
        }
    // Studs in the corners.
    for (auto [cx, cy] : {std::pair{x0 + 2, y0 + 2}, {x1 - 2, y0 + 2}, {x0 + 2, y1 - 2}, {x1 - 2, y1 - 2}}) {
        p.set(cx, cy, cube(5, 5, 4));
    }
}

void playfieldBase(Image& p, bool christmas) {
    // Backdrop behind everything: a deep purple wall with soft diamonds.
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 240; ++x) {
            double t = y / 320.0;
            int dx = (x + 6) % 16 - 8, dy = (y + 4) % 16 - 8;
            bool diamond = std::abs(dx) + std::abs(dy) < 4;
            if (christmas)
                p.at(x, y) = diamond ? cube(1, 2, 3) : dithered(20 + 20 * t, 40 + 30 * t, 102 + 20 * t, x, y);
            else
                p.at(x, y) = diamond ? cube(2, 1, 3) : dithered(70 - 20 * t, 25, 110 - 30 * t, x, y);
        }
    // Ground under the well.
    for (int y = 250; y < 320; ++y)
        for (int x = 0; x < 240; ++x) {
            if (christmas)
                p.at(x, y) = y < 252 ? cube(3, 4, 5) : dithered(230 - (y - 250) * 1.2, 235 - (y - 250), 255, x, y);
            else
                p.at(x, y) = y < 253 ? cube(2, 5, 1) : y < 256 ? cube(1, 4, 0) : dithered(110, 70 - (y - 256) * 0.3, 30, x, y);
        }
    bevelFrame(p, 0, 0, 185, 249, kWellX0, kWellY0, kWellX1, kWellY1);
    for (int y = kWellY0; y <= kWellY1; ++y)
        for (int x = kWellX0; x <= kWellX1; ++x) p.at(x, y) = kBlack;
    bevelFrame(p, 190, 0, 233, 53, 196, 6, 226, 46);
    for (int y = 6; y <= 46; ++y)
        for (int x = 196; x <= 226; ++x) p.at(x, y) = kBlack;
    Image next = label(word("next"), 11, cube(5, 5, 2), kBlack);
    centred(p, next, 212, 57);
    // The column of creatures at the right.
    // Drawn from the bottom up so each creature sits in front of the hat or stalk below it.
    for (int i = 5; i >= 0; --i) {
        Look l;
        l.colour = (i + 3) % 6;
        l.gaze = i % 2 ? Gaze::Left : Gaze::Up;
        l.wink = i == 2;
        if (christmas) l.hat = Hat::Christmas;
        double s = 1.25;
        int x = 197 + (i % 2 ? 3 : -2);
        int y = christmas ? 88 + i * 40 : 78 + i * 40;
        drawCreature(p, x, y, s, l);
    }
}

// A big party-hatted creature sitting at the bottom of the well, in shadow.
void wellMascot(Image& p, int colour) {
    Image layer(240, 320);
    Look l;
    l.colour = colour;
    l.hat = Hat::Party;
    l.brightness = 0.45;
    drawCreature(layer, 92 - 4.6 * 12, 244 - 4.6 * 36 + 2, 4.6, l);
    for (int y = kWellY0; y <= kWellY1; ++y)
        for (int x = kWellX0; x <= kWellX1; ++x)
            if (layer.at(x, y) && y > 31) p.at(x, y) = layer.at(x, y);
}

Image playfield(int colour) {
    Image p(240, 320, kBlack);
    playfieldBase(p, false);
    wellMascot(p, colour);
    return p;
}

void firTree(Image& p, double cx, double base, double h) {
    Image t(240, 320);
    for (int tier = 0; tier < 3; ++tier) {
        double top = base - h + tier * h * 0.25, bottom = base - h * 0.15 - (2 - tier) * h * 0.12;
        double halfW = h * (0.22 + tier * 0.09);
        fillShape(
            t, 0, 0, 240, 320,
            [=](double x, double y) {
                if (y < top || y > bottom) return false;
                double k = (y - top) / (bottom - top);
                return std::abs(x - cx) <= halfW * k;
            },
            [=](double x, double y) {
                double k = (y - top) / (bottom - top);
                double rel = (x - cx) / std::max(1.0, halfW * k);
                return rel < -0.4 ? cube(0, 2, 1) : rel > 0.5 ? cube(0, 1, 0) : cube(0, 1, 1);
            });
    }
    fillRect(t, int(cx - 3), int(base - h * 0.15), int(cx + 3), int(base), cube(1, 0, 0));
    outline(t, cube(0, 0, 1), false);
    // Baubles and a star.
    for (auto [dx, dy, c] : {std::tuple{-10.0, 0.55, cube(3, 0, 0)}, {8.0, 0.62, cube(3, 3, 0)}, {-3.0, 0.35, cube(0, 1, 3)},
                             {12.0, 0.8, cube(3, 0, 2)}, {-15.0, 0.82, cube(3, 2, 0)}, {2.0, 0.72, cube(3, 0, 0)}})
        fillEllipse(t, cx + dx, base - h + dy * h, 2.0, 2.0, c);
    for (int i = -3; i <= 3; ++i) {
        t.set(int(cx) + i, int(base - h), cube(3, 3, 0));
        t.set(int(cx), int(base - h) + i, cube(3, 3, 0));
    }
    blit(p, t, 0, 0);
}

void snowman(Image& p, double cx, double base) {
    Image s(240, 320);
    auto ball = [&](double cy, double r) {
        fillShape(
            s, 0, 0, 240, 320,
            [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; },
            [=](double x, double y) {
                double d = ((x - cx) * -0.6 + (y - cy) * -0.7) / r;
                return d > 0.3 ? cube(3, 3, 4) : d > -0.4 ? cube(2, 2, 3) : cube(1, 1, 2);
            });
    };
    ball(base - 14, 15);
    ball(base - 36, 11);
    ball(base - 54, 8.5);
    outline(s, cube(0, 0, 1), false);
    // Face, buttons, scarf, hat.
    s.set(int(cx - 3), int(base - 56), kBlack);
    s.set(int(cx + 3), int(base - 56), kBlack);
    for (int i = 0; i < 5; ++i) s.set(int(cx + i), int(base - 52), cube(3, 1, 0));
    for (int k = 0; k < 3; ++k) fillEllipse(s, cx, base - 40 + k * 6, 1.2, 1.2, kBlack);
    fillRect(s, int(cx - 9), int(base - 47), int(cx + 9), int(base - 45), cube(2, 0, 0));
    fillRect(s, int(cx + 4), int(base - 45), int(cx + 7), int(base - 38), cube(2, 0, 0));
    fillRect(s, int(cx - 9), int(base - 62), int(cx + 9), int(base - 61), cube(0, 0, 1));
    fillRect(s, int(cx - 6), int(base - 74), int(cx + 6), int(base - 62), cube(0, 0, 1));
    fillRect(s, int(cx - 6), int(base - 65), int(cx + 6), int(base - 64), cube(2, 0, 0));
    blit(p, s, 0, 0);
}

Image christmasField() {
    Image p(240, 320, kBlack);
    playfieldBase(p, true);
    Image scene(240, 320);
    starfield(scene, kWellX0 + 2, 40, kWellX1 - 2, 150, 5u, 40);
    firTree(scene, 46, 232, 120);
    snowman(scene, 140, 232);
    Image year = labelGrad(word("year"), 30, {cube(2, 3, 4), cube(1, 2, 3), cube(1, 1, 3)}, cube(0, 0, 1), 1, 0);
    centred(scene, year, 92, 60);
    // Snow along the bottom of the well.
    for (int y = 214; y <= kWellY1; ++y)
        for (int x = kWellX0; x <= kWellX1; ++x) {
            double top = 226 + 5 * std::sin(x / 13.0) + 3 * std::sin(x / 5.0 + 1);
            if (y >= top) scene.at(x, y) = y < top + 2 ? cube(3, 3, 4) : dithered(150, 150, 200, x, y);
        }
    for (int y = 32; y <= kWellY1; ++y)
        for (int x = kWellX0; x <= kWellX1; ++x)
            if (scene.at(x, y)) p.at(x, y) = scene.at(x, y);
    // Snow across the ground, and caps on the frames.
    for (int x = 0; x < 186; ++x)
        for (int y = 0; y < 3 + int(1.5 + 1.5 * std::sin(x / 7.0)); ++y) p.at(x, y) = y == 0 ? cube(4, 4, 5) : kWhite;
    for (int x = 190; x < 234; ++x)
        for (int y = 0; y < 2 + int(1.5 + 1.5 * std::sin(x / 5.0)); ++y) p.at(x, y) = kWhite;
    return p;
}

// -------------------------------------------------------------------- misc

Image snowflakeSprite() {
    // A round 4 x 4 flake: the square without its corners, 12 pixels.
    Image s(24, 36);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if ((r == 0 || r == 3) != (c == 0 || c == 3) || (r > 0 && r < 3 && c > 0 && c < 3)) s.at(20 + c, r) = kWhite;
    return s;
}

Image speechBubble() {
    Image s(24, 36);
    Image b(24, 36);
    // A white rounded bubble in rows 1..14, its pointer down towards the stalk.
    for (int r = 1; r <= 14; ++r)
        for (int c = 7; c <= 21; ++c) {
            int dx = std::max({8 - c, 0, c - 20}), dy = std::max({2 - r, 0, r - 13});
            if (dx * dx + dy * dy <= 1) b.at(c, r) = r >= 12 ? cube(4, 4, 5) : kWhite;
        }
    for (int r = 15; r <= 17; ++r)
        for (int c = 9; c <= 12 - (r - 15); ++c) b.at(c, r) = cube(4, 4, 5);
    outline(b, cube(1, 1, 2), false);
    blit(s, b, 0, 0);
    // The yellow exclamation mark with a brown edge.
    Image mark(24, 36);
    for (int r = 3; r <= 8; ++r)
        for (int c = 13; c <= 15; ++c) mark.at(c, r) = c == 13 ? cube(5, 5, 1) : r > 6 ? cube(5, 3, 0) : cube(5, 4, 0);
    mark.at(13, 8) = 0;
    mark.at(15, 8) = 0;
    for (int r = 10; r <= 11; ++r)
        for (int c = 13; c <= 15; ++c) mark.at(c, r) = c == 13 && r == 10 ? cube(5, 5, 1) : cube(5, 4, 0);
    mark.at(13, 11) = 0;
    mark.at(15, 11) = 0;
    mark.at(15, 10) = cube(5, 3, 0);
    outline(mark, cube(2, 1, 0), false);
    blit(s, mark, 0, 0);
    return s;
}

Image fontSheet() {
    Image sheet(256, 96);
    for (int code = 0x20; code <= 0x7F; ++code) {
        int cell = code - 0x20;
        int cx = (cell % 16) * 16, cy = (cell / 16) * 16;
        Image g;
        if (code == 0x7F) {
            g = Image(16, 16);
            for (int y = 3; y <= 13; ++y)
                for (int x = 0; x <= 7; ++x)
                    if (x == 0 || x == 7 || y == 3 || y == 13) g.at(x, y) = 1;
        } else {
            g = gText->glyph(char(code), 13, 12, 16, 16, true);
        }
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if (g.at(x, y)) sheet.at(cx + x, cy + y) = kWhite;
    }
    return sheet;
}

// Hand-drawn pixel grid: one character a pixel, legend in the file.
Image gridIcon(const std::string& path) {
    Image img(16, 16);
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "make_art: cannot read %s\n", path.c_str());
        gFailed = true;
        return img;
    }
    Ramp r = creatureRamp(0);
    std::map<char, uint8_t> legend = {{'.', 0},         {'o', r.outline},   {'d', r.dark},     {'m', r.mid},
                                      {'l', r.light},   {'s', r.shine},     {'w', kWhite},     {'e', cube(4, 4, 5)},
                                      {'p', cube(0, 0, 1)}, {'k', r.blush}, {'r', cube(2, 0, 0)}, {'t', cube(5, 2, 2)}};
    std::string line;
    int y = 0;
    while (std::getline(in, line) && y < 16) {
        if (line.empty() || line[0] == '#') continue;
        for (int x = 0; x < 16 && x < int(line.size()); ++x) img.at(x, y) = legend.count(line[x]) ? legend[line[x]] : 0;
        ++y;
    }
    return img;
}

Image icon(int n) {
    if (n == 16) return gridIcon(gOut + "/src/icon-16.txt");
    Image img(n, n);
    double s = n / 37.0;
    Look l;
    l.colour = 0;
    drawCreature(img, (n - 24 * s) / 2.0, (n - 36 * s) / 2.0, s, l);
    return img;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_art ASSETS_DIR LOGO_FONT TEXT_FONT\n");
        return 2;
    }
    gOut = argv[1];
    if (!loadWords(gOut + "/src/words.txt")) {
        std::fprintf(stderr, "make_art: cannot read %s/src/words.txt\n", argv[1]);
        return 1;
    }
    Font logoFont(argv[2]), textFont(argv[3]);
    if (!logoFont.ok() || !textFont.ok()) {
        std::fprintf(stderr, "make_art: cannot load the fonts\n");
        return 1;
    }
    gLogo = &logoFont;
    gText = &textFont;

    Image pictures[12] = {splash(),        title(),       gameTypeMenu(), themeMenu(),   gameOver(),
                          bestScores(),    credits(),     playfield(2),   playfield(5),  playfield(2),
                          playfield(0),    christmasField()};
    char name[64];
    for (int i = 0; i < 12; ++i) {
        std::snprintf(name, sizeof name, "pictures/picture-%02d.png", i);
        save(name, pictures[i], i == 4);
    }
    Image sprites[12] = {creatureSprite(0), creatureSprite(1), creatureSprite(2),     creatureSprite(3),
                         creatureSprite(4), creatureSprite(5), eyeSprite(Gaze::Up),   eyeSprite(Gaze::Down),
                         eyeSprite(Gaze::Left), eyeSprite(Gaze::Right), speechBubble(), snowflakeSprite()};
    for (int i = 0; i < 12; ++i) {
        std::snprintf(name, sizeof name, "sprites/sprite-%02d.png", i);
        save(name, sprites[i], true);
    }
    save("font/font.png", fontSheet(), true);
    for (int n : {16, 32, 48, 64, 128, 256}) {
        std::snprintf(name, sizeof name, "icon/icon-%d.png", n);
        save(name, icon(n), true);
    }
    return gFailed ? 1 : 0;
}
