/*
 * Hands out pointers and references into the constant embedded tables, copying nothing; ids and
 * indexes must be in range, as only glyph codes are range-checked.
 */
#include "render/assets.h"

#include <cstring>

#include "render/asset_data.h"

const uint8_t* picture(int id)
{
    return assetdata::pictures[id];
}

const uint8_t* sprite(int id)
{
    return assetdata::sprites[id];
}

const uint8_t* mark(int colour)
{
    return assetdata::marks[colour];
}

const SoundAsset& soundAsset(int index)
{
    return assetdata::sounds[index];
}

const SoundAsset* findSound(const char* name)
{
    for (const SoundAsset& sound : assetdata::sounds)
        if (std::strcmp(sound.name, name) == 0)
            return &sound;
    return nullptr;
}

const Glyph& glyph(char16_t code)
{
    // 'A' (0x41) is entry 33; codes outside the range share the last entry, the placeholder.
    if (code < 0x20 || code > 0x7E)
        return assetdata::glyphs[kGlyphCount - 1];
    return assetdata::glyphs[code - 0x20];
}

const IconImage& iconImage()
{
    return assetdata::icon;
}
