#include "platform/sdl/settings.h"

#include <ini.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "platform/desktop/file_writes.h"
#include "platform/desktop/small_file.h"
#include "platform/desktop/xdg_dirs.h"
#include "platform/sdl/keymap.h"
#include "replay/script.h"

namespace {

// A settings file is a few hundred bytes. One past this is refused whole,
// never cut: a save would lose what lies beyond.
constexpr size_t kReadLimit = 1024 * 1024;
// A file that is no settings file at all (a picture, say) costs a screenful
// at the most, not a line for each of its lines.
constexpr int kMostComplaints = 20;

enum Key : int { kFullScreen, kScale, kVolume, kMute, kPauseOnFocusLoss, kConfirmTap, kMarks };

struct KeyInfo {
    const char* name;
    const char* comment;  // written above the key in a new file
};

const KeyInfo kKeys[SettingsFile::kKeyCount] = {
    {"fullscreen", "Start in full screen: true or false (F11 switches while playing)."},
    {"scale", "The window's picture scale, 1 to 16, or auto for the largest that fits."},
    {"volume", "Sound volume in per cent, 0 to 100 (- and = step it while playing)."},
    {"mute", "Whether the sound is off: true or false (M while playing)."},
    {"pause-on-focus-loss", "Pause when the window loses the keyboard focus: true or false."},
    {"confirm-tap", "A click on the picture ends a game only when a second follows: true or false."},
    {"marks", "A mark on every creature in play, one shape to each colour: on or off."},
};

std::string trim(std::string_view s)
{
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(first, last - first + 1));
}

bool parseBool(const std::string& value, bool& out)
{
    static const char* const kTrue[] = {"true", "yes", "on", "1"};
    static const char* const kFalse[] = {"false", "no", "off", "0"};
    for (const char* word : kTrue)
        if (strcasecmp(value.c_str(), word) == 0)
            return out = true, true;
    for (const char* word : kFalse)
        if (strcasecmp(value.c_str(), word) == 0)
            return out = false, true;
    return false;
}

bool parseNumber(const std::string& value, int low, int high, int& out)
{
    int n = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (value.empty() || value[0] == '-' || error != std::errc() || end != value.data() + value.size() || n < low ||
        n > high)
        return false;
    out = n;
    return true;
}

std::string valueText(const Settings& s, int key)
{
    switch (key) {
    case kFullScreen:
        return s.fullScreen ? "true" : "false";
    case kScale:
        return s.scale == 0 ? "auto" : std::to_string(s.scale);
    case kVolume:
        return std::to_string(s.volume);
    case kMute:
        return s.mute ? "true" : "false";
    case kPauseOnFocusLoss:
        return s.pauseOnFocusLoss ? "true" : "false";
    case kMarks:
        return s.marks ? "on" : "off";
    default:
        return s.confirmTap ? "true" : "false";
    }
}

// What one run of the parser sees and gathers. libinih hands over lines as
// key and value; the reader below feeds it the text a line at a time, so the
// handler always knows the line it is called for.
struct Reading {
    const std::string* text = nullptr;
    size_t at = 0;
    int line = 0;  // 1-based number of the line the parser works on
    bool handled = false;
    bool tooLong = false;
    std::string raw;  // that line, as written
    Settings settings;
    std::array<int, SettingsFile::kKeyCount> lineOf{};
    BoardSettings board;
    int firstSection = -1;  // 0-based
    std::vector<std::string>* complaints = nullptr;
    const std::string* path = nullptr;
    int said = 0;
    int unsaid = 0;  // complaints past the most that are shown

    void complain(const std::string& what)
    {
        if (said == kMostComplaints) {
            ++unsaid;
            return;
        }
        ++said;
        complaints->push_back("wobblix: " + *path + ":" + std::to_string(line) + ": " + what + "; ignored");
    }

    // Judges the line just finished: a line no handler call took must be
    // blank, a comment or a section header.
    void finishLine()
    {
        if (line == 0 || handled || tooLong)
            return;
        const std::string t = trim(raw);
        if (t.empty() || t[0] == '#' || t[0] == ';')
            return;
        if (const size_t close = t.find(']'); t.front() == '[' && close != std::string::npos) {
            if (firstSection < 0)
                firstSection = line - 1;
            // The name as the parser takes it, spaces and all.
            if (const std::string name = t.substr(1, close - 1); name != "board" && name != "keys")
                complain("unknown section '" + shown(t.substr(0, close + 1)) + "'");
            return;
        }
        complain("not a 'key = value' line");
    }
};

char* readLine(char* out, int size, void* stream)
{
    auto& r = *static_cast<Reading*>(stream);
    r.finishLine();
    if (r.at >= r.text->size())
        return nullptr;
    const size_t end = r.text->find('\n', r.at);
    const size_t next = end == std::string::npos ? r.text->size() : end + 1;
    r.raw = r.text->substr(r.at, next - r.at);
    r.at = next;
    ++r.line;
    r.handled = false;
    r.tooLong = r.raw.size() + 1 > static_cast<size_t>(size);
    if (r.tooLong) {
        r.complain("the line is too long");
        out[0] = '\0';  // read as blank
        return out;
    }
    // Leading blanks are dropped here, so an indented line is a line of its
    // own and never read as the continuation of the value above it.
    const std::string_view line = std::string_view(r.raw).substr(std::min(r.raw.find_first_not_of(" \t"), r.raw.size()));
    std::memcpy(out, line.data(), line.size());
    out[line.size()] = '\0';
    return out;
}

// A key of the [board] or [keys] section; those of an unknown section were
// complained of at its header.
void takeSectionValue(Reading& r, const std::string& section, const std::string& key, std::string value)
{
    if (section == "keys") {
        std::vector<KeyMapComplaint> bad;
        addKeyEntry(r.settings.keys, key, value, r.line, usageForKeyName, bad);
        for (const KeyMapComplaint& c : bad)
            r.complain(c.what);
        return;
    }
    if (section != "board")
        return;
    if (key == "url")
        r.board.url = std::move(value);
    else if (key == "name")
        r.board.name = std::move(value);
    else
        r.complain("unknown setting '" + shown(key) + "' in [board]");
}

int takeValue(void* user, const char* section, const char* name, const char* rawValue)
{
    auto& r = *static_cast<Reading*>(user);
    r.handled = true;
    const std::string key = name;
    const std::string value = trim(rawValue);
    if (key.empty()) {
        r.complain("not a 'key = value' line");
        return 1;
    }
    if (*section) {
        takeSectionValue(r, section, key, value);
        return 1;
    }
    int index = -1;
    for (size_t i = 0; i < SettingsFile::kKeyCount; ++i)
        if (key == kKeys[i].name)
            index = static_cast<int>(i);
    if (index < 0) {
        r.complain("unknown setting '" + shown(key) + "'");
        return 1;
    }
    bool ok = false;
    Settings& s = r.settings;
    switch (index) {
    case kFullScreen:
        ok = parseBool(value, s.fullScreen);
        break;
    case kScale:
        if (strcasecmp(value.c_str(), "auto") == 0 || value == "0") {
            s.scale = 0;
            ok = true;
        } else {
            ok = parseNumber(value, 1, 16, s.scale);
        }
        break;
    case kVolume:
        ok = parseNumber(value, 0, 100, s.volume);
        break;
    case kMute:
        ok = parseBool(value, s.mute);
        break;
    case kPauseOnFocusLoss:
        ok = parseBool(value, s.pauseOnFocusLoss);
        break;
    case kConfirmTap:
        ok = parseBool(value, s.confirmTap);
        break;
    case kMarks:
        ok = parseBool(value, s.marks);
        break;
    }
    if (!ok) {
        const char* wanted = index == kScale    ? "a whole number from 1 to 16, or auto"
                             : index == kVolume ? "a whole number from 0 to 100"
                             : index == kMarks  ? "on or off"
                                                : "true or false";
        r.complain(key + " is " + wanted + ", not '" + shown(value) + "'");
    }
    // The line is where a save puts the key's value, a good one or not.
    r.lineOf[static_cast<size_t>(index)] = r.line - 1;
    return 1;
}

// Where a key the file lacks goes when the file has sections: after the last
// of the game's keys, or else just above the first section and the comment
// lines that head it.
int insertionLine(const std::vector<std::string>& lines, const std::array<int, SettingsFile::kKeyCount>& lineOf,
                  int firstSection)
{
    int last = -1;
    for (const int line : lineOf)
        last = std::max(last, line);
    if (last >= 0)
        return last + 1;
    int at = firstSection;
    while (at > 0) {
        const std::string t = trim(lines[static_cast<size_t>(at - 1)]);
        if (t.empty() || (t[0] != '#' && t[0] != ';'))
            break;
        --at;
    }
    return at;
}

// Lines without their '\n'; a CR before it stays with its line.
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            lines.push_back(text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// A key's line with another value. The value is found as the parser finds
// it: after the first '=' or ':', up to a ';' that follows a blank. All
// around it (the key as written, the spacing, an inline comment, a CR) stays.
std::string withValue(const std::string& line, const std::string& value)
{
    const size_t end = !line.empty() && line.back() == '\r' ? line.size() - 1 : line.size();
    size_t separator = 0;
    while (separator < end && line[separator] != '=' && line[separator] != ':')
        ++separator;
    size_t first = separator + 1;
    while (first < end && isBlank(line[first]))
        ++first;
    size_t last = first;
    for (bool afterBlank = false; last < end && !(afterBlank && line[last] == ';'); ++last)
        afterBlank = isBlank(line[last]);
    while (last > first && isBlank(line[last - 1]))
        --last;
    // "volume =" gets its value after a space, as a new line would.
    const char* gap = first == last && first == separator + 1 ? " " : "";
    return line.substr(0, first) + gap + value + line.substr(last);
}

// The file's text as the parser reads it; `complaints` gets a line for each
// fault.
Reading parse(const std::string& text, const std::string& path, std::vector<std::string>& complaints)
{
    Reading reading;
    reading.text = &text;
    reading.lineOf.fill(-1);
    reading.complaints = &complaints;
    reading.path = &path;
    ini_parse_stream(readLine, &reading, takeValue, &reading);
    if (reading.unsaid > 0)
        complaints.push_back("wobblix: " + path + ": " + std::to_string(reading.unsaid) + " more bad " +
                             (reading.unsaid == 1 ? "line" : "lines") + "; ignored");
    reading.text = nullptr;
    reading.complaints = nullptr;
    return reading;
}

// Each key's line, or nothing for a key the text lacks.
std::array<std::optional<std::string>, SettingsFile::kKeyCount> keyLines(const Reading& reading,
                                                                         const std::vector<std::string>& lines)
{
    std::array<std::optional<std::string>, SettingsFile::kKeyCount> out;
    for (size_t i = 0; i < SettingsFile::kKeyCount; ++i)
        if (reading.lineOf[i] >= 0)
            out[i] = lines[static_cast<size_t>(reading.lineOf[i])];
    return out;
}

std::string tooLarge(const std::string& path)
{
    return path + " is larger than " + std::to_string(kReadLimit / 1024 / 1024) +
           " MiB, too large for a settings file";
}

// A file of our own for a player who has none: every key, with its comment.
std::string newFileText(const std::array<std::string, SettingsFile::kKeyCount>& values)
{
    std::string text = "# Wobblix settings: one \"key = value\" a line; a line that starts with # or ; is a comment.\n"
                       "# The game writes this file when a setting changes while playing, keeping what\n"
                       "# you wrote; an option on the command line wins over it for one run.\n";
    for (size_t i = 0; i < SettingsFile::kKeyCount; ++i)
        text += std::string("\n# ") + kKeys[i].comment + "\n" + kKeys[i].name + " = " + values[i] + "\n";
    text += "\n"
            "# Your own keys, by where they sit (wobblix --help lists the actions and the\n"
            "# names): a line replaces that action's keys.\n"
            "# [keys]\n"
            "# left = A, Left\n"
            "# right = D, Right\n"
            "# pause = Space\n"
            "\n"
            "# Where wobblix --post sends a replay, and the name it goes under there (its\n"
            "# --board and --name win over these). Nothing is posted unless you ask.\n"
            "# [board]\n"
            "# url = https://board.example\n"
            "# name = Your name\n";
    return text;
}

}  // namespace

SettingsFile::SettingsFile(std::string path) : path_(std::move(path)) {}

std::string SettingsFile::defaultPath()
{
    const std::string base = xdgFolder("XDG_CONFIG_HOME", ".config");
    return base.empty() ? base : base + "/wobblix/settings.ini";
}

Settings SettingsFile::load(std::vector<std::string>& complaints)
{
    known_ = {};
    seen_ = {};
    board_ = {};
    if (path_.empty())
        return {};
    // A pipe planted at the file's place cannot stall start-up.
    std::string text;
    if (const int error = readSmallFile(path_, kReadLimit, text)) {
        if (error != ENOENT)
            complaints.push_back("wobblix: cannot read " + path_ + ": " + std::strerror(error) +
                                 "; using the defaults");
        return {};
    }
    if (text.size() > kReadLimit) {
        complaints.push_back("wobblix: " + tooLarge(path_) + "; using the defaults");
        return {};
    }
    const Reading reading = parse(text, path_, complaints);
    known_ = reading.settings;
    seen_ = keyLines(reading, splitLines(text));
    board_ = reading.board;
    return reading.settings;
}

bool SettingsFile::save(const Settings& settings, std::string& error)
{
    if (path_.empty()) {
        error = "no settings file";
        return false;
    }
    std::array<std::string, kKeyCount> values;
    std::array<bool, kKeyCount> changed{};
    bool any = false;
    for (size_t i = 0; i < kKeyCount; ++i) {
        values[i] = valueText(settings, static_cast<int>(i));
        changed[i] = values[i] != valueText(known_, static_cast<int>(i));
        any = any || changed[i];
    }
    if (!any)
        return true;

    // Read again: the player may have edited the file since the game read it.
    std::string text;
    const int readError = readSmallFile(path_, kReadLimit, text);
    if (readError == 0 && text.size() > kReadLimit) {
        error = tooLarge(path_) + ", so it is left as it is";
        return false;
    }
    if (readError != 0 && readError != ENOENT) {
        error = "cannot read " + path_ + ": " + std::strerror(readError) + ", so it is left as it is";
        return false;
    }
    std::vector<std::string> ignored;
    bool write = false;
    if (readError == ENOENT) {
        // A key the player left alone has its default, as the missing file says.
        for (size_t i = 0; i < kKeyCount; ++i)
            if (!changed[i])
                values[i] = valueText(Settings{}, static_cast<int>(i));
        text = newFileText(values);
        write = true;
    } else {
        const Reading now = parse(text, path_, ignored);
        std::vector<std::string> lines = splitLines(text);
        const auto current = keyLines(now, lines);
        // A line added follows the file's own line ends.
        const char* ending = !lines.empty() && !lines[0].empty() && lines[0].back() == '\r' ? "\r" : "";
        auto lineOf = now.lineOf;
        int firstSection = now.firstSection;
        for (size_t i = 0; i < kKeyCount; ++i) {
            // A line the player edited since the last load or save is theirs.
            if (!changed[i] || current[i] != seen_[i])
                continue;
            if (lineOf[i] >= 0) {
                std::string& line = lines[static_cast<size_t>(lineOf[i])];
                line = withValue(line, values[i]);
            } else if (values[i] == valueText(Settings{}, static_cast<int>(i))) {
                continue;  // a key the file leaves out has its default already
            } else if (firstSection < 0) {
                lines.push_back(std::string(kKeys[i].name) + " = " + values[i] + ending);
                lineOf[i] = static_cast<int>(lines.size()) - 1;
            } else {
                // Below a section header the key would be the section's.
                const int at = insertionLine(lines, lineOf, firstSection);
                lines.insert(lines.begin() + at, std::string(kKeys[i].name) + " = " + values[i] + ending);
                lineOf[i] = at;
                ++firstSection;
            }
            write = true;
        }
        if (write) {
            text.clear();
            for (const std::string& line : lines)
                text += line + "\n";
        }
    }
    if (write && !replaceFileAtomically(path_, text, error))
        return false;
    known_ = settings;
    seen_ = keyLines(parse(text, path_, ignored), splitLines(text));
    return true;
}
