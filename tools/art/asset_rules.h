// Every rule an asset file can break, checked over an assets folder.
#pragma once

#include <string>
#include <vector>

namespace art {

// One line per violation, each starting with the file's path relative to
// `dir`; empty when every file is as the game needs it.
std::vector<std::string> checkAssets(const std::string& dir);

// How far a text in the game's font sheet advances, glyph by glyph as the
// game will lay it out.
int textAdvance(const std::vector<unsigned char>& sheet, int sheetWidth, const std::string& text);

}  // namespace art
