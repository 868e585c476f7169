// The embedded bytes behind render/assets.h, generated from assets/ at build
// time by tools/asset_compiler.
#pragma once

#include <cstddef>
#include <cstdint>

#include "render/assets.h"

namespace assetdata {

extern const uint8_t* const pictures[kPictureCount];
extern const uint8_t* const sprites[kSpriteCount];
extern const uint8_t* const marks[kMarkCount];
extern const SoundAsset sounds[kSoundCount];
extern const Glyph glyphs[kGlyphCount];
extern const IconImage icon;

}  // namespace assetdata
