/*
 * Turns one script command into a file or an error text, and writes the program's built-in assets
 * out to a folder. runInspection picks the source for the command: the dump writer, the window's
 * indices, the back buffer or the GIF recorder. Both PNG commands end in writeIndicesAsPng, which
 * applies the palette. Failures come back as text in the caller's string, while exportAssets
 * prints its own to standard error and answers with an exit status.
 */
#include "platform/sim/outputs.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/desktop/png_io.h"
#include "platform/sim/gif_recorder.h"
#include "render/assets.h"
#include "render/back_buffer.h"

namespace fs = std::filesystem;

std::string cannotWrite(const std::string& path, const std::string& why)
{
    return "cannot write '" + shown(path) + "': " + why;
}

namespace {

// Expects width times height palette indices with no padding between rows. On success the failure
// text is left as it was.
bool writeIndicesAsPng(const std::string& path, const uint8_t* topRowFirst, int width, int height,
                       std::string& failure)
{
    // Each pixel is stored as four bytes, the fourth overwritten by the next
    // pixel (the last one's by the spare byte at the end): one store a pixel
    // instead of three.
    uint32_t words[256];
    for (int i = 0; i < 256; ++i) {
        // Built as bytes and copied, so red comes first in memory whatever the machine's byte
        // order.
        const uint8_t bytes[4] = {palette()[i].r, palette()[i].g, palette()[i].b, 0};
        std::memcpy(&words[i], bytes, 4);
    }
    // Kept from shot to shot, so that a script of many shots does not map
    // and fault in a fresh buffer each time.
    static std::vector<uint8_t> rgb;
    const size_t pixels = static_cast<size_t>(width) * height;
    // Two pixels make 7 bytes: the second store starts at 3 and ends at 6, the spare one.
    rgb.resize(pixels * 3 + 1);
    uint8_t* out = rgb.data();
    for (size_t i = 0; i < pixels; ++i)
        std::memcpy(out + 3 * i, &words[topRowFirst[i]], 4);
    std::string error;
    if (writeRgbPng(path, width, height, rgb, error, PngEffort::Quick))
        return true;
    // The PNG writer names the path as it is; an error line shows it quoted.
    std::string why = error.compare(0, path.size() + 2, path + ": ") == 0 ? error.substr(path.size() + 2) : error;
    // cannotWrite adds these words itself: "a.png: cannot write: disk full" is cut down to "disk
    // full" and goes out as "cannot write 'a.png': disk full".
    if (why.compare(0, 14, "cannot write: ") == 0)
        why.erase(0, 14);
    failure = cannotWrite(path, why);
    return false;
}

}  // namespace

bool runInspection(const Command& command, Outputs& outputs, std::string& error)
{
    const std::string& path = command.text;
    std::string why;
    switch (command.op) {
    case Op::Dump:
        // Standard output has no file to open or commit; the flush hands the dump over before the
        // script goes on.
        if (path == "-") {
            const bool read = writeDump(stdout, outputs.dump, error);
            std::fflush(stdout);
            return read;
        } else {
            OutputFile out;
            if (!out.open(path, why)) {
                error = cannotWrite(path, why);
                return false;
            }
            // writeDump has already set the error, which is about the records and not the path.
            // Returning here skips the commit.
            if (!writeDump(out.stream(), outputs.dump, error))
                return false;
            if (!out.commit(why)) {
                error = cannotWrite(path, why);
                return false;
            }
        }
        return true;
    case Op::Shot:
        return writeIndicesAsPng(path, outputs.window, kWindowWidth, kWindowHeight, error);
    case Op::Buffer: {
        std::vector<uint8_t> topFirst(kBufferBytes);
        // bufferPixel finds row y wherever it is stored, so the copy has row 0 first. Each row's
        // pixels must lie side by side in memory.
        for (int y = 0; y < kBufferHeight; ++y)
            std::memcpy(&topFirst[y * kBufferWidth], &bufferPixel(0, y), kBufferWidth);
        return writeIndicesAsPng(path, topFirst.data(), kBufferWidth, kBufferHeight, error);
    }
    // Bytes in the order they are stored, with neither the palette nor the row order that Buffer
    // applies.
    case Op::Raw:
        if (writeWholeFile(path, backBuffer, kBufferBytes, why))
            return true;
        error = cannotWrite(path, why);
        return false;
    case Op::Gif:
        // One GIF at a time: a second start is refused before it can touch the recorder.
        if (outputs.gif.isOpen()) {
            error = "a GIF is being written to '" + shown(outputs.gif.path()) + "' already; 'gif end' finishes it";
            return false;
        }
        return outputs.gif.start(path, command.count, command.index, error);
    case Op::GifEnd:
        if (!outputs.gif.isOpen()) {
            error = "'gif end' with no GIF being written";
            return false;
        }
        return outputs.gif.finish(outputs.window, error);
    // Other commands have nothing to write here and count as success.
    default:
        return true;
    }
}

// The first failure ends the export with 1; files written before it stay in the folder.
int exportAssets(const std::string& folder, bool withMarks)
{
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "wobblix-sim: cannot make '%s': %s\n", folder.c_str(), ec.message().c_str());
        return 1;
    }
    auto write = [&](const std::string& name, const void* bytes, size_t size) {
        const std::string path = (fs::path(folder) / name).string();
        std::string why;
        if (writeWholeFile(path, bytes, size, why))
            return true;
        std::fprintf(stderr, "wobblix-sim: %s\n", cannotWrite(path, why).c_str());
        return false;
    };
    char name[32];
    for (int i = 0; i < kPictureCount; ++i) {
        std::snprintf(name, sizeof name, "picture-%02d.raw", i);
        if (!write(name, picture(i), kPictureBytes))
            return 1;
    }
    for (int i = 0; i < kSpriteCount; ++i) {
        std::snprintf(name, sizeof name, "sprite-%02d.raw", i);
        if (!write(name, sprite(i), kSpriteBytes))
            return 1;
    }
    // Without the flag the loop ends before its first pass. A mark takes as many bytes as a
    // sprite.
    for (int i = 0; withMarks && i < kMarkCount; ++i) {
        std::snprintf(name, sizeof name, "mark-%02d.raw", i);
        if (!write(name, mark(i), kSpriteBytes))
            return 1;
    }
    for (int i = 0; i < kSoundCount; ++i) {
        const SoundAsset& sound = soundAsset(i);
        if (!write(std::string(sound.name) + ".wav", sound.bytes, sound.size))
            return 1;
    }
    // Three bytes an entry, red first: entry 2 fills bytes 6 to 8, and the file has 768.
    uint8_t rgb[256 * 3];
    for (int i = 0; i < 256; ++i) {
        rgb[3 * i] = palette()[i].r;
        rgb[3 * i + 1] = palette()[i].g;
        rgb[3 * i + 2] = palette()[i].b;
    }
    return write("palette.raw", rgb, sizeof rgb) ? 0 : 1;
}
