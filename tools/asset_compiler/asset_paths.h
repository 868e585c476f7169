// Where each file of the catalogue lies in an assets folder, relative to it.
#pragma once

#include <cstdio>
#include <string>

#include "render/assets.h"

// Builds paths relative to the assets folder from an id, a size or a sound's table entry; numbered
// names end in a hyphen and two digits, and the asset compiler's expectCount relies on that last
// hyphen to find files of one kind.
inline std::string picturePath(int id)
{
    char name[32];
    std::snprintf(name, sizeof name, "pictures/picture-%02d.png", id);
    return name;
}

inline std::string spritePath(int id)
{
    char name[32];
    std::snprintf(name, sizeof name, "sprites/sprite-%02d.png", id);
    return name;
}

inline std::string markPath(int colour)
{
    char name[32];
    std::snprintf(name, sizeof name, "marks/mark-%02d.png", colour);
    return name;
}

inline std::string soundPath(int index)
{
    // `index` must be a valid entry of kSoundFormats.
    return std::string("sounds/") + kSoundFormats[index].name + ".wav";
}

inline std::string iconPath(int size)
{
    return "icon/icon-" + std::to_string(size) + ".png";
}

constexpr const char* kFontPath = "font/font.png";
