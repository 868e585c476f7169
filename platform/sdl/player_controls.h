// What the desktop window does for the player around the game: pause, the
// sound level, full screen, screenshots, the click that only brings the
// window to the front, the click that asks for a second (confirm-tap), the
// words over the picture, and the settings that last between runs. None of it
// reaches the game: while paused the game gets no tick and no key, and its
// buffer is never drawn on; the host's words go over the picture in the
// window only.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/desktop/host_keys.h"
#include "platform/desktop/tap_guard.h"
#include "platform/sdl/options.h"
#include "platform/sdl/settings.h"
#include "shell/window.h"

class SoundChannel;

class PlayerControls {
public:
    // What the host must do after a call.
    struct Effect {
        bool redraw = false;  // present the picture again (the overlay changed)
        bool quit = false;    // end the program the way the close button does
    };

    // Before the window: the file's settings with the command line over them
    // for this run. What was wrong in the file is reported on stderr. While a
    // replay is watched the file is read, never written.
    void begin(SettingsFile file, const Options& options);
    const Settings& settings() const { return run_; }

    // The window's scale to open at: the one asked for, at most `fits`.
    int openingScale(int fits);

    // Once the window is on screen, at the scale it shows.
    void shown(int windowScale) { startScale_ = windowScale; }

    // Once the window exists. `window` and `lookup` are the host's window
    // image (palette indices) and its colours, read for screenshots.
    void attach(SDL_Window* window, const uint8_t* image, const uint32_t* lookup);
    void setAudioDevice(SDL_AudioDeviceID device);

    Effect act(HostAction action, uint64_t nowUs);
    // The window's own title, which a passing one (a screenshot's) gives way to.
    void setTitle(const std::string& title);
    bool paused() const { return paused_; }

    // Focus, by the events' own timestamps (ms). A press that comes while the
    // window lacks the keyboard focus, or just after it was given, is the
    // click that brought the window to the front.
    Effect focusChanged(bool gained, uint32_t timestampMs);
    bool isFocusingClick(uint32_t timestampMs) const;

    // A click or touch on the picture; playing: a game is under way. False
    // when confirm-tap holds it back, asking for a second one over the
    // picture; then the host draws again.
    bool tapPasses(bool playing, uint64_t nowUs);

    // The sound device could not open: said over the picture once, and the
    // volume label says so from now on.
    Effect noSound(uint64_t nowUs);
    // A watched replay is over: said over the picture for a while, as the
    // title says it for good.
    Effect replayOver(uint64_t nowUs);

    // The audio callback's mixing: the channel's sound at the player's level.
    void mix(SoundChannel& channel, uint8_t* out, int size, const SDL_AudioSpec& audio);
    int mixVolume() const { return mixVolume_.load(std::memory_order_relaxed); }

    // After the game's frame is in the renderer: the dimming and the labels.
    void drawOverlay(SDL_Renderer* renderer, const SDL_Rect& picture) const;
    // The same into a window surface, for the host's own way of drawing.
    void drawOverlay(SDL_Surface* surface, const SDL_Rect& picture) const;
    // Whether there is anything to draw over the picture now.
    bool overlayShown() const;

    // The host's own clock: how long until a label or the title changes, -1
    // for never; and the change itself once its time has come.
    int msUntilChange(uint64_t nowUs) const;
    Effect poll(uint64_t nowUs);

    // At the end: the window's scale is remembered if the player changed it.
    void end(int windowScale);

    // Each label over the picture now: its text, and the picture's row it is
    // centred on. The pause label names the player's own keys.
    struct Shown {
        std::u16string text;
        int row;
    };
    std::vector<Shown> labels() const;
    static constexpr uint64_t kVolumeShownUs = 1000000;
    static constexpr uint64_t kTitleShownUs = 2000000;
    static constexpr uint64_t kNoticeShownUs = 3000000;
    static constexpr uint32_t kFocusClickMs = 200;

    // The volume a step of - or = gives: the next tenth down or up.
    static int stepVolume(int volume, int direction);

private:
    void changed();
    void updateMixVolume();
    void setPaused(bool paused);
    void screenshot(uint64_t nowUs);
    void showTitle(const std::string& title, uint64_t nowUs);
    void showNotice(std::string words, uint64_t nowUs);

    SettingsFile file_;
    Settings stored_;  // what the file holds
    Settings run_;     // what this run uses
    int startScale_ = 0;

    SDL_Window* window_ = nullptr;
    const uint8_t* image_ = nullptr;
    const uint32_t* lookup_ = nullptr;
    SDL_AudioDeviceID audio_ = 0;
    std::atomic<int> mixVolume_{SDL_MIX_MAXVOLUME};
    std::vector<uint8_t> scratch_;

    bool paused_ = false;
    bool focused_ = true;
    uint32_t focusGainedMs_ = 0;
    bool focusEverGained_ = false;
    uint64_t volumeUntilUs_ = 0;
    uint64_t titleUntilUs_ = 0;
    std::string notice_;  // a screenshot saved, no sound, the replay over
    uint64_t noticeUntilUs_ = 0;
    TapGuard tap_;
    bool silent_ = false;
    std::string title_ = kWindowTitle;  // what a passing note gives way to
    bool saveFailedSaid_ = false;
    bool watching_ = false;
};
