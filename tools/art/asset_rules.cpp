/*
 * Loads the pictures, sprites, marks, sounds, font sheet and icons from an assets folder and
 * collects one text line for each broken rule. checkAssets passes a single Report through the
 * group checks, and each of them appends to it. The image checks go through load, which settles
 * the size before fixed coordinates are used, and then run shared pixel checks plus rules of their
 * own. A file that does not load is left out of comparisons with others, so one bad file does not
 * end the run. Pixel scans tend to stop at the first fault, which keeps a wholly wrong image from
 * flooding the report.
 */
#include "tools/art/asset_rules.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "render/assets.h"
#include "tools/art/image.h"
#include "tools/art/layout.h"
#include "tools/asset_compiler/asset_paths.h"

namespace art {

namespace {

// Lines stay in the order they were found, each as "file: what", with the file named relative to
// the assets folder.
struct Report {
    std::vector<std::string> lines;
    void add(const std::string& file, const std::string& what) { lines.push_back(file + ": " + what); }
};

std::string num(int v)
{
    return std::to_string(v);
}

std::string at(int x, int y)
{
    char text[32];
    // The longest result, with two values of -2147483648, is 26 characters and a terminator, so 32
    // bytes hold any pair of ints.
    std::snprintf(text, sizeof text, "(%d, %d)", x, y);
    return text;
}

std::string rows(int first, int last)
{
    return "rows " + num(first) + ".." + num(last);
}

// "pictures/picture-07.png" without its folder.
std::string fileName(const std::string& path)
{
    // Without a slash, find gives npos, and npos + 1 wraps to 0, so the whole name comes back
    // unchanged.
    return path.substr(path.find('/') + 1);
}

// The shared reader names the file in full; a report names it from `dir`.
std::string withoutPath(const std::string& path, const std::string& message)
{
    const std::string prefix = path + ": ";
    // Only an exact leading "path: " is cut off; any other message passes through whole.
    // Report::add then puts the relative name in front, so the file is not named twice.
    return message.compare(0, prefix.size(), prefix) == 0 ? message.substr(prefix.size()) : message;
}

// Reads an indexed PNG in the game palette; reports and returns false otherwise.
bool load(Report& rep, const std::string& dir, const std::string& rel, int w, int h, Image& img,
          IndexedImage* pngOut = nullptr)
{
    IndexedImage png;
    std::string error;
    // Nothing can be said about the pixels of an unreadable file, so the reader's own error is the
    // only line it gets from here.
    if (!readIndexedPng(dir + "/" + rel, png, error)) {
        rep.add(rel, withoutPath(dir + "/" + rel, error));
        return false;
    }
    img = fromPng(png);
    // A wrong palette is reported but does not make load fail: the indices can still be checked
    // against the other rules.
    if (png.paletteRgb != gamePaletteRgb())
        rep.add(rel, "its PLTE is not the game palette (256 entries)");
    // The move comes last because png is still needed for the pixels and the palette above. The
    // caller gets the PNG even when the size check below fails.
    if (pngOut)
        *pngOut = std::move(png);
    // Callers walk the image with constant dimensions, so a wrong size has to return false to keep
    // them from indexing outside it.
    if (img.w != w || img.h != h) {
        rep.add(rel, "is " + num(img.w) + " x " + num(img.h) + ", must be " + num(w) + " x " + num(h));
        return false;
    }
    return true;
}

// Only 1..215 and 216 where opaque; 0 only where the file may be transparent.
void checkIndices(Report& rep, const std::string& rel, const Image& img, bool zeroAllowed)
{
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            const uint8_t v = img.at(x, y);
            // The first offending pixel ends the scan, so this check adds at most one line per
            // file.
            if (v > kBlack) {
                rep.add(rel, "pixel " + at(x, y) + " uses palette index " + num(v) + " (only 0..216 may appear)");
                return;
            }
            if (v == kClear && !zeroAllowed) {
                rep.add(rel, "pixel " + at(x, y) + " uses index 0, which is transparent; opaque black is 216");
                return;
            }
        }
}

// Both corners of the box belong to it, and it must lie within the image. An empty box, with y1
// above y0, passes without a report.
void checkBlack(Report& rep, const std::string& rel, const Image& img, const Box& box, const std::string& why)
{
    for (int y = box.y0; y <= box.y1; ++y)
        for (int x = box.x0; x <= box.x1; ++x)
            if (img.at(x, y) != kBlack) {
                rep.add(rel, "pixel " + at(x, y) + " is " + num(img.at(x, y)) + ": " + why);
                return;
            }
}

void checkBlackRows(Report& rep, const std::string& rel, const Image& img, int y0, int y1, const std::string& why)
{
    checkBlack(rep, rel, img, Box{0, y0, kPictureWidth - 1, y1}, why);
}

// Counts any non-zero index as opaque and takes the box's edges as allowed. Only the first pixel
// outside is reported, in row order.
void checkOpaqueBounds(Report& rep, const std::string& rel, const Image& img, const Box& box)
{
    for (int r = 0; r < img.h; ++r)
        for (int c = 0; c < img.w; ++c)
            if (img.at(c, r) && (c < box.x0 || c > box.x1 || r < box.y0 || r > box.y1)) {
                rep.add(rel, "opaque pixel " + at(c, r) + " outside columns " + num(box.x0) + ".." + num(box.x1) +
                                 ", " + rows(box.y0, box.y1));
                return;
            }
}

// A checkerboard of 0 and 1; the lettering may cover both kinds of square.
void checkGameOver(Report& rep, const std::string& rel, const Image& p)
{
    // zeroParity is the parity of x + y at the first 0 found, or -1 while there is none; either
    // colouring of the board is accepted. If the first 0 is at (1, 0), the parity is 1, and a
    // later 0 at (2, 0) breaks the pattern.
    int zeroParity = -1, plain = 0;
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x)
            if (p.at(x, y) == 0) {
                const int parity = (x + y) & 1;
                if (zeroParity < 0)
                    zeroParity = parity;
                if (parity != zeroParity) {
                    rep.add(rel, "index 0 at " + at(x, y) + " breaks the checkerboard");
                    // Ends the outer loop as well, since break leaves only the columns.
                    y = kPictureHeight;
                    break;
                }
            }
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x) {
            // Counts the squares still showing the bare board: 0 on the zero parity, 1 on the
            // other. Pixels covered by lettering are left out of the count.
            const uint8_t v = p.at(x, y);
            if ((v == 0 && ((x + y) & 1) == zeroParity) || (v == 1 && ((x + y) & 1) != zeroParity))
                ++plain;
        }
    // The parity needs its own test: in a picture with no 0 at all, every 1 would count as plain,
    // and a solid field of 1 would reach the half.
    if (zeroParity < 0 || plain < kPictureBytes / 2)
        rep.add(rel, "is not mostly a checkerboard of index 0 and 1");
    // These rows must be free of lettering from edge to edge. The break leaves only the column
    // loop, so each of the four rows can add its own line.
    for (int y : {0, 19, 291, 319})
        for (int x = 0; x < kPictureWidth; ++x)
            if (((x + y) & 1) == zeroParity ? p.at(x, y) != 0 : p.at(x, y) != 1) {
                rep.add(rel, "row " + num(y) + " is not plain checkerboard");
                break;
            }
}

bool isMenuPicture(int id)
{
    return id == SplashPicture || id == TitlePicture || id == GameTypeMenuPicture || id == ThemeMenuPicture ||
           id == BestScoresPicture || id == CreditsPicture;
}

void checkPictures(Report& rep, const std::string& dir)
{
    // All pictures are kept until the end, because the backdrops are compared with each other
    // after the loop.
    Image pics[kPictureCount];
    bool ok[kPictureCount];
    for (int id = 0; id < kPictureCount; ++id) {
        const std::string rel = picturePath(id);
        ok[id] = load(rep, dir, rel, kPictureWidth, kPictureHeight, pics[id]);
        if (!ok[id])
            continue;
        const Image& p = pics[id];
        checkIndices(rep, rel, p, id == GameOverPicture);
        if (isMenuPicture(id)) {
            const std::string content = ": content goes in " + rows(kContentTop, kContentBottom);
            checkBlackRows(rep, rel, p, 0, kContentTop - 1, rows(0, kContentTop - 1) + " must be black" + content);
            checkBlackRows(rep, rel, p, kContentBottom + 1, kPictureHeight - 1,
                           rows(kContentBottom + 1, kPictureHeight - 1) + " must be black" + content);
        }
        // Adds to the menu rule above: the black margins are already covered, so only the content
        // rows on either side of the heading remain to be checked.
        if (id == BestScoresPicture) {
            const std::string why = "only the heading " + rows(kHeadingTop, kHeadingBottom) + " may hold anything";
            checkBlackRows(rep, rel, p, kContentTop, kHeadingTop - 1, why);
            checkBlackRows(rep, rel, p, kHeadingBottom + 1, kContentBottom, why);
        }
        if (id == GameOverPicture)
            checkGameOver(rep, rel, p);
        // Relies on the backdrops having the highest picture ids; a picture added after them would
        // be held to these rules too.
        if (id >= PlayfieldBackdrop) {
            checkBlack(rep, rel, p, Box{kWell.x0, kWell.y0, kWell.x1, kScoreBandBottom},
                       "the top of the well's interior stays black behind the score");
            checkBlack(rep, rel, p, kPreviewBox, "the preview box's interior is black");
        }
    }
    const int first = PlayfieldBackdrop;
    const std::string firstName = fileName(picturePath(first));
    // The first and third backdrops must match in every pixel, the well's interior included. The
    // loop below holds the third to the looser rule as well.
    if (ok[first] && ok[first + 2] && pics[first].px != pics[first + 2].px)
        rep.add(picturePath(first + 2), "must be byte for byte the same as " + firstName);
    for (int id = first + 1; id <= first + 3; ++id) {
        if (!ok[first] || !ok[id])
            continue;
        for (int y = 0; y < kPictureHeight; ++y)
            for (int x = 0; x < kPictureWidth; ++x) {
                // The well's edges count as interior, so backdrops may differ from x0 to x1 and y0
                // to y1 inclusive and nowhere else.
                const bool interior = x >= kWell.x0 && x <= kWell.x1 && y >= kWell.y0 && y <= kWell.y1;
                if (!interior && pics[id].at(x, y) != pics[first].at(x, y)) {
                    rep.add(picturePath(id),
                            "differs from " + firstName + " at " + at(x, y) + ", outside the well's interior");
                    y = kPictureHeight;
                    break;
                }
            }
    }
}

int opaqueCount(const Image& img)
{
    int n = 0;
    for (uint8_t v : img.px)
        n += v != 0;
    return n;
}

void checkSprites(Report& rep, const std::string& dir)
{
    Image s[kSpriteCount];
    bool ok[kSpriteCount];
    for (int id = 0; id < kSpriteCount; ++id) {
        ok[id] = load(rep, dir, spritePath(id), kSpriteWidth, kSpriteHeight, s[id]);
        if (ok[id])
            checkIndices(rep, spritePath(id), s[id], true);
    }
    for (int id = YellowCreature; id <= CyanCreature; ++id) {
        if (!ok[id])
            continue;
        // Splits the opaque pixels at row 9: rows 0..9 count as stalk, row 10 and below as body.
        // One stalk pixel is enough, but the body must fill at least half the area of its rows.
        int stalk = 0, body = 0;
        for (int r = 0; r < kSpriteHeight; ++r)
            for (int c = 0; c < kSpriteWidth; ++c)
                if (s[id].at(c, r))
                    (r <= 9 ? stalk : body)++;
        if (!stalk)
            rep.add(spritePath(id), "has no stalk in rows 0..9");
        if (body < kSpriteWidth * (kSpriteHeight - 10) / 2)
            rep.add(spritePath(id), "has too small a body below row 9");
        const int right = kSpriteWidth - 1, bottom = kSpriteHeight - 1;
        if (s[id].at(0, 0) || s[id].at(right, 0) || s[id].at(0, bottom) || s[id].at(right, bottom))
            rep.add(spritePath(id), "must be transparent around its outline (a corner is opaque)");
    }
    struct EyeBounds {
        SpriteId id;
        Box box;
    };
    // Each box is inclusive, as x0, y0, x1, y1. Since the overlays must also share one shape, as
    // checked further down, a set that passes has its opaque pixels in the overlap of all four
    // boxes: columns 5..19, rows 14..19.
    const EyeBounds eyes[] = {{EyesUp, {5, 13, 19, 19}},
                              {EyesDown, {5, 14, 19, 20}},
                              {EyesLeft, {4, 14, 19, 20}},
                              {EyesRight, {5, 14, 20, 20}}};
    for (const EyeBounds& e : eyes) {
        if (!ok[e.id])
            continue;
        checkOpaqueBounds(rep, spritePath(e.id), s[e.id], e.box);
        if (!opaqueCount(s[e.id]))
            rep.add(spritePath(e.id), "is empty");
        // The overlay must lie over the creatures' eyes, never over their transparent surround.
        for (int c = YellowCreature; c <= CyanCreature; ++c) {
            if (!ok[c])
                continue;
            // Pixels lie row by row, one byte each, so p % width is the column and p / width the
            // row. Each creature is tested separately, as an overlay has to fit them all.
            for (int p = 0; p < kSpriteBytes; ++p)
                if (s[e.id].px[p] && !s[c].px[p]) {
                    rep.add(spritePath(e.id), "opaque pixel " + at(p % kSpriteWidth, p / kSpriteWidth) +
                                                  " lies outside the body of " + spritePath(c));
                    break;
                }
        }
    }
    // All four overlays have the same eye whites, so only the pupils move.
    for (int id : {EyesDown, EyesLeft, EyesRight}) {
        if (!ok[EyesUp] || !ok[id])
            continue;
        // Compares only whether a pixel is zero, not its colour, so pupils may move within the
        // whites without counting as a change of shape.
        for (int p = 0; p < kSpriteBytes; ++p)
            if ((s[EyesUp].px[p] != 0) != (s[id].px[p] != 0)) {
                rep.add(spritePath(id), "its eye shape differs from " + fileName(spritePath(EyesUp)) + " at " +
                                            at(p % kSpriteWidth, p / kSpriteWidth));
                break;
            }
    }
    if (ok[SpeechBubble])
        checkOpaqueBounds(rep, spritePath(SpeechBubble), s[SpeechBubble], Box{0, 0, 23, 19});
    if (ok[Snowflake]) {
        // The box is 4 x 4 in columns 20..23, rows 0..3. With exactly 12 of its 16 pixels set,
        // four stay clear.
        checkOpaqueBounds(rep, spritePath(Snowflake), s[Snowflake], Box{20, 0, 23, 3});
        const int n = opaqueCount(s[Snowflake]);
        if (n != 12)
            rep.add(spritePath(Snowflake), "has " + num(n) + " non-zero bytes, must have exactly 12");
    }
}

// A mark's symbol as it is drawn: 1 for its outline, 2 for its white or
// shade, 0 elsewhere (the eyes' colours, which no creature's ramp uses).
std::vector<uint8_t> symbolShape(const Image& m)
{
    std::vector<uint8_t> shape(m.px.size());
    // White and its shade both become 2, so two marks that differ only in shading compare as
    // equal.
    for (size_t p = 0; p < m.px.size(); ++p)
        shape[p] = m.px[p] == cubeIndex(0, 0, 1) ? 1 : m.px[p] == kWhite || m.px[p] == cubeIndex(4, 4, 5) ? 2 : 0;
    return shape;
}

// At 1x one shape is told from another by its outline, not by a pixel or
// two: two marks must differ in this many pixels of their symbols at least.
constexpr int kMarkShapesDiffer = 16;

void checkMarks(Report& rep, const std::string& dir)
{
    Image m[kMarkCount];
    bool ok[kMarkCount];
    for (int colour = 0; colour < kMarkCount; ++colour) {
        const std::string rel = markPath(colour);
        ok[colour] = load(rep, dir, rel, kSpriteWidth, kSpriteHeight, m[colour]);
        if (!ok[colour])
            continue;
        checkIndices(rep, rel, m[colour], true);
        checkOpaqueBounds(rep, rel, m[colour], kMarkBand);
        Image body;
        // Mark n belongs to the creature with id YellowCreature + n, so the two sets must keep the
        // same order. The creature is loaded again here because checkSprites keeps its images to
        // itself.
        if (load(rep, dir, spritePath(YellowCreature + colour), kSpriteWidth, kSpriteHeight, body))
            for (int p = 0; p < kSpriteBytes; ++p)
                if (m[colour].px[p] && !body.px[p]) {
                    rep.add(rel, "opaque pixel " + at(p % kSpriteWidth, p / kSpriteWidth) +
                                     " lies outside the body of " + spritePath(YellowCreature + colour));
                    break;
                }
    }
    for (int a = 0; a < kMarkCount; ++a)
        for (int b = a + 1; b < kMarkCount; ++b) {
            if (!ok[a] || !ok[b])
                continue;
            // Both marks passed load's size check, so the two shapes have equal length and one
            // index serves both.
            const std::vector<uint8_t> sa = symbolShape(m[a]), sb = symbolShape(m[b]);
            int differ = 0;
            for (size_t p = 0; p < sa.size(); ++p)
                differ += sa[p] != sb[p];
            // A difference of 15 pixels is reported and 16 passes. The later mark of the pair gets
            // the line.
            if (differ < kMarkShapesDiffer)
                rep.add(markPath(b), "its shape differs from " + fileName(markPath(a)) + "'s in " + num(differ) +
                                         " pixels, fewer than " + num(kMarkShapesDiffer));
        }
}

// Reads four bytes, lowest first: 24 08 00 00 in hex gives 0x0824, or 2084. Past the end of the
// file it gives 0 instead of reading outside the buffer. The casts come before the shifts so that
// a high top byte does not land in an int's sign bit.
uint32_t le32(const std::vector<uint8_t>& b, size_t o)
{
    return o + 4 <= b.size()
               ? uint32_t(b[o]) | uint32_t(b[o + 1]) << 8 | uint32_t(b[o + 2]) << 16 | uint32_t(b[o + 3]) << 24
               : 0;
}

// Keeps the same rule as le32: 0 when the two bytes are not both there.
uint32_t le16(const std::vector<uint8_t>& b, size_t o)
{
    return o + 2 <= b.size() ? uint32_t(b[o]) | uint32_t(b[o + 1]) << 8 : 0;
}

void checkSounds(Report& rep, const std::string& dir)
{
    int withInfo = 0;
    for (int i = 0; i < kSoundCount; ++i) {
        const SoundFormat& want = kSoundFormats[i];
        const std::string rel = soundPath(i);
        std::ifstream in(dir + "/" + rel, std::ios::binary);
        if (!in) {
            rep.add(rel, "cannot be opened");
            continue;
        }
        const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The length is tested first, so the comparisons at offsets 0 and 8 stay inside the
        // buffer.
        if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) || std::memcmp(b.data() + 8, "WAVE", 4)) {
            rep.add(rel, "is not a RIFF WAVE file");
            continue;
        }
        // The stored size leaves out the tag and the size field itself, 8 bytes together: a
        // 44-byte file must store 36.
        if (le32(b, 4) + 8 != b.size())
            rep.add(rel, "its RIFF size does not match the file's length");
        bool fmt = false, data = false, info = false;
        // Walks the chunks after the 12-byte header. Each has a 4-byte tag, a 4-byte length and
        // then its body, so a step needs 8 readable bytes.
        for (size_t o = 12; o + 8 <= b.size();) {
            const std::string tag(b.begin() + long(o), b.begin() + long(o) + 4);
            const uint32_t len = le32(b, o + 4);
            const size_t body = o + 8;
            // With a bad length the next chunk cannot be found, so the walk stops. A fmt or data
            // chunk not reached by then is reported as absent below.
            if (body + len > b.size()) {
                rep.add(rel, "chunk \"" + tag + "\" runs past the end of the file");
                break;
            }
            if (tag == "fmt ") {
                fmt = true;
                const uint32_t format = le16(b, body), channels = le16(b, body + 2), rate = le32(b, body + 4),
                               byteRate = le32(b, body + 8), align = le16(b, body + 12), bits = le16(b, body + 14);
                if (format != 1)
                    rep.add(rel, "is not PCM (format " + num(int(format)) + ")");
                if (channels != 1)
                    rep.add(rel, "has " + num(int(channels)) + " channels, must be mono");
                if (rate != want.rate)
                    rep.add(rel, "has sample rate " + num(int(rate)) + ", must be " + num(int(want.rate)));
                if (bits != want.bits)
                    rep.add(rel, "has " + num(int(bits)) + " bits per sample, must be " + num(int(want.bits)));
                // In mono the block align is just the bytes of one sample. At 8000 Hz and 16 bits
                // it must be 2, and the byte rate 16000.
                if (align != want.bits / 8u || byteRate != want.rate * want.bits / 8)
                    rep.add(rel, "its block align or byte rate does not fit its format");
            } else if (tag == "data") {
                data = true;
                if (!fmt)
                    rep.add(rel, "has its data before its fmt chunk");
                if (len != want.dataBytes)
                    rep.add(rel, "has " + num(int(len)) + " data bytes, must have " + num(int(want.dataBytes)));
            } else if (tag == "LIST" && len >= 4 && std::memcmp(b.data() + body, "INFO", 4) == 0) {
                // Other LIST types and unknown chunks are passed over without a report. The test
                // for len >= 4 comes first so that comparing the list type stays within the chunk.
                if (!data)
                    rep.add(rel, "has its INFO list before the samples");
                info = true;
            }
            // Chunks start at even offsets, and the pad byte is not part of the length: a 5-byte
            // body at 44 puts the next chunk at 50.
            o = body + len + (len & 1);
        }
        if (!fmt)
            rep.add(rel, "has no fmt chunk");
        if (!data)
            rep.add(rel, "has no data chunk");
        withInfo += info;
    }
    // The total is over the whole set, so the line names the folder. Files skipped above add
    // nothing to it, and one unreadable sound can therefore bring this line too.
    if (withInfo != 3)
        rep.add("sounds", num(withInfo) + " sounds carry an INFO list, exactly 3 must");
}

// The top-left pixel of the glyph of `code` in the font sheet.
int cellX(int code)
{
    // The sheet begins with the space, code 0x20, and runs row by row. Codes below 0x20 would give
    // negative offsets, so callers must keep them out.
    return ((code - 0x20) % kFontSheetColumns) * kGlyphWidth;
}

int cellY(int code)
{
    return ((code - 0x20) / kFontSheetColumns) * kGlyphHeight;
}

bool cellHasInk(const Image& sheet, int code)
{
    for (int y = 0; y < kGlyphHeight; ++y)
        for (int x = 0; x < kGlyphWidth; ++x)
            if (sheet.at(cellX(code) + x, cellY(code) + y))
                return true;
    return false;
}

void checkFont(Report& rep, const std::string& dir)
{
    Image f;
    // The cell positions assume the full sheet, so no glyph is looked at when the size is wrong.
    if (!load(rep, dir, kFontPath, kFontSheetWidth, kFontSheetHeight, f))
        return;
    checkIndices(rep, kFontPath, f, true);
    // 0x7F is included because textAdvance draws on that glyph for every byte outside 0x20..0x7E.
    for (int code = 0x21; code <= 0x7F; ++code)
        if (!cellHasInk(f, code))
            rep.add(kFontPath, "the glyph of code " + num(code) + " has no ink");
    if (cellHasInk(f, ' '))
        rep.add(kFontPath, "the space has ink");
    // Columns 18 to 239 inclusive are 239 - 18 + 1 = 222 pixels.
    const int score = textAdvance(f.px, kFontSheetWidth, "Score: 00000 - Level: 00");
    if (score > 222)
        rep.add(kFontPath, "the score line is " + num(score) + " pixels wide, more than x 18..239 holds");
    // Likewise 239 - 84 + 1 = 156 pixels from column 84 on.
    const int best = textAdvance(f.px, kFontSheetWidth, "8) - 88888");
    if (best > 156)
        rep.add(kFontPath, "a best-scores line is " + num(best) + " pixels wide, more than x 84..239 holds");
}

void checkIcons(Report& rep, const std::string& dir)
{
    for (int n : kIconSizes) {
        const std::string rel = iconPath(n);
        Image img;
        IndexedImage png;
        if (!load(rep, dir, rel, n, n, img, &png))
            continue;
        checkIndices(rep, rel, img, true);
        // The first tRNS entry is the alpha of index 0, and 0 means fully transparent. This is why
        // load hands back the PNG here.
        if (png.transparency.empty() || png.transparency[0] != 0)
            rep.add(rel, "needs a tRNS chunk that makes index 0 transparent");
        // At least a quarter of the square must be opaque: an icon of 32 x 32 would need 256 of
        // its 1024 pixels.
        if (opaqueCount(img) < n * n / 4)
            rep.add(rel, "is nearly empty");
    }
}

}  // namespace

// Adds up glyphAdvance over the text, giving it each glyph's rightmost inked column. The sheet
// must hold the full grid of glyphs at sheetWidth pixels a row; nothing here checks that.
int textAdvance(const std::vector<unsigned char>& sheet, int sheetWidth, const std::string& text)
{
    int total = 0;
    for (unsigned char ch : text) {
        // Works on single bytes, so a character of several bytes counts as that many 0x7F glyphs.
        // The unsigned loop variable keeps bytes from 0x80 up from turning negative.
        const int code = ch >= 0x20 && ch <= 0x7E ? ch : 0x7F;
        // Stays -1 for a glyph without ink, such as the space, and leaves its width to
        // glyphAdvance.
        int right = -1;
        for (int y = 0; y < kGlyphHeight; ++y)
            for (int x = 0; x < kGlyphWidth; ++x)
                if (sheet[size_t(cellY(code) + y) * sheetWidth + cellX(code) + x] && x > right)
                    right = x;
        total += glyphAdvance(right);
    }
    return total;
}

std::vector<std::string> checkAssets(const std::string& dir)
{
    // Each check loads the files it needs, so this order only sets the order of the lines. An
    // empty result means no rule was found broken.
    Report rep;
    checkPictures(rep, dir);
    checkSprites(rep, dir);
    checkMarks(rep, dir);
    checkSounds(rep, dir);
    checkFont(rep, dir);
    checkIcons(rep, dir);
    return rep.lines;
}

}  // namespace art
