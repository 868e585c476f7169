/*
 * Puts together the messages for the player as plain strings, leaving out the part about a key
 * whose name is empty.
 */
#include "platform/desktop/host_words.h"

std::string volumeWords(int percent, bool muted, bool silent)
{
    // The percentage is not shown while muted, even if it has changed.
    std::string words = muted ? "Sound off" : "Volume " + std::to_string(percent) + "%";
    return silent ? words + "\n(no sound device)" : words;
}

std::string pausedWords(std::string_view playOnKey, std::string_view quitKey)
{
    std::string words = "Paused";
    if (!playOnKey.empty())
        words.append("\n").append(playOnKey).append(" to play on");
    // With both keys the second line reads "P to play on, Q to quit"; without a play-on key, "Q to
    // quit" starts that line itself.
    if (!quitKey.empty())
        words.append(playOnKey.empty() ? "\n" : ", ").append(quitKey).append(" to quit");
    return words;
}

std::string replayOverWords(std::string_view quitKey)
{
    std::string words = "Replay over";
    if (!quitKey.empty())
        words.append("\n").append(quitKey).append(" to quit");
    return words;
}

std::string screenshotWords(std::string_view fileName)
{
    return std::string("Screenshot saved\n").append(fileName);
}

std::string noScreenshotWords(std::string_view why)
{
    return std::string("No screenshot\n").append(why);
}

std::string playAgainWords(bool touch)
{
    return touch ? "Tap or press a key to play again" : "Click or press a key to play again";
}
