// F12: the window's picture, at the scale it is shown, as a PNG in the
// player's pictures folder.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// $XDG_PICTURES_DIR/Wobblix; else the pictures folder that
// $XDG_CONFIG_HOME/user-dirs.dirs (~/.config/user-dirs.dirs) names, as the
// desktop's own folders are set up; else ~/Pictures/Wobblix. Empty when no
// home is known.
std::string screenshotFolder();

// Wobblix-YYYY-MM-DD-hh-mm-ss.png in local time, with -2, -3 ... added when
// a picture of that name is already in the folder.
std::string screenshotPath(const std::string& folder, std::time_t when);

// The 240 x 296 window image (palette indices, top row first) through the
// 0xAARRGGBB lookup, each pixel `scale` x `scale`, as RGB rows.
std::vector<uint8_t> scaledPicture(const uint8_t* window, const uint32_t* lookup, int scale);

// All of the above. Answers the file written, or false with `error`.
bool saveScreenshot(const uint8_t* window, const uint32_t* lookup, int scale, std::string& path,
                    std::string& error);
