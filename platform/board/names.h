// Player names as the board takes them.
#pragma once

#include <string>
#include <string_view>

constexpr int kMaxNameCodePoints = 24;

// A name is 1..24 code points of valid UTF-8, with no control, format,
// surrogate, private-use or unassigned code point, and no space separator at
// either end. False with the reason, in words, for one that is not.
bool validName(std::string_view name, std::string& why);
