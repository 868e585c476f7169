// wobblix-board: a high-score board that plays every posted replay again and
// ranks only what the replay itself proves.
#include <getopt.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>

#include "platform/board/secrets.h"
#include "platform/board/server.h"
#include "platform/board/verifier.h"
#include "platform/desktop/xdg_dirs.h"

// Where the install put the game's web build, when the build had one.
#ifndef WOBBLIX_BOARD_SITE
#define WOBBLIX_BOARD_SITE ""
#endif

namespace {

// Goes to stderr after a usage error and, with kHelp behind it, to stdout for --help, so a
// mistyped option is answered with the short form alone.
constexpr const char* kUsage =
    "Usage: wobblix-board serve [--listen ADDR:PORT] [--db URL] [--workers N]\n"
    "                           [--posts-per-minute N] [--trust-proxy] [--site DIR]\n"
    "       wobblix-board verify FILE\n"
    "       wobblix-board remove [--db URL] ID\n"
    "       wobblix-board --help | --version\n";

constexpr const char* kHelp =
    "\n"
    "serve    answers the board's HTTP API until SIGTERM\n"
    "  --listen ADDR:PORT      where to listen (default 127.0.0.1:8080)\n"
    "  --db URL                sqlite:PATH or postgresql://... (default: board.sqlite\n"
    "                          in $STATE_DIRECTORY, else $XDG_DATA_HOME/wobblix-board)\n"
    "  --workers N             threads answering requests (default 256)\n"
    "  --posts-per-minute N    posts allowed per client address (default 30, 0: no limit)\n"
    "  --trust-proxy           count posts by X-Forwarded-For, as a proxy in front sets it\n"
    "  --site DIR              the game's web build, served at /play/ (default: the one\n"
    "                          installed with the board, if it was)\n"
    "verify   checks a replay as a post would, and prints the games that would enter\n"
    "remove   takes a run off the board\n";

// Ends the process with status 2, so callers need no return or else after it: the code past a
// failed check runs only with a value that passed.
[[noreturn]] void usageError(const std::string& what)
{
    std::fprintf(stderr, "wobblix-board: %s\n%s", what.c_str(), kUsage);
    std::exit(2);
}

// True only if the whole text is a number within lo..hi. "8080" leaves end at the terminator and
// passes; "80x" stops at the x and fails; an empty text fails on *text. The out value is written
// even on failure, so use it only after true.
bool wholeNumber(const char* text, long lo, long hi, long& out)
{
    char* end = nullptr;
    // strtol reports overflow by setting errno but does not clear it on success, so an older error
    // left here would refuse a good number.
    errno = 0;
    out = std::strtol(text, &end, 10);
    return *text && !*end && errno == 0 && out >= lo && out <= hi;
}

// The database a command uses when --db is not given; its folder is made.
std::string defaultDatabase()
{
    std::string folder;
    if (const char* state = std::getenv("STATE_DIRECTORY"); state && *state) {
        // systemd lists one folder per StateDirectory= entry, colon-separated.
        folder = state;
        // With one folder there is no colon, find gives npos, and substr keeps the whole text.
        folder = folder.substr(0, folder.find(':'));
    } else {
        folder = xdgFolder("XDG_DATA_HOME", ".local/share");
        if (folder.empty())
            usageError("no home folder to keep the board in: give --db");
        folder += "/wobblix-board";
    }
    std::error_code error;
    // The error_code form does not throw. The URL is returned either way, so a folder that could
    // not be made is not reported at this point.
    std::filesystem::create_directories(folder, error);
    return "sqlite:" + folder + "/board.sqlite";
}

// Here argv[0] is the word "serve" itself, which getopt_long skips as it would a program name.
// Options are read first and defaults filled in after, so a default never overrides what was
// given.
int serve(int argc, char** argv)
{
    ServeOptions options;
    // Counting from 1 keeps these values apart from the '?' that getopt_long returns for an option
    // it cannot take and the -1 that ends the loop.
    enum { Listen = 1, Db, Workers, PostsPerMinute, TrustProxy, SiteDir };
    const option longOptions[] = {{"listen", required_argument, nullptr, Listen},
                                  {"db", required_argument, nullptr, Db},
                                  {"workers", required_argument, nullptr, Workers},
                                  {"posts-per-minute", required_argument, nullptr, PostsPerMinute},
                                  {"trust-proxy", no_argument, nullptr, TrustProxy},
                                  {"site", required_argument, nullptr, SiteDir},
                                  {nullptr, 0, nullptr, 0}};
    // Silences getopt's own messages; the default case below reports in this program's wording.
    opterr = 0;
    optind = 1;
    // The leading "+" stops at the first word that is not an option instead of moving it to the
    // end, so the optind check after the loop can name it.
    for (int opt; (opt = getopt_long(argc, argv, "+", longOptions, nullptr)) != -1;) {
        long value = 0;
        switch (opt) {
        case Listen: {
            const std::string listen = optarg;
            // The last colon splits address from port, since an IPv6 address has colons of its
            // own: "[::1]:8080" gives "[::1]" and "8080". A text that begins with its only colon,
            // such as ":8080", has no address and is refused.
            const size_t colon = listen.rfind(':');
            if (colon == std::string::npos || colon == 0 || !wholeNumber(listen.c_str() + colon + 1, 0, 65535, value))
                usageError("--listen takes ADDR:PORT, such as 127.0.0.1:8080");
            options.host = listen.substr(0, colon);
            // [::1]:8080 names an IPv6 address.
            if (options.host.size() > 2 && options.host.front() == '[' && options.host.back() == ']')
                options.host = options.host.substr(1, options.host.size() - 2);
            options.port = static_cast<int>(value);
            break;
        }
        case Db:
            options.db = optarg;
            break;
        case Workers:
            if (!wholeNumber(optarg, 1, 4096, value))
                usageError("--workers takes a number from 1 to 4096");
            options.workers = static_cast<int>(value);
            break;
        case PostsPerMinute:
            if (!wholeNumber(optarg, 0, 1000000, value))
                usageError("--posts-per-minute takes a number from 0");
            options.postsPerMinute = static_cast<int>(value);
            break;
        case TrustProxy:
            options.trustProxy = true;
            break;
        case SiteDir:
            if (!*optarg)
                usageError("--site takes a folder");
            options.site = optarg;
            break;
        default:
            // getopt_long has already stepped past a long option it could not take, so the word to
            // show is the one before optind.
            usageError(std::string("unknown or incomplete option '") + argv[optind - 1] + "'");
        }
    }
    if (optind != argc)
        usageError(std::string("unexpected '") + argv[optind] + "'");
    // Asked for only when no database was named, because defaultDatabase makes a folder and ends
    // the program if it finds no home.
    if (options.db.empty())
        options.db = defaultDatabase();
    std::error_code absent;
    // A folder given with --site wins. The built-in one is used only if it exists now; the
    // error_code form makes a failed look count as no folder rather than throw.
    if (options.site.empty() && *WOBBLIX_BOARD_SITE && std::filesystem::is_directory(WOBBLIX_BOARD_SITE, absent))
        options.site = WOBBLIX_BOARD_SITE;
    // One core is left to the readers, however many replays are posted.
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency may answer 0 when it cannot tell, so 0 and 1 both give one replay at
    // once; 8 cores give 7.
    options.verifier.atOnce = cores > 1 ? static_cast<int>(cores) - 1 : 1;
    try {
        return serveBoard(options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "wobblix-board: %s\n", error.what());
        return 1;
    }
}

// Prints one line to stdout for each game and returns 0; a file that cannot be read, a refusal or
// a replay without games goes to stderr with status 2.
int verify(int argc, char** argv)
{
    if (argc != 2)
        usageError("verify takes one FILE");
    std::ifstream in(argv[1], std::ios::binary);
    std::string replay;
    if (in)
        replay.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // The iterators read the buffer directly and leave the stream's state alone, so this catches a
    // failed open. An empty file passes and goes to the verifier as an empty replay.
    if (!in && !in.eof()) {
        std::fprintf(stderr, "wobblix-board: cannot read %s: %s\n", argv[1], std::strerror(errno));
        return 2;
    }
    if (replay.size() > kMaxReplayBytes) {
        std::fprintf(stderr, "wobblix-board: refused: a replay is at most 1 MiB\n");
        return 2;
    }
    Verifier verifier(selfProgram(), VerifierLimits{});
    CheckedReplay verdict;
    std::string why;
    bool busy = false;
    // False means there is no verdict and the reason is in why. True still leaves the verdict to
    // be looked at: a refused replay carries its reason in verdict.refusal.
    if (!verifier.verify(replay, verdict, why, busy)) {
        std::fprintf(stderr, "wobblix-board: refused: %s\n", why.c_str());
        return 2;
    }
    if (!verdict.accepted) {
        std::fprintf(stderr, "wobblix-board: refused: %s\n", verdict.refusal.c_str());
        return 2;
    }
    if (verdict.games.empty()) {
        std::fprintf(stderr, "wobblix-board: refused: the replay holds no game that scored\n");
        return 2;
    }
    for (const RunGame& game : verdict.games)
        std::printf("%s\n", verifiedGameLine(game.type, game.well == "christmas", game.score, game.level, game.endTick).c_str());
    return 0;
}

// Returns 0 once the run is gone, 1 if there is no such run or the database fails; wrong usage
// exits with 2. The C library's remove takes one argument, so the two-argument call in main picks
// this one.
int remove(int argc, char** argv)
{
    // By hand rather than getopt: a run id may begin with '-', and one
    // copied from the board must still be taken as the id.
    std::string db;
    const char* id = nullptr;
    bool optionsDone = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Words after "--" skip the option tests, so they can only be the id.
        if (!optionsDone && arg == "--") {
            optionsDone = true;
        } else if (!optionsDone && arg == "--db") {
            if (i + 1 == argc)
                usageError("--db takes a database URL");
            // The next word is taken as it stands, even if it begins with '-', and the step keeps
            // the loop from seeing it again.
            db = argv[++i];
        } else if (!optionsDone && arg.starts_with("--db=")) {
            db = arg.substr(5);
        } else if (!optionsDone && arg.starts_with('-') && !plausibleRunId(arg)) {
            // Reached only by a word with a leading '-' that plausibleRunId turns down; one it
            // takes falls through to be the id.
            usageError(std::string("unknown or incomplete option '") + argv[i] + "'");
        } else if (id) {
            usageError("remove takes one run ID");
        } else {
            id = argv[i];
        }
    }
    if (!id)
        usageError("remove takes one run ID");
    try {
        const std::unique_ptr<Database> database = openDatabase(db.empty() ? defaultDatabase() : db);
        if (!database->remove(id)) {
            std::fprintf(stderr, "wobblix-board: there is no run %s\n", id);
            return 1;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "wobblix-board: %s\n", error.what());
        return 1;
    }
    std::printf("removed %s\n", id);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Tested before the commands, so a process started in this mode turns into the verifier's
    // child and never reaches the usage checks. The mode must be the sole argument.
    if (argc == 2 && std::strcmp(argv[1], kVerifierChildMode) == 0)
        return verifierChildMain();
    if (argc < 2)
        usageError("a command is needed");
    const std::string command = argv[1];
    if (command == "--help") {
        std::printf("%s%s", kUsage, kHelp);
        return 0;
    }
    if (command == "--version") {
        std::printf("wobblix-board %s\n", WOBBLIX_VERSION);
        return 0;
    }
    // Dropping the program's name makes the command word argv[0], so each command finds its own
    // arguments from index 1.
    if (command == "serve")
        return serve(argc - 1, argv + 1);
    if (command == "verify")
        return verify(argc - 1, argv + 1);
    if (command == "remove")
        return remove(argc - 1, argv + 1);
    usageError("unknown command '" + command + "'");
}
