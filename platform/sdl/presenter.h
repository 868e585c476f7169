// How the game's picture reaches the window.
//
// By default the host scales the 240 x 296 image itself, by the window's whole
// factor, into SDL's window surface, and sends only the part that changed
// since the last present. No graphics driver is loaded for it: the program
// stays small and light on a machine without a GPU, where SDL's renderers
// would run OpenGL in software. `--renderer NAME` picks one of SDL's own
// renderers instead ("opengl", "opengles2", "software", ...), and so does
// SDL's SDL_RENDER_DRIVER variable, which wins over the command line as it
// does in every SDL program.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/sdl/layout.h"
#include "platform/sdl/player_controls.h"
#include "shell/window.h"

// The name of the host's own way, for --renderer.
constexpr const char* kSurfacePresenter = "surface";

struct PresenterChoice {
    bool surface = true;  // the host's scaling into the window surface
    std::string driver;   // else: SDL's renderer of that name; empty lets SDL choose
};

// From --renderer (if given) and SDL's SDL_RENDER_DRIVER hint (null or empty
// when unset).
PresenterChoice choosePresenter(const std::optional<std::string>& option, const char* renderDriverHint);

// Whether --renderer NAME names something this program can use; `known`
// receives the names there are, for the error message.
bool presenterNameKnown(const std::string& name, std::string& known);

struct PixelRect {
    int x, y, w, h;  // w or h 0: nothing
};

// The smallest rectangle that holds every pixel where two window images
// (240 x 296 palette indices, top row first) differ.
PixelRect changedRect(const uint8_t* before, const uint8_t* now);

// Scales `rect` of a window image by `scale` (1 or more) through `lookup`
// into 32-bit pixels: image pixel (x, y) covers the scale x scale block at
// (originX + x * scale, originY + y * scale) of `pixels`.
void scaleRect(const uint8_t* image, const PixelRect& rect, int scale, const uint32_t* lookup, uint8_t* pixels,
               int pitch, int originX, int originY);

class Presenter {
public:
    // Right after the window is made. False when neither the chosen way nor
    // the fallback (SDL's own choice of renderer) works.
    bool open(SDL_Window* window, const PresenterChoice& choice);
    void close();
    bool ready() const { return ready_; }
    // What is in use, for the benchmarks and for a bug report.
    const char* name() const;

    // Shows the window image with the host's words over it. On the host's
    // own way only what changed since the last present is scaled and sent,
    // unless `everything` or words are shown.
    void present(const uint8_t* image, bool everything, const PlayerControls* overlay);
    // The window was uncovered: show again what was shown.
    void repaint(const uint8_t* image, const PlayerControls* overlay);
    // After SDL says the renderer lost its textures; present everything next.
    void reset();
    // The window's drawing area in output pixels, which on a HiDPI screen are
    // more than the window's own units.
    void outputSize(int& w, int& h) const;

private:
    bool openSurface();
    bool openRenderer(const std::string& driver);
    void presentSurface(const uint8_t* image, bool everything, const PlayerControls* overlay);
    void presentRenderer(const uint8_t* image, const PlayerControls* overlay);

    SDL_Window* window_ = nullptr;
    bool ready_ = false;
    bool surfaceWay_ = false;
    // The host's own way: what the surface shows now, and the surface it was
    // drawn into (a new one after a resize starts black).
    uint8_t shown_[kWindowPixels] = {};
    SDL_Surface* surface_ = nullptr;
    int surfaceW_ = 0, surfaceH_ = 0;
    bool overlayShown_ = false;
    uint32_t lookup_[256] = {};
    // SDL's renderers.
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    std::string rendererName_;
};
