// The art tools' view of PNG files, over the reader and writer the build's
// asset compiler uses, so both read the committed files the same way.
#include "png_io.h"

#include "tools/asset_compiler/png_io.h"

namespace art {

std::array<Rgb, 256> gamePalette() {
    std::array<Rgb, 256> p{};
    for (int i = 0; i < 216; ++i)
        p[i] = Rgb{uint8_t(51 * (i % 6)), uint8_t(51 * ((i / 6) % 6)), uint8_t(51 * (i / 36))};
    for (int i = 216; i < 256; ++i) p[i] = Rgb{0, 0, 0};
    return p;
}

namespace {

// The shared reader names the file first; the art tools' callers name it
// themselves.
std::string withoutPath(const std::string& path, const std::string& message) {
    const std::string prefix = path + ": ";
    return message.compare(0, prefix.size(), prefix) == 0 ? message.substr(prefix.size()) : message;
}

void setErr(std::string* err, const std::string& path, const std::string& message) {
    if (err) *err = withoutPath(path, message);
}

}  // namespace

bool writeIndexedPng(const std::string& path, const Image& img, bool transparentZero, std::string* err) {
    IndexedImage out;
    out.width = img.w;
    out.height = img.h;
    out.pixels = img.px;
    for (const Rgb& c : gamePalette()) out.paletteRgb.insert(out.paletteRgb.end(), {c.r, c.g, c.b});
    if (transparentZero) out.transparency = {0};
    std::string error;
    if (!::writeIndexedPng(path, out, error)) {
        setErr(err, path, error);
        return false;
    }
    return true;
}

bool readIndexedPng(const std::string& path, Image& img, PngInfo& info, std::string& err) {
    IndexedImage in;
    std::string error;
    if (!::readIndexedPng(path, in, error)) {
        err = withoutPath(path, error);
        return false;
    }
    info.colourType = 3;  // only indexed PNGs get this far
    info.bitDepth = 8;
    info.palette.clear();
    for (size_t i = 0; i + 2 < in.paletteRgb.size(); i += 3)
        info.palette.push_back(Rgb{in.paletteRgb[i], in.paletteRgb[i + 1], in.paletteRgb[i + 2]});
    info.transparentEntries = int(in.transparency.size());
    info.firstEntryAlpha = in.transparency.empty() ? 255 : in.transparency[0];
    img = Image(in.width, in.height);
    img.px = std::move(in.pixels);
    return true;
}

bool writeRgbPng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgb, std::string* err) {
    std::string error;
    if (!::writeRgbPng(path, w, h, rgb, error)) {
        setErr(err, path, error);
        return false;
    }
    return true;
}

bool readRgbPng(const std::string& path, int& w, int& h, std::vector<uint8_t>& rgb, std::string& err) {
    std::string error;
    if (!::readRgbPng(path, w, h, rgb, error)) {
        err = withoutPath(path, error);
        return false;
    }
    return true;
}

}  // namespace art
