// The desktop program's command line. Every option that is not the handheld's
// own behaviour keeps that behaviour when it is left out.
#pragma once

#include <optional>
#include <string>

constexpr int kMaxScale = 16;
constexpr int kMaxReplaySpeed = 16;

struct Options {
    // Left unset, the settings file (or the built-in default) decides.
    std::optional<bool> fullScreen;        // --fullscreen / --window
    std::optional<int> scale;              // --scale N
    std::optional<int> volume;             // --volume 0..100
    std::optional<bool> mute;              // --mute
    std::optional<bool> pauseOnFocusLoss;  // --pause-on-focus-loss
    std::optional<bool> marks;             // --marks
    std::optional<std::string> renderer;   // --renderer NAME

    bool record = true;                    // --no-record turns it off
    std::string replayPath;                // --replay FILE: watch, do not play
    int replaySpeed = 1;                   // --speed N, 1..16, with --replay

    std::string postPath;                  // --post FILE: send a recorded run to a board
    std::optional<std::string> postName;   // --name NAME, with --post
    std::optional<std::string> boardUrl;   // --board URL, with --post

    bool help = false;
    bool version = false;
};

struct ParseResult {
    enum class Outcome { Run, Exit } outcome = Outcome::Run;
    int exitCode = 0;      // for Exit: 0 after --help/--version, 2 for a bad command line
    std::string message;   // what to print (usage, version, or the error line and the usage)
    bool toStderr = false;
};

// Reads argv[1..argc-1] into `out` (a fresh record: unset fields stay unset).
// The last of --fullscreen and --window wins, as does a repeated option.
ParseResult parseOptions(int argc, const char* const* argv, Options& out);

// The usage lines, and the whole of --help: every option and every host key.
std::string usageText();
std::string helpText();
