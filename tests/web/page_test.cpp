// The web page's rules, natively: a key sent to the wrong place is a game
// that steers by itself, a page that swallows the browser's reload, or a
// pause that lets the game run on.
#include <gtest/gtest.h>

#include <string>

#include "platform/desktop/key_table.h"
#include "platform/web/page.h"

namespace {

enum Mod { None = 0, Ctrl = 1, Alt = 2, Meta = 4 };

// A key-down as glue.js passes it: the character typed (0 for a named key or
// the numpad) and the KeyboardEvent.code.
PageKey down(char32_t typed, const char* code, int mods = None, bool repeat = false)
{
    // The place comes from the same table the KeyTable test checks; a name it lacks gives usage 0,
    // and routing then has only the typed character to go by.
    return PageKey{true, repeat, typed, usageForCode(code), (mods & Ctrl) != 0, (mods & Alt) != 0, (mods & Meta) != 0};
}

// A release carries the same character, place and modifiers as its press, with repeat off.
PageKey up(char32_t typed, const char* code, int mods = None)
{
    PageKey key = down(typed, code, mods);
    key.down = false;
    return key;
}

// Turns a route into text so that a failed comparison prints all three fields. The names are
// indexed by the enum's value, so their order must follow KeyGoes.
std::string describe(const KeyRoute& r)
{
    static const char* const kGoes[] = {"Browser", "Game", "SystemKey", "Page", "Nowhere"};
    return std::string(kGoes[static_cast<int>(r.goes)]) + " code " + std::to_string(r.code) + " action " +
           std::to_string(static_cast<int>(r.action));
}

void expectRoute(const KeyRoute& got, KeyGoes goes, uint8_t code, HostAction action, const std::string& what)
{
    EXPECT_EQ(describe(got), describe(KeyRoute{goes, code, action})) << what;
}

// One key-down and the route it must get. `code` is what the game receives, and is 0 in the rows
// that go to the page, the browser or nowhere.
struct RouteCase {
    const char* what;
    PageKey key;
    bool paused;
    KeyGoes goes;
    uint8_t code;
    HostAction action;
};

TEST(PageKeys, RoutesEachKeyDown)
{
    using G = KeyGoes;
    using H = HostAction;
    // A typed Latin letter wins over the key's place: 'a' on KeyQ gives 0x41, not 0x51. A Cyrillic
    // letter, a shifted digit or no character at all falls back to the place, so KeyA still gives
    // 0x41. Ctrl alone is a game key, but Ctrl with a letter is the browser's. While paused, game
    // keys go nowhere, browser keys still pass, and Q turns from a letter into Quit.
    const RouteCase cases[] = {
        {"left arrow", down(0, "ArrowLeft"), false, G::Game, 0x25, H::None},
        {"right arrow", down(0, "ArrowRight"), false, G::Game, 0x27, H::None},
        {"space", down(U' ', "Space"), false, G::Game, 0x20, H::None},
        {"enter", down(0, "Enter"), false, G::Game, 0x0D, H::None},
        {"a letter", down(U'a', "KeyA"), false, G::Game, 0x41, H::None},
        {"a letter with Shift", down(U'A', "KeyA"), false, G::Game, 0x41, H::None},
        {"a letter where the layout puts it", down(U'a', "KeyQ"), false, G::Game, 0x41, H::None},
        {"a Cyrillic letter by its place", down(U'\u0444', "KeyA"), false, G::Game, 0x41, H::None},
        {"a shifted digit by its place", down(U'!', "Digit1"), false, G::Game, 0x31, H::None},
        {"the numpad by its place", down(0, "Numpad4"), false, G::Game, 0x64, H::None},
        {"an IME's key by its place", down(0, "KeyS"), false, G::Game, 0x53, H::None},
        {"Ctrl on its own", down(0, "ControlLeft", Ctrl), false, G::Game, 0x11, H::None},
        {"Shift on its own", down(0, "ShiftRight"), false, G::Game, 0x10, H::None},
        {"Q while playing", down(U'q', "KeyQ"), false, G::Game, 0x51, H::None},
        {"Alt", down(0, "AltLeft", Alt), false, G::SystemKey, 0x12, H::None},
        {"Alt+Left", down(0, "ArrowLeft", Alt), false, G::SystemKey, 0x25, H::None},
        {"F10", down(0, "F10"), false, G::SystemKey, 0x79, H::None},
        {"Esc", down(0, "Escape"), false, G::Page, 0, H::Pause},
        {"P", down(U'p', "KeyP"), false, G::Page, 0, H::Pause},
        {"Pause", down(0, "Pause"), false, G::Page, 0, H::Pause},
        {"M", down(U'm', "KeyM"), false, G::Page, 0, H::Mute},
        {"-", down(U'-', "Minus"), false, G::Page, 0, H::VolumeDown},
        {"numpad -", down(0, "NumpadSubtract"), false, G::Page, 0, H::VolumeDown},
        {"=", down(U'=', "Equal"), false, G::Page, 0, H::VolumeUp},
        {"+ on a layout with its own key", down(U'+', "BracketRight"), false, G::Page, 0, H::VolumeUp},
        {"F5", down(0, "F5"), false, G::Browser, 0, H::None},
        {"Ctrl+R", down(U'r', "KeyR", Ctrl), false, G::Browser, 0, H::None},
        {"Ctrl+Shift+I", down(U'I', "KeyI", Ctrl), false, G::Browser, 0, H::None},
        {"Cmd+R", down(U'r', "KeyR", Meta), false, G::Browser, 0, H::None},
        {"F11", down(0, "F11"), false, G::Browser, 0, H::None},
        {"F12", down(0, "F12"), false, G::Browser, 0, H::None},
        {"Tab, which moves the focus", down(0, "Tab"), false, G::Browser, 0, H::None},
        {"a dead key", down(0, "Quote"), false, G::Browser, 0, H::None},
        {"a symbol without a code", down(U'\u00F6', "Semicolon"), false, G::Browser, 0, H::None},
        {"a code the table lacks", down(0, "Lang1"), false, G::Browser, 0, H::None},
        {"a game key while paused", down(0, "ArrowLeft"), true, G::Nowhere, 0, H::None},
        {"Alt while paused", down(0, "AltLeft", Alt), true, G::Nowhere, 0, H::None},
        {"Esc while paused", down(0, "Escape"), true, G::Page, 0, H::Pause},
        {"Q while paused", down(U'q', "KeyQ"), true, G::Page, 0, H::Quit},
        {"F5 while paused", down(0, "F5"), true, G::Browser, 0, H::None},
    };
    for (const RouteCase& c : cases) {
        // A new page for each row, since routing remembers which keys are down and an earlier row
        // would otherwise colour a later one.
        PageState page;
        page.paused = c.paused;
        expectRoute(routeKey(page, c.key), c.goes, c.code, c.action, c.what);
    }
}

TEST(PageKeys, RepeatsAndReleasesFollowTheKeyDown)
{
    using G = KeyGoes;
    using H = HostAction;
    // One page serves the whole sequence, because a release or repeat is routed by what its
    // key-down did. The order of the steps matters: "R up" goes to the browser only because Ctrl+R
    // went there just before, while a plain R would be the game's.
    PageState page;
    const struct {
        const char* what;
        PageKey key;
        bool pauseFirst;
        KeyGoes goes;
        uint8_t code;
        HostAction action;
    } steps[] = {
        {"left down", down(0, "ArrowLeft"), false, G::Game, 0x25, H::None},
        {"left repeats", down(0, "ArrowLeft", None, true), false, G::Game, 0x25, H::None},
        {"left up", up(0, "ArrowLeft"), false, G::Game, 0x25, H::None},
        {"Esc down", down(0, "Escape"), false, G::Page, 0, H::Pause},
        {"Esc repeats, and pauses once", down(0, "Escape", None, true), false, G::Nowhere, 0, H::None},
        {"Esc up", up(0, "Escape"), false, G::Nowhere, 0, H::None},
        {"- down", down(U'-', "Minus"), false, G::Page, 0, H::VolumeDown},
        {"- held steps on", down(U'-', "Minus", None, true), false, G::Page, 0, H::VolumeDown},
        {"- up", up(U'-', "Minus"), false, G::Nowhere, 0, H::None},
        // The release of a key the browser took stays the browser's, though
        // Ctrl is let go first.
        {"Ctrl+R down", down(U'r', "KeyR", Ctrl), false, G::Browser, 0, H::None},
        {"R up", up(U'r', "KeyR"), false, G::Browser, 0, H::None},
        // A key held into a pause comes up while paused: the game never
        // hears it, since a release chooses in the menus as a press does.
        {"right down", down(0, "ArrowRight"), false, G::Game, 0x27, H::None},
        {"right up in a pause", up(0, "ArrowRight"), true, G::Nowhere, 0, H::None},
        // Keys already down when the page got the focus.
        {"a release never seen going down", up(0, "ArrowUp"), false, G::Game, 0x26, H::None},
        {"Esc's release never seen going down", up(0, "Escape"), false, G::Nowhere, 0, H::None},
    };
    for (const auto& s : steps) {
        // Set afresh before every step, so a pause lasts for one row only. The Pause that "Esc
        // down" answers therefore does not carry over, and the repeat after it is tested on a
        // running page.
        page.paused = s.pauseFirst;
        expectRoute(routeKey(page, s.key), s.goes, s.code, s.action, s.what);
    }
}

// With a map of the player's own, a mapped place sends the code of the arrow it stands for, and
// the key that did the job by default loses it. The default keys still reach the game, but as 0xFF
// instead of their usual code.
TEST(PageKeys, ThePlayersMapSteersAndWorksThePage)
{
    using G = KeyGoes;
    using H = HostAction;
    PageState page;
    std::vector<KeyMapComplaint> complaints;
    // The last line is the fifth and names no known key, so it is the one complaint. It leaves the
    // earlier `left = KeyJ` in force, as the J steps below show.
    setPageKeys(page, "[keys]\nleft = KeyJ\npause = Space\nright = Semicolon\nleft = Jump\n", complaints);
    // Must stop the test here, since the next line reads the first complaint.
    ASSERT_EQ(complaints.size(), 1u);
    EXPECT_EQ(complaints[0].line, 5);
    const struct {
        const char* what;
        PageKey key;
        KeyGoes goes;
        uint8_t code;
        HostAction action;
    } steps[] = {
        {"J down steers as the left arrow", down(U'j', "KeyJ"), G::Game, 0x25, H::None},
        {"J repeats", down(U'j', "KeyJ", None, true), G::Game, 0x25, H::None},
        {"J up", up(U'j', "KeyJ"), G::Game, 0x25, H::None},
        {"a key without a code of its own", down(U'\u00F6', "Semicolon"), G::Game, 0x27, H::None},
        {"the left arrow is a plain key", down(0, "ArrowLeft"), G::Game, 0xFF, H::None},
        {"Space pauses", down(U' ', "Space"), G::Page, 0, H::Pause},
        {"Esc reaches the game, steering nothing", down(0, "Escape"), G::Game, 0xFF, H::None},
        {"Ctrl+J stays the browser's", down(U'j', "KeyJ", Ctrl), G::Browser, 0, H::None},
    };
    for (const auto& s : steps)
        expectRoute(routeKey(page, s.key), s.goes, s.code, s.action, s.what);
}

// The level runs from 0 to 10 and the gain is a tenth of it, or 0 while muted. The steps build on
// each other: from full down to 0, two up to 0.2, then muted, then one up to 0.3 with the sound
// back.
TEST(PageSound, MuteAndTenthsOfVolume)
{
    PageState page;
    EXPECT_FLOAT_EQ(pageGain(page), 1.0f);
    // True means the page dealt with the action, not that anything changed: the level was already
    // at its top.
    EXPECT_TRUE(applyHostAction(page, HostAction::VolumeUp));
    EXPECT_EQ(page.volume, 10) << "the level stops at full";
    // Twelve steps from 10 go two past the bottom, which shows that the level is held at 0.
    for (int i = 0; i < 12; ++i)
        applyHostAction(page, HostAction::VolumeDown);
    EXPECT_EQ(page.volume, 0) << "the level stops at silence";
    applyHostAction(page, HostAction::VolumeUp);
    applyHostAction(page, HostAction::VolumeUp);
    EXPECT_FLOAT_EQ(pageGain(page), 0.2f);
    applyHostAction(page, HostAction::Mute);
    EXPECT_FLOAT_EQ(pageGain(page), 0.0f);
    applyHostAction(page, HostAction::VolumeUp);
    EXPECT_FALSE(page.muted) << "a step of the level brings the sound back";
    EXPECT_FLOAT_EQ(pageGain(page), 0.3f);
    // Muting twice must come back to the same gain, so muting leaves the level itself alone.
    applyHostAction(page, HostAction::Mute);
    applyHostAction(page, HostAction::Mute);
    EXPECT_FLOAT_EQ(pageGain(page), 0.3f);
    // These two are not sound actions; false leaves them to the caller.
    EXPECT_FALSE(applyHostAction(page, HostAction::FullScreen));
    EXPECT_FALSE(applyHostAction(page, HostAction::Quit));
}

TEST(PageScores, HexTextReadsAsTheBytesOfAFile)
{
    const struct {
        const char* text;
        int capacity;
        // A std::string rather than a plain literal, because the bytes may hold zeros: the second
        // case gives its length of 4, or it would end after the first byte.
        std::string bytes;
    } cases[] = {
        {"", 199, ""},
        {"31002900", 199, std::string("\x31\x00\x29\x00", 4)},
        {"FFfe", 199, "\xFF\xFE"},
        {"310", 199, "\x31"},              // a cut-off digit: a byte shorter
        {"31zz29", 199, "\x31"},            // damage ends the file there
        {"0102030405", 3, "\x01\x02\x03"},  // bytes past the block are never read
    };
    for (const auto& c : cases) {
        uint8_t out[199] = {};
        // The count returned sets the length of the string compared, so a wrong number of bytes
        // fails as surely as a wrong byte. Bad text is no error: what was read before the damage
        // is kept.
        const int n = bytesFromHex(c.text, out, c.capacity);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(out), static_cast<size_t>(n)), c.bytes) << c.text;
    }
    uint8_t block[199];
    // 37 is odd, so no value repeats within 199 bytes and a swapped or shifted byte would show.
    // The first three are 0, 37 and 74, hence "00254a" below.
    for (int i = 0; i < 199; ++i)
        block[i] = static_cast<uint8_t>(i * 37);
    // Two digits for each of the 199 bytes and no room for a terminator, which is why the text is
    // read back through a view with its length given.
    char text[398];
    hexFromBytes(block, 199, text);
    EXPECT_EQ(std::string(text, 6), "00254a");
    uint8_t back[199] = {};
    ASSERT_EQ(bytesFromHex(std::string_view(text, 398), back, 199), 199);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 199), std::string(reinterpret_cast<char*>(block), 199));
}

// Looks up each browser name in the table and expects its own row's usage back. Two rows sharing a
// name with different usages would fail, as one lookup can answer only one of them.
TEST(KeyTable, EveryBrowserNameIsOnePlace)
{
    for (const KeyPlace& place : keyPlaces()) {
        // Some places have no browser name, and there is nothing to look up for them.
        if (!place.code)
            continue;
        EXPECT_EQ(usageForCode(place.code), place.usage) << place.code;
    }
    EXPECT_EQ(usageForCode(""), 0u);
    // The trailing space checks that names must match whole, not just by their beginning.
    EXPECT_EQ(usageForCode("ArrowLeft "), 0u);
}

}  // namespace
