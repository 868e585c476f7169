// The settings file: what it reads, what it complains about (and then
// ignores), and what a save leaves of the player's own text.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/sdl/settings.h"
#include "tests/support/run_process.h"

namespace {

namespace fs = std::filesystem;

// Each test works on a real file in a temporary folder of its own: write() lays down the text, a
// SettingsFile parses it into Settings and a list of complaints, and read() gives back the bytes a
// save left. Tests of saving keep one SettingsFile from load to save, because a save weighs the
// new settings against what that object read earlier. The fixture's load() makes a new object
// instead, so its answer comes from the disk alone. Complaints and saved files are compared whole,
// so wording, line numbers, spacing and line ends are all part of what is tested.
class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the X's in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/wobblix-settings-XXXXXX";
        // A fatal failure here makes the framework skip the test body, so no test runs with an
        // empty folder_.
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
        // The wobblix folder is named here but not made. A test that saves without calling write()
        // first therefore also checks that the save creates it.
        path_ = folder_ + "/wobblix/settings.ini";
    }
    void TearDown() override { fs::remove_all(folder_); }

    void write(const std::string& text)
    {
        // An ofstream makes no parent folders. A folder that already exists is no error here, so a
        // test may call write() again to play the player editing the file.
        fs::create_directories(fs::path(path_).parent_path());
        // The temporary stream is closed at the end of this statement, so the whole text is on
        // disk before the next one runs. Binary mode, here and in read(), keeps "\r\n" as it is.
        std::ofstream(path_, std::ios::binary) << text;
    }
    std::string read() const
    {
        // A missing file gives an empty string rather than a failure.
        std::ifstream file(path_, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    Settings load(std::vector<std::string>& complaints) const
    {
        SettingsFile file(path_);
        return file.load(complaints);
    }

    std::string folder_;
    std::string path_;
};

TEST_F(SettingsFileTest, ReadsEveryKeyAroundCommentsAndBlankLines)
{
    // Fields not named in an expected value keep their defaults, so each row also checks that the
    // keys it leaves out stay untouched.
    const struct {
        const char* text;
        Settings expected;
    } cases[] = {
        {"", Settings{}},
        {"# nothing but a comment\n; and another\n\n", Settings{}},
        {"fullscreen = true\nscale = 3\nvolume = 40\nmute = yes\npause-on-focus-loss = on\n",
         Settings{.fullScreen = true, .scale = 3, .volume = 40, .mute = true, .pauseOnFocusLoss = true}},
        {"fullscreen=false\nscale=auto\nvolume=0\nmute=off\npause-on-focus-loss=0\nconfirm-tap=1",
         Settings{.volume = 0, .confirmTap = true}},
        // Spaces, an indented line, a Windows line end, a ';' comment after a
        // value, upper case words and a byte-order mark are all fine.
        {"\xEF\xBB\xBF  volume   =   70  \r\n\tmute = TRUE ; too loud at night\r\n", Settings{.volume = 70, .mute = true}},
        // The last line that sets a key wins.
        {"volume = 10\nvolume = 20\n", Settings{.volume = 20}},
        {"scale = 16\nscale: 1\n", Settings{.scale = 1}},
        {"marks = on\n", Settings{.marks = true}},
        {"marks = off\nmarks = true\n", Settings{.marks = true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        write(c.text);
        std::vector<std::string> complaints;
        EXPECT_EQ(load(complaints), c.expected);
        // The message is evaluated on failure alone, when the list has an entry, so front() is not
        // called on an empty one.
        EXPECT_TRUE(complaints.empty()) << complaints.front();
    }
}

TEST_F(SettingsFileTest, ABadLineIsReportedOnOneLineAndIgnored)
{
    // A '#' after a value is part of the value, unlike a ';' set off by a space, so "50 # half" is
    // refused whole. Escaping turns the single byte 0x1b into the four characters \x1b and doubles
    // a backslash. A name of 70 letters is shown as its first 60 and "...".
    const struct {
        std::string line;
        std::string complaint;
    } cases[] = {
        {"colour = red", "unknown setting 'colour'"},
        {"Volume = 50", "unknown setting 'Volume'"},
        {"volume", "not a 'key = value' line"},
        {"= 50", "not a 'key = value' line"},
        {"volume = loud", "volume is a whole number from 0 to 100, not 'loud'"},
        {"volume = 101", "volume is a whole number from 0 to 100, not '101'"},
        {"volume = -5", "volume is a whole number from 0 to 100, not '-5'"},
        {"volume = 50 # half", "volume is a whole number from 0 to 100, not '50 # half'"},
        {"volume =", "volume is a whole number from 0 to 100, not ''"},
        {"scale = 17", "scale is a whole number from 1 to 16, or auto, not '17'"},
        {"scale = big", "scale is a whole number from 1 to 16, or auto, not 'big'"},
        {"mute = maybe", "mute is true or false, not 'maybe'"},
        {"fullscreen = 2", "fullscreen is true or false, not '2'"},
        {"pause-on-focus-loss = sometimes", "pause-on-focus-loss is true or false, not 'sometimes'"},
        {"marks = shapes", "marks is on or off, not 'shapes'"},
        {"volume = 1234567890123456789012345", "volume is a whole number from 0 to 100, not '1234567890123456789012345'"},
        // What the file says reaches the terminal escaped, and cut short.
        {"colour\x1b[2J = red", "unknown setting 'colour\\x1b[2J'"},
        {"volume = \x1b]0;owned\x07", "volume is a whole number from 0 to 100, not '\\x1b]0;owned\\x07'"},
        {"mute = \xff\\", "mute is true or false, not '\\xff\\\\'"},
        {std::string(70, 'k') + " = 1", "unknown setting '" + std::string(60, 'k') + "...'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The bad line sits between good ones, which still count.
        write("mute = true\n# a comment\n" + c.line + "\nvolume = 30\n");
        std::vector<std::string> complaints;
        const Settings settings = load(complaints);
        // For the "mute = maybe" row this shows that a bad value leaves the earlier good one
        // standing, and does not put the default back.
        EXPECT_TRUE(settings.mute);
        EXPECT_EQ(settings.volume, 30);
        // Fatal, because the next line indexes the list.
        ASSERT_EQ(complaints.size(), 1u);
        // The bad line follows "mute = true" and a comment, hence the 3 in every row.
        EXPECT_EQ(complaints[0], "wobblix: " + path_ + ":3: " + c.complaint + "; ignored");
    }
}

TEST_F(SettingsFileTest, EveryBadLineIsReportedWithItsOwnNumber)
{
    write("volume\nmute = true\nwhat\n\n" + std::string(300, 'x') + "\nscale = 2\nzoom = 3\nvolume = 5");
    std::vector<std::string> complaints;
    const Settings settings = load(complaints);
    EXPECT_TRUE(settings.mute);
    EXPECT_EQ(settings.scale, 2);
    EXPECT_EQ(settings.volume, 5);
    const std::vector<std::string> expected = {
        "wobblix: " + path_ + ":1: not a 'key = value' line; ignored",
        "wobblix: " + path_ + ":3: not a 'key = value' line; ignored",
        "wobblix: " + path_ + ":5: the line is too long; ignored",
        "wobblix: " + path_ + ":7: unknown setting 'zoom'; ignored",
    };
    // Comparing the whole list also pins the order, which is that of the lines in the file.
    EXPECT_EQ(complaints, expected);
}

// The keys are named as SDL names them, or as a browser does; the map itself
// is key_map's, tested there.
TEST_F(SettingsFileTest, TheKeysSectionMapsKeysAndReportsItsBadLines)
{
    const std::string text = "volume = 40\n"
                             "[keys]\n"
                             "left = a, Keypad 4\n"
                             "right = Comma, Right\n"
                             "pause = Space\n"
                             "jump = Up\n"
                             "mute = Space\n"
                             "screenshot = Print Screen\n"
                             "[board]\n"
                             "name = Ann\n";
    write(text);
    std::vector<std::string> complaints;
    // The object is kept, not made through the fixture's load(), because board() and the later
    // save() both need what it read.
    SettingsFile file(path_);
    Settings settings = file.load(complaints);
    const std::vector<std::string> expected = {
        "wobblix: " + path_ + ":6: no action 'jump' (there are left, right, pause, mute, volume-down, volume-up, "
                              "fullscreen, screenshot, quit); ignored",
        "wobblix: " + path_ + ":7: 'Space' is pause's already, on line 5; ignored",
        "wobblix: " + path_ + ":8: no key 'Print Screen'; ignored",
    };
    EXPECT_EQ(complaints, expected);
    EXPECT_EQ(settings.volume, 40);
    EXPECT_EQ(file.board().name, "Ann");
    // Joins the labels of the keys bound to one action with commas, in the order the map holds
    // them. An action without keys gives "".
    const auto keysOf = [&](KeyRole role) {
        const KeyMap::Entry& entry = settings.keys.entries[static_cast<size_t>(role)];
        std::string names;
        for (size_t i = 0; i < entry.count; ++i)
            names += (i ? "," : "") + keyLabel(entry.usages[i]);
        return names;
    };
    EXPECT_EQ(keysOf(KeyRole::Left), "A,Keypad 4");
    // The first comma is the label of the Comma key itself, the second is the separator.
    EXPECT_EQ(keysOf(KeyRole::Right), ",,Right");
    EXPECT_EQ(keysOf(KeyRole::Pause), "Space");
    // Space stays with pause, which claimed it first, and the refused line leaves mute with no key
    // at all.
    EXPECT_EQ(keysOf(KeyRole::Mute), "");
    // A change while playing leaves the section as the player wrote it.
    settings.volume = 70;
    std::string error;
    // The section still holds its three refused lines at this point, and the save must carry them
    // over unchanged.
    ASSERT_TRUE(file.save(settings, error)) << error;
    std::string after = text;
    // "volume = 40" is 11 characters long, so this swaps the first line's text and keeps its line
    // end.
    after.replace(0, 11, "volume = 70");
    EXPECT_EQ(read(), after);
}

TEST_F(SettingsFileTest, AFileOfNothingButBadLinesCostsAScreenfulAtTheMost)
{
    // 20 is the most complaints given one by one. 21 is the first count that needs the summary
    // line and has the singular "1 more bad line"; 500 gives "480 more bad lines".
    for (const int bad : {20, 21, 500}) {
        SCOPED_TRACE(bad);
        std::string text = "volume = 30\n";
        for (int i = 0; i < bad; ++i)
            text += "\x01\x02junk\n";
        write(text + "mute = true\n");
        std::vector<std::string> complaints;
        const Settings settings = load(complaints);
        EXPECT_EQ(settings.volume, 30);
        EXPECT_TRUE(settings.mute) << "a line after the last complaint still counts";
        // Past 20 bad lines there is exactly one entry more, the summary, however many lines were
        // bad.
        ASSERT_EQ(complaints.size(), bad > 20 ? 21u : 20u);
        EXPECT_EQ(complaints[19], "wobblix: " + path_ + ":21: not a 'key = value' line; ignored");
        if (bad > 20) {
            // The summary speaks for many lines, so it carries the path but no line number.
            EXPECT_EQ(complaints[20], "wobblix: " + path_ + ": " + std::to_string(bad - 20) + " more bad line" +
                                          (bad == 21 ? "" : "s") + "; ignored");
        }
    }
}

TEST_F(SettingsFileTest, TheBoardSectionHoldsTheAddressAndTheName)
{
    // An unknown section draws one complaint for its heading, and the keys below it are passed
    // over in silence until the next heading: url under [Board] is neither taken nor reported. A
    // heading without its closing bracket is an ordinary bad line. The same unknown key is worded
    // differently above the sections and inside [board].
    const struct {
        const char* text;
        BoardSettings board;
        std::vector<std::string> complaints;  // with their line numbers
    } cases[] = {
        {"volume = 30\n[board]\nurl = https://board.example/x\nname =  Zoë B.  \n",
         {"https://board.example/x", "Zoë B."}, {}},
        {"[board]\n  name = Ann ; me\nurl=http://127.0.0.1:8080\n", {"http://127.0.0.1:8080", "Ann"}, {}},
        {"[board]\nname = Ann\nname = Bea\n", {"", "Bea"}, {}},
        // The game's keys belong above any section.
        {"[board]\nvolume = 30\ncolour = red\n", {},
         {"2: unknown setting 'volume' in [board]", "3: unknown setting 'colour' in [board]"}},
        {"[Board]\nurl = https://a.example\n", {}, {"1: unknown section '[Board]'"}},
        {"[game]\nurl = https://a.example\n[board]\nname = Ann\n", {"", "Ann"}, {"1: unknown section '[game]'"}},
        {"[board]\n[board\n", {}, {"2: not a 'key = value' line"}},
        {"url = https://a.example\n", {}, {"1: unknown setting 'url'"}},
        {"[b\x1b[2Jx]\n[board]\nna\x1b[2Jme = Ann\n", {},
         {"1: unknown section '[b\\x1b[2Jx]'", "3: unknown setting 'na\\x1b[2Jme' in [board]"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        write(c.text);
        SettingsFile file(path_);
        std::vector<std::string> complaints;
        // The returned Settings are dropped: the address and the name are not in them but come
        // from the object through board().
        file.load(complaints);
        EXPECT_EQ(file.board(), c.board);
        std::vector<std::string> expected;
        // Each row's text starts with its line number, so "2: unknown ..." becomes path:2: unknown
        // ... here.
        for (const std::string& complaint : c.complaints)
            expected.push_back("wobblix: " + path_ + ":" + complaint + "; ignored");
        EXPECT_EQ(complaints, expected);
    }
}

TEST_F(SettingsFileTest, ASaveKeepsTheGamesKeysAboveTheSections)
{
    // A new key goes after the last of the game's keys, as in the first row. Without any, it goes
    // above the section and above the comment lines directly on top of the heading, so that those
    // stay with it. In the second row the blank line parts "# mine" from that comment, and the key
    // lands between the two.
    const struct {
        const char* text;
        const char* saved;
    } cases[] = {
        {"volume = 30\n\n# posting\n[board]\nname = Ann\n",
         "volume = 30\nmute = true\n\n# posting\n[board]\nname = Ann\n"},
        {"# mine\n\n; the board\n# to post to\n[board]\nname = Ann\n",
         "# mine\n\nmute = true\n; the board\n# to post to\n[board]\nname = Ann\n"},
        {"[board]\nname = Ann\n", "mute = true\n[board]\nname = Ann\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        write(c.text);
        SettingsFile file(path_);
        std::vector<std::string> complaints;
        Settings settings = file.load(complaints);
        settings.mute = true;
        std::string error;
        ASSERT_TRUE(file.save(settings, error)) << error;
        EXPECT_EQ(read(), c.saved);
        // A second new key goes below the first, still above the section.
        settings.scale = 3;
        // The same object saves twice, so this save has to start from the text the first one
        // wrote, not from the text first loaded.
        ASSERT_TRUE(file.save(settings, error)) << error;
        std::string twice = c.saved;
        // "mute = true\n" is 12 characters, so the insertion point is the start of the line after
        // it.
        twice.insert(twice.find("mute = true\n") + 12, "scale = 3\n");
        EXPECT_EQ(read(), twice);
        // A new object reads the file back. It adds to the same list, so the check for no
        // complaints below covers both loads.
        EXPECT_EQ(load(complaints), settings);
        EXPECT_EQ(file.board().name, "Ann");
        EXPECT_TRUE(complaints.empty());
    }
}

TEST_F(SettingsFileTest, AMissingFileIsTheDefaultsWithoutAWord)
{
    // Neither the file nor its folder exists here, as write() was not called.
    std::vector<std::string> complaints;
    EXPECT_EQ(load(complaints), Settings{});
    EXPECT_TRUE(complaints.empty());
    // An object with an empty path loads the defaults just as quietly.
    SettingsFile none{""};
    EXPECT_EQ(none.load(complaints), Settings{});
    EXPECT_TRUE(complaints.empty());
}

TEST_F(SettingsFileTest, AFolderInTheFilesPlaceIsReportedAndNotOverwritten)
{
    // Makes a folder at the very path where the file should be.
    fs::create_directories(path_);
    SettingsFile file(path_);
    std::vector<std::string> complaints;
    EXPECT_EQ(file.load(complaints), Settings{});
    ASSERT_EQ(complaints.size(), 1u);
    EXPECT_EQ(complaints[0], "wobblix: cannot read " + path_ + ": Is a directory; using the defaults");
    std::string error;
    // The values are changed ones, so that the save has something to write and must refuse, rather
    // than succeed by having nothing to do.
    EXPECT_FALSE(file.save(Settings{.fullScreen = true, .scale = 2, .volume = 50}, error));
    EXPECT_TRUE(fs::is_directory(path_));
}

// Root reads any file, so the unreadable file is tried as nobody.
TEST_F(SettingsFileTest, AnUnreadableFileIsReportedAndLeftAsItIs)
{
    write("volume = 20\n");
    ASSERT_EQ(::chmod(path_.c_str(), 0), 0);
    // mkdtemp makes its folder for the owner alone, so another user could not even reach the file.
    // Opening the folders for writing as well means that the refusal to save comes from the
    // unreadable file and not from a folder that cannot be written.
    for (const std::string& f : {folder_, folder_ + "/wobblix"})
        ASSERT_EQ(::chmod(f.c_str(), 0777), 0);
    // Giving up root cannot be undone in the process that does it, so a child does it and the rest
    // of the tests keep their rights.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first: once the user id is dropped, the process may no longer change its
        // group. A run that is not root already cannot read the file and skips both calls.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(10);
        // A failed check in the child would be recorded in the child's copy of the test framework
        // and lost, so each step reports through its own exit code. _exit also skips the exit
        // handlers and the stdio buffers inherited from the parent.
        SettingsFile file(path_);
        std::vector<std::string> complaints;
        const Settings settings = file.load(complaints);
        if (!(settings == Settings{}))
            ::_exit(11);
        if (complaints.size() != 1 ||
            complaints[0] != "wobblix: cannot read " + path_ + ": Permission denied; using the defaults")
            ::_exit(12);
        std::string error;
        if (file.save(Settings{.fullScreen = true, .scale = 2, .volume = 50}, error))
            ::_exit(13);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit code means something only after a normal exit, so a child killed by a signal stops
    // the test here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no uid change, 11: not the defaults, 12: complaints, 13: saved";
    ::chmod(path_.c_str(), 0600);
    // The owner's rights are given back first, or this read would come back empty for a user other
    // than root.
    EXPECT_EQ(read(), "volume = 20\n");
}

TEST_F(SettingsFileTest, ANewFileIsWrittenWithCommentsAndReadsBackTheSame)
{
    const Settings wanted{.fullScreen = true, .scale = 4, .volume = 70, .mute = true, .pauseOnFocusLoss = true,
                          .marks = true};
    SettingsFile file(path_);
    std::vector<std::string> complaints;
    // Loading the missing file first follows the order of a first run, where the save then has no
    // lines to keep.
    file.load(complaints);
    std::string error;
    ASSERT_TRUE(file.save(wanted, error)) << error;
    EXPECT_EQ(load(complaints), wanted);
    EXPECT_TRUE(complaints.empty());
    const std::string text = read();
    // The text is checked besides the values because marks is written as on while the other
    // switches are written as true.
    for (const char* line : {"fullscreen = true\n", "scale = 4\n", "volume = 70\n", "mute = true\n",
                             "pause-on-focus-loss = true\n", "marks = on\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_EQ(text[0], '#');
    // The folder is made private, as the file is.
    struct stat st {};
    ASSERT_EQ(::stat((folder_ + "/wobblix").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(path_.c_str(), &st), 0);
    // The mask leaves the permission bits alone and drops the file type that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(fs::directory_iterator(folder_ + "/wobblix")->path(), fs::path(path_)) << "a temporary file was left";
}

TEST_F(SettingsFileTest, ASaveChangesOnlyTheLinesOfChangedValues)
{
    const std::string mine = "; my settings\n"
                             "volume=30   ; quiet\n"
                             "colour = red\n"
                             "\n"
                             "# full screen on the big screen\n"
                             "fullscreen = yes\n";
    write(mine);
    SettingsFile file(path_);
    std::vector<std::string> complaints;
    Settings settings = file.load(complaints);
    ASSERT_EQ(complaints.size(), 1u);  // colour

    std::string error;
    settings.mute = true;  // a key the file lacks goes at the end
    ASSERT_TRUE(file.save(settings, error)) << error;
    // The unknown colour line and "fullscreen = yes" stay as typed. A value that did not change is
    // not respelled as true.
    EXPECT_EQ(read(), mine + "mute = true\n");

    settings.volume = 40;  // the line of a changed value is rewritten in its place
    ASSERT_TRUE(file.save(settings, error)) << error;
    // The spaces before the comment and the missing ones around '=' survive, and the mute line
    // added by the first save stays where it was.
    EXPECT_EQ(read(), "; my settings\nvolume=40   ; quiet\ncolour = red\n\n# full screen on the big screen\nfullscreen = yes\n"
                      "mute = true\n");
}

TEST_F(SettingsFileTest, ARewrittenLineKeepsAllButItsValue)
{
    // A ';' starts a comment only after white space. So "50;not a comment" is one bad value and is
    // replaced whole, while the lone ';' after "no " is a comment and stays. The separator, be it
    // '=' or ':', the indentation, the trailing spaces and each line's own ending are kept too.
    const struct {
        const char* before;
        const char* after;  // once the volume is 60 and the sound muted
    } cases[] = {
        {"volume = 50 ; my own note\nmute = no\n", "volume = 60 ; my own note\nmute = true\n"},
        {"volume = 50\r\nmute = no\r\n", "volume = 60\r\nmute = true\r\n"},
        {"  volume=50\t; tabbed\r\nmute:no  \r\n", "  volume=60\t; tabbed\r\nmute:true  \r\n"},
        // A bad value is replaced whole, the comment after it kept.
        {"volume = loud ; too\nmute =\n", "volume = 60 ; too\nmute = true\n"},
        {"volume = 50;not a comment\nmute = no ;\n", "volume = 60\nmute = true ;\n"},
        // A key added to a file of CRLF lines ends as they do.
        {"# mine\r\nvolume = 50\r\n", "# mine\r\nvolume = 60\r\nmute = true\r\n"},
        {"\xEF\xBB\xBFvolume = 50\n", "\xEF\xBB\xBFvolume = 60\nmute = true\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        write(c.before);
        SettingsFile file(path_);
        std::vector<std::string> complaints;
        Settings settings = file.load(complaints);
        settings.volume = 60;
        settings.mute = true;
        std::string error;
        ASSERT_TRUE(file.save(settings, error)) << error;
        EXPECT_EQ(read(), c.after);
        EXPECT_EQ(load(complaints), settings);
    }
}

TEST_F(SettingsFileTest, WhatThePlayerWroteWhileTheGameRanIsKept)
{
    // A save compares the line it read at load with the line now in the file, and writes its value
    // where the two still match. The whole line counts, not just the value: with "; hi" added,
    // volume is still 50, yet the 60 is dropped. A line that merely moved, from the second to the
    // fourth, is still found. A key the player removed is not put back.
    const struct {
        const char* name;
        const char* meanwhile;  // the file as the player left it, over "# mine\nvolume = 50\n"
        const char* saved;      // once the game saved mute = true and volume = 60
    } cases[] = {
        {"a comment added", "# mine\nvolume = 50\n# note\n", "# mine\nvolume = 60\n# note\nmute = true\n"},
        {"lines put above", "# new\n\n# mine\nvolume = 50\n", "# new\n\n# mine\nvolume = 60\nmute = true\n"},
        // The player's own edit of a line the save would touch wins.
        {"the key set by hand", "# mine\nvolume = 30\n", "# mine\nvolume = 30\nmute = true\n"},
        {"the key's comment edited", "# mine\nvolume = 50 ; hi\n", "# mine\nvolume = 50 ; hi\nmute = true\n"},
        {"the key removed", "# mine\n", "# mine\nmute = true\n"},
        {"the other key added", "# mine\nvolume = 50\nmute = off\n", "# mine\nvolume = 60\nmute = off\n"},
        {"both", "volume = 20\nmute = no\n", "volume = 20\nmute = no\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write("# mine\nvolume = 50\n");
        SettingsFile file(path_);
        std::vector<std::string> complaints;
        Settings settings = file.load(complaints);
        // This must come after the load and before the save, or there would be no difference for
        // the save to find.
        write(c.meanwhile);
        settings.volume = 60;
        settings.mute = true;
        std::string error;
        // Giving way to the player's edit counts as success, even when, as in the last row,
        // nothing of the game's is written.
        ASSERT_TRUE(file.save(settings, error)) << error;
        EXPECT_EQ(read(), c.saved);
    }
}

TEST_F(SettingsFileTest, AfterTheFileWonTheNextChangeGoesIntoTheEditedLine)
{
    write("volume = 50\n");
    SettingsFile file(path_);
    std::vector<std::string> complaints;
    Settings settings = file.load(complaints);
    write("volume = 30 ; by hand\n");
    settings.volume = 60;
    std::string error;
    ASSERT_TRUE(file.save(settings, error)) << error;
    // The 60 is dropped, but this save also takes note of the edited line, which the later saves
    // build on.
    EXPECT_EQ(read(), "volume = 30 ; by hand\n");
    // Another setting leaves the hand-set one alone.
    settings.mute = true;
    ASSERT_TRUE(file.save(settings, error)) << error;
    // The settings in memory still say 60. It is no change since the last save, so it is not
    // pushed over the 30 in the file.
    EXPECT_EQ(read(), "volume = 30 ; by hand\nmute = true\n");
    settings.volume = 70;
    ASSERT_TRUE(file.save(settings, error)) << error;
    // 70 is a new change, and the line has not been touched since the last save, so now the game's
    // value goes in and the player's comment stays.
    EXPECT_EQ(read(), "volume = 70 ; by hand\nmute = true\n");
}

TEST_F(SettingsFileTest, AFileRemovedWhileTheGameRanComesBackWithWhatChangedOnly)
{
    write("volume = 50\nscale = 3\n");
    SettingsFile file(path_);
    std::vector<std::string> complaints;
    Settings settings = file.load(complaints);
    // Takes the file away after its values were read, so the object still knows volume 50 and
    // scale 3.
    fs::remove(path_);
    settings.mute = true;
    std::string error;
    ASSERT_TRUE(file.save(settings, error)) << error;
    // Volume and scale did not change during the run, so they are not written into the new file
    // and read as defaults again.
    EXPECT_EQ(load(complaints), (Settings{.mute = true}));
}

TEST_F(SettingsFileTest, ALargeFileIsSavedWholeOrNotAtAll)
{
    const size_t limit = 1024 * 1024;
    for (const size_t size : {size_t{87456}, limit}) {
        SCOPED_TRACE(size);
        std::string text = "volume = 50\n";
        const std::string comment = "# " + std::string(77, 'n') + "\n";
        // Each comment line is 80 bytes. The loop stops with between 1 and 80 bytes to go, so the
        // subtraction below cannot wrap around. For both sizes 4 bytes remain, filled with three
        // '#' and a line end.
        while (text.size() + comment.size() < size)
            text += comment;
        text += std::string(size - text.size() - 1, '#') + "\n";
        write(text);
        SettingsFile file(path_);
        std::vector<std::string> complaints;
        Settings settings = file.load(complaints);
        EXPECT_TRUE(complaints.empty()) << complaints.front();
        EXPECT_EQ(settings.volume, 50);
        settings.volume = 60;
        std::string error;
        ASSERT_TRUE(file.save(settings, error)) << error;
        // Both values have the same length, so the file that is exactly at the limit stays there
        // after the save.
        text.replace(0, 11, "volume = 60");
        EXPECT_EQ(read(), text);
    }
    // Past the limit the file is no settings file: it is reported, and left
    // as it is rather than cut.
    const std::string huge = "volume = 50\n" + std::string(limit, '#') + "\n";
    // This text is 12 + 1048576 + 1 bytes, 13 past the limit.
    write(huge);
    SettingsFile file(path_);
    std::vector<std::string> complaints;
    Settings settings = file.load(complaints);
    // The valid first line is not used either: a file that is too large is refused as a whole, not
    // read up to the limit.
    EXPECT_EQ(settings, Settings{});
    EXPECT_EQ(complaints,
              std::vector<std::string>{"wobblix: " + path_ + " is larger than 1 MiB, too large for a settings file; "
                                       "using the defaults"});
    settings.volume = 60;
    std::string error;
    EXPECT_FALSE(file.save(settings, error));
    EXPECT_EQ(error, path_ + " is larger than 1 MiB, too large for a settings file, so it is left as it is");
    EXPECT_EQ(read(), huge);
}

// As an unprivileged user: root's saves would show nothing of the umask.
TEST_F(SettingsFileTest, ASaveKeepsTheFilesModeAndClearsTheTemporaryFilesOfKilledSaves)
{
    write("volume = 30\n");
    const std::string folder = folder_ + "/wobblix";
    const std::string stale = folder + "/.settings.ini.tmp-abcdefgh";
    const std::string fresh = folder + "/.settings.ini.tmp-freshnow";
    // Only root can give files to another user, and only a root run needs to, since the save below
    // is done by an unprivileged one who must own what it replaces. Otherwise the files belong to
    // the right user already.
    const bool root = ::geteuid() == 0;
    for (const std::string& f : {folder_, folder, path_})
        ASSERT_TRUE(!root || ::chown(f.c_str(), 65534, 65534) == 0);
    for (const mode_t mode : {0644, 0640, 0600}) {
        SCOPED_TRACE(mode);
        // Both files are made anew in each round, because the save is expected to delete the stale
        // one. Their ages of 120 and 5 seconds lie on either side of the age at which a save takes
        // such a file for abandoned.
        for (const auto& [temp, age] : {std::pair{stale, 120}, std::pair{fresh, 5}}) {
            std::ofstream(temp) << "volume = 1\n";
            ASSERT_TRUE(!root || ::chown(temp.c_str(), 65534, 65534) == 0);
            const timespec then[2] = {{::time(nullptr) - age, 0}, {::time(nullptr) - age, 0}};
            // The age is set after the stream above has closed, since its write would otherwise
            // bring the modification time back to now.
            ASSERT_EQ(::utimensat(AT_FDCWD, temp.c_str(), then, 0), 0);
        }
        ASSERT_EQ(::chmod(path_.c_str(), mode), 0);
        // The umask of 077 would strip a newly made file down to 0600, so the modes 0644 and 0640
        // survive only if the save sets the mode itself.
        const auto [status, said] = asUser([&](std::string& out) {
            ::umask(077);
            SettingsFile file(path_);
            std::vector<std::string> complaints;
            Settings settings = file.load(complaints);
            settings.volume += 10;
            return file.save(settings, out) ? 0 : 1;
        });
        ASSERT_EQ(status, 0) << said;
        struct stat st {};
        ASSERT_EQ(::stat(path_.c_str(), &st), 0);
        // The wider mask also takes in the set-id and sticky bits, so a save that added one of
        // them would show.
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_FALSE(fs::exists(stale)) << "a killed save's file stays";
        EXPECT_TRUE(fs::exists(fresh)) << "a save running now lost its file";
    }
    // Three rounds of 10 on top of 30. Each round loads what the one before it saved.
    EXPECT_EQ(read(), "volume = 60\n");
}

TEST_F(SettingsFileTest, ABadValueIsReplacedWhereItStands)
{
    write("volume = loud\nmute = true\n");
    SettingsFile file(path_);
    std::vector<std::string> complaints;
    Settings settings = file.load(complaints);
    settings.volume = 60;
    std::string error;
    ASSERT_TRUE(file.save(settings, error));
    // The refused line is used for the new value, so no second volume line is added at the end.
    EXPECT_EQ(read(), "volume = 60\nmute = true\n");
}

TEST_F(SettingsFileTest, NothingIsWrittenWhenNothingDiffers)
{
    write("volume = 30\n");
    SettingsFile file(path_);
    std::vector<std::string> complaints;
    const Settings settings = file.load(complaints);
    // The content alone could not tell an untouched file from one rewritten with the same text, so
    // the file's identity is compared as well.
    struct stat before {}, after {};
    ASSERT_EQ(::stat(path_.c_str(), &before), 0);
    std::string error;
    ASSERT_TRUE(file.save(settings, error));
    ASSERT_EQ(::stat(path_.c_str(), &after), 0);
    // A file written beside the old one and renamed over it would have another inode number.
    EXPECT_EQ(before.st_ino, after.st_ino) << "the file was replaced";
    EXPECT_EQ(read(), "volume = 30\n");
}

TEST(SettingsPath, FollowsTheXdgRules)
{
    // A config folder that is unset, empty or relative is passed over for .config in the home
    // folder, and a slash at its end is not doubled.
    const struct {
        const char* configHome;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/cfg", "/home/ann", "/cfg/wobblix/settings.ini"},
        {"/cfg/", "/home/ann", "/cfg/wobblix/settings.ini"},
        {nullptr, "/home/ann", "/home/ann/.config/wobblix/settings.ini"},
        {"", "/home/ann", "/home/ann/.config/wobblix/settings.ini"},
        {"relative/cfg", "/home/ann", "/home/ann/.config/wobblix/settings.ini"},
    };
    const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
    // The value is copied because the setenv and unsetenv calls below may invalidate the pointer.
    // After that the pointer serves only to tell unset from empty.
    const std::string keptConfig = savedConfig ? savedConfig : "";
    const std::string keptHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    for (const auto& c : cases) {
        if (c.configHome)
            ::setenv("XDG_CONFIG_HOME", c.configHome, 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        ::setenv("HOME", c.home, 1);
        EXPECT_EQ(SettingsFile::defaultPath(), c.expected);
    }
    // The environment belongs to the whole process, so tests that run later would otherwise see
    // the last row's values. A variable that was not set is removed again rather than left empty.
    if (savedConfig)
        ::setenv("XDG_CONFIG_HOME", keptConfig.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("HOME", keptHome.c_str(), 1);
}

}  // namespace
