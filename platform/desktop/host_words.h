// The host's words to the player, drawn over the picture: one set for the
// desktop window and the web page, so both say the same. UTF-8; '\n' breaks
// a line where the words are shown on more than one (the window centres each
// line; a page that shows one line may put " \u2014 " there instead).
#pragma once

#include <string>
#include <string_view>

constexpr const char* kTapAgainWords = "Tap again to end the game";
constexpr const char* kNoSoundWords = "No sound device \u2014 playing silently";

// "Volume 90%", or "Sound off"; silent: there is no sound device, which the
// words say too.
std::string volumeWords(int percent, bool muted, bool silent);

// The pause label, naming the keys that play on and quit (keyLabelFor);
// either may be empty, for no such key.
std::string pausedWords(std::string_view playOnKey, std::string_view quitKey);

// A watched replay at its end; the quit key as above.
std::string replayOverWords(std::string_view quitKey);

// A screenshot was saved under that file name, or could not be.
std::string screenshotWords(std::string_view fileName);
std::string noScreenshotWords(std::string_view why);

// The invitation once the program has ended, on a touch screen or not.
std::string playAgainWords(bool touch);
