#include "png_io.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace art {

std::array<Rgb, 256> gamePalette() {
    std::array<Rgb, 256> p{};
    for (int i = 0; i < 216; ++i)
        p[i] = Rgb{uint8_t(51 * (i % 6)), uint8_t(51 * ((i / 6) % 6)), uint8_t(51 * (i / 36))};
    for (int i = 216; i < 256; ++i) p[i] = Rgb{0, 0, 0};
    return p;
}

namespace {

struct File {
    FILE* f = nullptr;
    explicit File(FILE* file) : f(file) {}
    ~File() {
        if (f) fclose(f);
    }
};

void setErr(std::string* err, const std::string& msg) {
    if (err) *err = msg;
}

}  // namespace

bool writeIndexedPng(const std::string& path, const Image& img, bool transparentZero, std::string* err) {
    File file(fopen(path.c_str(), "wb"));
    if (!file.f) {
        setErr(err, "cannot open " + path + " for writing");
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        setErr(err, "libpng failed writing " + path);
        return false;
    }
    png_init_io(png, file.f);
    png_set_IHDR(png, info, img.w, img.h, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    auto pal = gamePalette();
    png_color colours[256];
    for (int i = 0; i < 256; ++i) colours[i] = png_color{pal[i].r, pal[i].g, pal[i].b};
    png_set_PLTE(png, info, colours, 256);
    png_byte alpha[1] = {0};
    if (transparentZero) png_set_tRNS(png, info, alpha, 1, nullptr);
    png_write_info(png, info);
    for (int y = 0; y < img.h; ++y)
        png_write_row(png, const_cast<png_bytep>(img.px.data() + size_t(y) * img.w));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool readIndexedPng(const std::string& path, Image& img, PngInfo& out, std::string& err) {
    File file(fopen(path.c_str(), "rb"));
    if (!file.f) {
        err = "cannot be opened";
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        err = "is not a readable PNG";
        return false;
    }
    png_init_io(png, file.f);
    png_read_info(png, info);
    out.colourType = png_get_color_type(png, info);
    out.bitDepth = png_get_bit_depth(png, info);
    png_colorp plte = nullptr;
    int n = 0;
    if (png_get_PLTE(png, info, &plte, &n))
        for (int i = 0; i < n; ++i) out.palette.push_back(Rgb{plte[i].red, plte[i].green, plte[i].blue});
    png_bytep trns = nullptr;
    int ntrns = 0;
    if (png_get_tRNS(png, info, &trns, &ntrns, nullptr) && trns) {
        out.transparentEntries = ntrns;
        if (ntrns > 0) out.firstEntryAlpha = trns[0];
    }
    if (out.colourType != PNG_COLOR_TYPE_PALETTE || out.bitDepth != 8) {
        png_destroy_read_struct(&png, &info, nullptr);
        err = "is not an 8-bit indexed PNG";
        return false;
    }
    img = Image(int(png_get_image_width(png, info)), int(png_get_image_height(png, info)));
    for (int y = 0; y < img.h; ++y) png_read_row(png, img.px.data() + size_t(y) * img.w, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool writeRgbPng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgb, std::string* err) {
    File file(fopen(path.c_str(), "wb"));
    if (!file.f) {
        setErr(err, "cannot open " + path + " for writing");
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        setErr(err, "libpng failed writing " + path);
        return false;
    }
    png_init_io(png, file.f);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) png_write_row(png, const_cast<png_bytep>(rgb.data() + size_t(y) * w * 3));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool readRgbPng(const std::string& path, int& w, int& h, std::vector<uint8_t>& rgb, std::string& err) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        err = "cannot read " + path;
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    w = int(image.width);
    h = int(image.height);
    rgb.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        err = "cannot decode " + path;
        png_image_free(&image);
        return false;
    }
    return true;
}

}  // namespace art
