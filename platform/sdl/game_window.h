// The game's window: SDL's video, the window itself and its icon, the window
// image the game copies its frames into (palette indices), and the presenter
// that scales that image into the window with the host's words over it.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/sdl/presenter.h"
#include "shell/window.h"

class PlayerControls;

class GameWindow {
public:
    explicit GameWindow(PlayerControls& controls) : controls_(controls) {}

    // Host::registerWindowClass. False when there is no display anyone could
    // see; the reason is then on stderr and noDisplay() holds.
    bool openDisplay();
    bool noDisplay() const { return noDisplay_; }

    // Host::createWindow: hidden, at the scale the player's settings ask for
    // as far as the screen allows. The reason for a false is on stderr.
    bool create(const PresenterChoice& choice);
    bool exists() const { return window_ != nullptr; }
    bool ready() const { return window_ && presenter_.ready(); }
    // Host::showWindow.
    void show();
    void raise();

    // Host::copyToWindow, and what Host::releaseDrawingContext shows of it.
    void copy(const uint8_t* buffer, int destX, int destY, int width, int height);
    void presentCopied();

    void present(bool everything = false);
    // The window was uncovered.
    void repaint();
    // SDL's renderer lost its textures.
    void resetPresenter();

    // Whether a point in window units, or a finger at a fraction of the
    // window's size, falls on the picture.
    bool onPicture(float x, float y) const;
    bool fingerOnPicture(float fractionX, float fractionY) const;
    // The picture's scale in the window's own units, the units a new window
    // is opened in (on a HiDPI screen fewer than the real pixels).
    int scale() const;

    void close();

private:
    PlayerControls& controls_;
    SDL_Window* window_ = nullptr;
    bool noDisplay_ = false;
    Presenter presenter_;
    uint8_t image_[kWindowPixels] = {};
    uint32_t lookup_[256] = {};
    bool copied_ = false;
};
