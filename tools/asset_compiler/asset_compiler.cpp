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

#include "png_io.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPictures = 12;
constexpr int kSprites = 12;
constexpr int kPictureW = 240, kPictureH = 320;
constexpr int kSpriteW = 24, kSpriteH = 36;
constexpr int kFontW = 256, kFontH = 96, kCell = 16;
constexpr int kIconSize = 48;

struct SoundRule {
    const char* name;
    uint32_t rate;
    uint16_t bits;
    uint32_t dataBytes;
};
constexpr SoundRule kSounds[] = {
    {"SOUND01", 11025, 8, 789},  {"SOUND02", 22050, 8, 13078}, {"SOUND03", 11025, 8, 8094},
    {"SOUND04", 11025, 16, 1696}, {"SOUND05", 22050, 8, 1880},
};

struct Failure {
    std::string message;
};

[[noreturn]] void fail(const std::string& message)
{
    throw Failure{message};
}

uint8_t paletteChannel(int index, int channel)
{
    if (index >= 216)
        return 0;
    const int levels[3] = {index % 6, (index / 6) % 6, index / 36};
    return static_cast<uint8_t>(51 * levels[channel]);
}

std::string numbered(const char* stem, int n, const char* ext)
{
    char name[64];
    std::snprintf(name, sizeof name, "%s-%02d.%s", stem, n, ext);
    return name;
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
        for (int c = 0; c < 3; ++c)
            if (image.paletteRgb[3 * v + c] != paletteChannel(v, c))
                fail(path.string() + ": palette entry " + std::to_string(v) +
                     " is not the game's colour (pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                     ")); save it with the game palette");
    }
    return image;
}

void expectCount(const fs::path& folder, const char* stem, const char* ext, int count)
{
    int found = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(std::string(stem) + "-", 0) == 0 && entry.path().extension() == std::string(".") + ext)
            ++found;
    }
    if (ec)
        fail(folder.string() + ": cannot list: " + ec.message());
    for (int i = 0; i < count; ++i)
        if (!fs::exists(folder / numbered(stem, i, ext)))
            fail((folder / numbered(stem, i, ext)).string() + ": missing (there must be exactly " +
                 std::to_string(count) + ")");
    if (found != count)
        fail(folder.string() + ": holds " + std::to_string(found) + " " + stem + " files, must hold exactly " +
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

void checkWave(const fs::path& path, const std::vector<uint8_t>& b, const SoundRule& rule)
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

    expectCount(assets / "pictures", "picture", "png", kPictures);
    for (int i = 0; i < kPictures; ++i) {
        const IndexedImage image = loadImage(assets / "pictures" / numbered("picture", i, "png"), kPictureW, kPictureH);
        // Storage order: top row first, each row right to left.
        std::vector<uint8_t> stored(image.pixels.size());
        for (int t = 0; t < kPictureH; ++t)
            for (int px = 0; px < kPictureW; ++px)
                stored[t * kPictureW + (kPictureW - 1 - px)] = image.pixels[t * kPictureW + px];
        emitBytes(out, "picture" + std::to_string(i), stored.data(), stored.size());
    }

    expectCount(assets / "sprites", "sprite", "png", kSprites);
    for (int i = 0; i < kSprites; ++i) {
        const IndexedImage image = loadImage(assets / "sprites" / numbered("sprite", i, "png"), kSpriteW, kSpriteH);
        emitBytes(out, "sprite" + std::to_string(i), image.pixels.data(), image.pixels.size());
    }

    for (size_t i = 0; i < std::size(kSounds); ++i) {
        const fs::path path = assets / "sounds" / (std::string(kSounds[i].name) + ".wav");
        const std::vector<uint8_t> bytes = readFile(path);
        checkWave(path, bytes, kSounds[i]);
        emitBytes(out, "sound" + std::to_string(i), bytes.data(), bytes.size());
        out << "constexpr size_t sound" << i << "Size = " << bytes.size() << ";\n";
    }

    const IndexedImage font = loadImage(assets / "font" / "font.png", kFontW, kFontH);
    out << "\n}  // namespace\n\nnamespace assetdata {\n\n";
    out << "const Glyph glyphs[kGlyphCount] = {\n";
    for (int g = 0; g < 96; ++g) {
        const int cx = (g % 16) * kCell, cy = (g / 16) * kCell;
        int rightmost = -1;
        uint16_t rows[kCell] = {};
        for (int y = 0; y < kCell; ++y)
            for (int x = 0; x < kCell; ++x)
                if (font.pixels[(cy + y) * kFontW + cx + x] != 0) {
                    rows[y] = static_cast<uint16_t>(rows[y] | (1u << x));
                    if (x > rightmost)
                        rightmost = x;
                }
        const int advance = rightmost < 0 ? 4 : rightmost + 2;
        out << "    {" << advance << ", {";
        for (int y = 0; y < kCell; ++y)
            out << rows[y] << (y + 1 < kCell ? ", " : "");
        out << "}},\n";
    }
    out << "};\n\n";

    out << "const uint8_t* const pictures[kPictureCount] = {";
    for (int i = 0; i < kPictures; ++i)
        out << "picture" << i << ", ";
    out << "};\nconst uint8_t* const sprites[kSpriteCount] = {";
    for (int i = 0; i < kSprites; ++i)
        out << "sprite" << i << ", ";
    out << "};\nconst SoundAsset sounds[kSoundCount] = {\n";
    for (size_t i = 0; i < std::size(kSounds); ++i)
        out << "    {\"" << kSounds[i].name << "\", sound" << i << ", sound" << i << "Size},\n";
    out << "};\n";

    const IndexedImage icon =
        loadImage(assets / "icon" / ("icon-" + std::to_string(kIconSize) + ".png"), kIconSize, kIconSize);
    std::vector<uint8_t> rgba;
    for (uint8_t v : icon.pixels) {
        const uint8_t alpha = v < icon.transparency.size() ? icon.transparency[v] : 255;
        rgba.insert(rgba.end(), {icon.paletteRgb[3 * v], icon.paletteRgb[3 * v + 1], icon.paletteRgb[3 * v + 2], alpha});
    }
    out << "\n}  // namespace assetdata\n\nnamespace {\n";
    emitBytes(out, "iconPixels", rgba.data(), rgba.size());
    out << "}  // namespace\n\nconst IconImage assetdata::icon = {" << kIconSize << ", iconPixels};\n";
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
