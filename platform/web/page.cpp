#include "platform/web/page.h"

#include "game/game_state.h"
#include "platform/desktop/key_table.h"

namespace {

constexpr uint8_t kTab = 0x09;
constexpr uint8_t kF5 = 0x74;
constexpr uint8_t kCtrl = 0x11;
constexpr uint8_t kLeftMeta = 0x5B;
constexpr uint8_t kRightMeta = 0x5C;

KeyRoute routeDown(const PageState& page, const PageKey& key, uint8_t ownCode)
{
    // Reload, full screen, the developer tools and every chord with Ctrl or
    // the logo key belong to the browser; the modifier on its own is a key
    // like any other. Tab moves the focus, so no one is kept in the picture.
    const bool modifier = ownCode == kCtrl || ownCode == kLeftMeta || ownCode == kRightMeta;
    if (ownCode == kF5 || ownCode == kTab || ((key.ctrl || key.meta) && !modifier))
        return {KeyGoes::Browser, 0, HostAction::None};
    const KeyMeaning meaning = keyMeaning(page.keys, key.usage, ownCode, page.paused);
    const uint8_t code = meaning.code;
    if (meaning.action == HostAction::None && code == 0)
        return {KeyGoes::Browser, 0, HostAction::None};
    switch (const HostAction action = meaning.action) {
    case HostAction::None:
        break;
    case HostAction::FullScreen:
    case HostAction::Screenshot:
        return {KeyGoes::Browser, 0, HostAction::None};
    case HostAction::Pause:
    case HostAction::Mute:
    case HostAction::VolumeDown:
    case HostAction::VolumeUp:
    case HostAction::Quit:
        return {KeyGoes::Page, 0, action};
    }
    if (page.paused)
        return {KeyGoes::Nowhere, 0, HostAction::None};
    if (isSystemKey(code, key.alt))
        return {KeyGoes::SystemKey, code, HostAction::None};
    return {KeyGoes::Game, code, HostAction::None};
}

}  // namespace

KeyRoute routeKey(PageState& page, const PageKey& key)
{
    const uint8_t code = virtualKeyOf(key.typed, key.usage, key.usage);
    KeyRoute route = routeDown(page, key, code);
    if (key.down && !key.repeat) {
        page.downWent[code] = route.goes;
        page.downGave[code] = route.code;
        page.downSeen[code] = true;
        return route;
    }
    if (page.downSeen[code]) {
        const KeyGoes went = page.downWent[code];
        if (!key.down)
            page.downSeen[code] = false;
        // A volume key held down keeps stepping; the other host keys act once.
        if (went == KeyGoes::Page)
            return key.down && hostActionRepeats(route.action) ? route
                                                               : KeyRoute{KeyGoes::Nowhere, 0, HostAction::None};
        if (went == KeyGoes::Browser)
            return {KeyGoes::Browser, 0, HostAction::None};
        if (page.paused || went == KeyGoes::Nowhere)
            return {KeyGoes::Nowhere, 0, HostAction::None};
        return {went, page.downGave[code], HostAction::None};
    }
    // A release or repeat of a key that went down before the page had the
    // focus: judged as a key-down would be, but it never works the page.
    if (route.goes == KeyGoes::Page)
        return {KeyGoes::Nowhere, 0, HostAction::None};
    return route;
}

void setPageKeys(PageState& page, std::string_view text, std::vector<KeyMapComplaint>& complaints)
{
    page.keys = parseKeyMap(text, usageForCode, complaints);
}

bool applyHostAction(PageState& page, HostAction action)
{
    switch (action) {
    case HostAction::Pause:
        page.paused = !page.paused;
        return true;
    case HostAction::Mute:
        page.muted = !page.muted;
        return true;
    case HostAction::VolumeDown:
    case HostAction::VolumeUp:
        // Stepping the level brings the sound back, so the player hears it.
        page.muted = false;
        page.volume += action == HostAction::VolumeUp ? 1 : -1;
        if (page.volume < 0)
            page.volume = 0;
        if (page.volume > kVolumeSteps)
            page.volume = kVolumeSteps;
        return true;
    case HostAction::None:
    case HostAction::FullScreen:
    case HostAction::Screenshot:
    case HostAction::Quit:
        return false;
    }
    return false;
}

float pageGain(const PageState& page)
{
    return page.muted ? 0.0f : static_cast<float>(page.volume) / kVolumeSteps;
}

const char* pictureDescription(int32_t screenState)
{
    switch (screenState) {
    case Splash:
    case Restart:
        return "Wobblix: the opening picture";
    case Title:
        return "Wobblix: the title, press any key";
    case BestScores:
    case FinalScores:
        return "Wobblix: the best scores";
    case GameTypeMenu:
        return "Wobblix: which game today? Left, colour parade; right, surprise mix";
    case ThemeMenu:
        return "Wobblix: which party? Left, classic; right, Christmas";
    case Playing:
        return "Wobblix: a game in play";
    case GameOver:
        return "Wobblix: game over";
    case Credits:
        return "Wobblix: the credits, thanks for playing";
    default:
        return "Wobblix";
    }
}
