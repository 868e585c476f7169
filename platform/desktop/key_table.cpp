/*
 * Turns a key press into a virtual-key code from two constant tables, one listing keys by their
 * place on the keyboard and one listing characters by what they type. virtualKeyOf joins them: the
 * typed character decides first, then the layout's place for a key that types nothing, and last
 * the letter or digit at the physical place. The lookups are plain linear searches that take the
 * first match, and 0 or nullptr stands for no match. Nothing here changes at run time.
 */
#include "platform/desktop/key_table.h"

namespace {

// The usage page sits in the upper 16 bits, ready to be combined with an id below 0x10000: page
// 0x07 with id 0x04 gives 0x070004.
constexpr uint32_t kKeyboard = 0x070000;
constexpr uint32_t kConsumer = 0x0C0000;
constexpr uint32_t kDesktopControls = 0x010000;

// Each usage appears once, and so does each non-null name, so the order of rows does not affect a
// lookup. Virtual keys do repeat: both Enter keys give 0x0D, and left and right Shift both give
// 0x10. Punctuation places carry 0, because their code comes from the character typed; a nonzero
// value there would be returned as a fixed code for a key that types nothing.
constexpr KeyPlace kPlaces[] = {
    {kKeyboard | 0x04, "KeyA", 0x41},
    {kKeyboard | 0x05, "KeyB", 0x42},
    {kKeyboard | 0x06, "KeyC", 0x43},
    {kKeyboard | 0x07, "KeyD", 0x44},
    {kKeyboard | 0x08, "KeyE", 0x45},
    {kKeyboard | 0x09, "KeyF", 0x46},
    {kKeyboard | 0x0A, "KeyG", 0x47},
    {kKeyboard | 0x0B, "KeyH", 0x48},
    {kKeyboard | 0x0C, "KeyI", 0x49},
    {kKeyboard | 0x0D, "KeyJ", 0x4A},
    {kKeyboard | 0x0E, "KeyK", 0x4B},
    {kKeyboard | 0x0F, "KeyL", 0x4C},
    {kKeyboard | 0x10, "KeyM", 0x4D},
    {kKeyboard | 0x11, "KeyN", 0x4E},
    {kKeyboard | 0x12, "KeyO", 0x4F},
    {kKeyboard | 0x13, "KeyP", 0x50},
    {kKeyboard | 0x14, "KeyQ", 0x51},
    {kKeyboard | 0x15, "KeyR", 0x52},
    {kKeyboard | 0x16, "KeyS", 0x53},
    {kKeyboard | 0x17, "KeyT", 0x54},
    {kKeyboard | 0x18, "KeyU", 0x55},
    {kKeyboard | 0x19, "KeyV", 0x56},
    {kKeyboard | 0x1A, "KeyW", 0x57},
    {kKeyboard | 0x1B, "KeyX", 0x58},
    {kKeyboard | 0x1C, "KeyY", 0x59},
    {kKeyboard | 0x1D, "KeyZ", 0x5A},
    {kKeyboard | 0x1E, "Digit1", 0x31},
    {kKeyboard | 0x1F, "Digit2", 0x32},
    {kKeyboard | 0x20, "Digit3", 0x33},
    {kKeyboard | 0x21, "Digit4", 0x34},
    {kKeyboard | 0x22, "Digit5", 0x35},
    {kKeyboard | 0x23, "Digit6", 0x36},
    {kKeyboard | 0x24, "Digit7", 0x37},
    {kKeyboard | 0x25, "Digit8", 0x38},
    {kKeyboard | 0x26, "Digit9", 0x39},
    {kKeyboard | 0x27, "Digit0", 0x30},
    {kKeyboard | 0x28, "Enter", 0x0D},
    {kKeyboard | 0x29, "Escape", 0x1B},
    {kKeyboard | 0x2A, "Backspace", 0x08},
    {kKeyboard | 0x2B, "Tab", 0x09},
    {kKeyboard | 0x2C, "Space", 0x20},
    {kKeyboard | 0x2D, "Minus", 0},
    {kKeyboard | 0x2E, "Equal", 0},
    {kKeyboard | 0x2F, "BracketLeft", 0},
    {kKeyboard | 0x30, "BracketRight", 0},
    {kKeyboard | 0x31, "Backslash", 0},
    {kKeyboard | 0x32, "IntlHash", 0},
    {kKeyboard | 0x33, "Semicolon", 0},
    {kKeyboard | 0x34, "Quote", 0},
    {kKeyboard | 0x35, "Backquote", 0},
    {kKeyboard | 0x36, "Comma", 0},
    {kKeyboard | 0x37, "Period", 0},
    {kKeyboard | 0x38, "Slash", 0},
    {kKeyboard | 0x39, "CapsLock", 0x14},
    {kKeyboard | 0x3A, "F1", 0x70},
    {kKeyboard | 0x3B, "F2", 0x71},
    {kKeyboard | 0x3C, "F3", 0x72},
    {kKeyboard | 0x3D, "F4", 0x73},
    {kKeyboard | 0x3E, "F5", 0x74},
    {kKeyboard | 0x3F, "F6", 0x75},
    {kKeyboard | 0x40, "F7", 0x76},
    {kKeyboard | 0x41, "F8", 0x77},
    {kKeyboard | 0x42, "F9", 0x78},
    {kKeyboard | 0x43, "F10", 0x79},
    {kKeyboard | 0x44, "F11", 0x7A},
    {kKeyboard | 0x45, "F12", 0x7B},
    {kKeyboard | 0x46, "PrintScreen", 0x2C},
    {kKeyboard | 0x47, "ScrollLock", 0x91},
    {kKeyboard | 0x48, "Pause", 0x13},
    {kKeyboard | 0x49, "Insert", 0x2D},
    {kKeyboard | 0x4A, "Home", 0x24},
    {kKeyboard | 0x4B, "PageUp", 0x21},
    {kKeyboard | 0x4C, "Delete", 0x2E},
    {kKeyboard | 0x4D, "End", 0x23},
    {kKeyboard | 0x4E, "PageDown", 0x22},
    {kKeyboard | 0x4F, "ArrowRight", 0x27},
    {kKeyboard | 0x50, "ArrowLeft", 0x25},
    {kKeyboard | 0x51, "ArrowDown", 0x28},
    {kKeyboard | 0x52, "ArrowUp", 0x26},
    {kKeyboard | 0x53, "NumLock", 0x90},
    {kKeyboard | 0x54, "NumpadDivide", 0x6F},
    {kKeyboard | 0x55, "NumpadMultiply", 0x6A},
    {kKeyboard | 0x56, "NumpadSubtract", 0x6D},
    {kKeyboard | 0x57, "NumpadAdd", 0x6B},
    {kKeyboard | 0x58, "NumpadEnter", 0x0D},
    {kKeyboard | 0x59, "Numpad1", 0x61},
    {kKeyboard | 0x5A, "Numpad2", 0x62},
    {kKeyboard | 0x5B, "Numpad3", 0x63},
    {kKeyboard | 0x5C, "Numpad4", 0x64},
    {kKeyboard | 0x5D, "Numpad5", 0x65},
    {kKeyboard | 0x5E, "Numpad6", 0x66},
    {kKeyboard | 0x5F, "Numpad7", 0x67},
    {kKeyboard | 0x60, "Numpad8", 0x68},
    {kKeyboard | 0x61, "Numpad9", 0x69},
    {kKeyboard | 0x62, "Numpad0", 0x60},
    {kKeyboard | 0x63, "NumpadDecimal", 0x6E},
    {kKeyboard | 0x64, "IntlBackslash", 0},
    {kKeyboard | 0x65, "ContextMenu", 0x5D},
    {kKeyboard | 0x68, "F13", 0x7C},
    {kKeyboard | 0x69, "F14", 0x7D},
    {kKeyboard | 0x6A, "F15", 0x7E},
    {kKeyboard | 0x6B, "F16", 0x7F},
    {kKeyboard | 0x6C, "F17", 0x80},
    {kKeyboard | 0x6D, "F18", 0x81},
    {kKeyboard | 0x6E, "F19", 0x82},
    {kKeyboard | 0x6F, "F20", 0x83},
    {kKeyboard | 0x70, "F21", 0x84},
    {kKeyboard | 0x71, "F22", 0x85},
    {kKeyboard | 0x72, "F23", 0x86},
    {kKeyboard | 0x73, "F24", 0x87},
    {kKeyboard | 0x74, "Open", 0x2B},  // Execute
    {kKeyboard | 0x75, "Help", 0x2F},
    {kKeyboard | 0x77, "Select", 0x29},
    {kKeyboard | 0x7F, "AudioVolumeMute", 0xAD},
    {kKeyboard | 0x80, "AudioVolumeUp", 0xAF},
    {kKeyboard | 0x81, "AudioVolumeDown", 0xAE},
    {kKeyboard | 0x9C, nullptr, 0x0C},  // Clear
    {kKeyboard | 0x9E, nullptr, 0x0D},  // Return, the second one
    {kKeyboard | 0x9F, nullptr, 0x6C},  // Separator
    {kKeyboard | 0xDC, nullptr, 0x6E},  // the numpad's decimal key
    {kKeyboard | 0xE0, "ControlLeft", 0x11},
    {kKeyboard | 0xE1, "ShiftLeft", 0x10},
    {kKeyboard | 0xE2, "AltLeft", 0x12},
    {kKeyboard | 0xE3, "MetaLeft", 0x5B},
    {kKeyboard | 0xE4, "ControlRight", 0x11},
    {kKeyboard | 0xE5, "ShiftRight", 0x10},
    {kKeyboard | 0xE6, "AltRight", 0x12},
    {kKeyboard | 0xE7, "MetaRight", 0x5C},
    {kDesktopControls | 0x82, "Sleep", 0x5F},
    {kConsumer | 0xB5, "MediaTrackNext", 0xB0},
    {kConsumer | 0xB6, "MediaTrackPrevious", 0xB1},
    {kConsumer | 0xB7, "MediaStop", 0xB2},
    {kConsumer | 0xCD, "MediaPlayPause", 0xB3},
    {kConsumer | 0x183, "MediaSelect", 0xB5},
    {kConsumer | 0x18A, "LaunchMail", 0xB4},
    {kConsumer | 0x221, "BrowserSearch", 0xAA},
    {kConsumer | 0x223, "BrowserHome", 0xAC},
    {kConsumer | 0x224, "BrowserBack", 0xA6},
    {kConsumer | 0x225, "BrowserForward", 0xA7},
    {kConsumer | 0x226, "BrowserStop", 0xA9},
    {kConsumer | 0x227, "BrowserRefresh", 0xA8},
    {kConsumer | 0x22A, "BrowserFavorites", 0xAB},
};

// One typed character and the code of its key. Two characters of one key need a row each, as '='
// and '+' do, both giving 0xBB.
struct CharacterCode {
    char32_t typed;
    uint8_t code;
};

// Characters other than letters and digits, by the key that types them on
// the keyboard the numbering was made for.
constexpr CharacterCode kCharacters[] = {
    {U'\b', 0x08}, {U'\t', 0x09}, {U'\r', 0x0D}, {U'\x1B', 0x1B}, {U' ', 0x20}, {U'\x7F', 0x2E},
    {U';', 0xBA},  {U'=', 0xBB},  {U'+', 0xBB},  {U',', 0xBC},    {U'-', 0xBD}, {U'.', 0xBE},
    {U'/', 0xBF},  {U'`', 0xC0},  {U'[', 0xDB},  {U'\\', 0xDC},   {U']', 0xDD}, {U'\'', 0xDE},
};

// Finds the row for a usage, or nullptr when the usage is 0 or not listed. The pointer leads into
// the constant table, so it stays valid and the caller frees nothing.
const KeyPlace* placeOf(uint32_t usage)
{
    if (usage == 0)
        return nullptr;
    for (const KeyPlace& place : kPlaces)
        if (place.usage == usage)
            return &place;
    return nullptr;
}

// Maps a character to a code without regard to the key's place. Upper and lower case meet in one
// code: 'c' and 'C' are both 0x41 + 2 = 0x43. A character outside the ranges and the table, such
// as '!' or a Cyrillic letter, gives 0, which sends virtualKeyOf on to the key's place.
uint8_t characterCode(char32_t typed)
{
    if (typed >= U'a' && typed <= U'z')
        return static_cast<uint8_t>(0x41 + (typed - U'a'));
    if (typed >= U'A' && typed <= U'Z')
        return static_cast<uint8_t>(0x41 + (typed - U'A'));
    if (typed >= U'0' && typed <= U'9')
        return static_cast<uint8_t>(0x30 + (typed - U'0'));
    for (const CharacterCode& c : kCharacters)
        if (c.typed == typed)
            return c.code;
    return 0;
}

// True for the codes 0x30 to 0x39 and 0x41 to 0x5A only. Numpad digits (0x60 to 0x69) and the 0 of
// punctuation places do not count, and virtualKeyOf relies on both.
bool isLetterOrDigit(uint8_t code)
{
    return (code >= 0x30 && code <= 0x39) || (code >= 0x41 && code <= 0x5A);
}

}  // namespace

// The span views the constant table itself, so nothing is copied and it stays valid for the whole
// run.
std::span<const KeyPlace> keyPlaces()
{
    return kPlaces;
}

uint32_t usageForCode(std::string_view code)
{
    // Rows without a browser name are skipped before the comparison, since a string_view must not
    // be built from a null pointer. The match is exact, including case.
    for (const KeyPlace& place : kPlaces)
        if (place.code && code == place.code)
            return place.usage;
    return 0;
}

// Tries the sources in a fixed order. A key that types 'a' at the KeyQ place gives 0x41, because
// the character wins over the place. A Cyrillic letter at the KeyA place has no character code, so
// the place supplies 0x41. A left arrow types nothing, and its layout usage 0x070050 gives 0x25.
uint8_t virtualKeyOf(char32_t typed, uint32_t layoutUsage, uint32_t placeUsage)
{
    if (typed != 0) {
        if (const uint8_t code = characterCode(typed))
            return code;
    } else if (const KeyPlace* place = placeOf(layoutUsage); place && !isLetterOrDigit(place->virtualKey)) {
        // A layout place with code 0, such as Minus, has nothing to offer, so the physical place
        // is tried next.
        if (place->virtualKey)
            return place->virtualKey;
    }
    const KeyPlace* place = placeOf(placeUsage);
    // Only letters and digits are taken from the physical place. An unknown character typed at the
    // Semicolon place gives 0, and one typed at the F1 place does not turn into F1.
    return place && isLetterOrDigit(place->virtualKey) ? place->virtualKey : 0;
}
