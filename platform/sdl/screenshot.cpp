/*
 * Turns the window's palette image into a PNG file under a dated name. saveScreenshot runs the
 * steps in order: find the folder, create it, pick a free name, scale the picture and write it.
 * The folder comes from the environment, then from the desktop's user-dirs.dirs, then from a fixed
 * default under the home folder. A missing home or a failed step comes back as false with a
 * message in `error`.
 */
#include "platform/sdl/screenshot.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/desktop/file_writes.h"
#include "platform/desktop/png_io.h"
#include "platform/desktop/small_file.h"
#include "platform/desktop/xdg_dirs.h"
#include "shell/window.h"

namespace {

std::string withoutTrailingSlashes(std::string path)
{
    // Stops at one character, so the root "/" keeps its slash, while "/home/a//" becomes
    // "/home/a".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The XDG_PICTURES_DIR line of user-dirs.dirs: "$HOME/Pictures" or an
// absolute path, in double quotes, with backslash escapes.
std::string picturesFromUserDirs(const std::string& home)
{
    // The desktop writes a few lines; what is far larger, or no regular
    // file at all, is not its list of folders.
    constexpr size_t kLargest = 64 * 1024;
    std::string text;
    // A file that is missing, unreadable or too large gives an empty answer, which the caller
    // turns into the default folder.
    if (readSmallFile(xdgFolder("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs", kLargest, text) != 0 ||
        text.size() > kLargest)
        return {};
    std::istringstream file(text);
    std::string line;
    std::string found;
    while (std::getline(file, line)) {
        const auto start = line.find_first_not_of(" \t");
        // 17 is the length of "XDG_PICTURES_DIR=". The npos test must come first, as compare
        // throws when its start lies past the end of a blank line.
        if (start == std::string::npos || line.compare(start, 17, "XDG_PICTURES_DIR=") != 0)
            continue;
        std::string value = line.substr(start + 17);
        if (value.size() < 2 || value.front() != '"')
            continue;
        std::string unquoted;
        bool closed = false;
        for (size_t i = 1; i < value.size(); ++i) {
            if (value[i] == '\\' && i + 1 < value.size()) {
                // The character after a backslash is taken as it is, so an escaped quote does not
                // end the value.
                unquoted += value[++i];
            } else if (value[i] == '"') {
                closed = true;
                break;
            } else {
                unquoted += value[i];
            }
        }
        if (!closed)
            continue;
        // Only a leading $HOME, five characters, is replaced: with home /home/a, "$HOME/Pictures"
        // becomes /home/a/Pictures. Other relative paths are skipped.
        if (unquoted.rfind("$HOME", 0) == 0)
            unquoted = home + unquoted.substr(5);
        else if (unquoted.empty() || unquoted[0] != '/')
            continue;
        // A pictures folder set to the home itself means the desktop has none.
        if (withoutTrailingSlashes(unquoted) == withoutTrailingSlashes(home))
            continue;
        // The search goes on, so the last usable line wins, and a bad line after it does not undo
        // it.
        found = unquoted;
    }
    return found;
}

bool exists(const std::string& path)
{
    // lstat does not follow links, so a symbolic link whose target is gone still counts as a name
    // in use.
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

std::string screenshotFolder()
{
    // An absolute path here is enough by itself; no home folder is needed.
    const char* pictures = std::getenv("XDG_PICTURES_DIR");
    if (pictures && pictures[0] == '/')
        return withoutTrailingSlashes(pictures) + "/Wobblix";
    const std::string home = homeFolder();
    if (home.empty())
        return {};
    std::string folder = picturesFromUserDirs(home);
    if (folder.empty())
        folder = home + "/Pictures";
    return withoutTrailingSlashes(folder) + "/Wobblix";
}

std::string screenshotPath(const std::string& folder, std::time_t when)
{
    std::tm local{};
    ::localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H-%M-%S", &local);
    const std::string stem = folder + "/Wobblix-" + stamp;
    std::string path = stem + ".png";
    // Stamps go down to the second, so a second picture within the same second gets "-2", the next
    // "-3".
    for (int n = 2; exists(path); ++n)
        path = stem + "-" + std::to_string(n) + ".png";
    return path;
}

std::vector<uint8_t> scaledPicture(const uint8_t* window, const uint32_t* lookup, int scale)
{
    // Three bytes a pixel: at scale 2 a 240 x 296 image becomes 480 x 592 and takes 852480 bytes.
    // The loops below fill exactly that, so `scale` must not be negative.
    const size_t width = static_cast<size_t>(kWindowWidth * scale);
    std::vector<uint8_t> rgb(width * static_cast<size_t>(kWindowHeight * scale) * 3);
    uint8_t* out = rgb.data();
    for (int y = 0; y < kWindowHeight; ++y) {
        uint8_t* rowStart = out;
        for (int x = 0; x < kWindowWidth; ++x) {
            // The top byte of the colour is dropped: 0xFF102030 is written as 10, 20, 30 in hex.
            const uint32_t colour = lookup[window[y * kWindowWidth + x]];
            for (int i = 0; i < scale; ++i) {
                *out++ = static_cast<uint8_t>(colour >> 16);
                *out++ = static_cast<uint8_t>(colour >> 8);
                *out++ = static_cast<uint8_t>(colour);
            }
        }
        // The row just written is copied scale - 1 times, which spares looking its colours up
        // again.
        for (int i = 1; i < scale; ++i) {
            std::memcpy(out, rowStart, width * 3);
            out += width * 3;
        }
    }
    return rgb;
}

bool saveScreenshot(const uint8_t* window, const uint32_t* lookup, int scale, std::string& path, std::string& error)
{
    const std::string folder = screenshotFolder();
    if (folder.empty()) {
        error = "no home folder to save pictures in";
        return false;
    }
    if (const int code = makeFolders(folder, 0777)) {
        error = folder + ": " + std::strerror(code);
        return false;
    }
    path = screenshotPath(folder, std::time(nullptr));
    // Raised before use, because the PNG's width and height and the buffer from scaledPicture must
    // all come from the same scale.
    if (scale < 1)
        scale = 1;
    return writeRgbPng(path, kWindowWidth * scale, kWindowHeight * scale, scaledPicture(window, lookup, scale), error);
}
