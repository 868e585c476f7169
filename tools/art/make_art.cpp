// Draws every picture, sprite, the icon and the font into an assets folder.
//
//   make_art ASSETS_DIR LOGO_FONT.ttf TEXT_FONT.ttf
//
// The words come from ASSETS_DIR/src/words.txt. Everything else is drawn
// in code, so the output depends on nothing but these inputs.
#include "tools/art/make_art.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "render/assets.h"
#include "tools/asset_compiler/asset_paths.h"

namespace art {

// Draws the game's art from a word list and two fonts and writes it out as palette PNGs. `main`
// fills this shared state first, because the lettering helpers read the words and fonts through
// it; it then draws the pictures, sprites, marks, font sheet and icons and saves them through
// `save`. A missing word or a failed write sets `failed` and lets the run go on, so one run
// reports as many problems as it can and the exit code tells of them at the end.
ArtSources sources;

// A missing key comes back as its own text, so the drawing goes on with something visible in place
// of the word.
std::string word(const std::string& key)
{
    const auto it = sources.words.find(key);
    if (it == sources.words.end()) {
        std::fprintf(stderr, "make_art: words.txt has no \"%s\"\n", key.c_str());
        sources.failed = true;
        return key;
    }
    return it->second;
}

RowPaint flat(uint8_t colour)
{
    return [colour](int, int, int, int) { return colour; };
}

Image label(const std::string& text, int size, uint8_t colour, uint8_t outlineColour)
{
    const Image mask = sources.textFont->mask(text, size, true);
    return styleText(mask, flat(colour), outlineColour, outlineColour ? 1 : 0, 0, 0, 0);
}

Image labelGrad(const std::string& text, int size, std::vector<uint8_t> stops, uint8_t outlineColour, int outlineWidth,
                uint8_t shadow)
{
    const Image mask = sources.logoFont->mask(text, size, false, size / 14);
    const RowPaint gradient = [stops](int, int y, int, int h) {
        // Splits the height into equal bands of flat colour, with no blending: 4 stops on 32 rows
        // give 8 rows each, and row 8 starts the second. `stops` must hold at least one colour,
        // since the clamp takes size() - 1.
        const size_t i = size_t(double(y) / std::max(1, h) * stops.size());
        return stops[std::min(i, stops.size() - 1)];
    };
    return styleText(mask, gradient, outlineColour, outlineWidth, shadow, 1, 2);
}

void centred(Image& dst, const Image& src, int cx, int y)
{
    // The halving rounds down: a width of 5 at cx 120 covers 118..122, a width of 6 covers
    // 117..122.
    blit(dst, src, cx - src.w / 2, y);
}

void starfield(Image& img, int x0, int y0, int x1, int y1, unsigned seed, int count)
{
    for (int i = 0; i < count; ++i) {
        // The unsigned arithmetic wraps, so a seed gives the same sky on each run. The low 8 bits
        // are dropped because they repeat after short cycles in this kind of generator. Changing
        // the order or number of draws moves the stars that follow.
        seed = seed * 1103515245u + 12345u;
        const int x = x0 + int((seed >> 8) % unsigned(x1 - x0 + 1));
        seed = seed * 1103515245u + 12345u;
        const int y = y0 + int((seed >> 8) % unsigned(y1 - y0 + 1));
        seed = seed * 1103515245u + 12345u;
        const int kind = int((seed >> 8) % 6);
        // One kind in six is a white star with four blue arms, two are mid blue dots and three dim
        // ones. Arms can reach a pixel beyond the box; `set` drops what falls outside the image.
        if (kind == 0) {
            img.set(x, y, kWhite);
            for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
                img.set(x + dx, y + dy, cubeIndex(2, 3, 5));
        } else {
            img.set(x, y, kind < 3 ? cubeIndex(2, 2, 4) : cubeIndex(1, 1, 3));
        }
    }
}

}  // namespace art

using namespace art;

namespace {

// Lines of "key = text"; blank lines and lines starting with # are left out.
bool loadWords(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        // Splits at the first " = ", spaces included, so "a = b = c" gives key "a" and text "b =
        // c". A repeated key keeps its last text.
        const auto eq = line.find(" = ");
        if (eq == std::string::npos)
            continue;
        sources.words[line.substr(0, eq)] = line.substr(eq + 3);
    }
    return true;
}

void save(const std::string& path, const Image& img, bool transparentZero)
{
    std::string error;
    if (!writeIndexedPng(sources.assetsDir + "/" + path, toPng(img, transparentZero), error)) {
        std::fprintf(stderr, "make_art: %s\n", error.c_str());
        sources.failed = true;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_art ASSETS_DIR LOGO_FONT TEXT_FONT\n");
        return 2;
    }
    sources.assetsDir = argv[1];
    if (!loadWords(sources.assetsDir + "/src/words.txt")) {
        std::fprintf(stderr, "make_art: cannot read %s/src/words.txt\n", argv[1]);
        return 1;
    }
    // The fonts live until `main` returns, so the pointers stored below stay valid for all the
    // drawing.
    const Font logoFont(argv[2]), textFont(argv[3]);
    if (!logoFont.ok() || !textFont.ok()) {
        std::fprintf(stderr, "make_art: cannot load the fonts\n");
        return 1;
    }
    sources.logoFont = &logoFont;
    sources.textFont = &textFont;

    Image pictures[kPictureCount];
    pictures[SplashPicture] = splash();
    pictures[TitlePicture] = title();
    pictures[GameTypeMenuPicture] = gameTypeMenu();
    pictures[ThemeMenuPicture] = themeMenu();
    pictures[GameOverPicture] = gameOver();
    pictures[BestScoresPicture] = bestScores();
    pictures[CreditsPicture] = credits();
    // A creature of another colour sits in each level's well; the third
    // level's well is the first one again.
    const int mascots[4] = {GreenCreature, CyanCreature, GreenCreature, YellowCreature};
    // Relies on the four playfield ids following one another from PlayfieldBackdrop.
    for (int level = 0; level < 4; ++level)
        pictures[PlayfieldBackdrop + level] = playfield(mascots[level]);
    pictures[ChristmasBackdrop] = christmasField();
    // The game-over picture is the one saved with a transparent entry 0, as it is an overlay.
    for (int id = 0; id < kPictureCount; ++id)
        save(picturePath(id), pictures[id], id == GameOverPicture);

    Image sprites[kSpriteCount];
    // The creature ids must run on from YellowCreature in the order of colours 0..5.
    for (int colour = 0; colour < 6; ++colour)
        sprites[YellowCreature + colour] = creatureSprite(colour);
    sprites[EyesUp] = eyeSprite(Gaze::Up);
    sprites[EyesDown] = eyeSprite(Gaze::Down);
    sprites[EyesLeft] = eyeSprite(Gaze::Left);
    sprites[EyesRight] = eyeSprite(Gaze::Right);
    sprites[SpeechBubble] = speechBubble();
    sprites[Snowflake] = snowflakeSprite();
    for (int id = 0; id < kSpriteCount; ++id)
        save(spritePath(id), sprites[id], true);

    const std::vector<Image> marks = markSprites();
    for (int colour = 0; colour < kMarkCount; ++colour)
        save(markPath(colour), marks[size_t(colour)], true);

    save(kFontPath, fontSheet(), true);
    for (int size : kIconSizes)
        save(iconPath(size), icon(size), true);
    return sources.failed ? 1 : 0;
}
