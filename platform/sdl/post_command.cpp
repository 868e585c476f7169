/*
 * Carries out one `--post` run from settings to exit code. runPost settles the board's address,
 * the name and the replay in that order, and the first one that is missing or bad ends the run
 * with code 2 before postReplay is called. The board's answer then becomes either a sentence for
 * standard output with code 0, or a line for standard error with code 1. Complaints from loading
 * the settings file go ahead of the error text whichever way the run ends.
 */
#include "platform/sdl/post_command.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/desktop/small_file.h"

namespace {

bool readReplay(const std::string& path, std::string& text, std::string& error)
{
    // The failure is an errno value. EINVAL gets words of its own, since strerror's "Invalid
    // argument" would tell the player little about a path.
    if (const int failure = readSmallFile(path, kLargestPost, text)) {
        error = failure == EINVAL ? "it is not a file" : std::strerror(failure);
        return false;
    }
    // A read can succeed and still bring more than the limit, so the size is checked here: 1048576
    // bytes pass, one more is refused.
    if (text.size() > kLargestPost) {
        error = "it is larger than the 1 MiB a board takes";
        return false;
    }
    return true;
}

std::string gamesSentence(const PostAnswer& answer)
{
    std::string text;
    for (const PostedGame& game : answer.games) {
        char score[32];
        // Scores are padded to five digits and never cut: 42 becomes 00042, while 123456 stays
        // whole. The 32 bytes hold any long long.
        std::snprintf(score, sizeof score, "%05lld", static_cast<long long>(game.score));
        if (!text.empty())
            text += "; ";
        text += "game " + std::to_string(game.type) + ", " + game.well + " well, " + score + " \u2014 " +
                ordinal(game.rank) + " of " + std::to_string(game.of);
    }
    return text;
}

PostResult fail(int code, const std::string& line)
{
    PostResult result;
    result.exitCode = code;
    result.err = "wobblix: " + line + "\n";
    return result;
}

}  // namespace

std::string ordinal(int64_t n)
{
    // The last two digits are looked at first, because 11, 12 and 13 break the last-digit rule:
    // 111 gives 11 and so "111th", while 121 gives 21 and falls through to "121st".
    const int64_t tens = n % 100;
    const char* suffix = tens >= 11 && tens <= 13 ? "th"
                         : n % 10 == 1            ? "st"
                         : n % 10 == 2            ? "nd"
                         : n % 10 == 3            ? "rd"
                                                  : "th";
    return std::to_string(n) + suffix;
}

PostResult runPost(const Options& options, SettingsFile settings, const BoardLimits& limits)
{
    std::vector<std::string> complaints;
    // The returned settings are dropped; the call is made for the complaints and for what board()
    // holds afterwards.
    settings.load(complaints);
    std::string complained;
    for (const std::string& line : complaints)
        complained += line + "\n";
    const auto withComplaints = [&](PostResult result) {
        result.err = complained + result.err;
        return result;
    };
    const std::string where = settings.path().empty() ? "the settings file" : settings.path();

    // An option that was given wins even when it is empty, so an empty one ends in the error below
    // and not in the file's url.
    const std::string url = options.boardUrl ? *options.boardUrl : settings.board().url;
    if (url.empty())
        return withComplaints(fail(2, "no board to post to: give --board URL, or set url in the [board] section of " +
                                          where));
    BoardAddress board;
    if (std::string why; !parseBoardAddress(url, board, why)) {
        // Appended, not added to "'": GCC 12 at -O3 sees an overlap there that is not.
        std::string what(1, '\'');
        what += printableLine(url, 100);
        what += '\'';
        if (!options.boardUrl)
            what += " (in " + where + ")";
        what += " is no board's address: " + why;
        return withComplaints(fail(2, what));
    }
    const std::string name = options.postName ? *options.postName : settings.board().name;
    if (name.empty())
        return withComplaints(fail(2, "no name to post under: give --name NAME, or set name in the [board] section of " +
                                          where));
    std::string replay, why;
    if (!readReplay(options.postPath, replay, why))
        return withComplaints(fail(2, "cannot post '" + printableLine(options.postPath, 200) + "': " + why));

    // A board that hangs up while the replay is still going out would
    // otherwise end the program.
    std::signal(SIGPIPE, SIG_IGN);
    const PostAnswer answer = postReplay(board, name, replay, limits);
    const std::string base = board.base();
    PostResult result;
    // A fresh result has exit code 2, so each case has to set its own, directly or through fail.
    switch (answer.outcome) {
    case PostAnswer::Outcome::Posted:
        result.exitCode = 0;
        // Nothing here stores the token, so this text must carry it.
        result.out = "Posted: " + gamesSentence(answer) + " on " + base + "/runs/" + answer.run + "\n" +
                     "To take the run off the board, send DELETE " + base + "/api/runs/" + answer.run +
                     " with the header\n" + "Wobblix-Delete-Token: " + answer.deleteToken +
                     ". Keep the token: it is shown only this once. For example:\n" +
                     "  curl -X DELETE -H 'Wobblix-Delete-Token: " + answer.deleteToken + "' " + base + "/api/runs/" +
                     answer.run + "\n";
        break;
    case PostAnswer::Outcome::AlreadyPosted:
        result.exitCode = 0;
        result.out = "Already posted, under the name it was first posted with: " + gamesSentence(answer) + " on " +
                     base + "/runs/" + answer.run + "\n";
        break;
    case PostAnswer::Outcome::Refused:
        result = fail(1, "the board at " + base + " refused the replay: " + answer.reason);
        break;
    case PostAnswer::Outcome::Failed:
        result = fail(1, "could not post to " + base + ": " + answer.reason);
        break;
    }
    return withComplaints(result);
}
