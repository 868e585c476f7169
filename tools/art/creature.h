// The creatures: one drawing at any scale, from the 24 x 36 sprites to the
// big mascots of the title and the well, so every picture shows the same
// characters.
#pragma once

#include "tools/art/image.h"

namespace art {

enum class Gaze { Ahead, Up, Down, Left, Right };
enum class Hat { None, Party, Christmas };

// Six shades of one creature colour, dark to light, plus its blush.
struct Ramp {
    uint8_t outline, dark, mid, light, shine, blush;
};

// Colour 0..5: yellow, blue, green, red, magenta, cyan.
Ramp creatureRamp(int colour);

struct Look {
    int colour = 0;
    Gaze gaze = Gaze::Ahead;
    Hat hat = Hat::None;
    double brightness = 1.0;  // below 1 for creatures painted into the background
    bool wink = false;
    bool smile = true;  // false leaves the sprite's mouth out, under a mark
};

// Draws a creature with the sprite's pixel (0, 0) at (ox, oy) and `scale`
// pixels per sprite pixel. Hats reach up to 12 sprite pixels above the top.
void drawCreature(Image& dst, double ox, double oy, double scale, const Look& look);

// The 24 x 36 sprite of colour 0..5.
Image creatureSprite(int colour);
// The mark of colour 0..5 as it is laid over that creature's sprite: the
// symbol (a grid of the marks' source) on the creature's own body, in place
// of its smile, and nothing outside kMarkBand.
Image markSprite(int colour, const Image& symbol);
// Eye overlay: whites and pupils only, exactly over a sprite's own eyes.
Image eyeSprite(Gaze gaze);

}  // namespace art
