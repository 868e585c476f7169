#include "platform/sim/gif_recorder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/sim/outputs.h"
#include "render/back_buffer.h"

namespace {

constexpr int kHundredthsPerTick = 4;  // 40 ms a timer message
constexpr uint64_t kLongestDelay = 65535;

}  // namespace

int gifWrite(GifFileType* gif, const GifByteType* bytes, int size)
{
    auto* self = static_cast<GifRecorder*>(gif->UserData);
    if (self->writeFailed_)
        return 0;
    const size_t written = std::fwrite(bytes, 1, static_cast<size_t>(size), self->file_.stream());
    if (written != static_cast<size_t>(size)) {
        self->writeFailed_ = true;
        self->writeErrno_ = errno;
    }
    return static_cast<int>(written);
}

GifRecorder::GifRecorder() = default;

GifRecorder::~GifRecorder()
{
    abandon();
}

bool GifRecorder::fail(std::string& error, int code)
{
    std::string reason;
    if (writeFailed_)
        reason = std::strerror(writeErrno_);
    else if (code == E_GIF_ERR_NOT_ENOUGH_MEM)
        reason = "out of memory";
    else
        reason = GifErrorString(code);
    error = cannotWrite(path_, reason);
    abandon();
    return false;
}

bool GifRecorder::start(const std::string& path, uint64_t every, int scale, std::string& error)
{
    abandon();
    path_ = path;
    every_ = every;
    scale_ = scale;
    timers_ = 0;
    heldDelay_ = 0;
    anyWritten_ = false;
    writeFailed_ = false;
    std::string why;
    if (!file_.open(path, why)) {
        error = cannotWrite(path, why);
        return false;
    }
    held_.reset(new uint8_t[kWindowPixels]);
    shown_.reset(new uint8_t[kWindowPixels]);

    int code = 0;
    gif_ = EGifOpen(this, gifWrite, &code);
    if (!gif_)
        return fail(error, code);
    EGifSetGifVersion(gif_, true);
    // The game's palette is the GIF's one colour table, entry for entry.
    GifColorType colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = GifColorType{palette()[i].r, palette()[i].g, palette()[i].b};
    ColorMapObject* map = GifMakeMapObject(256, colours);
    if (!map)
        return fail(error, E_GIF_ERR_NOT_ENOUGH_MEM);
    const int described = EGifPutScreenDesc(gif_, kWindowWidth * scale, kWindowHeight * scale, 8, 0, map);
    GifFreeMapObject(map);
    if (described != GIF_OK)
        return fail(error, gif_->Error);
    // Play over and over, as viewers expect of an animation.
    static const GifByteType kLoopName[] = "NETSCAPE2.0";
    static const GifByteType kLoopForever[] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
        EGifPutExtensionBlock(gif_, 11, kLoopName) != GIF_OK || EGifPutExtensionBlock(gif_, 3, kLoopForever) != GIF_OK ||
        EGifPutExtensionTrailer(gif_) != GIF_OK)
        return fail(error, gif_->Error);
    return true;
}

bool GifRecorder::afterTimer(const uint8_t* window, std::string& error)
{
    if (!gif_ || ++timers_ % every_ != 0)
        return true;
    const uint64_t delay = every_ * kHundredthsPerTick;
    if (heldDelay_ > 0 && std::memcmp(held_.get(), window, kWindowPixels) == 0) {
        heldDelay_ += delay;
        return true;
    }
    if (heldDelay_ > 0 && !flush(error))
        return false;
    std::memcpy(held_.get(), window, kWindowPixels);
    heldDelay_ = delay;
    return true;
}

// Within the rectangle, the pixels a viewer already shows go out as a colour
// this frame does not use, made see-through: long runs of it cost the LZW
// coder next to nothing. A frame that uses all 256 colours has none.
int GifRecorder::seeThroughColour(int left, int top, int width, int height) const
{
    if (!anyWritten_)
        return NO_TRANSPARENT_COLOR;
    bool used[256] = {};
    for (int y = top; y < top + height; ++y) {
        const uint8_t* row = held_.get() + y * kWindowWidth + left;
        for (int x = 0; x < width; ++x)
            used[row[x]] = true;
    }
    for (int colour = 0; colour < 256; ++colour)
        if (!used[colour])
            return colour;
    return NO_TRANSPARENT_COLOR;
}

bool GifRecorder::putFrame(int left, int top, int width, int height, int delay)
{
    const int clear = seeThroughColour(left, top, width, height);
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = delay;
    control.TransparentColor = clear;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) != GIF_OK)
        return false;
    if (EGifPutImageDesc(gif_, left * scale_, top * scale_, width * scale_, height * scale_, false, nullptr) !=
        GIF_OK)
        return false;
    const std::vector<uint8_t>& blocks = lzw_.code(GifRectangle{
        .now = held_.get(),
        .shown = shown_.get(),
        .stride = kWindowWidth,
        .left = left,
        .top = top,
        .width = width,
        .height = height,
        .scale = scale_,
        .seeThrough = clear,
    });
    // The descriptor has put the code size; the coded blocks go out as
    // they are.
    for (size_t at = 0; at < blocks.size(); at += blocks[at] + 1u)
        if (EGifPutCodeNext(gif_, &blocks[at]) != GIF_OK)
            return false;
    return EGifPutCodeNext(gif_, nullptr) == GIF_OK;
}

// Writes the held frame as the part of the window that differs from what a
// viewer already shows, laid over it.
bool GifRecorder::flush(std::string& error)
{
    int left = 0, top = 0, right = kWindowWidth, bottom = kWindowHeight;
    if (anyWritten_) {
        left = kWindowWidth;
        right = 0;
        top = -1;
        for (int y = 0; y < kWindowHeight; ++y) {
            const uint8_t* now = held_.get() + y * kWindowWidth;
            const uint8_t* before = shown_.get() + y * kWindowWidth;
            if (std::memcmp(now, before, kWindowWidth) == 0)
                continue;
            if (top < 0)
                top = y;
            bottom = y + 1;
            int x0 = 0, x1 = kWindowWidth;
            while (now[x0] == before[x0])
                ++x0;
            while (now[x1 - 1] == before[x1 - 1])
                --x1;
            left = std::min(left, x0);
            right = std::max(right, x1);
        }
        if (top < 0) {
            // Nothing changed: a frame must still cover something.
            top = left = 0;
            bottom = right = 1;
        }
    }
    uint64_t delay = heldDelay_;
    bool first = true;
    while (delay > 0) {
        const int now = static_cast<int>(std::min(delay, kLongestDelay));
        const bool ok = first ? putFrame(left, top, right - left, bottom - top, now) : putFrame(0, 0, 1, 1, now);
        if (!ok)
            return fail(error, gif_->Error);
        delay -= static_cast<uint64_t>(now);
        first = false;
    }
    std::memcpy(shown_.get(), held_.get(), kWindowPixels);
    anyWritten_ = true;
    heldDelay_ = 0;
    return true;
}

bool GifRecorder::finish(const uint8_t* window, std::string& error)
{
    if (!gif_)
        return true;
    if (!anyWritten_ && heldDelay_ == 0) {
        std::memcpy(held_.get(), window, kWindowPixels);
        heldDelay_ = every_ * kHundredthsPerTick;
    }
    if (heldDelay_ > 0 && !flush(error))
        return false;
    int code = 0;
    const int closed = EGifCloseFile(gif_, &code);
    gif_ = nullptr;
    if (closed != GIF_OK || writeFailed_)
        return fail(error, code);
    std::string why;
    if (!file_.commit(why)) {
        error = cannotWrite(path_, why);
        return false;
    }
    return true;
}

void GifRecorder::abandon()
{
    if (gif_) {
        writeFailed_ = true;  // nothing more reaches the file
        int ignored = 0;
        EGifCloseFile(gif_, &ignored);
        gif_ = nullptr;
    }
    file_.abandon();
}
