/*
 * Keeps the window as 8-bit palette indices and turns it into canvas colours only when a frame is
 * shown. A copy marks the window as changed, and the release of the drawing context then presents
 * it. During a hold, presents are only noted, and ending the hold shows the latest window once.
 */
#include "platform/web/page_output.h"

#include <emscripten.h>

#include <cstring>

#include "render/assets.h"
#include "render/back_buffer.h"
#include "shell/window.h"

namespace {

struct Picture {
    uint8_t window[kWindowPixels] = {};
    uint32_t rgba[kWindowPixels] = {};
    uint32_t lookup[256] = {};
    bool copied = false;
    bool held = false;
    bool missed = false;  // copied while held
};

Picture p;

// clang-format off
EM_JS(void, jsPresent, (const uint32_t* rgba, int fromTick), { Module.page.present(rgba, fromTick); });
EM_JS(void, jsPlaySound, (int index, int dropIfBusy), { Module.page.playSound(index, dropIfBusy); });
// clang-format on

}  // namespace

void pictureReset()
{
    const Rgb* colours = palette();
    // Red goes in the lowest byte: r 1, g 2, b 3 give 0xFF030201, which little-endian memory holds
    // as 1, 2, 3, 255.
    for (int i = 0; i < 256; ++i)
        p.lookup[i] = 0xFF000000u | uint32_t{colours[i].b} << 16 | uint32_t{colours[i].g} << 8 | colours[i].r;
    std::memset(p.window, 0, sizeof p.window);
    p.copied = false;
    p.missed = false;
}

void pictureCopy(const uint8_t* buffer, int destX, int destY, int width, int height)
{
    copyBufferToWindow(p.window, buffer, destX, destY, width, height);
    p.copied = true;
}

void picturePresent(bool fromTick)
{
    if (p.held) {
        p.missed = true;
        return;
    }
    for (int i = 0; i < kWindowPixels; ++i)
        p.rgba[i] = p.lookup[p.window[i]];
    jsPresent(p.rgba, fromTick ? 1 : 0);
}

void pictureReleased(bool fromTick)
{
    if (p.copied)
        picturePresent(fromTick);
    p.copied = false;
}

void pictureHold(bool held)
{
    // Stored first, since picturePresent below would otherwise still see the hold and send
    // nothing.
    p.held = held;
    if (!held && p.missed) {
        p.missed = false;
        picturePresent(true);
    }
}

void pageSound(const char* name, bool dropIfBusy)
{
    for (int i = 0; i < kSoundCount; ++i)
        if (std::strcmp(soundAsset(i).name, name) == 0) {
            jsPlaySound(i, dropIfBusy ? 1 : 0);
            return;
        }
}
