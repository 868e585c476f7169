// What a desktop keyboard's keys mean to the game: the handheld's virtual-key
// codes. One table for every host with a keyboard. A key's place is its USB
// HID usage (page << 16 | id): SDL's scancodes are those numbers on the
// keyboard page, and a browser's KeyboardEvent.code names them one for one.
//
// The game judges codes alone (0x25 and 0x27 steer, and so does every code
// whose low three bits are 1..4), so the codes follow the platform's standard
// key numbering wherever it has one.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

struct KeyPlace {
    uint32_t usage;
    const char* code;    // its KeyboardEvent.code, or nullptr where browsers have none
    uint8_t virtualKey;  // 0 for a key whose code follows what it types
};

// Every place the table knows, letters, digits and punctuation included.
std::span<const KeyPlace> keyPlaces();
// The usage a KeyboardEvent.code names, or 0.
uint32_t usageForCode(std::string_view code);

// The code of a key.
// typed: the character the key types under the player's layout, or 0 for a
//   key that types none (arrows, function keys, modifiers, the numpad).
// layoutUsage: for a key that types none, the place the layout gives it (the
//   same as its place unless the layout moves keys about).
// placeUsage: where the key sits on the keyboard.
// Letters, digits and punctuation follow the layout (the key labelled A is
// 0x41 wherever it sits); a character with no code of its own falls back to
// the letter or digit at the key's place, so a non-Latin layout still has
// letters. 0 for a key the platform has no code for.
uint8_t virtualKeyOf(char32_t typed, uint32_t layoutUsage, uint32_t placeUsage);
