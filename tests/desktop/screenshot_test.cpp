// F12's picture: where it goes, what it is called, and that it is the
// window's image pixel for pixel at the scale shown.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/desktop/png_io.h"
#include "platform/sdl/screenshot.h"
#include "shell/window.h"

namespace {

namespace fs = std::filesystem;

// Sets variables for one case and puts them back after it.
class Environment {
public:
    // A null value unsets the variable. The old state is noted first, on every call, even for a
    // name already set through this object.
    void set(const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        // The old value is copied because setenv may invalidate the pointer getenv gave.
        saved_.push_back({name, old ? std::string(old) : std::string(), old != nullptr});
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~Environment()
    {
        // Undone last first, so a name set twice ends at its first value: if TZ was "X", then set
        // to UTC and then unset, the undo writes UTC and then "X".
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->had)
                ::setenv(it->name.c_str(), it->value.c_str(), 1);
            else
                ::unsetenv(it->name.c_str());
        }
    }

private:
    struct Saved {
        std::string name, value;
        // Tells a variable that was unset from one that was empty; value is empty for both.
        bool had;
    };
    std::vector<Saved> saved_;
};

class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the folder's real name over the X's, so this must be an array it can
        // change.
        char pattern[] = "/tmp/wobblix-shot-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        home_ = pattern;
    }
    void TearDown() override { fs::remove_all(home_); }
    std::string home_;
};

TEST_F(ScreenshotTest, TheFolderComesFromTheEnvironmentThenUserDirsThenPictures)
{
    const struct {
        const char* picturesDir;  // XDG_PICTURES_DIR, or none
        const char* userDirs;     // the line in user-dirs.dirs, or no file
        std::string expected;     // below the home unless absolute
    } cases[] = {
        {"/srv/shots", nullptr, "/srv/shots/Wobblix"},
        {"/srv/shots/", "XDG_PICTURES_DIR=\"$HOME/Bilder\"", "/srv/shots/Wobblix"},
        {"relative", nullptr, "/Pictures/Wobblix"},
        {nullptr, nullptr, "/Pictures/Wobblix"},
        {nullptr, "XDG_PICTURES_DIR=\"$HOME/Bilder\"", "/Bilder/Wobblix"},
        {nullptr, "  XDG_PICTURES_DIR=\"$HOME/My \\\"Pics\\\"\"", "/My \"Pics\"/Wobblix"},
        {nullptr, "XDG_PICTURES_DIR=\"/data/photos\"", "/data/photos/Wobblix"},
        {nullptr, "# XDG_PICTURES_DIR=\"$HOME/Bilder\"", "/Pictures/Wobblix"},
        {nullptr, "XDG_PICTURES_DIR=\"$HOME/\"", "/Pictures/Wobblix"},  // turned off: the home itself
        {nullptr, "XDG_PICTURES_DIR=$HOME/Bilder", "/Pictures/Wobblix"},  // not quoted
        {nullptr, "XDG_PICTURES_DIR=\"photos\"", "/Pictures/Wobblix"},  // neither $HOME nor absolute
    };
    for (const auto& c : cases) {
        // A std::string cannot be made from a null pointer, so missing entries show as "-".
        SCOPED_TRACE(std::string(c.picturesDir ? c.picturesDir : "-") + " / " + (c.userDirs ? c.userDirs : "-"));
        // Clears the list of the case before; otherwise a case with no file would still find one.
        fs::remove_all(home_ + "/.config");
        if (c.userDirs) {
            fs::create_directories(home_ + "/.config");
            // Another folder's line comes first, so the reader has to go past it. The stream is a
            // temporary, closed at the end of the statement, so the list is on disk before it is
            // read.
            std::ofstream(home_ + "/.config/user-dirs.dirs")
                << "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n" << c.userDirs << "\n";
        }
        Environment env;
        env.set("HOME", home_.c_str());
        // Unset, so that the list is looked for in .config below the home.
        env.set("XDG_CONFIG_HOME", nullptr);
        env.set("XDG_PICTURES_DIR", c.picturesDir);
        // Expected paths that start with neither /srv nor /data lie below the home:
        // "/Bilder/Wobblix" becomes home_ + "/Bilder/Wobblix", while "/srv/shots/Wobblix" is taken
        // as it stands.
        EXPECT_EQ(screenshotFolder(), c.expected[0] == '/' && c.expected.rfind("/srv", 0) != 0 &&
                                              c.expected.rfind("/data", 0) != 0
                                          ? home_ + c.expected
                                          : c.expected);
    }
}

TEST_F(ScreenshotTest, UserDirsIsFoundUnderXdgConfigHome)
{
    // Nothing is put in the home's .config, so Fotos can only come from this list.
    fs::create_directories(home_ + "/cfg");
    std::ofstream(home_ + "/cfg/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n";
    Environment env;
    env.set("HOME", home_.c_str());
    env.set("XDG_CONFIG_HOME", (home_ + "/cfg").c_str());
    env.set("XDG_PICTURES_DIR", nullptr);
    EXPECT_EQ(screenshotFolder(), home_ + "/Fotos/Wobblix");
}

// F12 must not freeze the game on a file the player never named: whatever
// stands in the list's place, the pictures go to the usual folder.
TEST_F(ScreenshotTest, AUserDirsThatIsNoSmallRegularFileIsPassedOver)
{
    const std::string list = home_ + "/.config/user-dirs.dirs";
    const std::string line = "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    const struct {
        const char* name;
        void (*make)(const std::string& path, const std::string& line);
    } cases[] = {
        {"a pipe with no writer", [](const std::string& path, const std::string&) { ::mkfifo(path.c_str(), 0600); }},
        {"a folder", [](const std::string& path, const std::string&) { fs::create_directory(path); }},
        {"far larger than any list",
         [](const std::string& path, const std::string& line) {
             // A valid line follows 1048576 bytes of '#', so a reader that took the whole file
             // would answer Bilder and fail the check.
             std::ofstream(path) << std::string(1 << 20, '#') << "\n" << line;
         }},
    };
    Environment env;
    env.set("HOME", home_.c_str());
    env.set("XDG_CONFIG_HOME", nullptr);
    env.set("XDG_PICTURES_DIR", nullptr);
    for (const auto& c : cases) {
        fs::remove_all(home_ + "/.config");
        fs::create_directories(home_ + "/.config");
        c.make(list, line);
        // A blocking open of the pipe would hang the test here instead of failing it.
        EXPECT_EQ(screenshotFolder(), home_ + "/Pictures/Wobblix") << c.name;
    }
}

TEST_F(ScreenshotTest, NamesAreTheLocalTimeAndNeverReplaceAnEarlierPicture)
{
    Environment env;
    // The name is in local time, so the zone is fixed, and tzset() makes the C library take it up.
    env.set("TZ", "UTC");
    ::tzset();
    const std::time_t when = 1797000000;  // 2026-12-11 14:40:00 UTC
    const std::string first = home_ + "/Wobblix-2026-12-11-14-40-00.png";
    EXPECT_EQ(screenshotPath(home_, when), first);
    // Stands for a picture taken in the same second: the next name gets -2, and once that exists
    // too, -3.
    std::ofstream(first) << "x";
    EXPECT_EQ(screenshotPath(home_, when), home_ + "/Wobblix-2026-12-11-14-40-00-2.png");
    std::ofstream(home_ + "/Wobblix-2026-12-11-14-40-00-2.png") << "x";
    EXPECT_EQ(screenshotPath(home_, when), home_ + "/Wobblix-2026-12-11-14-40-00-3.png");
    env.set("TZ", nullptr);
    ::tzset();
}

TEST_F(ScreenshotTest, TheFileIsTheWindowImageAtTheScaleShown)
{
    std::vector<uint8_t> window(kWindowPixels);
    // Neighbours in a row differ by 7, wrapped to a byte, and each new row adds 1 more, so shifted
    // or swapped pixels show.
    for (size_t i = 0; i < window.size(); ++i)
        window[i] = static_cast<uint8_t>(i * 7 + i / kWindowWidth);
    // Red is the index itself, so no two entries are alike, and the three channels follow
    // different rules so that a swap shows. Index 100 gives red 100, green 155 and blue 300 & 255
    // = 44.
    uint32_t lookup[256];
    for (uint32_t i = 0; i < 256; ++i)
        lookup[i] = 0xFF000000u | (i << 16) | ((255 - i) << 8) | (i * 3 & 0xFF);

    Environment env;
    env.set("XDG_PICTURES_DIR", home_.c_str());
    for (int scale : {1, 3}) {
        SCOPED_TRACE(scale);
        std::string path, error;
        ASSERT_TRUE(saveScreenshot(window.data(), lookup, scale, path, error)) << error;
        EXPECT_EQ(path.rfind(home_ + "/Wobblix/Wobblix-", 0), 0u) << path;
        int width = 0, height = 0;
        std::vector<uint8_t> rgb;
        ASSERT_TRUE(readRgbPng(path, width, height, rgb, error)) << error;
        // Fatal, because the loops below index the picture by these sizes.
        ASSERT_EQ(width, kWindowWidth * scale);
        ASSERT_EQ(height, kWindowHeight * scale);
        // Counted, so a bad picture gives one failure and not one for each pixel.
        size_t wrong = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Each window pixel becomes a square of scale by scale. At scale 3, x = 7 and y =
                // 4 come from column 2 of row 1; the division must come before the multiplication
                // by the width.
                const uint32_t colour = lookup[window[static_cast<size_t>(y / scale * kWindowWidth + x / scale)]];
                const uint8_t* p = &rgb[static_cast<size_t>(y * width + x) * 3];
                wrong += p[0] != (colour >> 16 & 0xFF) || p[1] != (colour >> 8 & 0xFF) || p[2] != (colour & 0xFF);
            }
        EXPECT_EQ(wrong, 0u);
        fs::remove(path);
    }
}

TEST_F(ScreenshotTest, AFolderThatCannotBeMadeIsAnError)
{
    // A plain file stands where the pictures folder should be, so Wobblix cannot be made below it.
    std::ofstream(home_ + "/file") << "x";
    Environment env;
    env.set("XDG_PICTURES_DIR", (home_ + "/file").c_str());
    std::vector<uint8_t> window(kWindowPixels);
    uint32_t lookup[256] = {};
    std::string path, error;
    EXPECT_FALSE(saveScreenshot(window.data(), lookup, 2, path, error));
    // The message names the folder that could not be made, then the system's reason.
    EXPECT_EQ(error, home_ + "/file/Wobblix: Not a directory");
}

}  // namespace
