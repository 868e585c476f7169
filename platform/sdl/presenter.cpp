/*
 * Puts the game's palette image into the window by one of two ways, which open() settles; until
 * one of them works, ready_ keeps present() and repaint() from drawing. On the surface way, the
 * new image is compared with the copy in shown_, and the changed rectangle is scaled through
 * lookup_ into the window surface and sent. On the renderer way, the whole image goes into a
 * streaming texture that SDL stretches onto a cleared target. Both ways share lookup_ but fill it
 * differently: in the surface's own pixel format when a new surface turns up, or as ARGB when a
 * renderer opens.
 */
#include "platform/sdl/presenter.h"

#include <cstdio>
#include <cstring>

#include "render/back_buffer.h"

namespace {

constexpr PixelRect kWholeImage{0, 0, kWindowWidth, kWindowHeight};

// The first and last columns where two rows differ, or false when they do not.
bool differingColumns(const uint8_t* a, const uint8_t* b, int& first, int& last)
{
    // Whole blocks of 8 are skipped first, then single pixels. With differences at columns 10 and
    // 50, x stops at 8 and walks on to 10.
    int x = 0;
    while (x + 8 <= kWindowWidth && std::memcmp(a + x, b + x, 8) == 0)
        x += 8;
    while (x < kWindowWidth && a[x] == b[x])
        ++x;
    if (x == kWindowWidth)
        return false;
    first = x;
    int end = kWindowWidth;
    // The same from the right. The bound keeps the compared block to the right of `first`: in the
    // example `end` falls from 240 to 56, since the block 48 to 55 differs, then to 51, so `last`
    // is 50.
    while (end - 8 > first && std::memcmp(a + end - 8, b + end - 8, 8) == 0)
        end -= 8;
    // This needs no bound, because column `first` is known to differ and stops it at the latest.
    while (a[end - 1] == b[end - 1])
        --end;
    last = end - 1;
    return true;
}

// One image row into `scale` rows of the surface; Scale 0 is any scale.
template <int Scale>
void scaleRows(const uint8_t* image, const PixelRect& rect, int scale, const uint32_t* lookup, uint8_t* pixels,
               int pitch, int originX, int originY)
{
    // With a non-zero Scale the factor is known at compile time, so the compiler can unroll the
    // inner loop; Scale 0 reads the argument instead.
    const int s = Scale != 0 ? Scale : scale;
    const size_t rowBytes = static_cast<size_t>(rect.w) * static_cast<size_t>(s) * sizeof(uint32_t);
    for (int y = rect.y; y < rect.y + rect.h; ++y) {
        // The pitch counts bytes and may be more than the visible width, so rows are found by
        // bytes and then written as 32-bit pixels. At scale 3 with origin (40, 12), image pixel
        // (10, 20) begins at row 72, column 70.
        uint8_t* first = pixels + static_cast<ptrdiff_t>(originY + y * s) * pitch +
                         static_cast<ptrdiff_t>(originX + rect.x * s) * 4;
        auto* out = reinterpret_cast<uint32_t*>(first);
        const uint8_t* from = image + y * kWindowWidth + rect.x;
        for (int x = 0; x < rect.w; ++x) {
            const uint32_t colour = lookup[from[x]];
            for (int k = 0; k < s; ++k)
                *out++ = colour;
        }
        // The first output row is complete by now; the other s - 1 rows are copies of it, so the
        // lookup runs once per image pixel.
        for (int k = 1; k < s; ++k)
            std::memcpy(first + static_cast<ptrdiff_t>(k) * pitch, first, rowBytes);
    }
}

// A window too small for the picture: every output pixel from its nearest
// image pixel, the whole picture each time.
void shrinkInto(const uint8_t* image, const Layout& l, const uint32_t* lookup, uint8_t* pixels, int pitch)
{
    // The integer division maps output rows evenly onto image rows and stays below kWindowHeight
    // because dy < l.h. At half size, 148 rows for 296, output row 10 shows image row 20. Columns
    // work the same way.
    for (int dy = 0; dy < l.h; ++dy) {
        const uint8_t* from = image + (dy * kWindowHeight / l.h) * kWindowWidth;
        auto* out = reinterpret_cast<uint32_t*>(pixels + static_cast<ptrdiff_t>(l.y + dy) * pitch) + l.x;
        for (int dx = 0; dx < l.w; ++dx)
            out[dx] = lookup[from[dx * kWindowWidth / l.w]];
    }
}

}  // namespace

PresenterChoice choosePresenter(const std::optional<std::string>& option, const char* renderDriverHint)
{
    // SDL reads its own variable when it makes a renderer; leaving the driver
    // empty lets it.
    if (renderDriverHint && *renderDriverHint)
        return PresenterChoice{false, {}};
    // Asking for "surface" by name falls through to the default choice below, in whatever case it
    // is written.
    if (option && SDL_strcasecmp(option->c_str(), kSurfacePresenter) != 0)
        return PresenterChoice{false, *option};
    return PresenterChoice{};
}

bool presenterNameKnown(const std::string& name, std::string& known)
{
    // The loop runs through the whole list even after a match, since `known` has to name every
    // driver that can be described.
    bool found = SDL_strcasecmp(name.c_str(), kSurfacePresenter) == 0;
    known = kSurfacePresenter;
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) != 0)
            continue;
        known += ", ";
        known += info.name;
        found = found || SDL_strcasecmp(name.c_str(), info.name) == 0;
    }
    return found;
}

PixelRect changedRect(const uint8_t* before, const uint8_t* now)
{
    // top stays -1 until a row differs, which doubles as the sign that nothing changed; left and
    // right start beyond the opposite edges so that the first differing row replaces both.
    int top = -1, bottom = -1, left = kWindowWidth, right = -1;
    for (int y = 0; y < kWindowHeight; ++y) {
        const uint8_t* a = before + y * kWindowWidth;
        const uint8_t* b = now + y * kWindowWidth;
        if (std::memcmp(a, b, kWindowWidth) == 0)
            continue;
        // The answer can be ignored: the memcmp above has already shown that the rows differ.
        int first = 0, last = 0;
        differingColumns(a, b, first, last);
        if (top < 0)
            top = y;
        bottom = y;
        left = first < left ? first : left;
        right = last > right ? last : right;
    }
    if (top < 0)
        return PixelRect{0, 0, 0, 0};
    // The edges are inclusive, hence the + 1: columns 10 to 50 give a width of 41.
    return PixelRect{left, top, right - left + 1, bottom - top + 1};
}

void scaleRect(const uint8_t* image, const PixelRect& rect, int scale, const uint32_t* lookup, uint8_t* pixels,
               int pitch, int originX, int originY)
{
    // The scales 1 to 4 get a copy of the loop with the factor built in; larger ones share the
    // general one. Callers keep the scale at 1 or more.
    switch (scale) {
    case 1:
        return scaleRows<1>(image, rect, scale, lookup, pixels, pitch, originX, originY);
    case 2:
        return scaleRows<2>(image, rect, scale, lookup, pixels, pitch, originX, originY);
    case 3:
        return scaleRows<3>(image, rect, scale, lookup, pixels, pitch, originX, originY);
    case 4:
        return scaleRows<4>(image, rect, scale, lookup, pixels, pitch, originX, originY);
    default:
        return scaleRows<0>(image, rect, scale, lookup, pixels, pitch, originX, originY);
    }
}

bool Presenter::open(SDL_Window* window, const PresenterChoice& choice)
{
    window_ = window;
    // Both the host's own way and SDL's software renderer draw into the
    // window surface, behind which SDL would otherwise put an accelerated
    // renderer: on most machines without a GPU, OpenGL in software. SDL's
    // own variable for that still decides when it is set.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (choice.surface) {
        if (openSurface())
            return ready_ = true;
        std::fprintf(stderr, "wobblix: drawing through SDL's renderer: %s\n", SDL_GetError());
        // A surface that is not 32 bits a pixel goes to SDL's software renderer.
        if (openRenderer("software") || openRenderer(""))
            return ready_ = true;
        return false;
    }
    if (openRenderer(choice.driver))
        return ready_ = true;
    return false;
}

bool Presenter::openSurface()
{
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    if (!s)
        return false;
    // The scaling writes uint32_t pixels, so another pixel size would overrun the rows. The
    // message set here is what open() prints before it turns to a renderer.
    if (s->format->BytesPerPixel != 4) {
        SDL_SetError("the window has %d bytes a pixel", s->format->BytesPerPixel);
        return false;
    }
    surfaceWay_ = true;
    surface_ = nullptr;  // the first present fills it
    return true;
}

bool Presenter::openRenderer(const std::string& driver)
{
    // An index of -1 lets SDL choose the driver, which is also how its SDL_RENDER_DRIVER variable
    // comes to count. An empty name skips the search.
    int index = -1;
    for (int i = 0; !driver.empty() && i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && SDL_strcasecmp(info.name, driver.c_str()) == 0)
            index = i;
    }
    if (!driver.empty() && index < 0) {
        SDL_SetError("there is no renderer '%s'", driver.c_str());
        return false;
    }
    renderer_ = SDL_CreateRenderer(window_, index, 0);
    if (!renderer_)
        return false;
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kWindowWidth,
                                 kWindowHeight);
    // A renderer without its texture is useless, and it has to go before open() can try another
    // one on the same window.
    if (!texture_) {
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
        return false;
    }
    SDL_RendererInfo info;
    rendererName_ = SDL_GetRendererInfo(renderer_, &info) == 0 ? info.name : "renderer";
    const Rgb* colours = palette();
    // This matches the ARGB8888 texture, with alpha fully opaque: r 0x12, g 0x34, b 0x56 becomes
    // 0xFF123456.
    for (int i = 0; i < 256; ++i)
        lookup_[i] = 0xFF000000u | uint32_t{colours[i].r} << 16 | uint32_t{colours[i].g} << 8 | colours[i].b;
    surfaceWay_ = false;
    return true;
}

// The texture goes first, because destroying a renderer frees its textures too. The window surface
// belongs to the window and is not freed here.
void Presenter::close()
{
    if (texture_)
        SDL_DestroyTexture(texture_);
    if (renderer_)
        SDL_DestroyRenderer(renderer_);
    texture_ = nullptr;
    renderer_ = nullptr;
    ready_ = false;
}

const char* Presenter::name() const
{
    return surfaceWay_ ? kSurfacePresenter : rendererName_.c_str();
}

void Presenter::outputSize(int& w, int& h) const
{
    // Zero is the answer as long as no way is open.
    w = h = 0;
    if (surfaceWay_)
        SDL_GetWindowSizeInPixels(window_, &w, &h);
    else if (renderer_)
        SDL_GetRendererOutputSize(renderer_, &w, &h);
}

void Presenter::present(const uint8_t* image, bool everything, const PlayerControls* overlay)
{
    if (!ready_)
        return;
    if (surfaceWay_)
        presentSurface(image, everything, overlay);
    else
        presentRenderer(image, overlay);
}

void Presenter::repaint(const uint8_t* image, const PlayerControls* overlay)
{
    if (!ready_)
        return;
    // An unchanged surface still holds the last picture and its words, so it can be sent again
    // without drawing. The size is compared as well, since a new surface might get the old one's
    // address.
    if (surfaceWay_ && surface_ && SDL_GetWindowSurface(window_) == surface_ && surface_->w == surfaceW_ &&
        surface_->h == surfaceH_)
        SDL_UpdateWindowSurface(window_);
    else
        present(image, true, overlay);
}

// The surface way has no textures to lose. If the new texture cannot be made, ready_ turns false
// and drawing stops.
void Presenter::reset()
{
    if (surfaceWay_ || !renderer_)
        return;
    if (texture_)
        SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kWindowWidth,
                                 kWindowHeight);
    ready_ = texture_ != nullptr;
}

void Presenter::presentSurface(const uint8_t* image, bool everything, const PlayerControls* overlay)
{
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    if (!s)
        return;
    // A new surface (the window changed size) starts black around the picture.
    if (s != surface_ || s->w != surfaceW_ || s->h != surfaceH_) {
        surface_ = s;
        surfaceW_ = s->w;
        surfaceH_ = s->h;
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
        const Rgb* colours = palette();
        for (int i = 0; i < 256; ++i)
            lookup_[i] = SDL_MapRGB(s->format, colours[i].r, colours[i].g, colours[i].b);
        // shown_ describes the old surface, so comparing with it would leave parts of the new one
        // black.
        everything = true;
    }
    // Words over the picture, and the picture just after them, go out whole.
    const bool words = overlay && overlay->overlayShown();
    // shown_ holds the picture without the words, so a comparison cannot see them. Drawing the
    // whole picture first removes the old words and keeps the dimming from being laid over itself.
    everything = everything || words || overlayShown_;
    overlayShown_ = words;
    const PixelRect rect = everything ? kWholeImage : changedRect(shown_, image);
    if (rect.w == 0 || rect.h == 0)
        return;
    std::memcpy(shown_, image, sizeof shown_);
    const Layout l = layoutFor(s->w, s->h);
    if (l.w <= 0 || l.h <= 0)
        return;
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0)
        return;
    SDL_Rect sent;
    if (l.scale >= 1) {
        scaleRect(image, rect, l.scale, lookup_, static_cast<uint8_t*>(s->pixels), s->pitch, l.x, l.y);
        // The changed rectangle in surface pixels: {10, 20, 5, 4} at scale 3 with origin (40, 12)
        // becomes {70, 72, 15, 12}.
        sent = SDL_Rect{l.x + rect.x * l.scale, l.y + rect.y * l.scale, rect.w * l.scale, rect.h * l.scale};
    } else {
        shrinkInto(image, l, lookup_, static_cast<uint8_t*>(s->pixels), s->pitch);
        sent = SDL_Rect{l.x, l.y, l.w, l.h};
    }
    if (SDL_MUSTLOCK(s))
        SDL_UnlockSurface(s);
    if (words)
        overlay->drawOverlay(s, SDL_Rect{l.x, l.y, l.w, l.h});
    // The full update also carries the black border around the picture, which a new surface needs
    // to have sent once.
    if (everything)
        SDL_UpdateWindowSurface(window_);
    else
        SDL_UpdateWindowSurfaceRects(window_, &sent, 1);
}

void Presenter::presentRenderer(const uint8_t* image, const PlayerControls* overlay)
{
    void* pixels = nullptr;
    int pitch = 0;
    // A locked streaming texture does not promise its old contents, so the whole image is written
    // each time, at scale 1; SDL enlarges it in the copy below.
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
        scaleRect(image, kWholeImage, 1, lookup_, static_cast<uint8_t*>(pixels), pitch, 0, 0);
        SDL_UnlockTexture(texture_);
    }
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    const Layout l = layoutFor(w, h);
    const SDL_Rect where{l.x, l.y, l.w, l.h};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    // SDL leaves the back buffer undefined after a present, so border and picture are both drawn
    // anew for each frame.
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &where);
    if (overlay)
        overlay->drawOverlay(renderer_, where);
    SDL_RenderPresent(renderer_);
}
