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

struct SoundAsset {
    const char* name;      // "SOUND01" .. "SOUND05"
    const uint8_t* bytes;  // the complete RIFF WAVE file
    size_t size;
};
const SoundAsset& soundAsset(int index);  // 0..4
// nullptr for an unknown name.
const SoundAsset* findSound(const char* name);

// The game's font: glyphs for 0x20..0x7E and a placeholder at 0x7F.
constexpr int kGlyphCount = 96;
constexpr int kGlyphHeight = 16;
struct Glyph {
    uint8_t advance;
    uint16_t rows[kGlyphHeight];  // bit x set: ink in column x
};
const Glyph& glyph(char16_t code);

// The program icon as 32-bit RGBA, for hosts that set a window icon.
struct IconImage {
    int size;
    const uint8_t* rgba;
};
const IconImage& iconImage();
