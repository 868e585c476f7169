/*
 * Reads the command line into an Options, or into a message and an exit status when the program
 * should stop there. parseOptions hands the words to getopt_long, checks each value as it arrives,
 * and checks which options go together once all are read. Every refusal goes through bad, which
 * adds the usage text and status 2. The options are gathered in a local copy and reach the caller
 * only when the whole line is accepted. getopt_long keeps its place in global variables, so two
 * threads must not parse at once.
 */
#include "platform/sdl/options.h"

#include <getopt.h>

#include <charconv>
#include <vector>

namespace {

// Heads the error messages and the version line; the usage and help texts spell the name out
// themselves.
constexpr const char* kProgram = "wobblix";

// Shown after every error as well as at the top of the help, so it must end with a newline: bad
// and helpText both append straight to it.
const char kUsage[] =
    "usage: wobblix [--fullscreen | --window] [--scale N] [--volume 0..100] [--mute]\n"
    "               [--pause-on-focus-loss] [--renderer NAME] [--no-record]\n"
    "               [--marks] [--replay FILE [--speed N]] [--help] [--version]\n"
    "       wobblix --post FILE [--name NAME] [--board URL]\n";

// Follows kUsage directly, hence the blank line at its start. The ranges here are typed by hand,
// while the error messages take theirs from kMaxScale and kMaxReplaySpeed, so a change to either
// constant needs a change here too.
const char kHelp[] =
    "\n"
    "Round creatures drop down a well; three of a colour stacked in a column vanish.\n"
    "\n"
    "Options (each holds for this run and wins over the settings file):\n"
    "  --fullscreen            start in full screen\n"
    "  --window                start in a window (the default)\n"
    "  --scale N               the window's picture scale, 1 to 16\n"
    "                          (default: the largest that fits the screen)\n"
    "  --volume N              sound volume in per cent, 0 to 100 (default 100)\n"
    "  --mute                  start with the sound off\n"
    "  --pause-on-focus-loss   pause when the window loses the keyboard focus\n"
    "  --marks                 a mark on every creature in play, one shape to each\n"
    "                          colour, for players who tell colours apart poorly\n"
    "  --renderer NAME         how to draw: surface (the default: the game scales\n"
    "                          the picture itself) or an SDL render driver, such\n"
    "                          as software or opengl\n"
    "  --no-record             keep no recording of this run\n"
    "  --replay FILE           watch a recorded run instead of playing\n"
    "  --speed N               replay N times as fast, 1 to 16 (with --replay)\n"
    "  --post FILE             post a recorded run to a board, which plays it again\n"
    "                          and ranks its games; no game starts\n"
    "  --name NAME             the name to post under (with --post)\n"
    "  --board URL             the board's address, https://... (with --post)\n"
    "  -h, --help              show this help and exit\n"
    "  --version               show the version and exit\n"
    "\n"
    "Keys of the window (the game never sees them):\n"
    "  Esc, P, Pause           pause, and play on\n"
    "  Q                       quit, while paused (a running game is saved)\n"
    "  M                       sound off and on\n"
    "  -  and  = or +          volume a tenth down and up\n"
    "  F11, Alt+Enter          full screen on and off\n"
    "  F12                     save a screenshot in ~/Pictures/Wobblix\n"
    "  gamepad Start           pause, and play on\n"
    "\n"
    "In the game the left and right arrows steer and choose, any other key skips\n"
    "a picture, and a click on the picture ends the program (a running game is\n"
    "saved first; with confirm-tap = true in the settings file, a click during a\n"
    "game asks for a second one within two seconds).\n"
    "\n"
    "Keys of your own: a [keys] section in the settings file, one line an action\n"
    "(left, right, pause, mute, volume-down, volume-up, fullscreen, screenshot,\n"
    "quit), naming keys by where they sit, as SDL names them or a browser does:\n"
    "  [keys]\n"
    "  left = A, Left\n"
    "  pause = Space\n"
    "A line replaces that action's keys; the others keep theirs. A key given to\n"
    "left or right steers as that arrow does, so a recording is the same whatever\n"
    "the keys. A key whose action went elsewhere, and the quit key while playing,\n"
    "is a plain key: it skips a picture and steers nothing. With no left or right\n"
    "line the game reads keys as the handheld did, A, Q, 1 and others steering\n"
    "too; a left or right line takes that direction from every key it leaves out.\n"
    "A bad line is reported with its number and ignored; so is a line naming a\n"
    "key that an earlier line gave another action, which keeps it. The comma key\n"
    "is Comma. Alt+Enter and the gamepad keep their meanings.\n"
    "\n"
    "Files:\n"
    "  $XDG_CONFIG_HOME/wobblix/settings.ini   settings (~/.config/wobblix/...); its\n"
    "                                          [board] url and name serve --post\n"
    "  $XDG_DATA_HOME/wobblix/Wobblix.dat      best scores (~/.local/share/wobblix/...)\n"
    "  $XDG_STATE_HOME/wobblix/replays/        recordings (~/.local/state/wobblix/...)\n"
    "\n"
    "Exit status: 0 when the game ends, 1 when it cannot start (no display),\n"
    "2 for a bad command line or replay, 3 when a watched replay's check fails.\n"
    "With --post: 0 when posted (or posted before), 1 when the board refuses the\n"
    "run or cannot be reached, 2 for a bad command line or an unreadable file.\n";

// Values start at 256, above any character, so they cannot be mistaken for 'h' or for the ':' and
// '?' that getopt_long returns. kFullScreen has to stay the lowest, because parseOptions tells
// long options from letters by comparing with it. A new option needs an entry here, a row in
// kLongOptions and a case in the switch.
enum LongOnly : int {
    kFullScreen = 256,
    kWindow,
    kScale,
    kVolume,
    kMute,
    kPauseOnFocusLoss,
    kMarks,
    kRenderer,
    kNoRecord,
    kReplay,
    kSpeed,
    kPost,
    kName,
    kBoard,
    kVersion,
};

// With a null flag pointer getopt_long returns the last column, which the switch in parseOptions
// tests. --help returns 'h' and so shares the case of -h. The row of zeros marks the end for
// getopt_long and must stay last.
const option kLongOptions[] = {
    {"fullscreen", no_argument, nullptr, kFullScreen},
    {"window", no_argument, nullptr, kWindow},
    {"scale", required_argument, nullptr, kScale},
    {"volume", required_argument, nullptr, kVolume},
    {"mute", no_argument, nullptr, kMute},
    {"pause-on-focus-loss", no_argument, nullptr, kPauseOnFocusLoss},
    {"marks", no_argument, nullptr, kMarks},
    {"renderer", required_argument, nullptr, kRenderer},
    {"no-record", no_argument, nullptr, kNoRecord},
    {"replay", required_argument, nullptr, kReplay},
    {"speed", required_argument, nullptr, kSpeed},
    {"post", required_argument, nullptr, kPost},
    {"name", required_argument, nullptr, kName},
    {"board", required_argument, nullptr, kBoard},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// Finds an option's name from its value, so that messages use the spelling in the table. The
// closing row has no name and is passed over.
const char* nameOf(int value)
{
    for (const option& o : kLongOptions)
        if (o.name && o.val == value)
            return o.name;
    return "?";
}

// Builds the result for a refused command line: the reason, the usage and a hint, meant for stderr
// with status 2. Callers return it at once, which leaves the caller's Options as it was.
ParseResult bad(const std::string& why)
{
    ParseResult result;
    result.outcome = ParseResult::Outcome::Exit;
    result.exitCode = 2;
    result.toStderr = true;
    result.message = std::string(kProgram) + ": " + why + "\n" + kUsage +
                     "Try 'wobblix --help' for every option and key.\n";
    return result;
}

// Whole decimal numbers only: no sign, no spaces, nothing after the digits.
bool wholeNumber(const char* text, int low, int high, int& out)
{
    const std::string_view s(text);
    int value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    // from_chars takes a minus sign, so signs are turned away here, and "-0" fails as well. For
    // "12x" it stops before the x, so end is not the end of the text; a number too big for an int
    // sets error. Leading zeros pass: "007" is 7.
    if (s.empty() || s[0] == '+' || s[0] == '-' || error != std::errc() || end != s.data() + s.size())
        return false;
    if (value < low || value > high)
        return false;
    // Written only on success, so a refused value leaves the caller's number alone.
    out = value;
    return true;
}

// For --volume 150 this reads: --volume takes a whole number from 0 to 100, not '150'.
std::string rangeError(int option, int low, int high, const char* given)
{
    return std::string("--") + nameOf(option) + " takes a whole number from " + std::to_string(low) + " to " +
           std::to_string(high) + ", not '" + given + "'";
}

}  // namespace

std::string usageText()
{
    return kUsage;
}

std::string helpText()
{
    return std::string(kUsage) + kHelp;
}

// Fills out and returns a result whose outcome is Exit when the caller should print the message
// and stop. After a refusal out is untouched; after --help or --version it is filled as usual.
ParseResult parseOptions(int argc, const char* const* argv, Options& out)
{
    // getopt_long reorders the array it is given, so it gets a copy; optind 0
    // starts it afresh, which lets it run more than once in a process.
    std::vector<char*> args;
    // The const_cast serves getopt_long's signature; only the pointers are copied, and they still
    // lead to the caller's strings.
    for (int i = 0; i < argc; ++i)
        args.push_back(const_cast<char*>(argv[i]));
    args.push_back(nullptr);
    optind = 0;
    // Silences getopt_long's own messages, since bad words them instead.
    opterr = 0;

    Options options;
    // replaySpeed holds a number whether or not --speed was given, so the check after the loop
    // needs this flag.
    bool speedGiven = false;
    for (;;) {
        // The '+' stops at the first word that is not an option and keeps the words in argv's
        // order, so optind can index argv in the messages below. The ':' makes a missing value
        // come back as ':' instead of '?'.
        const int c = getopt_long(argc, args.data(), "+:h", kLongOptions, nullptr);
        if (c == -1)
            break;
        switch (c) {
        case kFullScreen:
            options.fullScreen = true;
            break;
        case kWindow:
            // Both options write the same field, so the later of --fullscreen and --window wins.
            options.fullScreen = false;
            break;
        case kScale: {
            int scale = 0;
            if (!wholeNumber(optarg, 1, kMaxScale, scale))
                return bad(rangeError(c, 1, kMaxScale, optarg));
            options.scale = scale;
            break;
        }
        case kVolume: {
            int volume = 0;
            if (!wholeNumber(optarg, 0, 100, volume))
                return bad(rangeError(c, 0, 100, optarg));
            options.volume = volume;
            break;
        }
        case kMute:
            options.mute = true;
            break;
        case kPauseOnFocusLoss:
            options.pauseOnFocusLoss = true;
            break;
        case kMarks:
            options.marks = true;
            break;
        case kRenderer:
            // getopt_long accepts a value that is present but empty, as in --renderer=, so that is
            // refused here. Whether the name is a known driver is not checked in this function.
            if (!*optarg)
                return bad("--renderer needs a driver's name");
            options.renderer = optarg;
            break;
        case kNoRecord:
            options.record = false;
            break;
        case kReplay:
            // An empty path means that no replay was asked for, both in the checks below and in
            // main, so an empty value would start a normal game.
            if (!*optarg)
                return bad("--replay needs a file");
            options.replayPath = optarg;
            break;
        case kSpeed:
            if (!wholeNumber(optarg, 1, kMaxReplaySpeed, options.replaySpeed))
                return bad(rangeError(c, 1, kMaxReplaySpeed, optarg));
            speedGiven = true;
            break;
        case kPost:
            // As with --replay, an empty path stands for the option not being given.
            if (!*optarg)
                return bad("--post needs a file");
            options.postPath = optarg;
            break;
        case kName:
            if (!*optarg)
                return bad("--name needs a name");
            options.postName = optarg;
            break;
        case kBoard:
            if (!*optarg)
                return bad("--board needs an address");
            options.boardUrl = optarg;
            break;
        // Only noted, so the rest of the line is still checked: --help --scale 0 ends with the
        // range error and status 2, not with the help.
        case 'h':
            options.help = true;
            break;
        case kVersion:
            options.version = true;
            break;
        case ':':
            // The only short option takes no value, so optopt is one of the long options' values
            // here and nameOf finds it.
            return bad(std::string("--") + nameOf(optopt) + " needs a value");
        default:
            // optopt names a known long option given a value it does not
            // take; otherwise the word itself is unknown (or ambiguous).
            if (optopt >= kFullScreen)
                return bad(std::string("--") + nameOf(optopt) + " takes no value");
            if (optopt > 0)
                return bad(std::string("unknown option '-") + static_cast<char>(optopt) + "'");
            // An unknown long option leaves optopt at 0. getopt_long has already stepped past the
            // word, so it is the one before optind.
            return bad(std::string("unknown option '") + argv[optind - 1] + "'");
        }
    }
    // Words after the first non-option are left unread: for "wobblix game --mute" the message
    // names 'game'.
    if (optind < argc)
        return bad(std::string("unexpected argument '") + argv[optind] + "'");
    // These pairings wait until every word is read, so the order does not matter: --speed 4 may
    // come before its --replay.
    if (speedGiven && options.replayPath.empty())
        return bad("--speed goes with --replay");
    // When both are given without --post, the message names --name.
    if ((options.postName || options.boardUrl) && options.postPath.empty())
        return bad(std::string(options.postName ? "--name" : "--board") + " goes with --post");
    if (!options.postPath.empty() && !options.replayPath.empty())
        return bad("--post and --replay do not go together");

    ParseResult result;
    // Reached only by a line that passed every check. With both options given, the help is shown
    // and the version is not.
    if (options.help || options.version) {
        result.outcome = ParseResult::Outcome::Exit;
        result.exitCode = 0;
        result.message = options.help ? helpText() : std::string(kProgram) + " " + WOBBLIX_VERSION + "\n";
    }
    // The one place that writes to the caller's Options; the result no longer needs the local copy
    // by now.
    out = std::move(options);
    return result;
}
