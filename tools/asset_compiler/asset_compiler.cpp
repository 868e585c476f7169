// Turns the files of assets/ into the constant tables the game is built with.
//
//   asset_compiler ASSETS_DIR OUTPUT.cpp
//
// Every rule a file can break at this stage (size, palette, count, sound
// format) stops the build with one line naming the file. The output is
// written to a temporary file and renamed, so a failed run leaves none.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/desktop/png_io.h"
#include "render/assets.h"
#include "render/palette.h"
#include "tools/asset_compiler/asset_paths.h"

namespace fs = std::filesystem;

namespace {

struct Failure {
    std::string message;
};

[[noreturn]] void fail(const std::string& message)
{
    throw Failure{message};
}

IndexedImage loadImage(const fs::path& path, int width, int height)
{
    IndexedImage image;
    std::string error;
    if (!readIndexedPng(path.string(), image, error))
        fail(error);
    if (image.width != width || image.height != height)
        fail(path.string() + ": is " + std::to_string(image.width) + " x " + std::to_string(image.height) +
             ", must be " + std::to_string(width) + " x " + std::to_string(height));
    const int entries = static_cast<int>(image.paletteRgb.size() / 3);
    std::vector<bool> checked(256, false);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        const int v = image.pixels[i];
        if (checked[v])
            continue;
        checked[v] = true;
        const int x = static_cast<int>(i % width), y = static_cast<int>(i / width);
        if (v >= entries)
            fail(path.string() + ": pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") uses index " +
                 std::to_string(v) + ", beyond its palette");
        const Rgb colour = paletteColour(v);
        if (image.paletteRgb[3 * v] != colour.r || image.paletteRgb[3 * v + 1] != colour.g ||
            image.paletteRgb[3 * v + 2] != colour.b)
            fail(path.string() + ": palette entry " + std::to_string(v) + " is not the game's colour (pixel (" +
                 std::to_string(x) + ", " + std::to_string(y) + ")); save it with the game palette");
    }
    return image;
}

// Files 0 .. count - 1 as `pathOf` names them must be there, and no more of
// their kind beside them.
void expectCount(const fs::path& assets, std::string (*pathOf)(int), int count)
{
    const fs::path first = assets / pathOf(0);
    const fs::path folder = first.parent_path();
    const std::string name = first.filename().string();
    const std::string kind = name.substr(0, name.rfind('-'));
    int found = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().filename().string().rfind(kind + "-", 0) == 0 && entry.path().extension() == first.extension())
            ++found;
    if (ec)
        fail(folder.string() + ": cannot list: " + ec.message());
    for (int i = 0; i < count; ++i)
        if (!fs::exists(assets / pathOf(i)))
            fail((assets / pathOf(i)).string() + ": missing (there must be exactly " + std::to_string(count) + ")");
    if (found != count)
        fail(folder.string() + ": holds " + std::to_string(found) + " " + kind + " files, must hold exactly " +
             std::to_string(count));
}

std::vector<uint8_t> readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        fail(path.string() + ": cannot open: " + std::strerror(errno));
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

uint16_t le16(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

void checkWave(const fs::path& path, const std::vector<uint8_t>& b, const SoundFormat& rule)
{
    const std::string where = path.string() + ": ";
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        fail(where + "not a RIFF WAVE file");
    if (le32(b, 4) + 8 != b.size())
        fail(where + "RIFF size " + std::to_string(le32(b, 4)) + " does not match the file's " +
             std::to_string(b.size()) + " bytes");
    bool haveFormat = false, haveData = false;
    size_t at = 12;
    while (at + 8 <= b.size()) {
        const uint32_t size = le32(b, at + 4);
        if (at + 8 + size > b.size())
            fail(where + "chunk at byte " + std::to_string(at) + " runs past the end of the file");
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0) {
            if (size < 16)
                fail(where + "format chunk too short");
            const uint16_t format = le16(b, at + 8), channels = le16(b, at + 10), bits = le16(b, at + 22);
            const uint32_t rate = le32(b, at + 12);
            if (format != 1 || channels != 1)
                fail(where + "must be uncompressed PCM with one channel");
            if (rate != rule.rate || bits != rule.bits)
                fail(where + "is " + std::to_string(rate) + " Hz " + std::to_string(bits) + "-bit, must be " +
                     std::to_string(rule.rate) + " Hz " + std::to_string(rule.bits) + "-bit");
            haveFormat = true;
        } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
            if (size != rule.dataBytes)
                fail(where + "holds " + std::to_string(size) + " data bytes, must hold exactly " +
                     std::to_string(rule.dataBytes));
            haveData = true;
        }
        at += 8 + size + (size & 1);
    }
    if (!haveFormat || !haveData)
        fail(where + "needs a format chunk and a data chunk");
}

void emitBytes(std::ostream& out, const std::string& name, const uint8_t* bytes, size_t size)
{
    // One string literal of octal escapes: far quicker for the compiler than
    // a list of a million integers. The array holds one more byte for the NUL.
    out << "const unsigned char " << name << "[" << size + 1 << "] =\n\"";
    size_t column = 0;
    for (size_t i = 0; i < size; ++i) {
        char escape[5];
        std::snprintf(escape, sizeof escape, "\\%03o", bytes[i]);
        out << escape;
        if (++column == 40 && i + 1 < size) {
            out << "\"\n\"";
            column = 0;
        }
    }
    out << "\";\n";
}

void compile(const fs::path& assets, std::ostream& out)
{
    out << "// Generated from assets/ by tools/asset_compiler. Do not edit.\n"
           "#include \"render/asset_data.h\"\n\nnamespace {\n\n";

    expectCount(assets, picturePath, kPictureCount);
    for (int i = 0; i < kPictureCount; ++i) {
        const IndexedImage image = loadImage(assets / picturePath(i), kPictureWidth, kPictureHeight);
        // Storage order: top row first, each row right to left.
        std::vector<uint8_t> stored(image.pixels.size());
        for (int t = 0; t < kPictureHeight; ++t)
            for (int px = 0; px < kPictureWidth; ++px)
                stored[t * kPictureWidth + (kPictureWidth - 1 - px)] = image.pixels[t * kPictureWidth + px];
        emitBytes(out, "picture" + std::to_string(i), stored.data(), stored.size());
    }

    expectCount(assets, spritePath, kSpriteCount);
    for (int i = 0; i < kSpriteCount; ++i) {
        const IndexedImage image = loadImage(assets / spritePath(i), kSpriteWidth, kSpriteHeight);
        emitBytes(out, "sprite" + std::to_string(i), image.pixels.data(), image.pixels.size());
    }

    expectCount(assets, markPath, kMarkCount);
    for (int i = 0; i < kMarkCount; ++i) {
        const IndexedImage image = loadImage(assets / markPath(i), kSpriteWidth, kSpriteHeight);
        emitBytes(out, "mark" + std::to_string(i), image.pixels.data(), image.pixels.size());
    }

    for (int i = 0; i < kSoundCount; ++i) {
        const fs::path path = assets / soundPath(i);
        const std::vector<uint8_t> bytes = readFile(path);
        checkWave(path, bytes, kSoundFormats[i]);
        emitBytes(out, "sound" + std::to_string(i), bytes.data(), bytes.size());
        out << "constexpr size_t sound" << i << "Size = " << bytes.size() << ";\n";
    }

    const IndexedImage font = loadImage(assets / kFontPath, kFontSheetWidth, kFontSheetHeight);
    out << "\n}  // namespace\n\nnamespace assetdata {\n\n";
    out << "const Glyph glyphs[kGlyphCount] = {\n";
    for (int g = 0; g < kGlyphCount; ++g) {
        const int cx = (g % kFontSheetColumns) * kGlyphWidth, cy = (g / kFontSheetColumns) * kGlyphHeight;
        int rightmost = -1;
        uint16_t rows[kGlyphHeight] = {};
        for (int y = 0; y < kGlyphHeight; ++y)
            for (int x = 0; x < kGlyphWidth; ++x)
                if (font.pixels[(cy + y) * kFontSheetWidth + cx + x] != 0) {
                    rows[y] = static_cast<uint16_t>(rows[y] | (1u << x));
                    if (x > rightmost)
                        rightmost = x;
                }
        out << "    {" << glyphAdvance(rightmost) << ", {";
        for (int y = 0; y < kGlyphHeight; ++y)
            out << rows[y] << (y + 1 < kGlyphHeight ? ", " : "");
        out << "}},\n";
    }
    out << "};\n\n";

    out << "const uint8_t* const pictures[kPictureCount] = {";
    for (int i = 0; i < kPictureCount; ++i)
        out << "picture" << i << ", ";
    out << "};\nconst uint8_t* const sprites[kSpriteCount] = {";
    for (int i = 0; i < kSpriteCount; ++i)
        out << "sprite" << i << ", ";
    out << "};\nconst uint8_t* const marks[kMarkCount] = {";
    for (int i = 0; i < kMarkCount; ++i)
        out << "mark" << i << ", ";
    out << "};\nconst SoundAsset sounds[kSoundCount] = {\n";
    for (int i = 0; i < kSoundCount; ++i)
        out << "    {\"" << kSoundFormats[i].name << "\", sound" << i << ", sound" << i << "Size},\n";
    out << "};\n";

    const IndexedImage icon = loadImage(assets / iconPath(kIconSize), kIconSize, kIconSize);
    std::vector<uint8_t> rgba;
    for (uint8_t v : icon.pixels) {
        const uint8_t alpha = v < icon.transparency.size() ? icon.transparency[v] : 255;
        rgba.insert(rgba.end(), {icon.paletteRgb[3 * v], icon.paletteRgb[3 * v + 1], icon.paletteRgb[3 * v + 2], alpha});
    }
    out << "\n}  // namespace assetdata\n\nnamespace {\n";
    emitBytes(out, "iconPixels", rgba.data(), rgba.size());
    out << "}  // namespace\n\nconst IconImage assetdata::icon = {kIconSize, iconPixels};\n";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: asset_compiler ASSETS_DIR OUTPUT.cpp\n");
        return 2;
    }
    const fs::path output = argv[2];
    const fs::path temp = output.string() + ".partial";
    try {
        std::ostringstream text;
        compile(argv[1], text);
        {
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out << text.str();
            out.close();
            if (!out)
                fail(temp.string() + ": cannot write: " + std::strerror(errno));
        }
        std::error_code ec;
        fs::rename(temp, output, ec);
        if (ec)
            fail(output.string() + ": cannot write: " + ec.message());
    } catch (const Failure& failure) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        std::fprintf(stderr, "asset_compiler: %s\n", failure.message.c_str());
        return 1;
    }
    return 0;
}
