// The catalogue: every picture, sprite and sound, compiled into the program.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kPictureWidth = 240;
constexpr int kPictureHeight = 320;
constexpr int kPictureBytes = kPictureWidth * kPictureHeight;  // 76,800
constexpr int kSpriteWidth = 24;
constexpr int kSpriteHeight = 36;
constexpr int kSpriteBytes = kSpriteWidth * kSpriteHeight;  // 864
constexpr int kPictureCount = 12;
constexpr int kSpriteCount = 12;
constexpr int kSoundCount = 5;

enum PictureId : int {
    SplashPicture = 0,
    TitlePicture = 1,
    GameTypeMenuPicture = 2,
    ThemeMenuPicture = 3,
    GameOverPicture = 4,
    BestScoresPicture = 5,
    CreditsPicture = 6,
    PlayfieldBackdrop = 7,  // 7..10, by backdropIndex
    ChristmasBackdrop = 11,
};

enum SpriteId : int {
    YellowCreature = 0,
    BlueCreature = 1,
    GreenCreature = 2,
    RedCreature = 3,
    MagentaCreature = 4,
    CyanCreature = 5,
    EyesUp = 6,
    EyesDown = 7,
    EyesLeft = 8,
    EyesRight = 9,
    SpeechBubble = 10,
    Snowflake = 11,
};

// A picture is stored top row first, each row right to left: pixel (px, t) is
// byte t * 240 + (239 - px). Read backwards it is bottom row first, left to
// right, which is the back buffer's own order.
const uint8_t* picture(int id);
// A sprite is stored top row first, left to right; index 0 is transparent.
const uint8_t* sprite(int id);

// The colour-blind marks, one a creature colour (YellowCreature ..
// CyanCreature), each a sprite to lay over that creature. They are kept
// apart from the catalogue above, which is the handheld's own.
constexpr int kMarkCount = 6;
const uint8_t* mark(int colour);

struct SoundAsset {
    const char* name;      // "SOUND01" .. "SOUND05"
    const uint8_t* bytes;  // the complete RIFF WAVE file
    size_t size;
};
const SoundAsset& soundAsset(int index);  // 0..4
// nullptr for an unknown name.
const SoundAsset* findSound(const char* name);
// What each sound's WAVE file must be, in soundAsset order: uncompressed PCM,
// one channel, at this rate and sample size, with exactly this many bytes of
// samples.
struct SoundFormat {
    const char* name;
    uint32_t rate;
    uint16_t bits;
    uint32_t dataBytes;
};
constexpr SoundFormat kSoundFormats[kSoundCount] = {
    {"SOUND01", 11025, 8, 789},   {"SOUND02", 22050, 8, 13078}, {"SOUND03", 11025, 8, 8094},
    {"SOUND04", 11025, 16, 1696}, {"SOUND05", 22050, 8, 1880},
};

// The game's font: glyphs for 0x20..0x7E and a placeholder at 0x7F.
constexpr int kGlyphCount = 96;
constexpr int kGlyphWidth = 16;
constexpr int kGlyphHeight = 16;
struct Glyph {
    uint8_t advance;
    uint16_t rows[kGlyphHeight];  // bit x set: ink in column x
};
const Glyph& glyph(char16_t code);

// A glyph advances one blank column past its right-most ink column; one
// with no ink, such as the space, by 4.
constexpr int glyphAdvance(int rightmostInk)
{
    return rightmostInk < 0 ? 4 : rightmostInk + 2;
}

// The font is drawn as one sheet of glyph cells, 16 to a row, code 0x20 at
// the top left; any index but 0 is ink.
constexpr int kFontSheetColumns = 16;
constexpr int kFontSheetWidth = kFontSheetColumns * kGlyphWidth;                  // 256
constexpr int kFontSheetHeight = kGlyphCount / kFontSheetColumns * kGlyphHeight;  // 96

// The icon is drawn at each of these sizes; the program carries the one of
// kIconSize pixels as 32-bit RGBA, for hosts that set a window icon.
constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256};
constexpr int kIconSize = 48;
struct IconImage {
    int size;
    const uint8_t* rgba;
};
const IconImage& iconImage();
