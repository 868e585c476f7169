// What make_art's pictures, backdrops and sprites share: the words and fonts
// they are lettered with, a few ways of lettering, and each maker.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/art/creature.h"
#include "tools/art/draw.h"
#include "tools/art/text.h"

namespace art {

// Everything the art is drawn from besides the code, set up by main before
// anything is drawn.
struct ArtSources {
    std::string assetsDir;
    std::map<std::string, std::string> words;  // from assetsDir/src/words.txt
    const Font* logoFont = nullptr;
    const Font* textFont = nullptr;
    bool failed = false;  // something was missing: the run fails, after drawing the rest
};
extern ArtSources sources;

// The text words.txt gives `key`.
std::string word(const std::string& key);

RowPaint flat(uint8_t colour);
// Small readable text in the text font with a one-pixel outline (none for outline 0).
Image label(const std::string& text, int size, uint8_t colour, uint8_t outlineColour = kBlack);
// Big text in the logo font, filled top to bottom through `stops`.
Image labelGrad(const std::string& text, int size, std::vector<uint8_t> stops, uint8_t outlineColour, int outlineWidth,
                uint8_t shadow);
// Blits `src` with its top edge at y, centred on column cx.
void centred(Image& dst, const Image& src, int cx, int y);
// A soft night sky's twinkles, `count` of them, scattered by `seed` over x0..x1, y0..y1.
void starfield(Image& img, int x0, int y0, int x1, int y1, unsigned seed, int count);

// menu_screens.cpp
Image splash();
Image title();
Image gameTypeMenu();
Image themeMenu();
Image gameOver();
Image bestScores();
Image credits();

// backdrops.cpp: the classic well with a big creature of `mascotColour` in
// its shadows, and the Christmas well.
Image playfield(int mascotColour);
Image christmasField();

// sprites.cpp: the sprites that are not creatures, the marks, the font sheet,
// the icon.
Image speechBubble();
Image snowflakeSprite();
Image fontSheet();
// The colour-blind marks, by creature colour, from src/marks.txt.
std::vector<Image> markSprites();
Image icon(int size);

}  // namespace art
