#include "platform/sim/outputs.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/sim/sim.h"
#include "platform/sim/state.h"
#include "render/assets.h"
#include "render/back_buffer.h"
#include "tools/asset_compiler/png_io.h"

namespace fs = std::filesystem;

bool OutputFile::open(const std::string& path, std::string& error)
{
    abandon();
    path_ = path;
    temp_ = path + ".partial";
    file_ = std::fopen(temp_.c_str(), "wb");
    if (!file_) {
        error = "cannot write '" + path + "': " + std::strerror(errno);
        return false;
    }
    return true;
}

bool OutputFile::commit(std::string& error)
{
    const bool written = std::fflush(file_) == 0 && !std::ferror(file_);
    const int writeError = errno;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!written || !closed) {
        error = "cannot write '" + path_ + "': " + std::strerror(written ? errno : writeError);
        abandon();
        return false;
    }
    std::error_code ec;
    fs::rename(temp_, path_, ec);
    if (ec) {
        error = "cannot write '" + path_ + "': " + ec.message();
        abandon();
        return false;
    }
    temp_.clear();
    return true;
}

void OutputFile::abandon()
{
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
    if (!temp_.empty())
        std::remove(temp_.c_str());
    temp_.clear();
}

bool writeWholeFile(const std::string& path, const void* bytes, size_t size, std::string& error)
{
    OutputFile out;
    if (!out.open(path, error))
        return false;
    std::fwrite(bytes, 1, size, out.stream());
    return out.commit(error);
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
    if (!writeRgbPng(path, width, height, rgb, error))
        scriptError(error);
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
                scriptError(error);
            writeDump(out.stream());
            if (!out.commit(error))
                scriptError(error);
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
            scriptError(error);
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
        std::string error;
        if (writeWholeFile((fs::path(folder) / name).string(), bytes, size, error))
            return true;
        std::fprintf(stderr, "wobblix-sim: %s\n", error.c_str());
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
