/*
 * Reads the player's key lines into a map from roles to keys, and answers what a pressed key means
 * under that map. Each line is checked whole before it is stored, and a bad one adds a complaint
 * without stopping the rest. A key press is judged first by the player's lines, by usage, and then
 * by the default host keys, by code; what is left goes to the game. A role's entry counts as set
 * when its line number is not 0, and a set entry replaces that role's defaults. The labels follow
 * the same rules, so the words on screen name keys that work.
 */
#include "platform/desktop/key_map.h"

#include "platform/desktop/key_table.h"
#include "replay/script.h"
#include "shell/screens.h"

namespace {

struct RoleInfo {
    const char* name;
    HostAction action;  // None for the two that steer
};

// Indexed by the role's value, so the rows must stay in the order of KeyRole.
constexpr RoleInfo kRoles[kKeyRoleCount] = {
    {"left", HostAction::None},           {"right", HostAction::None},
    {"pause", HostAction::Pause},         {"mute", HostAction::Mute},
    {"volume-down", HostAction::VolumeDown}, {"volume-up", HostAction::VolumeUp},
    {"fullscreen", HostAction::FullScreen}, {"screenshot", HostAction::Screenshot},
    {"quit", HostAction::Quit},
};

constexpr uint32_t kKeyboard = 0x070000;

// The default keys by their usual places, in the order the words name them.
// The host keys themselves are judged by code (host_keys), so a layout that
// moves P moves the pause key with it; this table only names them.
struct DefaultKey {
    KeyRole role;
    uint32_t usage;
};
// For a role with several keys the order matters: keyLabelFor names the first one that no line has
// taken.
constexpr DefaultKey kDefaults[] = {
    {KeyRole::Left, kKeyboard | 0x50},        {KeyRole::Right, kKeyboard | 0x4F},
    {KeyRole::Pause, kKeyboard | 0x29},       {KeyRole::Pause, kKeyboard | 0x13},
    {KeyRole::Pause, kKeyboard | 0x48},       {KeyRole::Mute, kKeyboard | 0x10},
    {KeyRole::VolumeDown, kKeyboard | 0x2D},  {KeyRole::VolumeDown, kKeyboard | 0x56},
    {KeyRole::VolumeUp, kKeyboard | 0x2E},    {KeyRole::VolumeUp, kKeyboard | 0x57},
    {KeyRole::FullScreen, kKeyboard | 0x44},  {KeyRole::Screenshot, kKeyboard | 0x45},
    {KeyRole::Quit, kKeyboard | 0x14},
};

// Names that say more than the browser's code for the key.
struct Label {
    const char* code;
    const char* label;
};
constexpr Label kLabels[] = {
    {"Escape", "Esc"},      {"ArrowLeft", "Left"},       {"ArrowRight", "Right"},
    {"ArrowUp", "Up"},      {"ArrowDown", "Down"},       {"Minus", "-"},
    {"Equal", "="},         {"BracketLeft", "["},        {"BracketRight", "]"},
    {"Backslash", "\\"},    {"Semicolon", ";"},          {"Quote", "'"},
    {"Backquote", "`"},     {"Comma", ","},              {"Period", "."},
    {"Slash", "/"},         {"NumpadSubtract", "Keypad -"}, {"NumpadAdd", "Keypad +"},
    {"NumpadMultiply", "Keypad *"}, {"NumpadDivide", "Keypad /"}, {"NumpadDecimal", "Keypad ."},
    {"NumpadEnter", "Keypad Enter"},
};

// Gives an empty view for text that is all blanks. The result points into the caller's text and is
// valid only as long as that is.
std::string_view trimmed(std::string_view s)
{
    const size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

const KeyMap::Entry& entryOf(const KeyMap& map, KeyRole role)
{
    return map.entries[static_cast<size_t>(role)];
}

// Only the first `count` usages are looked at; the places after them hold no key.
bool names(const KeyMap::Entry& entry, uint32_t usage)
{
    for (size_t i = 0; i < entry.count; ++i)
        if (entry.usages[i] == usage)
            return true;
    return false;
}

// The role whose line names the key, or -1.
int namedBy(const KeyMap& map, uint32_t usage)
{
    // At most one role can match in a map filled by addKeyEntry, which refuses a key that another
    // role's line has.
    for (size_t r = 0; r < kKeyRoleCount; ++r)
        if (map.entries[r].line && names(map.entries[r], usage))
            return static_cast<int>(r);
    return -1;
}

// A key whose action is elsewhere, or is not for now.
uint8_t plainCode(uint8_t code)
{
    // A steering code is swapped for the plain one so that the key still arrives as a key but
    // moves nothing. 0, for no code, stays 0.
    return code != 0 && (isLeftKey(code) || isRightKey(code)) ? kPlainKeyCode : code;
}

// A key that is the game's by default: its own code, unless a line moved the
// direction it steers to other keys.
uint8_t gameCode(const KeyMap& map, uint8_t code)
{
    if (code == 0)
        return 0;
    // The two directions are judged apart: a line for left alone leaves the default right keys
    // steering.
    if ((entryOf(map, KeyRole::Left).line && isLeftKey(code)) || (entryOf(map, KeyRole::Right).line && isRightKey(code)))
        return kPlainKeyCode;
    return code;
}

// As the player wrote it, escaped, and cut when long.
std::string quoted(std::string_view s)
{
    return "'" + shown(s) + "'";
}

}  // namespace

const char* keyRoleName(KeyRole role)
{
    return kRoles[static_cast<size_t>(role)].name;
}

bool keyRoleNamed(std::string_view name, KeyRole& role)
{
    for (size_t r = 0; r < kKeyRoleCount; ++r)
        if (name == kRoles[r].name) {
            role = static_cast<KeyRole>(r);
            return true;
        }
    return false;
}

// Fills a local entry and stores it only once every key has passed, so a refused line leaves the
// map as it was, with any earlier line for the role still in force. `line` must not be 0, which
// marks a role without a line.
bool addKeyEntry(KeyMap& map, std::string_view action, std::string_view keys, int line, KeyNamer namer,
                 std::vector<KeyMapComplaint>& complaints)
{
    auto bad = [&](std::string what) {
        complaints.push_back(KeyMapComplaint{line, std::move(what)});
        return false;
    };
    KeyRole role{};
    action = trimmed(action);
    if (!keyRoleNamed(action, role)) {
        std::string known;
        for (const RoleInfo& info : kRoles)
            known += (known.empty() ? "" : ", ") + std::string(info.name);
        return bad("no action " + quoted(action) + " (there are " + known + ")");
    }
    KeyMap::Entry entry;
    entry.line = line;
    // The `<=` gives empty text one turn, which ends in a complaint. It also lets "A," reach an
    // empty last name and stop there with A kept, while "A,,B" is refused at the second comma.
    for (size_t at = 0; at <= keys.size();) {
        const size_t comma = std::min(keys.find(',', at), keys.size());
        const std::string_view name = trimmed(keys.substr(at, comma - at));
        at = comma + 1;
        if (name.empty()) {
            if (comma == keys.size() && entry.count > 0)
                break;  // a comma at the end
            return bad(std::string(action) + " names no key" + (keys.find(',') != std::string_view::npos
                                                                    ? " between two commas (the comma key is Comma)"
                                                                    : ""));
        }
        const uint32_t usage = namer(name);
        if (usage == 0)
            return bad("no key " + quoted(name));
        // The same role may name its key again, since a later line replaces its earlier one.
        const int owner = namedBy(map, usage);
        if (owner >= 0 && owner != static_cast<int>(role))
            return bad(quoted(name) + " is " + kRoles[static_cast<size_t>(owner)].name + "'s already, on line " +
                       std::to_string(map.entries[static_cast<size_t>(owner)].line));
        // Checked before the limit, so repeating a key in a full entry is no error.
        if (names(entry, usage))
            continue;
        if (entry.count == kKeysPerRole)
            return bad(std::string(action) + " names more than " + std::to_string(kKeysPerRole) + " keys");
        entry.usages[entry.count++] = usage;
    }
    map.entries[static_cast<size_t>(role)] = entry;
    return true;
}

KeyMap parseKeyMap(std::string_view text, KeyNamer namer, std::vector<KeyMapComplaint>& complaints)
{
    // Far longer than any line of key names; a longer one is not one.
    constexpr size_t kLongestLine = 400;
    KeyMap map;
    int line = 0;
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size());
        const std::string_view raw = text.substr(0, end);
        // The last line may lack a newline; then `end` is already the size, and stepping past it
        // would overrun the view.
        text.remove_prefix(std::min(end + 1, text.size()));
        // Skipped lines count too, so complaints carry the line number of the text, and the first
        // line is 1, never 0.
        ++line;
        const std::string_view t = trimmed(raw);
        if (t.empty() || t[0] == '#' || t[0] == ';' || t == "[keys]")
            continue;
        // The first '=' divides the line; a later one belongs to the key names.
        const size_t equals = t.find('=');
        if (raw.size() > kLongestLine)
            complaints.push_back(KeyMapComplaint{line, "the line is too long"});
        else if (equals == std::string_view::npos)
            complaints.push_back(KeyMapComplaint{line, "not an 'action = keys' line"});
        else
            addKeyEntry(map, t.substr(0, equals), t.substr(equals + 1), line, namer, complaints);
    }
    return map;
}

// The result is either a host action with code 0, which gives the game nothing, or None with the
// code the game should see. A usage of 0 skips the player's lines, and a code of 0 skips the
// default host keys.
KeyMeaning keyMeaning(const KeyMap& map, uint32_t usage, uint8_t code, bool paused)
{
    if (const int role = usage ? namedBy(map, usage) : -1; role >= 0) {
        switch (static_cast<KeyRole>(role)) {
        case KeyRole::Left:
            // The game knows only codes, so a key chosen for steering takes the arrow's code in
            // place of its own.
            return {HostAction::None, 0x25};
        case KeyRole::Right:
            return {HostAction::None, 0x27};
        case KeyRole::Quit:
            // Quit is for a paused game alone.
            if (!paused)
                return {HostAction::None, plainCode(code)};
            return {HostAction::Quit, 0};
        default:
            return {kRoles[static_cast<size_t>(role)].action, 0};
        }
    }
    const HostAction action = code ? hostActionFor(code, paused) : HostAction::None;
    if (action == HostAction::None)
        return {HostAction::None, gameCode(map, code)};
    // If a line gives pause to other keys, P (0x50) still comes out of hostActionFor as Pause;
    // this finds that line and hands P to the game as an ordinary key.
    for (size_t r = 0; r < kKeyRoleCount; ++r)
        if (kRoles[r].action == action && map.entries[r].line)
            // Its action moved to other keys: it steers nothing either.
            return {HostAction::None, plainCode(code)};
    return {action, 0};
}

std::string keyLabel(uint32_t usage)
{
    for (const KeyPlace& place : keyPlaces()) {
        if (place.usage != usage)
            continue;
        if (!place.code)
            break;
        const std::string_view code = place.code;
        for (const Label& label : kLabels)
            if (code == label.code)
                return label.label;
        // "KeyA" becomes "A" and "Digit7" becomes "7"; the length check keeps longer codes with
        // the same start from being cut.
        for (const std::string_view prefix : {"Key", "Digit"})
            if (code.size() == prefix.size() + 1 && code.substr(0, prefix.size()) == prefix)
                return std::string(code.substr(prefix.size()));
        if (code.size() == 7 && code.substr(0, 6) == "Numpad")
            return "Keypad " + std::string(code.substr(6));
        return std::string(code);
    }
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string hex;
    // The low 16 bits in hex without leading zeros: 0x070064 gives "key 0x64". Testing for an
    // empty string makes 0 come out as one digit.
    for (uint32_t v = usage & 0xFFFF; v || hex.empty(); v >>= 4)
        hex.insert(hex.begin(), kHex[v & 15]);
    return "key 0x" + hex;
}

std::string keyLabelFor(const KeyMap& map, KeyRole role)
{
    const KeyMap::Entry& entry = entryOf(map, role);
    if (entry.line)
        return entry.count ? keyLabel(entry.usages[0]) : std::string();
    // Defaults that a line gave to some role are passed over: with Esc taken, pause is named by P.
    // If none is left the label is empty, which pausedWords takes as no such key.
    for (const DefaultKey& key : kDefaults)
        if (key.role == role && namedBy(map, key.usage) < 0)
            return keyLabel(key.usage);
    return {};
}
