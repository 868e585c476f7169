/*
 * Turns PNG files into pixel buffers and back through libpng. Both public writers go through
 * writePng, which sends its output to an OutputFile, so a picture takes its place only once libpng
 * has finished and commit has succeeded. The indexed reader drives libpng step by step and keeps
 * palette indices as stored, while the RGB reader uses libpng's simplified interface, which
 * converts other formats. In the step-by-step code libpng reports errors by jumping back to a
 * setjmp, so each function sets that up before its first reading or writing call.
 */
#include "platform/desktop/png_io.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/desktop/output_file.h"
#include "render/palette.h"

namespace {

// Lets readIndexedPng return from any of its checks without closing the file by hand.
struct FileCloser {
    void operator()(FILE* f) const
    {
        if (f)
            std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// data must hold width * height * bytesPerPixel bytes with no padding between rows; the size is
// not checked here. A null paletteRgb means no PLTE chunk, and then alpha is ignored as well.
bool writePng(const std::string& path, int width, int height, int colourType, const std::vector<uint8_t>& data,
              int bytesPerPixel, const std::vector<uint8_t>* paletteRgb, const std::vector<uint8_t>* alpha,
              PngEffort effort, std::string& error)
{
    OutputFile file;
    std::string why;
    if (!file.open(path, why)) {
        error = path + ": cannot write: " + why;
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        error = path + ": out of memory";
        return false;
    }
    // Everything longjmp may skip over is made before setjmp.
    std::vector<png_color> colours;
    // No error handler was given above, so libpng's default one jumps back here with a nonzero
    // result, whichever later call failed.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        file.abandon();
        error = path + ": cannot write the PNG";
        return false;
    }
    png_init_io(png, file.stream());
    png_set_IHDR(png, info, width, height, 8, colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (effort == PngEffort::Quick) {
        // Most of a default write is zlib trying every row filter at level 6;
        // a window's flat colours deflate well enough unfiltered at level 2.
        png_set_compression_level(png, 2);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    }
    if (paletteRgb) {
        // Only whole triples count: 7 bytes give two colours, and the odd byte is left out.
        for (size_t i = 0; i + 2 < paletteRgb->size(); i += 3)
            colours.push_back(png_color{(*paletteRgb)[i], (*paletteRgb)[i + 1], (*paletteRgb)[i + 2]});
        png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
        if (alpha && !alpha->empty())
            png_set_tRNS(png, info, alpha->data(), static_cast<int>(alpha->size()), nullptr);
    }
    png_write_info(png, info);
    // The cast makes the offset a size_t product, so a large picture does not overflow int. For
    // RGB at width 4, row 2 starts at byte 24.
    for (int y = 0; y < height; ++y)
        png_write_row(png, data.data() + static_cast<size_t>(y) * width * bytesPerPixel);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // The stream is buffered, so a write error may first appear here, after libpng has reported no
    // trouble.
    if (!file.commit(why)) {
        error = path + ": cannot write: " + why;
        return false;
    }
    return true;
}

}  // namespace

std::vector<uint8_t> gamePaletteRgb()
{
    std::vector<uint8_t> rgb;
    // The order matters: the colour for pixel value i has to sit at byte 3 * i, since a PLTE entry
    // is found by its position alone.
    for (int i = 0; i < kPaletteSize; ++i) {
        const Rgb c = paletteColour(i);
        rgb.insert(rgb.end(), {c.r, c.g, c.b});
    }
    return rgb;
}

bool readIndexedPng(const std::string& path, IndexedImage& image, std::string& error)
{
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        error = path + ": cannot open: " + std::strerror(errno);
        return false;
    }
    uint8_t signature[8];
    // A file shorter than 8 bytes fails here too. These bytes are now consumed, which is why
    // png_set_sig_bytes must tell libpng not to expect them again.
    if (std::fread(signature, 1, 8, file.get()) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
        error = path + ": not a PNG file";
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = path + ": out of memory";
        return false;
    }
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = path + ": damaged PNG data";
        return false;
    }
    png_init_io(png, file.get());
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    const int colourType = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    // At 8 bits a pixel each byte of a row is one palette index, which is what IndexedImage
    // stores; smaller depths pack several pixels into a byte.
    if (colourType != PNG_COLOR_TYPE_PALETTE || depth != 8) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = path + ": must be an indexed PNG of 8 bits a pixel";
        return false;
    }
    // From here the caller's image is overwritten, before the pixels have been decoded, so a false
    // return can leave it half filled.
    image.width = static_cast<int>(png_get_image_width(png, info));
    image.height = static_cast<int>(png_get_image_height(png, info));
    png_colorp colours = nullptr;
    int count = 0;
    image.paletteRgb.clear();
    if (png_get_PLTE(png, info, &colours, &count) == PNG_INFO_PLTE)
        for (int i = 0; i < count; ++i) {
            image.paletteRgb.push_back(colours[i].red);
            image.paletteRgb.push_back(colours[i].green);
            image.paletteRgb.push_back(colours[i].blue);
        }
    png_bytep alpha = nullptr;
    int alphaCount = 0;
    image.transparency.clear();
    if (png_get_tRNS(png, info, &alpha, &alphaCount, nullptr) == PNG_INFO_tRNS && alpha)
        image.transparency.assign(alpha, alpha + alphaCount);
    // Has to be requested before png_read_update_info, which settles how the rows will be
    // delivered.
    if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE)
        png_set_interlace_handling(png);
    png_read_update_info(png, info);
    image.pixels.assign(static_cast<size_t>(image.width) * image.height, 0);
    rows.resize(image.height);
    // The row pointers lead straight into image.pixels, so that vector must not be resized until
    // the read is over.
    for (int y = 0; y < image.height; ++y)
        rows[y] = image.pixels.data() + static_cast<size_t>(y) * image.width;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool readRgbPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgb, std::string& error)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        error = path + ": " + image.message;
        return false;
    }
    // The format comes first because PNG_IMAGE_SIZE depends on it: a 10 by 4 picture needs 120
    // bytes as RGB.
    image.format = PNG_FORMAT_RGB;
    rgb.assign(PNG_IMAGE_SIZE(image), 0);
    // With no background colour given, libpng blends transparent pixels onto what the buffer
    // holds, here the zeros, so they come out over black. The stride of 0 means rows without
    // padding.
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        error = path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return true;
}

bool writeRgbPng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb, std::string& error,
                 PngEffort effort)
{
    return writePng(path, width, height, PNG_COLOR_TYPE_RGB, rgb, 3, nullptr, nullptr, effort, error);
}

// Kept art is written at Small effort, one byte a pixel. The alpha table may be shorter than the
// palette; PNG treats the entries beyond it as opaque.
bool writeIndexedPng(const std::string& path, const IndexedImage& image, std::string& error)
{
    return writePng(path, image.width, image.height, PNG_COLOR_TYPE_PALETTE, image.pixels, 1, &image.paletteRgb,
                    &image.transparency, PngEffort::Small, error);
}
