/*
 * Turns the host's key actions, focus changes and passing time into pauses, sound level, window
 * state, labels and saved settings. begin fills two copies of the settings: stored_ is what goes
 * to the file, run_ is what holds for this run. The methods that change something visible answer
 * an Effect, which leaves the redraw or the quit to the caller. Labels and passing titles carry a
 * deadline in microseconds, zero when none is up; msUntilChange says how long the caller may sleep
 * and poll clears what has run out.
 */
#include "platform/sdl/player_controls.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/desktop/host_words.h"
#include "platform/sdl/full_screen.h"
#include "platform/sdl/label.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/sound_channel.h"
#include "shell/window.h"

namespace {

// The picture's rows of the window where each label is centred.
constexpr int kPausedRow = kWindowHeight / 2;
constexpr int kVolumeRow = kWindowHeight - 40;
constexpr int kNoticeRow = 40;
constexpr int kTapAgainRow = kPausedRow + 48;  // clear of the pause label

// Where a label goes: picture pixels to output pixels, the same whole factor
// the frame uses.
SDL_Rect labelPlace(const SDL_Rect& picture, const LabelImage& label, int centreRow)
{
    // Whole division: a picture 2.5 times the window's width draws its labels at 2, and a narrower
    // one at 1. The centre row instead follows the picture's real height, so it keeps its relative
    // place.
    const int scale = picture.w >= kWindowWidth ? picture.w / kWindowWidth : 1;
    return SDL_Rect{picture.x + (picture.w - label.width * scale) / 2,
                    picture.y + centreRow * picture.h / kWindowHeight - label.height * scale / 2,
                    label.width * scale, label.height * scale};
}

// Without a slash find_last_of answers npos, and adding 1 wraps to 0, which keeps the whole path.
std::string fileName(const std::string& path)
{
    return path.substr(path.find_last_of('/') + 1);
}

void drawLabel(SDL_Surface* surface, const SDL_Rect& picture, std::u16string_view text, int centreRow)
{
    // The :: is needed: the plain name would find only the overloads of this namespace, which hide
    // the one that makes the image.
    LabelImage label = ::drawLabel(text);
    // The surface borrows the label's pixels, so label has to live until the surface is freed.
    SDL_Surface* image = SDL_CreateRGBSurfaceWithFormatFrom(label.argb.data(), label.width, label.height, 32,
                                                            label.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!image)
        return;
    SDL_SetSurfaceBlendMode(image, SDL_BLENDMODE_BLEND);
    // Not const, since SDL_BlitScaled writes the clipped rectangle back into it.
    SDL_Rect where = labelPlace(picture, label, centreRow);
    SDL_BlitScaled(image, nullptr, surface, &where);
    SDL_FreeSurface(image);
}

void drawLabel(SDL_Renderer* renderer, const SDL_Rect& picture, std::u16string_view text, int centreRow)
{
    const LabelImage label = ::drawLabel(text);
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                             label.width, label.height);
    if (!texture)
        return;
    SDL_UpdateTexture(texture, nullptr, label.argb.data(), label.width * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    const SDL_Rect where = labelPlace(picture, label, centreRow);
    SDL_RenderCopy(renderer, texture, nullptr, &where);
    SDL_DestroyTexture(texture);
}

// Writes the home directory as ~. With HOME at /home/me, /home/me/a.png becomes ~/a.png, while
// /home/me2/a.png stays whole because a slash must follow the match. An unset, empty or
// one-character HOME changes nothing.
std::string shortPath(const std::string& path)
{
    const char* home = std::getenv("HOME");
    const size_t n = home ? std::strlen(home) : 0;
    if (n > 1 && path.compare(0, n, home) == 0 && path.size() > n && path[n] == '/')
        return std::string(1, '~').append(path, n, std::string::npos);
    return path;
}

}  // namespace

void PlayerControls::begin(SettingsFile file, const Options& options)
{
    file_ = std::move(file);
    std::vector<std::string> complaints;
    stored_ = file_.load(complaints);
    for (const std::string& line : complaints)
        std::fprintf(stderr, "%s\n", line.c_str());
    // From here the command line changes run_ alone. After --volume 30, for example, switching to
    // full screen saves the file's old level and not 30.
    run_ = stored_;
    if (options.fullScreen)
        run_.fullScreen = *options.fullScreen;
    if (options.scale)
        run_.scale = *options.scale;
    if (options.volume)
        run_.volume = *options.volume;
    if (options.mute)
        run_.mute = *options.mute;
    if (options.pauseOnFocusLoss)
        run_.pauseOnFocusLoss = *options.pauseOnFocusLoss;
    if (options.marks)
        run_.marks = *options.marks;
    // A replay being watched pauses by its own keys only, and a viewer's
    // choices last for the viewing: a game running beside it keeps its own.
    watching_ = !options.replayPath.empty();
    if (watching_)
        run_.pauseOnFocusLoss = false;
    // Nor does watching end a game by a click.
    tap_.setOn(run_.confirmTap && options.replayPath.empty());
    updateMixVolume();
}

// Takes the wanted scale only when it is positive and below what fits: with fits at 4, 2 gives 2,
// while 0 and 9 both give 4. The result is remembered so that end can tell whether the window was
// resized.
int PlayerControls::openingScale(int fits)
{
    startScale_ = run_.scale > 0 && run_.scale < fits ? run_.scale : fits;
    return startScale_;
}

// Keeps the pointers without copying, so the image and the lookup must outlive their use here. The
// focus is read from the window, which may have it already; no window counts as unfocused.
void PlayerControls::attach(SDL_Window* window, const uint8_t* image, const uint32_t* lookup)
{
    window_ = window;
    image_ = image;
    lookup_ = lookup;
    focused_ = window && (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

// An SDL device opens paused, so this call also starts the sound. A device that arrives during a
// pause stays silent until the pause ends. Zero means no device.
void PlayerControls::setAudioDevice(SDL_AudioDeviceID device)
{
    audio_ = device;
    if (audio_)
        SDL_PauseAudioDevice(audio_, paused_ ? 1 : 0);
}

// Moves to the next multiple of ten rather than by ten: 45 goes up to 50 or down to 40, and 50 to
// 60 or 40. The result is held to 0..100.
int PlayerControls::stepVolume(int volume, int direction)
{
    const int next = direction > 0 ? (volume / 10 + 1) * 10 : (volume + 9) / 10 * 10 - 10;
    return next < 0 ? 0 : next > 100 ? 100 : next;
}


void PlayerControls::updateMixVolume()
{
    // Loudness follows the square of the level, so each tenth sounds like a
    // step of about the same size.
    const int level = run_.mute ? 0 : run_.volume;
    // The 5000 rounds to the nearest step: with SDL's maximum of 128, level 50 gives 32, and
    // levels 1 to 6 come out as 0. Relaxed order is enough because the number stands alone and
    // announces no other data.
    mixVolume_.store((SDL_MIX_MAXVOLUME * level * level + 5000) / 10000, std::memory_order_relaxed);
}

// Writes stored_, so callers update that first. A failed save is reported once, and the setting
// still holds for the run.
void PlayerControls::changed()
{
    if (watching_)
        return;
    std::string error;
    if (!file_.save(stored_, error) && !saveFailedSaid_) {
        std::fprintf(stderr, "wobblix: the settings were not saved: %s\n", error.c_str());
        saveFailedSaid_ = true;
    }
}

void PlayerControls::setPaused(bool paused)
{
    paused_ = paused;
    if (audio_)
        SDL_PauseAudioDevice(audio_, paused ? 1 : 0);
}

// Changes the state at once, but leaves redrawing and quitting to the caller through the Effect.
PlayerControls::Effect PlayerControls::act(HostAction action, uint64_t nowUs)
{
    Effect effect;
    switch (action) {
    case HostAction::None:
        break;
    case HostAction::Pause:
        setPaused(!paused_);
        effect.redraw = true;
        break;
    case HostAction::Quit:
        effect.quit = true;
        break;
    case HostAction::Mute:
    case HostAction::VolumeDown:
    case HostAction::VolumeUp:
        if (action == HostAction::Mute) {
            // The level is left alone, so a second press returns to it.
            run_.mute = !run_.mute;
        } else {
            // A step of the level is heard at once, so it ends a mute.
            run_.volume = stepVolume(run_.volume, action == HostAction::VolumeUp ? 1 : -1);
            run_.mute = false;
        }
        // Both are stored together, since a step of the level also clears the mute.
        stored_.mute = run_.mute;
        stored_.volume = run_.volume;
        updateMixVolume();
        volumeUntilUs_ = nowUs + kVolumeShownUs;
        effect.redraw = true;
        changed();
        break;
    case HostAction::FullScreen:
        // The window manager may have changed it meanwhile: the window says.
        if (window_)
            run_.fullScreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
        run_.fullScreen = !run_.fullScreen;
        // Where the system does not grant it, the window stays as it is.
        if (window_)
            run_.fullScreen = setFullScreen(window_, run_.fullScreen);
        // Stores what setFullScreen answered, not what was asked for.
        stored_.fullScreen = run_.fullScreen;
        changed();
        break;
    case HostAction::Screenshot:
        screenshot(nowUs);
        effect.redraw = true;  // its label
        break;
    }
    return effect;
}

void PlayerControls::screenshot(uint64_t nowUs)
{
    if (!image_ || !lookup_ || !window_)
        return;
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window_, &w, &h);
    // The largest whole factor that fits both ways: room for 3 across and 2 down gives 2.
    int scale = w / kWindowWidth < h / kWindowHeight ? w / kWindowWidth : h / kWindowHeight;
    std::string path, error;
    if (saveScreenshot(image_, lookup_, scale, path, error)) {
        showTitle(std::string(kWindowTitle) + " - screenshot saved: " + shortPath(path), nowUs);
        showNotice(screenshotWords(fileName(path)), nowUs);
    } else {
        std::fprintf(stderr, "wobblix: no screenshot: %s\n", error.c_str());
        showTitle(std::string(kWindowTitle) + " - no screenshot: " + error, nowUs);
        showNotice(noScreenshotWords(error), nowUs);
    }
}

// There is one notice at a time: a new one replaces the last and starts its time afresh.
void PlayerControls::showNotice(std::string words, uint64_t nowUs)
{
    notice_ = std::move(words);
    noticeUntilUs_ = nowUs + kNoticeShownUs;
}

bool PlayerControls::tapPasses(bool playing, uint64_t nowUs)
{
    return tap_.passes(playing, nowUs);
}

PlayerControls::Effect PlayerControls::noSound(uint64_t nowUs)
{
    // Stays set, so later volume labels are worded with it too.
    silent_ = true;
    showNotice(kNoSoundWords, nowUs);
    return Effect{.redraw = true};
}

PlayerControls::Effect PlayerControls::replayOver(uint64_t nowUs)
{
    showNotice(replayOverWords(keyLabelFor(run_.keys, KeyRole::Quit)), nowUs);
    return Effect{.redraw = true};
}

// While a passing title is up the new one is only remembered; poll puts it in the window when the
// time is over.
void PlayerControls::setTitle(const std::string& title)
{
    title_ = title;
    if (!titleUntilUs_ && window_)
        SDL_SetWindowTitle(window_, title_.c_str());
}

// Leaves title_ alone, so poll can bring it back. Needs a window, which screenshot has checked
// before calling.
void PlayerControls::showTitle(const std::string& title, uint64_t nowUs)
{
    SDL_SetWindowTitle(window_, title.c_str());
    titleUntilUs_ = nowUs + kTitleShownUs;
}

// Losing the focus may pause the game, but gaining it does not play on: that takes the pause key.
PlayerControls::Effect PlayerControls::focusChanged(bool gained, uint32_t timestampMs)
{
    Effect effect;
    focused_ = gained;
    if (gained) {
        focusGainedMs_ = timestampMs;
        focusEverGained_ = true;
    } else if (run_.pauseOnFocusLoss && !paused_) {
        setPaused(true);
        effect.redraw = true;
    }
    return effect;
}

// True for a click that served to bring the window forward. Without focusEverGained_, a window
// that had the focus from the start would be measured against a time no event has set.
bool PlayerControls::isFocusingClick(uint32_t timestampMs) const
{
    if (!focused_)
        return true;
    // A window manager gives the focus as the click arrives, so the press
    // comes right after the focus.
    return focusEverGained_ && timestampMs - focusGainedMs_ < kFocusClickMs;
}

// SDL_MixAudioFormat adds to what is in the buffer, so a lowered volume takes three steps: the
// channel goes into scratch_, out is filled with silence, and the scaled sound is added. Full
// volume needs no scaling and goes straight to out. scratch_ only grows, so it allocates just when
// a larger buffer is asked for.
void PlayerControls::mix(SoundChannel& channel, uint8_t* out, int size, const SDL_AudioSpec& audio)
{
    const int volume = mixVolume();
    if (volume >= SDL_MIX_MAXVOLUME) {
        channel.mix(out, static_cast<size_t>(size), audio.silence);
        return;
    }
    if (scratch_.size() < static_cast<size_t>(size))
        scratch_.resize(static_cast<size_t>(size));
    channel.mix(scratch_.data(), static_cast<size_t>(size), audio.silence);
    std::memset(out, audio.silence, static_cast<size_t>(size));
    SDL_MixAudioFormat(out, scratch_.data(), audio.format, static_cast<Uint32>(size), volume);
}

// Tests the same four conditions as labels, so a new kind of label has to be added to both. A
// passing title does not count, as it is not drawn over the picture.
bool PlayerControls::overlayShown() const
{
    return paused_ || volumeUntilUs_ || noticeUntilUs_ || tap_.shown();
}

std::vector<PlayerControls::Shown> PlayerControls::labels() const
{
    std::vector<Shown> shown;
    const KeyMap& keys = run_.keys;
    if (paused_)
        shown.push_back({labelText(pausedWords(keyLabelFor(keys, KeyRole::Pause), keyLabelFor(keys, KeyRole::Quit))),
                         kPausedRow});
    // Takes the middle of the picture unless the pause label is there, then moves below it.
    if (tap_.shown())
        shown.push_back({labelText(kTapAgainWords), paused_ ? kTapAgainRow : kPausedRow});
    if (noticeUntilUs_)
        shown.push_back({labelText(notice_), kNoticeRow});
    if (volumeUntilUs_)
        shown.push_back({labelText(volumeWords(run_.volume, run_.mute, silent_)), kVolumeRow});
    return shown;
}

// Dims before the labels are drawn, so they keep their full brightness. Black at alpha 150 of 255
// leaves about 41% of the picture's light. Blending is switched off again so that later fills are
// solid.
void PlayerControls::drawOverlay(SDL_Renderer* renderer, const SDL_Rect& picture) const
{
    if (paused_) {
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 150);
        SDL_RenderFillRect(renderer, &picture);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    }
    for (const Shown& label : labels())
        drawLabel(renderer, picture, label.text, label.row);
}

void PlayerControls::drawOverlay(SDL_Surface* surface, const SDL_Rect& picture) const
{
    if (paused_) {
        // One black pixel of the renderer's dimming, stretched and blended.
        uint32_t shade = 150u << 24;
        if (SDL_Surface* dim = SDL_CreateRGBSurfaceWithFormatFrom(&shade, 1, 1, 32, 4, SDL_PIXELFORMAT_ARGB8888)) {
            SDL_SetSurfaceBlendMode(dim, SDL_BLENDMODE_BLEND);
            // A copy, because the blit may change its rectangle and the labels still need the
            // picture's.
            SDL_Rect where = picture;
            SDL_BlitScaled(dim, nullptr, surface, &where);
            SDL_FreeSurface(dim);
        }
    }
    for (const Shown& label : labels())
        drawLabel(surface, picture, label.text, label.row);
}

// Takes the nearest of the three deadlines and the tap's own; a negative answer means nothing is
// due. Rounds up, so 1500 us gives 2 ms and poll finds the deadline passed on waking. A deadline
// already behind gives 0.
int PlayerControls::msUntilChange(uint64_t nowUs) const
{
    uint64_t next = 0;
    for (uint64_t until : {volumeUntilUs_, titleUntilUs_, noticeUntilUs_})
        if (until && (!next || until < next))
            next = until;
    const int tapMs = tap_.msUntilChange(nowUs);
    if (!next)
        return tapMs;
    const int ms = next <= nowUs ? 0 : static_cast<int>((next - nowUs + 999) / 1000);
    return tapMs >= 0 && tapMs < ms ? tapMs : ms;
}

// Clears each deadline that has passed and asks for a redraw when a label goes. The title belongs
// to the window, so putting it back needs no redraw.
PlayerControls::Effect PlayerControls::poll(uint64_t nowUs)
{
    Effect effect;
    for (uint64_t* until : {&volumeUntilUs_, &noticeUntilUs_})
        if (*until && nowUs >= *until) {
            *until = 0;
            effect.redraw = true;
        }
    if (tap_.poll(nowUs))
        effect.redraw = true;
    if (titleUntilUs_ && nowUs >= titleUntilUs_) {
        titleUntilUs_ = 0;
        SDL_SetWindowTitle(window_, title_.c_str());
    }
    return effect;
}

// Saves the scale only when the window was resized in this run. If the file says 6 but the window
// opened at 4 because no more fitted, closing it at 4 keeps the 6. In full screen the size says
// nothing about the wanted scale.
void PlayerControls::end(int windowScale)
{
    if (run_.fullScreen || windowScale < 1 || windowScale == startScale_)
        return;
    stored_.scale = windowScale;
    changed();
}
