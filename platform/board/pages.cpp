/*
 * Builds whole HTML pages as strings from rows the caller has already read, with no state kept
 * between calls. Each page function opens the shared frame with openPage, appends its own body to
 * the same string and ends with closePage, which closes the elements openPage left open. Text is
 * escaped at the point where it enters the markup and nowhere earlier, so the helpers for modes,
 * places and dates return plain text. Links to a rank and the row ids they point at are made in
 * different functions and must keep the same form.
 */
#include "platform/board/pages.h"

#include <algorithm>
#include <string>

#include "game/game_state.h"

// [SECTION] Words and numbers
// [SECTION] The frame every page shares
// [SECTION] Tables of entries
// [SECTION] The pages

// --- [SECTION] Words and numbers ---------------------------------------------

std::string escapeHtml(std::string_view text)
{
    std::string out;
    // Leaves an eighth of room for entities, so ordinary text seldom makes the string grow; more
    // entities than that merely cost another allocation.
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        // Each input character is looked at once and the output never read again, so the & of an
        // entity just written is not escaped a second time. Running the function twice over a text
        // would do that.
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string escapeUrlPart(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        // Where char is signed, a byte from 0x80 up would be negative and index kHex out of
        // bounds. As unsigned, the two bytes of "é", C3 and A9, become %C3%A9.
        const auto u = static_cast<unsigned char>(c);
        const bool plain = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' ||
                           u == '_' || u == '.' || u == '~';
        if (plain) {
            out += c;
        } else {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 15];
        }
    }
    return out;
}

bool isBoardMode(std::string_view mode)
{
    return std::find(kBoardModes.begin(), kBoardModes.end(), mode) != kBoardModes.end();
}

std::string modeName(std::string_view mode)
{
    // Only the first dash splits the mode; a text without one comes back unchanged.
    const size_t dash = mode.find('-');
    if (dash == std::string_view::npos)
        return std::string(mode);
    std::string out = "game ";
    out += mode.substr(0, dash);
    out += ", ";
    out += mode.substr(dash + 1);
    out += " well";
    return out;
}

std::string modeOf(int32_t type, std::string_view well)
{
    return std::to_string(type) + "-" + std::string(well);
}

// Changes a leading ASCII letter only, so an empty text or one that starts with a digit passes
// through.
static std::string capitalised(std::string text)
{
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

std::string gameLength(uint64_t ticks)
{
    // Ticks short of a full second are dropped. For 725 seconds, 725 / 60 gives the 12 and the
    // remaining 5 is written as '0' and '5', so the seconds keep two digits.
    const uint64_t seconds = ticks / kTicksPerSecond;
    std::string out = std::to_string(seconds / 60);
    out += ':';
    out += static_cast<char>('0' + seconds % 60 / 10);
    out += static_cast<char>('0' + seconds % 10);
    return out;
}

std::string ordinal(int64_t n)
{
    // The last two digits decide first, since 11 to 13 take "th" in every hundred: 111 gives 11
    // and stays "111th", while 121 gives 21 and becomes "121st".
    const int64_t tens = n % 100;
    const char* suffix = "th";
    if (tens < 11 || tens > 13) {
        switch (n % 10) {
        case 1: suffix = "st"; break;
        case 2: suffix = "nd"; break;
        case 3: suffix = "rd"; break;
        default: break;
        }
    }
    return std::to_string(n) + suffix;
}

int64_t boardPageCount(int64_t total)
{
    // Rounds up: 100 games give 149 / 50 = 2 pages and 101 give 150 / 50 = 3. With none the
    // division gives 0, which max lifts to 1.
    return std::max<int64_t>(1, (total + kBoardPageRows - 1) / kBoardPageRows);
}

int64_t boardPageOf(int64_t rank)
{
    // Ranks count from 1, so one is taken off before dividing: rank 50 gives 49 / 50 + 1 = 1 and
    // rank 51 gives 50 / 50 + 1 = 2. A rank below 1 falls on the first page.
    return rank < 1 ? 1 : (rank - 1) / kBoardPageRows + 1;
}

std::string boardPlace(std::string_view mode, int64_t rank)
{
    // The fragment must match the id that entryTable gives a row in full detail, or the browser
    // opens the page without moving to the rank.
    return "/boards/" + escapeUrlPart(mode) + "?page=" + std::to_string(boardPageOf(rank)) + "#rank-" +
           std::to_string(rank);
}

// "2026-12-18T10:00:00Z" as "2026-12-18", and with the time as "2026-12-18
// 10:00 UTC"; anything not shaped so is shown as it came.
static std::string postedDay(std::string_view iso)
{
    return std::string(iso.size() >= 10 ? iso.substr(0, 10) : iso);
}

static std::string postedWhen(std::string_view iso)
{
    // Sixteen characters reach to the end of the minutes, so the two substr calls below stay
    // inside the text.
    if (iso.size() < 16 || iso[10] != 'T')
        return std::string(iso);
    return std::string(iso.substr(0, 10)) + " " + std::string(iso.substr(11, 5)) + " UTC";
}

// --- [SECTION] The frame every page shares -------------------------------------

namespace {

// The views own nothing. A caller may pass a string built in the call itself, since that lives
// until openPage returns, but a Head must not be kept longer.
struct Head {
    std::string_view title;        // escaped here
    std::string_view description;  // escaped here
    bool shareable = false;        // Open Graph tags for link previews
};

}  // namespace

// Leaves main, body and html open for the page's content, so each call needs a closePage after it.
// Title and description must come in unescaped; escaping them beforehand would show entities to
// the reader.
static void openPage(std::string& out, const Head& head)
{
    const std::string title = escapeHtml(head.title);
    const std::string description = escapeHtml(head.description);
    out += "<!doctype html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<meta name=\"color-scheme\" content=\"dark\">\n<meta name=\"theme-color\" content=\"#000033\">\n<title>";
    out += title;
    out += "</title>\n<meta name=\"description\" content=\"";
    out += description;
    out += "\">\n";
    if (head.shareable) {
        out += "<meta property=\"og:type\" content=\"website\">\n<meta property=\"og:site_name\" content=\"Wobblix board\">\n"
               "<meta property=\"og:title\" content=\"";
        out += title;
        out += "\">\n<meta property=\"og:description\" content=\"";
        out += description;
        out += "\">\n<meta name=\"twitter:card\" content=\"summary\">\n";
    }
    out += "<link rel=\"icon\" type=\"image/png\" href=\"/static/icon-32.png\">\n"
           "<link rel=\"stylesheet\" href=\"/static/board.css\">\n</head>\n<body>\n"
           "<a class=\"skip\" href=\"#main\">Skip to the boards</a>\n"
           "<header class=\"top\">\n<a class=\"home\" href=\"/\"><img src=\"/static/icon-64.png\" alt=\"\" width=\"32\" "
           "height=\"32\">Wobblix board</a>\n<nav aria-label=\"Site\"><a href=\"/play/\">Play the game</a></nav>\n</header>\n"
           "<main id=\"main\">\n";
}

static void closePage(std::string& out)
{
    out += "</main>\n<footer>\n<p>A score enters the board only when the server has played its run again and reached "
           "that score itself.</p>\n</footer>\n</body>\n</html>\n";
}

// --- [SECTION] Tables of entries -------------------------------------------------

namespace {

// Brief shows the day alone and gives rows no id; Full adds the time of day and the id that links
// to a rank need.
enum class Detail { Brief, Full };

}  // namespace

static void entryTable(std::string& out, const BoardRows& rows, std::string_view caption, Detail detail)
{
    out += "<table>\n<caption class=\"sr\">";
    out += escapeHtml(caption);
    out += "</caption>\n<thead><tr><th scope=\"col\" class=\"rank\"><span aria-hidden=\"true\">#</span><span "
           "class=\"sr\">Rank</span></th><th scope=\"col\" class=\"name\">Name</th><th scope=\"col\" "
           "class=\"num\">Score</th><th scope=\"col\" class=\"num\"><abbr title=\"Level\">Lv</abbr></th><th "
           "scope=\"col\" class=\"num\">Time</th><th scope=\"col\" class=\"when\">Posted</th><th scope=\"col\" "
           "class=\"watch\"><span class=\"sr\">Watch</span></th></tr></thead>\n<tbody>\n";
    // The cell spans the seven columns of the header above; a column added there must be counted
    // here too.
    if (rows.entries.empty())
        out += "<tr><td colspan=\"7\" class=\"none\">No games on this board yet.</td></tr>\n";
    for (const BoardEntry& e : rows.entries) {
        const std::string name = escapeHtml(e.name);
        const std::string rank = std::to_string(e.rank);
        out += "<tr";
        // The front page puts several tables into one document, each starting at the same ranks,
        // and an id may occur only once. Only the table of a whole board carries them.
        if (detail == Detail::Full) {
            out += " id=\"rank-";
            out += rank;
            out += '"';
        }
        out += "><td class=\"rank\">";
        out += rank;
        // The bdi element keeps a name written right to left from reordering the numbers and text
        // around it.
        out += "</td><th scope=\"row\" class=\"name\"><bdi>";
        out += name;
        out += "</bdi></th><td class=\"num\">";
        out += std::to_string(e.score);
        out += "</td><td class=\"num\">";
        out += std::to_string(e.level);
        out += "</td><td class=\"num\">";
        out += gameLength(e.endTick);
        out += "</td><td class=\"when\"><time datetime=\"";
        out += escapeHtml(e.postedAt);
        out += "\">";
        out += "<span>";
        out += escapeHtml(postedDay(e.postedAt));
        out += "</span>";
        // The length check comes first because substr throws when its start lies past the end of
        // the text.
        if (detail == Detail::Full && e.postedAt.size() >= 16) {
            // Two pieces that each keep together, so a phone breaks between them.
            out += " <span>";
            out += escapeHtml(e.postedAt.substr(11, 5));
            out += " UTC</span>";
        }
        out += "</time></td><td class=\"watch\"><a href=\"/runs/";
        // Two layers in this order: the id is first made fit for a URL path, then that URL text
        // fit for the quoted attribute.
        out += escapeHtml(escapeUrlPart(e.run));
        out += "\"><span aria-hidden=\"true\">&#9654;</span><span class=\"sr\">Watch the game of ";
        out += name;
        out += "</span></a></td></tr>\n";
    }
    out += "</tbody>\n</table>\n";
}

// --- [SECTION] The pages -----------------------------------------------------------

std::string frontPage(std::span<const BoardRows> boards)
{
    std::string out;
    openPage(out, {.title = "Wobblix board",
                   .description = "The best games of Wobblix, each one verified by playing its run again, and each "
                                  "one there to watch.",
                   .shareable = true});
    out += "<h1>The best games</h1>\n<p class=\"lede\">Every score here was verified: the board played each posted "
           "run again, move by move, and counted the score itself.</p>\n<div class=\"boards\">\n";
    for (const BoardRows& rows : boards) {
        // The same escaped text serves as the end of the heading's id, which the section refers
        // to, and as the path of the link to the whole board.
        const std::string mode = escapeHtml(escapeUrlPart(rows.mode));
        const std::string title = capitalised(modeName(rows.mode));
        out += "<section class=\"board\" aria-labelledby=\"board-";
        out += mode;
        out += "\">\n<h2 id=\"board-";
        out += mode;
        out += "\">";
        out += escapeHtml(title);
        out += "</h2>\n";
        // A copy, as the caller's rows are const and may hold more than the front page shows. The
        // link below counts games from rows.total, so cutting the entries does not change that
        // number.
        BoardRows top = rows;
        if (top.entries.size() > static_cast<size_t>(kFrontPageRows))
            top.entries.resize(kFrontPageRows);
        entryTable(out, top, "The top " + std::to_string(kFrontPageRows) + " of " + title, Detail::Brief);
        out += "<p class=\"more\"><a href=\"/boards/";
        out += mode;
        out += "\">The whole board<span class=\"sr\"> of ";
        out += escapeHtml(modeName(rows.mode));
        out += "</span></a> (";
        out += std::to_string(rows.total);
        out += rows.total == 1 ? " game)" : " games)";
        out += "</p>\n</section>\n";
    }
    out += "</div>\n";
    closePage(out);
    return out;
}

static void pageLinks(std::string& out, std::string_view mode, int64_t page, int64_t pages)
{
    // Already escaped, so the links below append only page numbers to it.
    const std::string base = "/boards/" + escapeHtml(escapeUrlPart(mode)) + "?page=";
    out += "<nav class=\"pages\" aria-label=\"Pages of this board\">\n";
    // The first page gets no link back and the last none onward; the page count always shows.
    if (page > 1) {
        out += "<a rel=\"prev\" href=\"" + base + std::to_string(page - 1) + "\">&larr; Better</a>\n";
    }
    out += "<span>Page " + std::to_string(page) + " of " + std::to_string(pages) + "</span>\n";
    if (page < pages) {
        out += "<a rel=\"next\" href=\"" + base + std::to_string(page + 1) + "\">Next &rarr;</a>\n";
    }
    out += "</nav>\n";
}

// Expects rows to hold the entries of this page already: page is used for the wording and the
// links, not to pick or check rows, and is not brought into range here.
std::string boardPage(const BoardRows& rows, int64_t page)
{
    const std::string title = capitalised(modeName(rows.mode));
    const int64_t pages = boardPageCount(rows.total);
    std::string out;
    // The first page goes without a page number in its title.
    openPage(out, {.title = title + " — Wobblix board" + (page > 1 ? ", page " + std::to_string(page) : ""),
                   .description = "Every verified game of Wobblix, " + modeName(rows.mode) + ", best first."});
    out += "<h1>";
    out += escapeHtml(title);
    out += "</h1>\n<p class=\"lede\">";
    if (rows.total == 0) {
        out += "No games yet.";
    } else {
        // Page 3 of a board with 117 games starts at 2 * 50 + 1 = 101 and would end at 150, which
        // min brings down to 117.
        const int64_t first = (page - 1) * kBoardPageRows + 1;
        const int64_t last = std::min(rows.total, page * kBoardPageRows);
        out += "Games " + std::to_string(first) + " to " + std::to_string(last) + " of " + std::to_string(rows.total) +
               ", best first.";
    }
    out += "</p>\n<nav class=\"modes\" aria-label=\"Boards\">\n";
    for (std::string_view other : kBoardModes) {
        out += "<a href=\"/boards/";
        out += escapeHtml(escapeUrlPart(other));
        out += '"';
        // Marks the link to the board being shown, for assistive technology and the style sheet
        // alike.
        if (other == rows.mode)
            out += " aria-current=\"page\"";
        out += ">";
        out += escapeHtml(capitalised(modeName(other)));
        out += "</a>\n";
    }
    out += "</nav>\n<section class=\"board whole\">\n";
    entryTable(out, rows, title + ", page " + std::to_string(page) + " of " + std::to_string(pages), Detail::Full);
    out += "</section>\n";
    if (pages > 1)
        pageLinks(out, rows.mode, page, pages);
    closePage(out);
    return out;
}

// The game a shared link names: the best, the earliest of equals.
static const RunGame* bestGame(const RunInfo& run)
{
    // Stays null for a run without games, which runPage has to allow for. The strict comparison
    // keeps the first of equal scores, as games are in playing order.
    const RunGame* best = nullptr;
    for (const RunGame& g : run.games)
        if (!best || g.score > best->score)
            best = &g;
    return best;
}

std::string runPage(const RunInfo& run)
{
    const RunGame* best = bestGame(run);
    // Built from the raw name, since openPage does the escaping. Without a best game the title is
    // the name alone and the description carries no score or place.
    std::string title = run.name;
    std::string description = "A game of Wobblix by " + run.name;
    if (best) {
        title += ": " + std::to_string(best->score) + " in " + modeName(modeOf(best->type, best->well));
        description += ": " + std::to_string(best->score) + " points at level " + std::to_string(best->level) + " in " +
                       modeName(modeOf(best->type, best->well)) + ", " + ordinal(best->rank) + " of " +
                       std::to_string(best->of) + " on the board";
    }
    title += " — Wobblix board";
    description += ". Verified by playing it again; watch it here.";

    // Escaped copies for the body only; passing them to openPage would escape them twice and turn
    // & into &amp;amp; in the title.
    const std::string name = escapeHtml(run.name);
    const std::string id = escapeHtml(escapeUrlPart(run.id));
    std::string out;
    openPage(out, {.title = title, .description = description, .shareable = true});
    out += "<div class=\"run\">\n<div class=\"title\">\n<h1><bdi>";
    out += name;
    out += "</bdi></h1>\n";
    if (best) {
        out += "<p class=\"score\"><span class=\"big\">" + std::to_string(best->score) + "</span> points at level " +
               std::to_string(best->level) + " in " + escapeHtml(modeName(modeOf(best->type, best->well))) + "</p>\n";
    }
    // The player under /play/ is told through its replay query which file to load, and that is the
    // same path the download link below uses.
    out += "</div>\n<div class=\"player\">\n<iframe src=\"/play/?replay=/runs/";
    out += id;
    out += ".wob\" title=\"The replay of the game of ";
    out += name;
    out += "\"></iframe>\n</div>\n<div class=\"about\">\n";
    out += "<table class=\"games\">\n<caption class=\"sr\">The games of this run that entered a board</caption>\n"
           "<thead><tr><th scope=\"col\">Board</th><th scope=\"col\" class=\"num\">Score</th><th scope=\"col\" "
           "class=\"num\"><abbr title=\"Level\">Lv</abbr></th><th scope=\"col\" class=\"num\">Time</th><th "
           "scope=\"col\">Place</th></tr></thead>\n<tbody>\n";
    for (const RunGame& g : run.games) {
        const std::string mode = modeOf(g.type, g.well);
        out += "<tr><th scope=\"row\">";
        out += escapeHtml(capitalised(modeName(mode)));
        out += "</th><td class=\"num\">";
        out += std::to_string(g.score);
        out += "</td><td class=\"num\">";
        out += std::to_string(g.level);
        out += "</td><td class=\"num\">";
        out += gameLength(g.endTick);
        out += "</td><td><a href=\"";
        // Leads to the page of the board that holds this rank and, by its fragment, to the row
        // itself.
        out += escapeHtml(boardPlace(mode, g.rank));
        out += "\">";
        out += ordinal(g.rank) + " of " + std::to_string(g.of);
        out += "</a></td></tr>\n";
    }
    out += "</tbody>\n</table>\n<p>Posted <time datetime=\"";
    // The attribute keeps the timestamp as stored for programs to read, while the visible text is
    // the shortened form from postedWhen.
    out += escapeHtml(run.postedAt);
    out += "\">";
    out += escapeHtml(postedWhen(run.postedAt));
    out += "</time>; the whole run lasts ";
    out += gameLength(run.ticks);
    out += ".</p>\n<p><a class=\"button\" href=\"/runs/";
    out += id;
    // Gives the browser a file name for saving, built from the same encoded id as the link.
    out += ".wob\" download=\"";
    out += id;
    out += ".wob\">Download the replay</a></p>\n<p class=\"hint\">Open the file with <code>wobblix --replay</code> "
           "to watch it in the desktop game.</p>\n</div>\n</div>\n";
    closePage(out);
    return out;
}

std::string errorPage(std::string_view title, std::string_view message)
{
    std::string out;
    // Leaves shareable at its default of false, so an error page carries no tags for link
    // previews. The message serves as the description and again as the visible text.
    openPage(out, {.title = std::string(title) + " — Wobblix board", .description = message});
    out += "<h1>";
    out += escapeHtml(title);
    out += "</h1>\n<p class=\"lede\">";
    out += escapeHtml(message);
    out += "</p>\n<p><a href=\"/\">The boards</a></p>\n";
    closePage(out);
    return out;
}
