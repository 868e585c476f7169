#include "render/back_buffer.h"

#include <cstring>

#include "render/assets.h"
#include "render/blit_kernels.h"

uint8_t backBuffer[kBufferBytes];

namespace {

constexpr int kCopyStart = 15840;        // first buffer byte the copies write: row 269
constexpr int kPictureCopyBytes = 64800;  // buffer rows 0..269
constexpr int kPictureCopyFrom = 69600;
constexpr int kBackdropCopyBytes = 63120;  // buffer rows 7..269
constexpr int kBackdropCopyFrom = 63360;
constexpr int kBackdropFirstRow = kBufferHeight - (kCopyStart + kBackdropCopyBytes) / kBufferWidth;  // 7
constexpr int kBackdropLastRow = kBufferHeight - 1 - kCopyStart / kBufferWidth;                      // 269
static_assert(kWellRight == kWellLeft + kWellColumns * kSpriteWidth, "the well is seven sprites wide");

struct PaletteTable {
    Rgb colours[kPaletteSize];
    constexpr PaletteTable() : colours()
    {
        for (int i = 0; i < kPaletteSize; ++i)
            colours[i] = paletteColour(i);
    }
};

constexpr PaletteTable kPalette;

const BlitKernels* bestKernels()
{
    int count = 0;
    const BlitKernels* const* sets = availableKernels(count);
    return sets[count - 1];
}

const BlitKernels* kernels = bestKernels();

bool pixelsOn = true;

// Where a sprite has ink: the rows outside are never touched, and a sprite
// whose ink fits in four or eight columns (a snowflake) is merged that many
// bytes a row, which also keeps neighbouring flakes from touching each
// other's bytes.
struct Ink {
    const uint8_t* pixels;
    int first, last;  // first > last: nothing at all
    int narrow;       // 4 or 8 for a narrow sprite, else 0
    int left;         // for a narrow sprite, where its columns start
    int inkLeft, inkRight;  // the first and last column with ink
};

Ink scanInk(const uint8_t* sprite)
{
    Ink ink{sprite, kSpriteHeight, -1, 0, 0, 0, -1};
    int leftmost = kSpriteWidth, rightmost = -1;
    for (int r = 0; r < kSpriteHeight; ++r)
        for (int c = 0; c < kSpriteWidth; ++c)
            if (sprite[r * kSpriteWidth + c] != 0) {
                ink.first = r < ink.first ? r : ink.first;
                ink.last = r;
                leftmost = c < leftmost ? c : leftmost;
                rightmost = c > rightmost ? c : rightmost;
            }
    ink.inkLeft = leftmost;
    ink.inkRight = rightmost;
    const int width = rightmost - leftmost < 4 ? 4 : rightmost - leftmost < 8 ? 8 : 0;
    if (width != 0) {
        ink.narrow = width;
        ink.left = leftmost + width <= kSpriteWidth ? leftmost : kSpriteWidth - width;
    }
    return ink;
}

struct InkTable {
    Ink ink[kSpriteCount];
    Ink marks[kMarkCount];
};

InkTable scanCatalogue()
{
    InkTable t{};
    for (int i = 0; i < kSpriteCount; ++i)
        t.ink[i] = scanInk(sprite(i));
    for (int i = 0; i < kMarkCount; ++i)
        t.marks[i] = scanInk(mark(i));
    return t;
}

// The catalogue is constant data, there before anything runs.
const InkTable kCatalogueInk = scanCatalogue();

const Ink& catalogueInk(int id)
{
    return kCatalogueInk.ink[id];
}

// Every creature with each of its overlays laid over it, made once: a
// creature with its eyes or its bubble is then one sprite to draw.
constexpr int kBodies = CyanCreature - YellowCreature + 1;
constexpr int kTops = SpeechBubble - EyesUp + 1;

struct ComposedSprites {
    uint8_t pixels[kBodies][kTops][kSpriteBytes];
    Ink ink[kBodies][kTops];
};

ComposedSprites composeCatalogue()
{
    ComposedSprites c{};
    for (int b = 0; b < kBodies; ++b)
        for (int t = 0; t < kTops; ++t) {
            const uint8_t* body = sprite(YellowCreature + b);
            const uint8_t* top = sprite(EyesUp + t);
            for (int i = 0; i < kSpriteBytes; ++i)
                c.pixels[b][t][i] = top[i] != 0 ? top[i] : body[i];
            c.ink[b][t] = scanInk(c.pixels[b][t]);
        }
    return c;
}

const ComposedSprites kComposed = composeCatalogue();

Ink inkOf(const uint8_t* s)
{
    for (int id = 0; id < kSpriteCount; ++id)
        if (s == sprite(id))
            return catalogueInk(id);
    return scanInk(s);
}

uint8_t* rowStart(int x, int y)
{
    return backBuffer + (kBufferHeight - 1 - y) * kBufferWidth + x;
}

// Whether sprite rows first .. last at (x, y) lie wholly inside the buffer.
bool inside(int x, int y, int first, int last)
{
    return x >= 0 && x + kSpriteWidth <= kBufferWidth && y + first >= 0 && y + last < kBufferHeight;
}

// The kernels for sprite rows starting at `row`: the widest ones reach a few
// bytes past each row, which the buffer has everywhere but at its very end.
const BlitKernels& mergeKernels(const uint8_t* row)
{
    return row + kernels->rowReach <= backBuffer + kBufferBytes ? *kernels : plainKernels();
}

// Kept out of line: the common case, a sprite wholly inside, stays short.
[[gnu::noinline]] void drawClipped(const uint8_t* sprite, const Ink& ink, int x, int y)
{
    // Only the inked columns: the flakes at the right edge have most of
    // their row hanging off it.
    const int from = x + ink.inkLeft < 0 ? -x : ink.inkLeft;
    const int to = x + ink.inkRight >= kBufferWidth ? kBufferWidth - x : ink.inkRight + 1;
    for (int r = ink.first; r <= ink.last; ++r) {
        const int by = y + r;
        if (by < 0 || by >= kBufferHeight)
            continue;
        const uint8_t* src = sprite + r * kSpriteWidth;
        uint8_t* row = backBuffer + (kBufferHeight - 1 - by) * kBufferWidth;
        for (int c = from; c < to; ++c)
            row[x + c] = src[c] != 0 ? src[c] : row[x + c];
    }
}

// 0xFF in each byte where `v` has ink, 0 where it is transparent.
template <typename Word>
Word opaqueBytes(Word v)
{
    constexpr Word kOnes = static_cast<Word>(~Word{0}) / 0xFF;  // 0x0101...
    constexpr Word kLow7 = kOnes * 0x7F;
    constexpr Word kHigh = kOnes * 0x80;
    return static_cast<Word>((((((v & kLow7) + kLow7) | v) & kHigh) >> 7) * 0xFF);
}

// Bytes of `v` over those of `d`, where a 0 byte of `v` is transparent.
template <typename Word>
Word mergeWord(Word v, Word d)
{
    const Word opaque = opaqueBytes(v);
    return static_cast<Word>((v & opaque) | (d & ~opaque));
}

// `row` is where the sprite's first inked row and its first inked column land.
template <typename Word>
void drawNarrow(const uint8_t* sprite, const Ink ink, uint8_t* row)
{
    const uint8_t* src = sprite + ink.first * kSpriteWidth + ink.left;
    for (int r = ink.first; r <= ink.last; ++r, row -= kBufferWidth, src += kSpriteWidth) {
        Word v, d;
        std::memcpy(&v, src, sizeof v);
        std::memcpy(&d, row, sizeof d);
        d = mergeWord(v, d);
        std::memcpy(row, &d, sizeof d);
    }
}

// Every sprite of a frame comes this way, so it stays small enough to inline.
[[gnu::always_inline]] inline void drawInked(const Ink& ink, int x, int y)
{
    const uint8_t* sprite = ink.pixels;
    if (ink.first > ink.last)
        return;
    // A narrow sprite needs only its inked columns inside: the snowflakes at
    // the left edge, whose see-through part hangs off the buffer.
    const bool clipped = ink.narrow ? x + ink.left < 0 || x + ink.left + ink.narrow > kBufferWidth ||
                                          y + ink.first < 0 || y + ink.last >= kBufferHeight
                                    : !inside(x, y, ink.first, ink.last);
    if (clipped) {
        drawClipped(sprite, ink, x, y);
        return;
    }
    if (ink.narrow == 4) {
        drawNarrow<uint32_t>(sprite, ink, rowStart(x + ink.left, y + ink.first));
    } else if (ink.narrow == 8) {
        drawNarrow<uint64_t>(sprite, ink, rowStart(x + ink.left, y + ink.first));
    } else {
        uint8_t* row = rowStart(x, y + ink.first);
        mergeKernels(row).mergeRows(row, sprite, ink.first, ink.last);
    }
}

// drawInked of a narrow sprite four bytes wide (a snowflake) at each place,
// where no two places share a column of ink, so that the order in which they
// go down does not matter: row by row over all of them, each row's ink and
// what it leaves alone found once. False, having drawn nothing, elsewhere.
bool drawNarrowRowByRow(const Ink& ink, const SpritePlace* places, int count)
{
    constexpr int kWidth = sizeof(uint32_t);
    constexpr int kMostPlaces = 64;
    if (ink.narrow != kWidth || count > kMostPlaces)
        return false;
    for (int k = 1; k < count; ++k)
        if (places[k].x < places[k - 1].x + kWidth)
            return false;
    uint8_t* starts[kMostPlaces];
    int inside = 0;
    for (int k = 0; k < count; ++k) {
        const int x = places[k].x + ink.left, y = places[k].y;
        if (x < 0 || x + kWidth > kBufferWidth || y + ink.first < 0 || y + ink.last >= kBufferHeight)
            drawClipped(ink.pixels, ink, places[k].x, y);
        else
            starts[inside++] = rowStart(x, y + ink.first);
    }
    for (int r = ink.first; r <= ink.last; ++r) {
        uint32_t inked;
        std::memcpy(&inked, ink.pixels + r * kSpriteWidth + ink.left, sizeof inked);
        const uint32_t kept = ~opaqueBytes(inked);
        const int down = (r - ink.first) * kBufferWidth;
        for (int k = 0; k < inside; ++k) {
            uint32_t d;
            std::memcpy(&d, starts[k] - down, sizeof d);
            d = (d & kept) | inked;
            std::memcpy(starts[k] - down, &d, sizeof d);
        }
    }
    return true;
}

// Which look a cell sprite is: the catalogue's sprites, then each creature
// with each of its overlays; -1 where the pair is not one the catalogue
// composes.
int cellLook(const CellSprite& s)
{
    if (s.top < 0)
        return s.id < kSpriteCount ? s.id : -1;
    const int b = s.id - YellowCreature, t = s.top - EyesUp;
    return b >= 0 && b < kBodies && t >= 0 && t < kTops ? kSpriteCount + b * kTops + t : -1;
}

const Ink& lookInk(int look)
{
    if (look < kSpriteCount)
        return catalogueInk(look);
    return kComposed.ink[(look - kSpriteCount) / kTops][(look - kSpriteCount) % kTops];
}

// Every look in wide rows, for the well's bands, with a band's height of
// see-through rows above and below: a band may begin above a sprite or end
// below it and still read its rows. After them, a look with no ink at all.
// Each look's opaque mask follows its rows (kWideMask bytes later) for the
// loops that want it.
struct WideSprites {
    uint8_t rows[kCellLooks + 1][kWideSpriteRows][kWideRow];
    uint8_t masks[kCellLooks + 1][kWideSpriteRows][kWideRow];
};
static_assert(sizeof(WideSprites::rows) == kWideMask, "the masks follow the rows");

WideSprites widenLooks()
{
    WideSprites w{};
    for (int look = 0; look < kCellLooks; ++look)
        for (int r = 0; r < kSpriteHeight; ++r)
            for (int c = 0; c < kSpriteWidth; ++c) {
                const uint8_t v = lookInk(look).pixels[r * kSpriteWidth + c];
                w.rows[look][kWellBand + r][c] = v;
                w.masks[look][kWellBand + r][c] = v != 0 ? 0xFF : 0;
            }
    return w;
}

const WideSprites kWide = widenLooks();

// Each look's wide row 0 and its inked rows, found once.
struct Look {
    const uint8_t* rows;
    int first, last;
};

struct LookTable {
    Look looks[kCellLooks];
};

LookTable findLooks()
{
    LookTable t{};
    for (int look = 0; look < kCellLooks; ++look)
        t.looks[look] = {kWide.rows[look][kWellBand], lookInk(look).first, lookInk(look).last};
    return t;
}

const LookTable kLooks = findLooks();

// The catalogue's backdrops laid out as the buffer is, one at a time, so that
// the cell pass can lay the sprites and the backdrop under them in one
// write. Only the catalogue's own pictures are kept: they never change under
// their address.
uint8_t backdropImage[kBufferBytes];
const uint8_t* backdropImageOf = nullptr;

const uint8_t* backdropInBufferOrder(const uint8_t* backdrop)
{
    if (backdrop == backdropImageOf)
        return backdropImage;
    bool catalogue = false;
    for (int id = PlayfieldBackdrop; id <= ChristmasBackdrop; ++id)
        catalogue = catalogue || backdrop == picture(id);
    if (!catalogue)
        return nullptr;
    kernels->copyReversed(backdropImage + kCopyStart, backdrop + kBackdropCopyFrom, kBackdropCopyBytes);
    backdropImageOf = backdrop;
    return backdropImage;
}

// Whole rows top .. bottom, in one run of bytes.
void copyRowsFromImage(const uint8_t* image, int top, int bottom)
{
    if (top > bottom)
        return;
    uint8_t* start = rowStart(0, bottom);
    std::memcpy(start, image + (start - backBuffer), static_cast<size_t>(bottom - top + 1) * kBufferWidth);
}

// What a column shows where no sprite meets the band: the see-through look
// after the others.
constexpr const uint8_t* kNoSprite = kWide.rows[kCellLooks][0];

// The backdrop's rows in bands of kWellBand rows from its first; in each
// band, every column of the well has at most two sprites over the backdrop,
// the one drawn later over the other, each as its wide row on the band's
// first row.
constexpr int kBands = (kBackdropLastRow - kBackdropFirstRow + kWellBand) / kWellBand;

struct WellBands {
    WellBand band[kBands];
    bool used[kBands];
};

constexpr WellBands emptyBands()
{
    WellBands bands{};
    for (WellBand& band : bands.band) {
        for (int c = 0; c < kWellColumns; ++c)
            band.sprites[0][c] = band.sprites[1][c] = kNoSprite;
        band.none = kNoSprite;
    }
    return bands;
}

constexpr WellBands kEmptyBands = emptyBands();

// Whether the sprites can be laid in bands, in one pass: every one the
// catalogue's, in a column of the well with its ink on the backdrop's rows,
// and never three in one column of a band.
bool placeInBands(const CellSprite* sprites, int count, WellBands& bands)
{
    bands = kEmptyBands;
    for (int k = 0; k < count; ++k) {
        const CellSprite& s = sprites[k];
        if (s.id < 0)
            continue;
        const int id = cellLook(s);
        if (id < 0)
            return false;
        const Look& look = kLooks.looks[id];
        if (look.first > look.last)
            continue;
        const unsigned column = static_cast<unsigned>(s.x - kWellLeft) / kSpriteWidth;
        if (s.x < kWellLeft || column >= kWellColumns || s.x != kWellLeft + static_cast<int>(column) * kSpriteWidth ||
            s.y < kBackdropFirstRow - look.first || s.y > kBackdropLastRow - look.last)
            return false;
        const unsigned from = static_cast<unsigned>(s.y + look.first - kBackdropFirstRow) / kWellBand;
        const unsigned to = static_cast<unsigned>(s.y + look.last - kBackdropFirstRow) / kWellBand;
        const uint8_t* rows = look.rows + (kBackdropFirstRow + static_cast<int>(from) * kWellBand - s.y) * kWideRow;
        for (unsigned b = from; b <= to; ++b, rows += kWellBand * kWideRow) {
            WellBand& band = bands.band[b];
            if (band.sprites[1][column] != kNoSprite)
                return false;
            band.sprites[band.sprites[0][column] != kNoSprite ? 1 : 0][column] = rows;
            bands.used[b] = true;
        }
    }
    return true;
}

// The cell pass's own list: cell j in column j % 7 at row 19 + 24 (j / 7) +
// bob, bob 0..3. It goes in bands that follow the rows of cells: the rows
// where a row of cells may lie over the one above, 15 from 19 + 24 r, and the
// 9 below them where it is alone. Whatever its bob, a cell then meets the
// same three bands at the same rows of its look, and is placed with three
// writes and nothing to count.
constexpr int kWellCells = 63;
constexpr int kWellRows = kWellCells / kWellColumns;
static_assert(kCellLeft == kWellLeft && kCellPitch == kSpriteWidth, "the cells fill the well's columns");
constexpr int kPairRows = kMostBob + kSpriteHeight - kCellPitch;  // 15
constexpr int kSingleRows = kCellPitch - kPairRows;              // 9
constexpr int kWellBottom = kCellTop + kWellRows * kCellPitch + kPairRows - 1;  // 249
static_assert(kCellTop >= kBackdropFirstRow && kWellBottom <= kBackdropLastRow, "the cells lie on the backdrop");
static_assert(kMostBob <= kWellBand && kCellPitch + kPairRows <= kSpriteHeight + kWellBand,
              "a cell's bands read no further than its look's see-through rows");

struct CellBands {
    WellBand pair[kWellRows + 1];  // row r - 1 of cells under row r
    WellBand single[kWellRows];
    bool pairUsed[kWellRows + 1];
    bool singleUsed[kWellRows];
};

bool placeWellCells(const CellSprite* sprites, CellBands& bands)
{
    bool above = false;
    for (int r = 0; r < kWellRows; ++r) {
        bool any = false;
        for (int c = 0; c < kWellColumns; ++c) {
            const CellSprite& s = sprites[r * kWellColumns + c];
            const uint8_t *over = kNoSprite, *alone = kNoSprite, *under = kNoSprite;
            if (s.id >= 0) {
                const int look = cellLook(s);
                const unsigned bob = static_cast<unsigned>(s.y - kCellTop - r * kCellPitch);
                if (look < 0 || s.x != kWellLeft + c * kSpriteWidth || bob > static_cast<unsigned>(kMostBob))
                    return false;
                // The wide row on the first row of this cell row's pair band.
                const uint8_t* rows = kLooks.looks[look].rows - static_cast<int>(bob) * kWideRow;
                over = rows;
                alone = rows + kPairRows * kWideRow;
                under = rows + kCellPitch * kWideRow;
                any = true;
            }
            bands.pair[r].sprites[1][c] = over;
            bands.single[r].sprites[0][c] = alone;
            bands.pair[r + 1].sprites[0][c] = under;
        }
        bands.pairUsed[r] = any || above;
        bands.singleUsed[r] = any;
        above = any;
    }
    for (int c = 0; c < kWellColumns; ++c) {
        bands.pair[0].sprites[0][c] = kNoSprite;
        bands.pair[kWellRows].sprites[1][c] = kNoSprite;
        for (WellBand& band : bands.single)
            band.sprites[1][c] = kNoSprite;
    }
    bands.pairUsed[kWellRows] = above;
    for (WellBand& band : bands.pair)
        band.none = kNoSprite;
    for (WellBand& band : bands.single)
        band.none = kNoSprite;
    return true;
}

void layBand(const WellBand& band, bool used, const uint8_t* image, int top, int rows)
{
    if (!used) {
        copyRowsFromImage(image, top, top + rows - 1);
        return;
    }
    uint8_t* row = rowStart(0, top);
    kernels->layWellBand(row, image + (row - backBuffer), band, rows);
}

void layWellCells(const CellBands& bands, const uint8_t* image)
{
    copyRowsFromImage(image, kBackdropFirstRow, kCellTop - 1);
    for (int r = 0; r <= kWellRows; ++r) {
        const int top = kCellTop + r * kCellPitch;
        layBand(bands.pair[r], bands.pairUsed[r], image, top, kPairRows);
        if (r < kWellRows)
            layBand(bands.single[r], bands.singleUsed[r], image, top + kPairRows, kSingleRows);
    }
    copyRowsFromImage(image, kWellBottom + 1, kBackdropLastRow);
}

// Every backdrop row, each band of rows where sprites are written once with
// the backdrop under them.
void layWellBands(const WellBands& bands, const uint8_t* image)
{
    for (int b = 0; b < kBands;) {
        const int top = kBackdropFirstRow + b * kWellBand;
        if (!bands.used[b]) {
            // A run of bands with no sprite is backdrop alone.
            int next = b + 1;
            while (next < kBands && !bands.used[next])
                ++next;
            const int bottom = kBackdropFirstRow + next * kWellBand - 1;
            copyRowsFromImage(image, top, bottom < kBackdropLastRow ? bottom : kBackdropLastRow);
            b = next;
            continue;
        }
        const int rows = kBackdropLastRow + 1 - top < kWellBand ? kBackdropLastRow + 1 - top : kWellBand;
        uint8_t* row = rowStart(0, top);
        kernels->layWellBand(row, image + (row - backBuffer), bands.band[b], rows);
        ++b;
    }
}

}  // namespace

const Rgb* palette()
{
    return kPalette.colours;
}

void createBackBuffer()
{
    if (!pixelsOn)
        return;
    std::memset(backBuffer, 0, sizeof backBuffer);
}

void writePixels(bool on)
{
    pixelsOn = on;
}

bool writingPixels()
{
    return pixelsOn;
}

// The picture copies walk the buffer up from row 269 while walking the picture
// down from byte 69,600. Because picture rows run right to left, that lands each
// picture row one column to the right and wraps its right-most pixel into
// column 0 of the buffer row above. The shift is how the game has always looked,
// so it is kept.
void drawPicture(const uint8_t* picture)
{
    if (!pixelsOn)
        return;
    kernels->copyReversed(backBuffer + kCopyStart, picture + kPictureCopyFrom, kPictureCopyBytes);
}

void overlayPicture(const uint8_t* picture)
{
    if (!pixelsOn)
        return;
    kernels->overlayReversed(backBuffer + kCopyStart, picture + kPictureCopyFrom, kPictureCopyBytes);
}

void drawBackdrop(const uint8_t* picture)
{
    if (!pixelsOn)
        return;
    kernels->copyReversed(backBuffer + kCopyStart, picture + kBackdropCopyFrom, kBackdropCopyBytes);
}

static_assert(kPictureCopyBytes % 16 == 0 && kBackdropCopyBytes % 16 == 0, "the copies step 16 bytes at a time");

void drawSprite(const uint8_t* sprite, int x, int y)
{
    if (!pixelsOn)
        return;
    drawInked(inkOf(sprite), x, y);
}

void drawCatalogueSprite(int id, int x, int y)
{
    if (!pixelsOn)
        return;
    drawInked(catalogueInk(id), x, y);
}

void drawCatalogueSprites(int id, const SpritePlace* places, int count)
{
    if (!pixelsOn)
        return;
    const Ink& ink = catalogueInk(id);
    if (drawNarrowRowByRow(ink, places, count))
        return;
    for (int k = 0; k < count; ++k)
        drawInked(ink, places[k].x, places[k].y);
}

void drawCataloguePair(int bodyId, int topId, int x, int y)
{
    if (!pixelsOn)
        return;
    const int b = bodyId - YellowCreature, t = topId - EyesUp;
    if (b < 0 || b >= kBodies || t < 0 || t >= kTops) {
        drawCatalogueSprite(bodyId, x, y);
        drawCatalogueSprite(topId, x, y);
        return;
    }
    drawInked(kComposed.ink[b][t], x, y);
}

void drawCellSprite(const CellSprite& s)
{
    if (s.id < 0)
        return;
    if (s.top >= 0)
        drawCataloguePair(s.id, s.top, s.x, s.y);
    else
        drawCatalogueSprite(s.id, s.x, s.y);
}

void drawBackdropWithCells(const uint8_t* picture, const CellSprite* sprites, int count)
{
    if (!pixelsOn)
        return;
    const uint8_t* image = backdropInBufferOrder(picture);
    if (image != nullptr && count == kWellCells) {
        CellBands cells;
        if (placeWellCells(sprites, cells)) {
            layWellCells(cells, image);
            return;
        }
    }
    WellBands bands;
    if (image == nullptr || !placeInBands(sprites, count, bands)) {
        drawBackdrop(picture);
        for (int k = 0; k < count; ++k)
            drawCellSprite(sprites[k]);
        return;
    }
    layWellBands(bands, image);
}

void drawCreatureMark(int colour, int x, int y)
{
    if (pixelsOn && colour >= 0 && colour < kMarkCount)
        drawInked(kCatalogueInk.marks[colour], x, y);
}

void copyRowsTopDown(uint8_t* out, const uint8_t* in, int rows, int columns)
{
    kernels->copyRowsFlipped(out, in, rows, columns);
}

bool useBlitKernels(const char* name)
{
    int count = 0;
    const BlitKernels* const* sets = availableKernels(count);
    for (int i = 0; i < count; ++i)
        if (std::strcmp(sets[i]->name, name) == 0) {
            kernels = sets[i];
            return true;
        }
    return false;
}

const char* blitKernelsName()
{
    return kernels->name;
}
