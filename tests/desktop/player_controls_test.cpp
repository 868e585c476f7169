// The host's side of a run: pause, the sound level and what of it is kept,
// the focusing click, and the labels it draws over the picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/desktop/host_words.h"
#include "platform/sdl/label.h"
#include "platform/sdl/player_controls.h"
#include "platform/sdl/sound_channel.h"
#include "render/assets.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own with the path of a settings file that does not exist until
// write() makes it. Tests hand that path to PlayerControls::begin, act on the controls, then look
// at the disk through read() or stored().
class PlayerControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the folder's name over the X's, so this must be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/wobblix-controls-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
        path_ = folder_ + "/settings.ini";
    }
    void TearDown() override { fs::remove_all(folder_); }

    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the next line reads it. Earlier content is replaced.
    void write(const std::string& text) { std::ofstream(path_) << text; }
    // A missing file reads as an empty string; tests that care about the difference ask fs::exists
    // as well.
    std::string read() const
    {
        std::ifstream file(path_);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    // Loads through a new SettingsFile, so the answer is what is on disk and not what the controls
    // under test hold in memory. Complaints about the text are dropped.
    Settings stored() const
    {
        SettingsFile file(path_);
        std::vector<std::string> complaints;
        return file.load(complaints);
    }

    std::string folder_;
    std::string path_;
};

TEST(VolumeSteps, GoToTheNextTenthAndStopAtTheEnds)
{
    // A level between tenths goes to its neighbour instead of moving by ten: 35 goes up to 40 and
    // down to 30, 5 goes down to 0, 99 up to 100. The ends stay put.
    const struct {
        int volume, direction, expected;
    } cases[] = {
        {100, 1, 100}, {100, -1, 90}, {90, 1, 100}, {0, -1, 0}, {0, 1, 10},
        {35, 1, 40},   {35, -1, 30},  {40, -1, 30}, {5, -1, 0}, {99, 1, 100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlayerControls::stepVolume(c.volume, c.direction), c.expected)
            << c.volume << (c.direction > 0 ? " up" : " down");
}

TEST_F(PlayerControlsTest, TheCommandLineHoldsForTheRunAndIsNotWritten)
{
    // The file disagrees with the command line on the volume and alone gives the scale, so the
    // merged settings below show both sources: 80 from the options, 2 from the file.
    write("volume = 30\nscale = 2\n");
    Options options;
    options.volume = 80;
    options.mute = true;
    options.fullScreen = true;
    options.pauseOnFocusLoss = true;
    options.marks = true;
    PlayerControls controls;
    controls.begin(SettingsFile(path_), options);
    EXPECT_EQ(controls.settings(), (Settings{.fullScreen = true, .scale = 2, .volume = 80, .mute = true,
                                             .pauseOnFocusLoss = true, .marks = true}));
    EXPECT_EQ(controls.mixVolume(), 0) << "muted";
    // The run ends at the scale the file already has, so there is nothing new to keep and the text
    // must stay the same to the byte.
    controls.end(2);
    EXPECT_EQ(read(), "volume = 30\nscale = 2\n");
}

TEST_F(PlayerControlsTest, TheLevelAndTheMuteAreKeptTheMomentTheyChange)
{
    write("# mine\nvolume = 50\n");
    PlayerControls controls;
    controls.begin(SettingsFile(path_), Options{});
    // The loudness goes with the square of the level: 0.5 times 0.5 is 0.25, so 50 gives 32 of
    // SDL's 128.
    EXPECT_EQ(controls.mixVolume(), SDL_MIX_MAXVOLUME / 4) << "half the level is a quarter of the loudness";
    controls.act(HostAction::VolumeUp, 0);
    // Read from disk right after the key and before end(), so a run that stops abruptly still
    // keeps the choice.
    EXPECT_EQ(stored().volume, 60);
    controls.act(HostAction::Mute, 0);
    EXPECT_EQ(controls.mixVolume(), 0);
    EXPECT_TRUE(stored().mute);
    // A step of the level is heard, so it ends the mute.
    controls.act(HostAction::VolumeDown, 0);
    EXPECT_EQ(controls.settings().volume, 50);
    EXPECT_FALSE(controls.settings().mute);
    // Saving edits the file in place: the player's comment stays, the level is rewritten where it
    // stood, and the mute, which had no line, is added at the end as false.
    EXPECT_EQ(read(), "# mine\nvolume = 50\nmute = false\n");
    // Five steps take 50 to 100; the other seven must stay there.
    for (int i = 0; i < 12; ++i)
        controls.act(HostAction::VolumeUp, 0);
    EXPECT_EQ(controls.mixVolume(), SDL_MIX_MAXVOLUME);
    EXPECT_EQ(stored().volume, 100);
}

TEST_F(PlayerControlsTest, WatchingAReplayReadsTheSettingsAndNeverWritesThem)
{
    // A game may be running beside the viewer: each keeps its own choices.
    for (const char* text : {"volume = 50\n", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(text ? text : "no file");
        // Both rounds share one folder, so each starts without a file.
        fs::remove(path_);
        if (text)
            write(text);
        Options options;
        options.replayPath = "run.wob";
        PlayerControls controls;
        controls.begin(SettingsFile(path_), options);
        EXPECT_EQ(controls.settings().volume, text ? 50 : 100);
        // Opens at 3 and later ends at 2, the change that an ordinary run stores as "scale = 2".
        // In a replay it must leave no trace.
        controls.shown(controls.openingScale(3));
        for (HostAction action : {HostAction::Mute, HostAction::VolumeDown, HostAction::VolumeUp, HostAction::FullScreen})
            controls.act(action, 0);
        // A step down and one up cancel out (50, 40, 50, or 100, 90, 100 from the default), so the
        // level is the one the run opened with.
        EXPECT_EQ(controls.settings().volume, text ? 50 : 100);
        controls.end(2);
        if (text)
            EXPECT_EQ(read(), text);
        else
            EXPECT_FALSE(fs::exists(path_));
    }
}

TEST_F(PlayerControlsTest, PauseAndQuit)
{
    PlayerControls controls;
    controls.begin(SettingsFile(path_), Options{});
    EXPECT_FALSE(controls.paused());
    // Pause is a toggle: this turns it on, and the same action further down turns it off. The
    // redraw is asked for because the pause label has to appear.
    PlayerControls::Effect effect = controls.act(HostAction::Pause, 0);
    EXPECT_TRUE(controls.paused());
    EXPECT_TRUE(effect.redraw);
    EXPECT_FALSE(effect.quit);
    // Quit works while paused, and the Effect tells the caller to leave; the controls go on taking
    // actions, as the next one shows.
    effect = controls.act(HostAction::Quit, 0);
    EXPECT_TRUE(effect.quit);
    controls.act(HostAction::Pause, 0);
    EXPECT_FALSE(controls.paused());
    EXPECT_FALSE(fs::exists(path_)) << "a pause is no setting";
}

// Every label over the picture, top to bottom as the host lists them.
std::string labelsOf(const PlayerControls& controls)
{
    std::string all;
    for (const PlayerControls::Shown& label : controls.labels()) {
        all += all.empty() ? "" : " | ";
        // Makes each label comparable as one line of ASCII: a line break becomes a slash and any
        // unit beyond ASCII, such as the dash in the sound notice, becomes a question mark.
        for (char16_t c : label.text)
            all += c == u'\n' ? '/' : c < 0x80 ? static_cast<char>(c) : '?';
    }
    return all;
}

TEST_F(PlayerControlsTest, TheLabelsSayWhatHappenedInThePlayersOwnKeys)
{
    // Both keys differ from the usual ones, so a label with a fixed key name in it would fail.
    write("confirm-tap = on\n[keys]\npause = Space\nquit = X\n");
    PlayerControls controls;
    controls.begin(SettingsFile(path_), Options{});
    EXPECT_EQ(labelsOf(controls), "");
    EXPECT_FALSE(controls.overlayShown());

    EXPECT_TRUE(controls.noSound(1'000'000).redraw);
    EXPECT_EQ(labelsOf(controls), "No sound device ? playing silently");
    controls.act(HostAction::VolumeDown, 1'000'000);
    EXPECT_EQ(labelsOf(controls), "No sound device ? playing silently | Volume 90%/(no sound device)");
    // Times are in milliseconds. Both labels went up at the same moment, so the 1000 left is the
    // shorter life, the volume's; by 4'000'000, three seconds on, both are gone.
    EXPECT_EQ(controls.msUntilChange(1'000'000), 1000) << "the volume goes first";
    EXPECT_TRUE(controls.poll(4'000'000).redraw);
    EXPECT_EQ(labelsOf(controls), "");

    // A click in a game is held back and asks for another.
    EXPECT_TRUE(controls.tapPasses(false, 5'000'000)) << "out of a game";
    EXPECT_FALSE(controls.tapPasses(true, 5'000'000));
    EXPECT_EQ(labelsOf(controls), "Tap again to end the game");
    // The tap held at 5'000'000 waits two seconds for its second, so half a second later 1500 are
    // left. Pausing meanwhile adds its label above and does not cancel the wait.
    EXPECT_EQ(controls.msUntilChange(5'500'000), 1500);
    controls.act(HostAction::Pause, 5'500'000);
    EXPECT_EQ(labelsOf(controls), "Paused/Space to play on, X to quit | Tap again to end the game");
    // Within the two seconds, so the tap goes through and its label goes at once.
    EXPECT_TRUE(controls.tapPasses(true, 6'000'000));
    EXPECT_EQ(labelsOf(controls), "Paused/Space to play on, X to quit");
    controls.act(HostAction::Pause, 6'000'000);
    // The tap that passed used up the wait, so this one counts as a first tap and is held again.
    // Its label is gone by exactly 9'000'000, two seconds later.
    EXPECT_FALSE(controls.tapPasses(true, 7'000'000));
    EXPECT_TRUE(controls.poll(9'000'000).redraw);
    EXPECT_FALSE(controls.overlayShown());

    EXPECT_TRUE(controls.replayOver(10'000'000).redraw);
    EXPECT_EQ(labelsOf(controls), "Replay over/X to quit");
    EXPECT_TRUE(controls.poll(13'000'000).redraw);
    EXPECT_EQ(labelsOf(controls), "") << "the title says it from then on";
}

TEST_F(PlayerControlsTest, WatchingAReplayHoldsNoTapBack)
{
    write("confirm-tap = on\n");
    Options options;
    options.replayPath = "run.wobblix-replay";
    PlayerControls controls;
    controls.begin(SettingsFile(path_), options);
    // With this setting a first tap in an ordinary game is held back; here it passes at once.
    EXPECT_TRUE(controls.tapPasses(true, 0));
}

TEST_F(PlayerControlsTest, LosingTheFocusPausesOnlyWhenAskedTo)
{
    for (bool asked : {false, true}) {
        Options options;
        // When not asked, the option stays unset instead of false. With no file written, the
        // setting's default decides, and that is not to pause.
        if (asked)
            options.pauseOnFocusLoss = true;
        PlayerControls controls;
        controls.begin(SettingsFile(path_), options);
        // Without a pause there is no new label, so losing the focus asks for no redraw.
        EXPECT_EQ(controls.focusChanged(false, 1000).redraw, asked);
        EXPECT_EQ(controls.paused(), asked);
        // Coming back does not play on by itself.
        controls.focusChanged(true, 2000);
        EXPECT_EQ(controls.paused(), asked);
    }
}

TEST_F(PlayerControlsTest, TheFocusingClickIsTheOneWithoutOrRightAfterTheFocus)
{
    PlayerControls controls;
    controls.begin(SettingsFile(path_), Options{});
    // The controls start out as focused, before any focus event has come.
    EXPECT_FALSE(controls.isFocusingClick(500)) << "a window that has the focus takes clicks";
    controls.focusChanged(false, 1000);
    // While the focus is away every click is a focusing one, however long ago it was lost; the
    // time limit starts when it returns.
    EXPECT_TRUE(controls.isFocusingClick(1500));
    controls.focusChanged(true, 2000);
    EXPECT_TRUE(controls.isFocusingClick(2000));
    // The span after the return takes in its first millisecond and leaves out its last: from 2000
    // up to, but not including, 2000 + kFocusClickMs.
    EXPECT_TRUE(controls.isFocusingClick(2000 + PlayerControls::kFocusClickMs - 1));
    EXPECT_FALSE(controls.isFocusingClick(2000 + PlayerControls::kFocusClickMs));
    EXPECT_FALSE(controls.isFocusingClick(9000));
}

TEST_F(PlayerControlsTest, TheWindowScaleIsKeptOnlyWhenThePlayerChangedIt)
{
    // "opens" is the scale in the file, 0 for no file; "fits" is the largest the screen takes;
    // "ends" is the scale at closing. An empty "expected" means that nothing is written.
    const struct {
        int opens, fits, ends;
        const char* expected;
    } cases[] = {
        {0, 3, 3, ""},               // the largest that fits, left alone
        {0, 3, 2, "scale = 2\n"},    // made smaller
        {4, 3, 3, ""},               // asked for more than fits: opens at what fits
        {2, 3, 2, "scale = 2\n"},
        {2, 3, 4, "scale = 4\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        fs::remove(path_);
        if (c.opens)
            write("scale = " + std::to_string(c.opens) + "\n");
        PlayerControls controls;
        controls.begin(SettingsFile(path_), Options{});
        // shown() notes the scale the window really opened at, and end() measures against that,
        // not against the file. With 4 in the file and room for 3, the window opens and ends at 3,
        // so the player changed nothing and the 4 is kept for a larger screen.
        controls.shown(controls.openingScale(c.fits));
        controls.end(c.ends);
        const std::string text = fs::exists(path_) ? read() : "";
        if (c.opens)
            EXPECT_EQ(text, *c.expected ? c.expected : "scale = " + std::to_string(c.opens) + "\n");
        else if (*c.expected)
            EXPECT_EQ(stored().scale, c.ends);
        else
            EXPECT_EQ(text, "");
    }
}

TEST_F(PlayerControlsTest, SoundIsMixedAtThePlayersLevel)
{
    const int16_t loud[4] = {20000, -20000, 8000, -1};
    SoundChannel channel;
    SDL_AudioSpec audio{};
    audio.format = AUDIO_S16SYS;
    audio.silence = 0;
    const struct {
        int volume;
        bool mute;
        // Half the level is a quarter of the loudness, so 20000 comes out as 5000. Level 0 and
        // mute both give silence.
        int16_t first;
    } cases[] = {{100, false, 20000}, {50, false, 5000}, {0, false, 0}, {100, true, 0}};
    for (const auto& c : cases) {
        Options options;
        options.volume = c.volume;
        options.mute = c.mute;
        PlayerControls controls;
        controls.begin(SettingsFile(path_), options);
        channel.start(Clip{reinterpret_cast<const uint8_t*>(loud), sizeof loud}, false);
        // Two samples longer than the clip and filled with ones, so the zeros expected at the end
        // must have been written by the mix.
        int16_t out[6] = {1, 1, 1, 1, 1, 1};
        controls.mix(channel, reinterpret_cast<uint8_t*>(out), sizeof out, audio);
        // The mix volume has 128 steps, and one step of a 20000 sample is about 156, so 160 allows
        // for rounding by a single step.
        EXPECT_NEAR(out[0], c.first, 160) << c.volume << (c.mute ? " muted" : "");
        EXPECT_NEAR(out[1], -c.first, 160);
        EXPECT_EQ(out[4], 0) << "past the clip: silence";
        EXPECT_EQ(out[5], 0);
    }
}

TEST(PlayerControlsTexts, VolumeLabel)
{
    EXPECT_EQ(volumeWords(70, false, false), "Volume 70%");
    EXPECT_EQ(volumeWords(0, false, false), "Volume 0%");
    // When muted, the words leave out the level altogether.
    EXPECT_EQ(volumeWords(70, true, false), "Sound off");
    EXPECT_EQ(volumeWords(70, false, true), "Volume 70%\n(no sound device)");
}

// The label is the game's own font on a panel, lines centred; it must fit the
// 240-pixel picture.
TEST(Label, DrawsTheFontsInkOnThePanel)
{
    const LabelImage label = drawLabel(u"Paused");
    // The panel is as wide as the glyphs' advances put together plus the padding on both sides.
    ASSERT_EQ(label.width, labelTextWidth(u"Paused") + 2 * kLabelPadX);
    ASSERT_EQ(label.height, kGlyphHeight + 2 * kLabelPadY);
    ASSERT_EQ(label.argb.size(), static_cast<size_t>(label.width * label.height));
    int penX = kLabelPadX;
    // The view stops before the literal's closing zero; looping over the array itself would ask
    // for a glyph too many.
    for (char16_t c : std::u16string_view(u"Paused")) {
        const Glyph& g = glyph(c);
        for (int row = 0; row < kGlyphHeight; ++row)
            for (int x = 0; x < g.advance; ++x) {
                const uint32_t pixel = label.argb[static_cast<size_t>((kLabelPadY + row) * label.width + penX + x)];
                // Bit 0 of a glyph row is its leftmost column. The shift binds tighter than the
                // mask, so this tests bit x, and each unset bit must show the panel's colour.
                EXPECT_EQ(pixel, (g.rows[row] >> x & 1) ? kLabelInk : kLabelPanel)
                    << "glyph " << static_cast<char>(c) << " row " << row << " column " << x;
            }
        penX += g.advance;
    }
    // One pixel is cut from the corner: the very next one already has the edge colour.
    EXPECT_EQ(label.argb[0], 0u) << "corners are clear";
    EXPECT_EQ(label.argb[1], kLabelEdge);
    EXPECT_EQ(label.argb.back(), 0u);
}

TEST(Label, CentresEachLineAndFitsThePicture)
{
    const std::u16string text = labelText(pausedWords("Esc", "Q"));
    const LabelImage label = drawLabel(text);
    const size_t cut = text.find(u'\n');
    // The second line, with the keys, is the wider one and sets the panel's width; "Paused" is
    // centred within it.
    const int wide = labelTextWidth(std::u16string_view(text).substr(cut + 1));
    const int narrow = labelTextWidth(std::u16string_view(text).substr(0, cut));
    EXPECT_EQ(label.width, wide + 2 * kLabelPadX);
    EXPECT_EQ(label.height, 2 * kGlyphHeight + 2 * kLabelPadY);
    EXPECT_LE(label.width, 240 - 16);
    // The first ink of "Paused" starts where a centred line starts.
    const int start = (label.width - narrow) / 2;
    // Starts past the last column as "none found". The scan covers the first line's rows and skips
    // the outermost columns.
    int first = label.width;
    for (int y = kLabelPadY; y < kLabelPadY + kGlyphHeight; ++y)
        for (int x = 1; x < label.width - 1; ++x)
            if (label.argb[static_cast<size_t>(y * label.width + x)] == kLabelInk && x < first)
                first = x;
    // A glyph may have empty columns on its left, so the P's own first ink column is found here
    // and added to the line's start before comparing.
    int glyphFirst = 16;
    for (int row = 0; row < kGlyphHeight; ++row)
        for (int x = 0; x < 16; ++x)
            if (glyph(u'P').rows[row] >> x & 1 && x < glyphFirst)
                glyphFirst = x;
    EXPECT_EQ(first, start + glyphFirst);
}

// Words longer than the picture is wide (a path in an error) break onto
// more lines, at a space or a slash where they can.
TEST(Label, LongWordsBreakToFitThePicture)
{
    // The count includes the breaks already in the words. The long run of W's has no space or
    // slash, so it has to be cut inside the word: one line for the heading and six for the W's.
    const struct {
        const char* words;
        int lines;
    } cases[] = {
        {"Screenshot saved\nWobblix-2027-01-04-15-55-00-12.png", 3},
        {"No screenshot\ncannot create /home/someone/Pictures/Wobblix/2027: No space left on device", 5},
        {"No screenshot\nWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", 7},
        {kNoSoundWords, 2},
    };
    for (const auto& c : cases) {
        const LabelImage label = drawLabel(labelText(c.words));
        EXPECT_LE(label.width, kLabelWidest) << c.words;
        // The panel's height gives the number of lines away, as each adds one glyph height.
        EXPECT_EQ(label.height, c.lines * kGlyphHeight + 2 * kLabelPadY) << c.words;
    }
    // The font has no dash: it is drawn long, not as the placeholder.
    EXPECT_EQ(labelText("a\u2014b"), u"a\u2014b");
    EXPECT_GT(labelTextWidth(u"a\u2014b"), labelTextWidth(u"a-b"));
    // The literal is split because a hex escape takes in every hex digit after it: "\x7Fb" would
    // be one character.
    EXPECT_NE(labelTextWidth(u"a\u2014b"), labelTextWidth(u"a\x7F" "b"));
}

}  // namespace
