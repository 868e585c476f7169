// The player's own keys. A map that misreads a line steers with the wrong
// key or leaves a key dead; one that changes a code breaks every recording.
#include <gtest/gtest.h>

#include <string>

#include "platform/desktop/host_words.h"
#include "platform/desktop/key_map.h"
#include "platform/desktop/key_table.h"

namespace {

// The name lookup handed to parseKeyMap. It makes the maps in these tests use browser key names,
// so a line says KeyA where a bare A is refused.
uint32_t browserName(std::string_view name)
{
    return usageForCode(name);
}

// Parses a map that is meant to be faultless. Each complaint becomes a test failure that does not
// stop the test, and the map is returned either way, so use it only for text without bad lines.
KeyMap mapOf(std::string_view text)
{
    std::vector<KeyMapComplaint> complaints;
    const KeyMap map = parseKeyMap(text, browserName, complaints);
    for (const KeyMapComplaint& c : complaints)
        ADD_FAILURE() << "line " << c.line << ": " << c.what;
    return map;
}

// Shows one action's keys as labels joined by commas, in stored order: KeyA and ArrowLeft come out
// as "A,Left". An entry whose line number is 0 was not set by the text and reads "default", which
// keeps it apart from an entry with keys.
std::string keysOf(const KeyMap& map, KeyRole role)
{
    const KeyMap::Entry& entry = map.entries[static_cast<size_t>(role)];
    if (!entry.line)
        return "default";
    std::string names;
    for (size_t i = 0; i < entry.count; ++i)
        names += (i ? "," : "") + keyLabel(entry.usages[i]);
    return names;
}

TEST(KeyMapLines, EachBadLineIsReportedByNumberAndChangesNothing)
{
    const struct {
        const char* line;
        const char* complaint;  // its start
    } cases[] = {
        {"jump = KeyA", "no action 'jump' (there are left, right, pause,"},
        {"Left = KeyA", "no action 'Left'"},
        {"left =", "left names no key"},
        {"left = KeyA,, KeyB", "left names no key between two commas (the comma key is Comma)"},
        {"left = KeyA, Sparkle", "no key 'Sparkle'"},
        {"left = A", "no key 'A'"},
        {"left = KeyA KeyB", "no key 'KeyA KeyB'"},
        {"left = KeyA, KeyB, KeyC, KeyD, KeyE, KeyF, KeyG, KeyH, KeyI", "left names more than 8 keys"},
        {"pause = Space, Escape", "'Escape' is screenshot's already, on line 2"},
        {"left", "not an 'action = keys' line"},
        {"[other]", "not an 'action = keys' line"},
    };
    for (const auto& c : cases) {
        const std::string text = std::string("# mine\nscreenshot = Escape\n") + c.line + "\n";
        std::vector<KeyMapComplaint> complaints;
        const KeyMap map = parseKeyMap(text, browserName, complaints);
        // This has to be an ASSERT, since the checks below index the first complaint.
        ASSERT_EQ(complaints.size(), 1u) << c.line;
        EXPECT_EQ(complaints[0].line, 3) << c.line;
        // rfind from position 0 can match only at the very start, so this tests a prefix and
        // leaves the rest of the message free.
        EXPECT_EQ(complaints[0].what.rfind(c.complaint, 0), 0u) << c.line << "\n  said: " << complaints[0].what;
        // The map must equal one parsed without the bad line. A line is therefore refused whole:
        // "left = KeyA, Sparkle" does not leave KeyA behind.
        EXPECT_TRUE(map == mapOf("# mine\nscreenshot = Escape\n")) << c.line;
    }
    std::vector<KeyMapComplaint> complaints;
    parseKeyMap("left = " + std::string(500, 'K') + "\n", browserName, complaints);
    ASSERT_EQ(complaints.size(), 1u);
    EXPECT_EQ(complaints[0].what, "the line is too long");
}

TEST(KeyMapLines, GoodLinesSetTheirActionAlone)
{
    // Also covers what the parser skips or tolerates: a [keys] heading, a ; comment, blank lines,
    // and spaces around names and commas.
    const KeyMap map = mapOf("[keys]\n"
                             "; comment\n"
                             "  left = KeyA , ArrowLeft,\n"
                             "right=KeyD,KeyD\n"
                             "pause = Space\n"
                             "pause = KeyP\n"
                             "volume-down = NumpadSubtract\n"
                             "\n");
    EXPECT_EQ(keysOf(map, KeyRole::Left), "A,Left") << "a comma at the end is no key";
    EXPECT_EQ(keysOf(map, KeyRole::Right), "D") << "a key named twice is one key";
    EXPECT_EQ(keysOf(map, KeyRole::Pause), "P") << "a later line replaces an earlier one";
    EXPECT_EQ(keysOf(map, KeyRole::VolumeDown), "Keypad -");
    EXPECT_EQ(keysOf(map, KeyRole::Mute), "default");
    EXPECT_EQ(map.entries[static_cast<size_t>(KeyRole::Left)].line, 3);
    // Once pause lets go of Space, Space is free for another action.
    EXPECT_EQ(keysOf(mapOf("pause = Space\npause = KeyP\nleft = Space\n"), KeyRole::Left), "Space");
}

// A key's meaning as code and action: 0xFF is a plain key.
struct MeaningCase {
    const char* key;   // KeyboardEvent.code
    uint8_t code;      // the code the handheld's table gives it
    bool paused;
    HostAction action;
    // The code the game should hear, or 0 when the host acts on the key.
    uint8_t gives;
};

// Looks up each case by both its usage and its table code, as keyMeaning needs the two. The map's
// text serves only the failure messages.
void expectMeanings(const KeyMap& map, std::initializer_list<MeaningCase> cases, const char* mapText)
{
    for (const MeaningCase& c : cases) {
        const KeyMeaning m = keyMeaning(map, usageForCode(c.key), c.code, c.paused);
        EXPECT_EQ(static_cast<int>(m.action), static_cast<int>(c.action))
            << c.key << (c.paused ? " paused" : "") << " under " << mapText;
        EXPECT_EQ(+m.code, +c.gives) << c.key << (c.paused ? " paused" : "") << " under " << mapText;
    }
}

TEST(KeyMapMeaning, WithoutLinesEveryKeyIsTheHandheldsOwn)
{
    const KeyMap none;
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop. The
    // usage stays fixed while the code changes, so with an empty map the code alone must decide.
    for (int code = 0; code < 256; ++code)
        for (const bool paused : {false, true}) {
            const KeyMeaning m = keyMeaning(none, 0x070004, static_cast<uint8_t>(code), paused);
            // Expected values come from hostActionFor itself: 0x51 keeps its code while playing,
            // but paused it becomes Quit with code 0. Code 0 is set to None without asking the
            // table.
            const HostAction action = code ? hostActionFor(static_cast<uint8_t>(code), paused) : HostAction::None;
            EXPECT_EQ(static_cast<int>(m.action), static_cast<int>(action)) << code;
            EXPECT_EQ(+m.code, action == HostAction::None ? code : 0) << code;
        }
}

TEST(KeyMapMeaning, MappedKeysGiveTheOriginalsCodesAndFreedKeysSteerNothing)
{
    using H = HostAction;
    const char* text = "left = KeyJ, Comma\npause = Space\nquit = KeyX\n";
    // A mapped key gives its action's code whatever its own is: KeyJ arrives as 0x4A and leaves as
    // 0x25. Setting a line drops that action's default keys, and those whose old code would still
    // do something must turn into 0xFF.
    expectMeanings(mapOf(text),
                   {
                       {"KeyJ", 0x4A, false, H::None, 0x25},
                       {"Comma", 0xBC, false, H::None, 0x25},
                       {"ArrowLeft", 0x25, false, H::None, 0xFF},   // left moved away from it
                       {"KeyA", 0x41, false, H::None, 0xFF},        // steered left by its code
                       {"KeyD", 0x44, false, H::None, 0x44},        // right has no line: still steers
                       {"ArrowRight", 0x27, false, H::None, 0x27},
                       {"Space", 0x20, false, H::Pause, 0},
                       {"Space", 0x20, true, H::Pause, 0},
                       {"Escape", 0x1B, false, H::None, 0xFF},      // no pause key now; 0x1B would steer right
                       {"KeyP", 0x50, false, H::None, 0x50},        // nor is P, which steers nothing anyway
                       {"KeyX", 0x58, true, H::Quit, 0},
                       {"KeyX", 0x58, false, H::None, 0x58},        // quit is for a paused game alone
                       {"KeyQ", 0x51, true, H::None, 0xFF},
                       {"KeyM", 0x4D, false, H::Mute, 0},           // the other actions keep their keys
                       {"F11", 0x7A, false, H::FullScreen, 0},
                   },
                   text);
    // A line may take a key from another action's defaults.
    const char* taking = "right = Escape\nquit = KeyZ\n";
    // Escape would pause by default, but the right line claims it, so it gives 0x27. Pause has no
    // line of its own and lives on through P.
    expectMeanings(mapOf(taking),
                   {
                       {"Escape", 0x1B, false, H::None, 0x27},
                       {"KeyP", 0x50, false, H::Pause, 0},
                       {"KeyZ", 0x5A, false, H::None, 0xFF},       // would steer left playing
                       {"KeyZ", 0x5A, true, H::Quit, 0},
                       {"KeyD", 0x44, false, H::None, 0xFF},
                       {"KeyA", 0x41, false, H::None, 0x41},
                   },
                   taking);
}

// The label is the first key that still works for the action. With "left = Escape" the pause label
// moves on to P; once left has taken Escape, P and Pause, none remains and that half of the
// sentence is dropped.
TEST(KeyMapWords, LabelsNameTheKeysThatWorkNow)
{
    const struct {
        const char* map;
        const char* paused;
    } cases[] = {
        {"", "Paused\nEsc to play on, Q to quit"},
        {"pause = Space, KeyP\nquit = KeyX", "Paused\nSpace to play on, X to quit"},
        {"left = Escape", "Paused\nP to play on, Q to quit"},
        {"left = Escape, KeyP, Pause", "Paused\nQ to quit"},
        {"quit = Numpad0\npause = Numpad1", "Paused\nKeypad 1 to play on, Keypad 0 to quit"},
        {"left = KeyQ", "Paused\nEsc to play on"},
    };
    for (const auto& c : cases) {
        const KeyMap map = mapOf(c.map);
        EXPECT_EQ(pausedWords(keyLabelFor(map, KeyRole::Pause), keyLabelFor(map, KeyRole::Quit)), c.paused) << c.map;
    }
    EXPECT_EQ(keyLabel(usageForCode("Digit1")), "1");
    EXPECT_EQ(keyLabel(usageForCode("Minus")), "-");
    EXPECT_EQ(keyLabel(usageForCode("ShiftLeft")), "ShiftLeft");
    // The fallback label shows the low byte of the usage, so 0x07009C reads 0x9C.
    EXPECT_EQ(keyLabel(0x07009C), "key 0x9C") << "a place browsers have no name for";
}

}  // namespace
