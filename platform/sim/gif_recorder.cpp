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
// Short runs of shown pixels between changed ones cost less drawn than
// see-through: a bobbing creature's rows stay whole.
constexpr int kBridged = 6;

// How many pixels of two windows differ.
int changedPixels(const uint8_t* a, const uint8_t* b)
{
    // A row's count fits a byte, and so the compiler counts many at once.
    static_assert(kWindowWidth < 256);
    int count = 0;
    for (int at = 0; at < kWindowPixels; at += kWindowWidth) {
        uint8_t changed = 0;
        for (int x = 0; x < kWindowWidth; ++x)
            changed += a[at + x] != b[at + x];
        count += changed;
    }
    return count;
}

}  // namespace

// giflib calls this for its output; returning fewer bytes than asked tells it that the write
// failed. The first failure is remembered with its errno, and nothing is written after it.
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
    // The message is put together before abandon(), which sets writeFailed_ itself.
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
    heldCount_ = 0;
    anyWritten_ = false;
    writeFailed_ = false;
    std::string why;
    if (!file_.open(path, why)) {
        error = cannotWrite(path, why);
        return false;
    }
    for (std::unique_ptr<uint8_t[]>& frame : held_)
        frame.reset(new uint8_t[kWindowPixels]);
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
    const int last = heldCount_ - 1;
    if (last >= 0 && std::memcmp(held_[last].get(), window, kWindowPixels) == 0) {
        heldDelay_[last] += delay;
        return true;
    }
    if (heldCount_ == kHeld && !writeOldest(error))
        return false;
    hold(window, delay);
    return true;
}

void GifRecorder::hold(const uint8_t* window, uint64_t delay)
{
    const int at = heldCount_++;
    std::memcpy(held_[at].get(), window, kWindowPixels);
    heldDelay_[at] = delay;
    for (int j = 0; j < at; ++j)
        apart_[at][j] = changedPixels(held_[at].get(), held_[j].get());
    fromShown_[at] = anyWritten_ ? changedPixels(held_[at].get(), shown_.get()) : kWindowPixels;
}

// Whether the oldest held frame should stay on the canvas, or give way to
// the canvas before it once shown. The creatures bob through four heights,
// up and down by turns, so a later frame is often nearer an earlier canvas
// than to the frame before it. The choice is the one that lets the frames
// held after it differ least from what they are laid over.
bool GifRecorder::keepOldest() const
{
    if (!anyWritten_ || heldDelay_[0] > kLongestDelay)
        return true;
    // least[i][c + 1]: the fewest changed pixels of frames i on, over every
    // choice of which of them stay, when frame i is laid over held frame c
    // (-1 for the canvas a viewer shows now).
    int least[kHeld + 1][kHeld + 1] = {};
    for (int i = heldCount_ - 1; i >= 1; --i)
        for (int c = -1; c < i; ++c) {
            const int changed = c < 0 ? fromShown_[i] : apart_[i][c];
            least[i][c + 1] = changed + std::min(least[i + 1][i + 1], least[i + 1][c + 1]);
        }
    return least[1][1] <= least[1][0];
}

bool GifRecorder::putFrame(const uint8_t* pixels, int left, int top, int width, int height, int delay, bool keep)
{
    // The colours the rectangle draws, and whether any pixel of it is shown
    // already; only those need a place in the image's colour table.
    bool used[256] = {};
    bool anyShown = false;
    int ends[kWindowWidth + 2];
    for (int y = top; y < top + height; ++y) {
        const uint8_t* now = pixels + y * kWindowWidth;
        const int stretches = anyWritten_ ? drawnStretches(now, shown_.get() + y * kWindowWidth, left, left + width,
                                                           kBridged, ends)
                                          : 1;
        if (!anyWritten_)
            ends[0] = left + width;
        for (int i = 0, x = left; i < stretches; x = ends[i++]) {
            if (i % 2 == 1)
                anyShown = anyShown || ends[i] > x;
            else
                for (int at = x; at < ends[i]; ++at)
                    used[now[at]] = true;
        }
    }
    int colours = 0;
    uint8_t indexOf[256] = {};
    for (int colour = 0; colour < 256; ++colour)
        if (used[colour])
            indexOf[colour] = static_cast<uint8_t>(colours++);
    int codeSize = 2;
    while (1 << codeSize < colours + (anyShown ? 1 : 0))
        ++codeSize;
    // A table of fewer colours makes every code shorter; at 8 bits the
    // game's own table serves, with an unused colour as the see-through one.
    int clear = NO_TRANSPARENT_COLOR;
    ColorMapObject* map = nullptr;
    if (codeSize < 8) {
        GifColorType table[256] = {};
        for (int colour = 0; colour < 256; ++colour)
            if (used[colour])
                table[indexOf[colour]] = GifColorType{palette()[colour].r, palette()[colour].g, palette()[colour].b};
        map = GifMakeMapObject(1 << codeSize, table);
        if (!map) {
            gif_->Error = E_GIF_ERR_NOT_ENOUGH_MEM;
            return false;
        }
        if (anyShown)
            clear = colours;
    } else if (anyShown) {
        for (int colour = 0; colour < 256 && clear == NO_TRANSPARENT_COLOR; ++colour)
            if (!used[colour])
                clear = colour;
    }

    GraphicsControlBlock control{};
    control.DisposalMode = keep ? DISPOSE_DO_NOT : DISPOSE_PREVIOUS;
    control.UserInputFlag = false;
    control.DelayTime = delay;
    control.TransparentColor = clear;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    bool ok = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) == GIF_OK &&
              EGifPutImageDesc(gif_, left * scale_, top * scale_, width * scale_, height * scale_, false, map) ==
                  GIF_OK;
    GifFreeMapObject(map);
    if (!ok)
        return false;
    const std::vector<uint8_t>& blocks = lzw_.code(GifRectangle{
        .now = pixels,
        .shown = shown_.get(),
        .stride = kWindowWidth,
        .left = left,
        .top = top,
        .width = width,
        .height = height,
        .scale = scale_,
        .seeThrough = clear,
        .indexOf = map ? indexOf : nullptr,
        .codeSize = codeSize,
        .bridged = kBridged,
    });
    // The descriptor has put the code size; the coded blocks go out as
    // they are.
    for (size_t at = 0; at < blocks.size(); at += blocks[at] + 1u)
        if (EGifPutCodeNext(gif_, &blocks[at]) != GIF_OK)
            return false;
    return EGifPutCodeNext(gif_, nullptr) == GIF_OK;
}

// Writes the oldest held frame as the part of the window that differs from
// what a viewer already shows, laid over it.
bool GifRecorder::writeOldest(std::string& error)
{
    const uint8_t* pixels = held_[0].get();
    int left = 0, top = 0, right = kWindowWidth, bottom = kWindowHeight;
    if (anyWritten_) {
        left = kWindowWidth;
        right = 0;
        top = -1;
        for (int y = 0; y < kWindowHeight; ++y) {
            const uint8_t* now = pixels + y * kWindowWidth;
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
    const bool keep = keepOldest();
    uint64_t delay = heldDelay_[0];
    bool first = true;
    while (delay > 0) {
        const int now = static_cast<int>(std::min(delay, kLongestDelay));
        // A frame too long for one delay stays, and goes on as frames that
        // change nothing.
        const bool ok = first ? putFrame(pixels, left, top, right - left, bottom - top, now, keep)
                              : putFrame(pixels, 0, 0, 1, 1, now, true);
        if (!ok)
            return fail(error, gif_->Error);
        delay -= static_cast<uint64_t>(now);
        if (first && keep) {
            std::memcpy(shown_.get(), pixels, kWindowPixels);
            anyWritten_ = true;
        }
        first = false;
    }

    // The rest move up a place; the frame written leaves its buffer to be
    // filled next.
    std::unique_ptr<uint8_t[]> spare = std::move(held_[0]);
    for (int i = 1; i < heldCount_; ++i) {
        held_[i - 1] = std::move(held_[i]);
        heldDelay_[i - 1] = heldDelay_[i];
        fromShown_[i - 1] = keep ? apart_[i][0] : fromShown_[i];
        for (int j = 1; j < i; ++j)
            apart_[i - 1][j - 1] = apart_[i][j];
    }
    --heldCount_;
    held_[heldCount_] = std::move(spare);
    return true;
}

bool GifRecorder::finish(const uint8_t* window, std::string& error)
{
    if (!gif_)
        return true;
    if (!anyWritten_ && heldCount_ == 0)
        hold(window, every_ * kHundredthsPerTick);
    while (heldCount_ > 0)
        if (!writeOldest(error))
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
        // Set before closing, since EGifCloseFile still writes the end of the GIF through
        // gifWrite(); start() clears it again.
        writeFailed_ = true;  // nothing more reaches the file
        int ignored = 0;
        EGifCloseFile(gif_, &ignored);
        gif_ = nullptr;
    }
    file_.abandon();
}
