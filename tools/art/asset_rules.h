// Every rule an asset file can break, checked over an assets folder.
#pragma once

#include <string>
#include <vector>

namespace art {

// One line per violation, each starting with the file's path relative to
// `dir`; empty when every file is as the game needs it.
std::vector<std::string> checkAssets(const std::string& dir);

// Advance of a text in the game's font sheet (cells of 16 x 16, codes
// 0x20..0x7F): right-most ink column + 2 per glyph, 4 for a blank one.
int textAdvance(const std::vector<unsigned char>& sheet, int sheetWidth, const std::string& text);

}  // namespace art
