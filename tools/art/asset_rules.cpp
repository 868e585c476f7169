#include "asset_rules.h"

#include "png_io.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

namespace art {

namespace {

struct Report {
    std::vector<std::string> lines;
    void add(const std::string& file, const std::string& what) { lines.push_back(file + ": " + what); }
};

std::string num(int v) { return std::to_string(v); }
std::string at(int x, int y) { return "(" + num(x) + ", " + num(y) + ")"; }

// Reads an indexed PNG in the game palette; reports and returns false otherwise.
bool load(Report& rep, const std::string& dir, const std::string& rel, int w, int h, Image& img,
          PngInfo* infoOut = nullptr) {
    PngInfo info;
    std::string err;
    if (!readIndexedPng(dir + "/" + rel, img, info, err)) {
        rep.add(rel, err);
        return false;
    }
    if (infoOut) *infoOut = info;
    auto pal = gamePalette();
    bool same = info.palette.size() == 256;
    for (size_t i = 0; same && i < 256; ++i)
        same = info.palette[i].r == pal[i].r && info.palette[i].g == pal[i].g && info.palette[i].b == pal[i].b;
    if (!same) rep.add(rel, "its PLTE is not the game palette (256 entries)");
    if (img.w != w || img.h != h) {
        rep.add(rel, "is " + num(img.w) + " x " + num(img.h) + ", must be " + num(w) + " x " + num(h));
        return false;
    }
    return true;
}

// Only 1..215 and 216 where opaque; 0 only where the file may be transparent.
void checkIndices(Report& rep, const std::string& rel, const Image& img, bool zeroAllowed) {
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            uint8_t v = img.at(x, y);
            if (v > 216) {
                rep.add(rel, "pixel " + at(x, y) + " uses palette index " + num(v) + " (only 0..216 may appear)");
                return;
            }
            if (v == 0 && !zeroAllowed) {
                rep.add(rel, "pixel " + at(x, y) + " uses index 0, which is transparent; opaque black is 216");
                return;
            }
        }
}

void checkBlackRows(Report& rep, const std::string& rel, const Image& img, int y0, int y1, int x0 = 0,
                    int x1 = 239, const std::string& why = "must be black (216)") {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (img.at(x, y) != kBlack) {
                rep.add(rel, "pixel " + at(x, y) + " is " + num(img.at(x, y)) + ": " + why);
                return;
            }
}

void checkOpaqueBounds(Report& rep, const std::string& rel, const Image& img, int c0, int c1, int r0, int r1) {
    for (int r = 0; r < img.h; ++r)
        for (int c = 0; c < img.w; ++c)
            if (img.at(c, r) && (c < c0 || c > c1 || r < r0 || r > r1)) {
                rep.add(rel, "opaque pixel " + at(c, r) + " outside columns " + num(c0) + ".." + num(c1) + ", rows " +
                                 num(r0) + ".." + num(r1));
                return;
            }
}

std::string pictureName(int i) {
    char b[40];
    std::snprintf(b, sizeof b, "pictures/picture-%02d.png", i);
    return b;
}
std::string spriteName(int i) {
    char b[40];
    std::snprintf(b, sizeof b, "sprites/sprite-%02d.png", i);
    return b;
}

void checkPictures(Report& rep, const std::string& dir) {
    Image pics[12];
    bool ok[12];
    for (int i = 0; i < 12; ++i) {
        std::string rel = pictureName(i);
        ok[i] = load(rep, dir, rel, 240, 320, pics[i]);
        if (!ok[i]) continue;
        const Image& p = pics[i];
        checkIndices(rep, rel, p, i == 4);
        if (i <= 3 || i == 5 || i == 6) {
            checkBlackRows(rep, rel, p, 0, 37, 0, 239, "rows 0..37 must be black: content goes in rows 38..288");
            checkBlackRows(rep, rel, p, 289, 319, 0, 239, "rows 289..319 must be black: content goes in rows 38..288");
        }
        if (i == 5) {
            checkBlackRows(rep, rel, p, 38, 71, 0, 239, "only the heading rows 72..93 may hold anything");
            checkBlackRows(rep, rel, p, 94, 288, 0, 239, "only the heading rows 72..93 may hold anything");
        }
        if (i == 4) {
            // A checkerboard of 0 and 1; the lettering may cover both kinds of square.
            int zeroParity = -1, plain = 0;
            for (int y = 0; y < 320; ++y)
                for (int x = 0; x < 240; ++x) {
                    uint8_t v = p.at(x, y);
                    if (v == 0) {
                        int par = (x + y) & 1;
                        if (zeroParity < 0) zeroParity = par;
                        if (par != zeroParity) {
                            rep.add(rel, "index 0 at " + at(x, y) + " breaks the checkerboard");
                            y = 320;
                            break;
                        }
                    }
                }
            for (int y = 0; y < 320; ++y)
                for (int x = 0; x < 240; ++x) {
                    uint8_t v = p.at(x, y);
                    if ((v == 0 && ((x + y) & 1) == zeroParity) || (v == 1 && ((x + y) & 1) != zeroParity)) ++plain;
                }
            if (zeroParity < 0 || plain < 240 * 320 / 2)
                rep.add(rel, "is not mostly a checkerboard of index 0 and 1");
            for (int y : {0, 19, 291, 319})
                for (int x = 0; x < 240; ++x)
                    if (((x + y) & 1) == zeroParity ? p.at(x, y) != 0 : p.at(x, y) != 1) {
                        rep.add(rel, "row " + num(y) + " is not plain checkerboard");
                        break;
                    }
        }
        if (i >= 7) {
            checkBlackRows(rep, rel, p, 5, 31, 4, 180, "the top of the well's interior stays black behind the score");
            checkBlackRows(rep, rel, p, 6, 46, 196, 226, "the preview box's interior is black");
        }
    }
    if (ok[7] && ok[9] && pics[7].px != pics[9].px)
        rep.add(pictureName(9), "must be byte for byte the same as picture-07.png");
    for (int i = 8; i <= 10; ++i) {
        if (!ok[7] || !ok[i]) continue;
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 240; ++x) {
                bool interior = x >= 4 && x <= 180 && y >= 5 && y <= 244;
                if (!interior && pics[i].at(x, y) != pics[7].at(x, y)) {
                    rep.add(pictureName(i), "differs from picture-07.png at " + at(x, y) + ", outside the well's interior");
                    y = 320;
                    break;
                }
            }
    }
}

void checkSprites(Report& rep, const std::string& dir) {
    Image s[12];
    bool ok[12];
    for (int i = 0; i < 12; ++i) {
        std::string rel = spriteName(i);
        ok[i] = load(rep, dir, rel, 24, 36, s[i]);
        if (!ok[i]) continue;
        checkIndices(rep, rel, s[i], true);
    }
    for (int i = 0; i < 6; ++i) {
        if (!ok[i]) continue;
        int stalk = 0, body = 0;
        for (int r = 0; r < 36; ++r)
            for (int c = 0; c < 24; ++c)
                if (s[i].at(c, r)) (r <= 9 ? stalk : body)++;
        if (!stalk) rep.add(spriteName(i), "has no stalk in rows 0..9");
        if (body < 24 * 26 / 2) rep.add(spriteName(i), "has too small a body below row 9");
        if (s[i].at(0, 0) || s[i].at(23, 0) || s[i].at(0, 35) || s[i].at(23, 35))
            rep.add(spriteName(i), "must be transparent around its outline (a corner is opaque)");
    }
    struct Bounds {
        int c0, c1, r0, r1;
    };
    const Bounds eyes[4] = {{5, 19, 13, 19}, {5, 19, 14, 20}, {4, 19, 14, 20}, {5, 20, 14, 20}};
    for (int k = 0; k < 4; ++k) {
        int id = 6 + k;
        if (!ok[id]) continue;
        checkOpaqueBounds(rep, spriteName(id), s[id], eyes[k].c0, eyes[k].c1, eyes[k].r0, eyes[k].r1);
        int opaque = 0;
        for (uint8_t v : s[id].px) opaque += v != 0;
        if (!opaque) rep.add(spriteName(id), "is empty");
        // The overlay must lie over the creatures' eyes, never over their transparent surround.
        for (int c = 0; c < 6; ++c) {
            if (!ok[c]) continue;
            bool off = false;
            for (int p = 0; p < 24 * 36 && !off; ++p)
                if (s[id].px[p] && !s[c].px[p]) {
                    rep.add(spriteName(id), "opaque pixel " + at(p % 24, p / 24) + " lies outside the body of " +
                                                spriteName(c));
                    off = true;
                }
        }
    }
    // All four overlays have the same eye whites, so only the pupils move.
    for (int k = 7; k <= 9; ++k) {
        if (!ok[6] || !ok[k]) continue;
        for (int p = 0; p < 24 * 36; ++p)
            if ((s[6].px[p] != 0) != (s[k].px[p] != 0)) {
                rep.add(spriteName(k), "its eye shape differs from sprite-06.png at " + at(p % 24, p / 24));
                break;
            }
    }
    if (ok[10]) checkOpaqueBounds(rep, spriteName(10), s[10], 0, 23, 0, 19);
    if (ok[11]) {
        checkOpaqueBounds(rep, spriteName(11), s[11], 20, 23, 0, 3);
        int n = 0;
        for (uint8_t v : s[11].px) n += v != 0;
        if (n != 12) rep.add(spriteName(11), "has " + num(n) + " non-zero bytes, must have exactly 12");
    }
}

uint32_t le32(const std::vector<uint8_t>& b, size_t o) {
    return o + 4 <= b.size() ? uint32_t(b[o]) | uint32_t(b[o + 1]) << 8 | uint32_t(b[o + 2]) << 16 | uint32_t(b[o + 3]) << 24
                             : 0;
}
uint32_t le16(const std::vector<uint8_t>& b, size_t o) { return o + 2 <= b.size() ? uint32_t(b[o]) | uint32_t(b[o + 1]) << 8 : 0; }

void checkSounds(Report& rep, const std::string& dir) {
    struct Want {
        const char* name;
        uint32_t rate, bits, bytes;
    };
    const Want want[5] = {{"SOUND01", 11025, 8, 789},
                          {"SOUND02", 22050, 8, 13078},
                          {"SOUND03", 11025, 8, 8094},
                          {"SOUND04", 11025, 16, 1696},
                          {"SOUND05", 22050, 8, 1880}};
    int withInfo = 0;
    for (const Want& w : want) {
        std::string rel = std::string("sounds/") + w.name + ".wav";
        std::ifstream in(dir + "/" + rel, std::ios::binary);
        if (!in) {
            rep.add(rel, "cannot be opened");
            continue;
        }
        std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) || std::memcmp(b.data() + 8, "WAVE", 4)) {
            rep.add(rel, "is not a RIFF WAVE file");
            continue;
        }
        if (le32(b, 4) + 8 != b.size()) rep.add(rel, "its RIFF size does not match the file's length");
        bool fmt = false, data = false, info = false;
        for (size_t o = 12; o + 8 <= b.size();) {
            std::string tag(b.begin() + long(o), b.begin() + long(o) + 4);
            uint32_t len = le32(b, o + 4);
            size_t body = o + 8;
            if (body + len > b.size()) {
                rep.add(rel, "chunk \"" + tag + "\" runs past the end of the file");
                break;
            }
            if (tag == "fmt ") {
                fmt = true;
                uint32_t format = le16(b, body), channels = le16(b, body + 2), rate = le32(b, body + 4),
                         byteRate = le32(b, body + 8), align = le16(b, body + 12), bits = le16(b, body + 14);
                if (format != 1) rep.add(rel, "is not PCM (format " + num(int(format)) + ")");
                if (channels != 1) rep.add(rel, "has " + num(int(channels)) + " channels, must be mono");
                if (rate != w.rate) rep.add(rel, "has sample rate " + num(int(rate)) + ", must be " + num(int(w.rate)));
                if (bits != w.bits) rep.add(rel, "has " + num(int(bits)) + " bits per sample, must be " + num(int(w.bits)));
                if (align != w.bits / 8 || byteRate != w.rate * w.bits / 8)
                    rep.add(rel, "its block align or byte rate does not fit its format");
            } else if (tag == "data") {
                data = true;
                if (!fmt) rep.add(rel, "has its data before its fmt chunk");
                if (len != w.bytes) rep.add(rel, "has " + num(int(len)) + " data bytes, must have " + num(int(w.bytes)));
            } else if (tag == "LIST" && len >= 4 && std::memcmp(b.data() + body, "INFO", 4) == 0) {
                if (!data) rep.add(rel, "has its INFO list before the samples");
                info = true;
            }
            o = body + len + (len & 1);
        }
        if (!fmt) rep.add(rel, "has no fmt chunk");
        if (!data) rep.add(rel, "has no data chunk");
        withInfo += info;
    }
    if (withInfo != 3) rep.add("sounds", num(withInfo) + " sounds carry an INFO list, exactly 3 must");
}

void checkFont(Report& rep, const std::string& dir) {
    Image f;
    if (!load(rep, dir, "font/font.png", 256, 96, f)) return;
    checkIndices(rep, "font/font.png", f, true);
    for (int code = 0x21; code <= 0x7F; ++code) {
        int cx = ((code - 0x20) % 16) * 16, cy = ((code - 0x20) / 16) * 16;
        bool ink = false;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) ink |= f.at(cx + x, cy + y) != 0;
        if (!ink) rep.add("font/font.png", "the glyph of code " + num(code) + " has no ink");
    }
    int space = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) space |= f.at(x, y);
    if (space) rep.add("font/font.png", "the space has ink");
    int score = textAdvance(f.px, 256, "Score: 00000 - Level: 00");
    if (score > 222) rep.add("font/font.png", "the score line is " + num(score) + " pixels wide, more than x 18..239 holds");
    int best = textAdvance(f.px, 256, "8) - 88888");
    if (best > 156) rep.add("font/font.png", "a best-scores line is " + num(best) + " pixels wide, more than x 84..239 holds");
}

void checkIcons(Report& rep, const std::string& dir) {
    for (int n : {16, 32, 48, 64, 128, 256}) {
        std::string rel = "icon/icon-" + num(n) + ".png";
        Image img;
        PngInfo info;
        if (!load(rep, dir, rel, n, n, img, &info)) continue;
        checkIndices(rep, rel, img, true);
        if (info.transparentEntries < 1 || info.firstEntryAlpha != 0)
            rep.add(rel, "needs a tRNS chunk that makes index 0 transparent");
        int opaque = 0;
        for (uint8_t v : img.px) opaque += v != 0;
        if (opaque < n * n / 4) rep.add(rel, "is nearly empty");
    }
}

}  // namespace

int textAdvance(const std::vector<unsigned char>& sheet, int sheetWidth, const std::string& text) {
    int total = 0;
    for (unsigned char ch : text) {
        int code = ch >= 0x20 && ch <= 0x7E ? ch : 0x7F;
        int cx = ((code - 0x20) % 16) * 16, cy = ((code - 0x20) / 16) * 16;
        int right = -1;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if (sheet[size_t(cy + y) * sheetWidth + cx + x] && x > right) right = x;
        total += right < 0 ? 4 : right + 2;
    }
    return total;
}

std::vector<std::string> checkAssets(const std::string& dir) {
    Report rep;
    checkPictures(rep, dir);
    checkSprites(rep, dir);
    checkSounds(rep, dir);
    checkFont(rep, dir);
    checkIcons(rep, dir);
    return rep.lines;
}

}  // namespace art
