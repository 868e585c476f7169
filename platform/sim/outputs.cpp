#include "platform/sim/outputs.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/desktop/png_io.h"
#include "platform/sim/sim.h"
#include "platform/sim/state.h"
#include "render/assets.h"
#include "render/back_buffer.h"

namespace fs = std::filesystem;

std::string cannotWrite(const std::string& path, const std::string& why)
{
    return "cannot write '" + shown(path) + "': " + why;
}

namespace {

void writeIndicesAsPng(const std::string& path, const uint8_t* topRowFirst, int width, int height)
{
    const Rgb* colours = palette();
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (int i = 0; i < width * height; ++i) {
        rgb[3 * i] = colours[topRowFirst[i]].r;
        rgb[3 * i + 1] = colours[topRowFirst[i]].g;
        rgb[3 * i + 2] = colours[topRowFirst[i]].b;
    }
    std::string error;
    if (writeRgbPng(path, width, height, rgb, error))
        return;
    // The PNG writer names the path as it is; an error line shows it quoted.
    std::string why = error.compare(0, path.size() + 2, path + ": ") == 0 ? error.substr(path.size() + 2) : error;
    if (why.compare(0, 14, "cannot write: ") == 0)
        why.erase(0, 14);
    scriptError(cannotWrite(path, why));
}

}  // namespace

void runInspection(const Command& command)
{
    const std::string& path = command.text;
    std::string error;
    switch (command.op) {
    case Op::Dump:
        if (path == "-") {
            writeDump(stdout);
            std::fflush(stdout);
        } else {
            OutputFile out;
            if (!out.open(path, error))
                scriptError(cannotWrite(path, error));
            writeDump(out.stream());
            if (!out.commit(error))
                scriptError(cannotWrite(path, error));
        }
        break;
    case Op::Shot:
        writeIndicesAsPng(path, sim.window, kWindowWidth, kWindowHeight);
        break;
    case Op::Buffer: {
        std::vector<uint8_t> topFirst(kBufferBytes);
        for (int y = 0; y < kBufferHeight; ++y)
            std::memcpy(&topFirst[y * kBufferWidth], &bufferPixel(0, y), kBufferWidth);
        writeIndicesAsPng(path, topFirst.data(), kBufferWidth, kBufferHeight);
        break;
    }
    case Op::Raw:
        if (!writeWholeFile(path, backBuffer, kBufferBytes, error))
            scriptError(cannotWrite(path, error));
        break;
    case Op::Gif:
        if (sim.gif.isOpen())
            scriptError("a GIF is being written to '" + shown(sim.gif.path()) + "' already; 'gif end' finishes it");
        if (!sim.gif.start(path, command.count, command.index, error))
            scriptError(error);
        break;
    case Op::GifEnd:
        if (!sim.gif.isOpen())
            scriptError("'gif end' with no GIF being written");
        if (!sim.gif.finish(sim.window, error))
            scriptError(error);
        break;
    default:
        break;
    }
}

int exportAssets(const std::string& folder)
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
    for (int i = 0; i < kSoundCount; ++i) {
        const SoundAsset& sound = soundAsset(i);
        if (!write(std::string(sound.name) + ".wav", sound.bytes, sound.size))
            return 1;
    }
    uint8_t rgb[256 * 3];
    for (int i = 0; i < 256; ++i) {
        rgb[3 * i] = palette()[i].r;
        rgb[3 * i + 1] = palette()[i].g;
        rgb[3 * i + 2] = palette()[i].b;
    }
    return write("palette.raw", rgb, sizeof rgb) ? 0 : 1;
}
