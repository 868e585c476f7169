/*
 * Reads a verifier's text answer into a CheckedReplay, one line at a time. The first line gives
 * the verdict, and after an accepting one each further line describes a game. The fields are cut
 * by word, which moves a shared position along the line, so they must be read in order.
 */
#include "platform/board/checked_replay.h"

#include <charconv>

namespace {

// The next space-separated word of `text` from `at`.
std::string_view word(std::string_view text, size_t& at)
{
    while (at < text.size() && text[at] == ' ')
        ++at;
    const size_t start = at;
    while (at < text.size() && text[at] != ' ')
        ++at;
    return text.substr(start, at - start);
}

// from_chars stops at the first character it cannot use, so the end is compared as well: "12x"
// fails instead of giving 12.
template <typename T>
bool number(std::string_view text, T& out)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

}  // namespace

// On false, out may already hold the lines read before the bad one.
bool decodeCheck(std::string_view text, CheckedReplay& out)
{
    out = CheckedReplay{};
    size_t start = 0;
    bool first = true;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        // A last line without its newline counts as cut short.
        if (end == std::string_view::npos)
            return false;
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        size_t at = 0;
        const std::string_view kind = word(line, at);
        if (first) {
            first = false;
            if (kind == "refused") {
                // Skips the one space after the word; min keeps substr from throwing when nothing
                // follows.
                out.refusal = std::string(line.substr(std::min(line.size(), at + 1)));
                return start == text.size() && !out.refusal.empty();
            }
            if (kind != "accepted" || !number(word(line, at), out.ticks) || at != line.size())
                return false;
            out.accepted = true;
            continue;
        }
        RunGame game;
        if (kind != "game" || !number(word(line, at), game.type))
            return false;
        game.well = std::string(word(line, at));
        if (!number(word(line, at), game.score) || !number(word(line, at), game.level) ||
            !number(word(line, at), game.endTick) || at != line.size())
            return false;
        if ((game.type != 1 && game.type != 2) || !isBoardMode(modeOf(game.type, game.well)))
            return false;
        out.games.push_back(std::move(game));
    }
    // Empty text has no verdict line, so it fails here.
    return !first;
}
