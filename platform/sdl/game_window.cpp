/*
 * Owns the SDL window and the picture image_ shown in it. openDisplay() comes first, as it starts
 * SDL's video; create() then makes the hidden window, opens the presenter on it and hands window,
 * picture and colour table to controls_, and show() corrects the size once the frame is known.
 * During play copy() only changes image_ and marks it, and presentCopied() brings it to the
 * window. Pointer positions are converted to output pixels before they are tested against the
 * layout.
 */
#include "platform/sdl/game_window.h"

#include <cstdio>

#include "platform/sdl/layout.h"
#include "platform/sdl/player_controls.h"
#include "platform/sdl/quiet_stderr.h"
#include "render/assets.h"
#include "render/back_buffer.h"

bool GameWindow::openDisplay()
{
    // The hints are set before the video starts, as SDL reads such hints when it makes the window,
    // the renderer or its textures, and a later change can come too late.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_APP_NAME, "Wobblix");
    // Every click arrives; the host judges the focusing click itself.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    bool video;
    {
        // The inner block destroys `quiet` before the messages below are printed, so it covers
        // SDL_Init alone.
        QuietStderr quiet;
        video = SDL_Init(SDL_INIT_VIDEO) == 0;
    }
    if (!video) {
        std::fprintf(stderr, "wobblix: cannot open a display: %s\n", SDL_GetError());
        noDisplay_ = true;
        return false;
    }
    // With no display SDL falls back to drivers that show nothing; a game
    // nobody can see is no game, unless someone asked for one by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
    // With SDL_VIDEODRIVER=dummy the dummy driver is accepted, in any letter case; with the
    // variable unset the same driver counts as no display.
    if (driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) &&
        !(wanted && SDL_strcasecmp(wanted, driver) == 0)) {
        std::fprintf(stderr, "wobblix: cannot open a display (is DISPLAY or WAYLAND_DISPLAY set?)\n");
        SDL_Quit();
        noDisplay_ = true;
        return false;
    }
    // SDL 2 can start with text input on, which lets an input method take key presses.
    SDL_StopTextInput();
    return true;
}

bool GameWindow::create(const PresenterChoice& choice)
{
    // Starts as one unscaled window, so there is a size to work with if the query fails.
    SDL_Rect usable{0, 0, kWindowWidth, kWindowHeight};
    SDL_GetDisplayUsableBounds(0, &usable);
    const int scale = controls_.openingScale(initialScale(usable.w, usable.h, 0));
    const Uint32 full = controls_.settings().fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
    window_ = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWindowWidth * scale,
                               kWindowHeight * scale,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | full);
    if (!window_) {
        std::fprintf(stderr, "wobblix: cannot make the window: %s\n", SDL_GetError());
        return false;
    }
    SDL_SetWindowMinimumSize(window_, kWindowWidth, kWindowHeight);
    const IconImage& icon = iconImage();
    // The surface borrows the icon's pixels, at four bytes each, and does not own them. SDL copies
    // them for the window icon, so the surface can be freed right after.
    if (SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(icon.rgba), icon.size,
                                                                   icon.size, 32, icon.size * 4,
                                                                   SDL_PIXELFORMAT_RGBA32)) {
        SDL_SetWindowIcon(window_, surface);
        SDL_FreeSurface(surface);
    }
    if (!presenter_.open(window_, choice)) {
        std::fprintf(stderr, "wobblix: cannot draw in the window: %s\n", SDL_GetError());
        return false;
    }
    const Rgb* colours = palette();
    // Packs each palette entry as opaque ARGB: r 0x12, g 0x34, b 0x56 gives 0xFF123456.
    for (int i = 0; i < 256; ++i)
        lookup_[i] = 0xFF000000u | uint32_t{colours[i].r} << 16 | uint32_t{colours[i].g} << 8 | colours[i].b;
    controls_.attach(window_, image_, lookup_);
    return true;
}

void GameWindow::show()
{
    SDL_ShowWindow(window_);
    // The frame's size is known only once the window is on screen; a title
    // bar that pushes the window past the usable area takes a step of scale.
    int top = 0;
    SDL_Rect usable{};
    if (SDL_GetWindowBordersSize(window_, &top, nullptr, nullptr, nullptr) == 0 && top > 0 &&
        SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(window_), &usable) == 0) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        const int scale = initialScale(usable.w, usable.h, top);
        // The window only ever shrinks here: one opened at scale 3 goes to 2 when the title bar
        // leaves room for 2, while a smaller one keeps its size.
        if (scale * kWindowHeight < h) {
            SDL_SetWindowSize(window_, kWindowWidth * scale, kWindowHeight * scale);
            SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        }
    }
    controls_.shown(scale());
}

void GameWindow::raise()
{
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED)
        SDL_RestoreWindow(window_);
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
}

void GameWindow::copy(const uint8_t* buffer, int destX, int destY, int width, int height)
{
    copyBufferToWindow(image_, buffer, destX, destY, width, height);
    copied_ = true;
}

void GameWindow::presentCopied()
{
    // Several copies since the last call end in one draw, and none in no draw.
    if (copied_)
        present();
    copied_ = false;
}

void GameWindow::present(bool everything)
{
    presenter_.present(image_, everything, &controls_);
}

void GameWindow::repaint()
{
    presenter_.repaint(image_, &controls_);
}

void GameWindow::resetPresenter()
{
    presenter_.reset();
    present(true);
}

bool GameWindow::onPicture(float x, float y) const
{
    int winW = 0, winH = 0, outW = 0, outH = 0;
    SDL_GetWindowSize(window_, &winW, &winH);
    presenter_.outputSize(outW, outH);
    // Both sizes are divisors below.
    if (winW <= 0 || winH <= 0)
        return false;
    // On a high-density display the output has more pixels than the window has units: at 960
    // pixels for 480 units, x = 100 becomes 200.
    const Layout l = layoutFor(outW, outH);
    return insidePicture(l, static_cast<int>(x * outW / winW), static_cast<int>(y * outH / winH));
}

bool GameWindow::fingerOnPicture(float fractionX, float fractionY) const
{
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    // SDL gives a touch as a fraction of the window, so 0.5 in a window 480 wide is x = 240.
    return onPicture(fractionX * static_cast<float>(w), fractionY * static_cast<float>(h));
}

int GameWindow::scale() const
{
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    // Measured in window units, the ones create() and show() size the window in, and not in output
    // pixels.
    return layoutFor(w, h).scale;
}

void GameWindow::close()
{
    // The presenter was opened on this window, so it goes first. Clearing window_ keeps a second
    // call from destroying the window again.
    presenter_.close();
    if (window_)
        SDL_DestroyWindow(window_);
    window_ = nullptr;
}
