// The board's pages from plain rows: a name that runs as markup, a link to
// the wrong page of a board, a shared link that names the wrong game or a
// length off by a second are what a visitor would meet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/board/pages.h"

namespace {

// The run ID follows the rank, so rows of different ranks link to different runs. The fixed
// endTick of 3061 shows as 2:02 at 25 ticks a second.
BoardEntry entry(int64_t rank, std::string name, int64_t score = 1000)
{
    return BoardEntry{.rank = rank,
                      .name = std::move(name),
                      .score = score,
                      .level = 3,
                      .endTick = 3061,
                      .run = "r" + std::to_string(rank),
                      .postedAt = "2026-12-18T10:00:00Z"};
}

// The offset counts from 0 and ranks from 1: an offset of 50 with a count of 50 gives ranks 51 to
// 100, with scores falling from 8950. The total is taken as given and not checked against the
// count, so a test can claim 30 games and hand over 25.
BoardRows rows(std::string mode, int64_t total, int64_t offset, int64_t count)
{
    BoardRows r{.mode = std::move(mode), .total = total, .offset = offset, .entries = {}};
    for (int64_t i = 0; i < count; ++i)
        r.entries.push_back(entry(offset + i + 1, "player" + std::to_string(offset + i + 1), 9000 - offset - i));
    return r;
}

// The run's 4000 ticks differ from the 3061 at which its games end, so a page that shows one
// length for the other is caught.
RunInfo run(std::string name, std::vector<RunGame> games)
{
    return RunInfo{.id = "Ab3_x-9", .name = std::move(name), .postedAt = "2026-12-18T10:00:00Z", .ticks = 4000,
                   .games = std::move(games)};
}

// Boards always have 57 games here, which is where "4th of 57" in the checks below comes from.
RunGame game(int32_t type, std::string well, int64_t score, int64_t rank)
{
    return RunGame{.type = type, .well = std::move(well), .score = score, .level = 3, .endTick = 3061, .rank = rank,
                   .of = 57};
}

size_t count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    // The search goes on one character after the last hit, so overlapping hits count too.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The value of the first `attribute="..."` after `after`.
std::string attribute(const std::string& html, const std::string& after, const std::string& attribute)
{
    // A missing tag comes back as a readable marker, so the comparison fails with a message that
    // says what was not found.
    const size_t tag = html.find(after);
    if (tag == std::string::npos)
        return "<no " + after + ">";
    const size_t start = html.find(attribute + "=\"", tag);
    const size_t from = start + attribute.size() + 2;
    // The value ends at the first raw double quote. A name that broke out of its attribute would
    // be cut short here, and its whole escaped form would not be found.
    return html.substr(from, html.find('"', from) - from);
}

TEST(BoardPages, PlayerNamesNeverBecomeMarkup)
{
    // Every name here needs at least one character that escapeHtml changes. With none, the raw and
    // the escaped form would be the same text, and the two checks below could not both hold.
    const std::vector<std::string> hostile = {
        "<script>alert(1)</script>",
        "\"><img src=x onerror=alert(1)>",
        "' onmouseover='x",
        "Tom & Jerry",
    };
    for (const std::string& name : hostile) {
        // The total says 1 while no row is made, and the row with the hostile name is then added
        // by hand, so count and rows agree.
        BoardRows board = rows("1-classic", 1, 0, 0);
        board.entries.push_back(entry(1, name));
        const std::vector<BoardRows> four = {board, rows("1-christmas", 0, 0, 0), rows("2-classic", 0, 0, 0),
                                             rows("2-christmas", 0, 0, 0)};
        const std::vector<std::pair<const char*, std::string>> pages = {
            {"front", frontPage(four)},
            {"board", boardPage(board, 1)},
            {"run", runPage(run(name, {game(1, "classic", 2430, 1)}))},
        };
        for (const auto& [which, html] : pages) {
            SCOPED_TRACE(std::string(which) + " page, name " + name);
            EXPECT_EQ(html.find(name), std::string::npos);
            // Without this a page that dropped the name altogether would pass the check above.
            EXPECT_NE(html.find(escapeHtml(name)), std::string::npos);
            // No page of ours runs a script, so any tag of one is the name's.
            EXPECT_EQ(count(html, "<script"), 0u);
            // The second hostile name brings an img tag of its own and would make this 2.
            EXPECT_EQ(count(html, "<img"), 1u) << "only the logo";
        }
        // In attributes too: the whole name stays inside the quotes.
        const std::string watch = runPage(run(name, {game(1, "classic", 2430, 1)}));
        EXPECT_NE(attribute(watch, "<iframe", "title").find(escapeHtml(name)), std::string::npos);
        EXPECT_NE(attribute(watch, "og:title", "content").find(escapeHtml(name)), std::string::npos);
    }
    // The ampersands of the entities must not be escaped again: replacing & after < would turn
    // &lt; into &amp;lt;.
    EXPECT_EQ(escapeHtml("<a href=\"x\">'&'</a>"), "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;");
}

TEST(BoardPages, LengthsAndPlacesInWords)
{
    // 25 ticks make a second and the rest is cut off, not rounded: 1499 ticks are 59.96 seconds
    // and show as 0:59. Minutes do not roll over into hours, so eleven hours are 660:00.
    const struct {
        uint64_t ticks;
        const char* shown;
    } lengths[] = {
        {0, "0:00"}, {24, "0:00"}, {25, "0:01"}, {1499, "0:59"}, {1500, "1:00"}, {3061, "2:02"},
        {25 * 60 * 60 * 11, "660:00"},
    };
    for (const auto& c : lengths)
        EXPECT_EQ(gameLength(c.ticks), c.shown) << c.ticks << " ticks";

    // The last digit picks the ending, except that 11, 12 and 13 take "th", in 111 and 112 as
    // well. 101 and 1003 are back to the last digit.
    const struct {
        int64_t n;
        const char* shown;
    } places[] = {{1, "1st"},    {2, "2nd"},    {3, "3rd"},    {4, "4th"},      {11, "11th"},   {12, "12th"},
                  {13, "13th"},  {21, "21st"},  {22, "22nd"},  {101, "101st"},  {111, "111th"}, {112, "112th"},
                  {1003, "1003rd"}};
    for (const auto& c : places)
        EXPECT_EQ(ordinal(c.n), c.shown);

    EXPECT_EQ(modeName("2-christmas"), "game 2, christmas well");
    EXPECT_EQ(modeOf(1, "classic"), "1-classic");
    EXPECT_TRUE(isBoardMode("2-classic"));
    EXPECT_FALSE(isBoardMode("3-classic"));
    // The whole text must be a mode; beginning with a good one is not enough.
    EXPECT_FALSE(isBoardMode("1-classic/../x"));
}

TEST(BoardPages, BoardsComeInPagesOfFifty)
{
    // The count rounds up, with one page as the least: 50 entries fill one page, the 51st opens a
    // second, and an empty board still has a page to show.
    const struct {
        int64_t total;
        int64_t pages;
    } counts[] = {{0, 1}, {1, 1}, {50, 1}, {51, 2}, {100, 2}, {101, 3}};
    for (const auto& c : counts)
        EXPECT_EQ(boardPageCount(c.total), c.pages) << c.total << " entries";
    // The page follows from the rank as (rank - 1) / 50 + 1: rank 50 gives 49 / 50 + 1 = 1, rank
    // 51 gives 2, and rank 117 gives 116 / 50 + 1 = 3. Dividing the rank itself would put rank 50
    // on page 2.
    const struct {
        int64_t rank;
        const char* place;
    } places[] = {{1, "/boards/1-classic?page=1#rank-1"},
                  {50, "/boards/1-classic?page=1#rank-50"},
                  {51, "/boards/1-classic?page=2#rank-51"},
                  {117, "/boards/1-classic?page=3#rank-117"}};
    for (const auto& c : places)
        EXPECT_EQ(boardPlace("1-classic", c.rank), c.place);

    // Page 2 of 3: 50 rows from rank 51, a way back and a way on.
    const std::string middle = boardPage(rows("2-classic", 120, 50, 50), 2);
    EXPECT_EQ(count(middle, "<tr id=\"rank-"), 50u);
    EXPECT_NE(middle.find("id=\"rank-51\""), std::string::npos);
    EXPECT_NE(middle.find("id=\"rank-100\""), std::string::npos);
    EXPECT_NE(middle.find("Games 51 to 100 of 120"), std::string::npos);
    EXPECT_NE(middle.find("Page 2 of 3"), std::string::npos);
    EXPECT_NE(middle.find("href=\"/boards/2-classic?page=1\""), std::string::npos);
    EXPECT_NE(middle.find("href=\"/boards/2-classic?page=3\""), std::string::npos);

    // Ranks 101 to 120 end the board, so there is a way back but none on.
    const std::string last = boardPage(rows("2-classic", 120, 100, 20), 3);
    EXPECT_NE(last.find("Games 101 to 120 of 120"), std::string::npos);
    EXPECT_EQ(last.find("rel=\"next\""), std::string::npos);
    EXPECT_NE(last.find("rel=\"prev\""), std::string::npos);

    const std::string alone = boardPage(rows("2-classic", 7, 0, 7), 1);
    EXPECT_EQ(alone.find("<nav class=\"pages\""), std::string::npos) << "one page needs no page links";
    EXPECT_NE(alone.find("aria-current=\"page\">Game 2, classic well"), std::string::npos);

    const std::string empty = boardPage(rows("1-christmas", 0, 0, 0), 1);
    EXPECT_NE(empty.find("No games on this board yet."), std::string::npos);
}

TEST(BoardPages, FrontPageShowsTheTopOfEachBoardInItsOrder)
{
    // The four boards cover a list that is cut, a single game, none and a few. They stand in the
    // order of kBoardModes, which the loop below expects of the page.
    const std::vector<BoardRows> four = {rows("1-classic", 30, 0, 25), rows("1-christmas", 1, 0, 1),
                                         rows("2-classic", 0, 0, 0), rows("2-christmas", 3, 0, 3)};
    const std::string html = frontPage(four);
    size_t at = 0;
    for (std::string_view mode : kBoardModes) {
        const size_t here = html.find("id=\"board-" + std::string(mode) + "\"");
        ASSERT_NE(here, std::string::npos) << mode;
        EXPECT_GT(here, at) << mode << " is out of order";
        // Each board must begin after the one before it, so comparing neighbours proves the whole
        // order.
        at = here;
    }
    // 25 handed over, 20 shown.
    EXPECT_NE(html.find(">player20</bdi>"), std::string::npos);
    // The name is matched with the characters around it, since a bare "player2" would also be
    // found inside "player20".
    EXPECT_EQ(html.find(">player21</bdi>"), std::string::npos);
    // One link for each row shown: 20 of the first board's 25, one, none from the empty board, and
    // three.
    EXPECT_EQ(count(html, "href=\"/runs/"), 20u + 1u + 3u);
    EXPECT_NE(html.find("href=\"/boards/1-classic\""), std::string::npos);
    // The number is the board's total, neither the 25 rows handed over nor the 20 shown.
    EXPECT_NE(html.find("(30 games)"), std::string::npos);
    EXPECT_NE(html.find("(1 game)"), std::string::npos);
    EXPECT_NE(html.find("verified"), std::string::npos);
    // Rank, name, score, level, length, day posted.
    EXPECT_NE(html.find("<td class=\"rank\">1</td><th scope=\"row\" class=\"name\"><bdi>player1</bdi></th><td "
                        "class=\"num\">9000</td><td class=\"num\">3</td><td class=\"num\">2:02</td><td "
                        "class=\"when\"><time datetime=\"2026-12-18T10:00:00Z\"><span>2026-12-18</span></time>"),
              std::string::npos);
    EXPECT_NE(html.find("<html lang=\"en\">"), std::string::npos);
}

TEST(BoardPages, WatchPageNamesTheRunsBestGame)
{
    // Two boards entered; a shared link names the better game.
    const RunInfo two = run("Ada", {game(1, "classic", 900, 12), game(2, "christmas", 2430, 4)});
    const std::string html = runPage(two);
    EXPECT_EQ(attribute(html, "og:title", "content"), "Ada: 2430 in game 2, christmas well — Wobblix board");
    EXPECT_NE(html.find("<title>Ada: 2430 in game 2, christmas well — Wobblix board</title>"), std::string::npos);
    const std::string description = attribute(html, "og:description", "content");
    EXPECT_NE(description.find("2430 points at level 3 in game 2, christmas well, 4th of 57"), std::string::npos)
        << description;
    EXPECT_EQ(attribute(html, "<iframe", "src"), "/play/?replay=/runs/Ab3_x-9.wob");
    EXPECT_EQ(attribute(html, "class=\"button\"", "href"), "/runs/Ab3_x-9.wob");
    EXPECT_NE(html.find("href=\"/boards/1-classic?page=1#rank-12\">12th of 57</a>"), std::string::npos);
    EXPECT_NE(html.find("href=\"/boards/2-christmas?page=1#rank-4\">4th of 57</a>"), std::string::npos);
    // 4000 ticks at 25 a second are 160 seconds. The 2:02 of a game would mean that endTick was
    // used in place of the run's ticks.
    EXPECT_NE(html.find("the whole run lasts 2:40"), std::string::npos);

    // Equal scores: the earlier game.
    const std::string tie = runPage(run("Bo", {game(2, "classic", 500, 9), game(1, "classic", 500, 3)}));
    // Earlier means first in the list. Game 2 stands first although game 1 has the lower type and
    // the better rank, 3 against 9, so neither of those settles the tie.
    EXPECT_NE(attribute(tie, "og:title", "content").find("game 2, classic well"), std::string::npos);

    // An id is the board's own, but it goes into a URL and an attribute all the same.
    RunInfo odd = two;
    odd.id = "a\"b/c?d";
    const std::string oddHtml = runPage(odd);
    // Percent-encoding comes before the attribute is written: a raw quote would end the src, and
    // attribute() would return it cut short at the a.
    EXPECT_EQ(attribute(oddHtml, "<iframe", "src"), "/play/?replay=/runs/a%22b%2Fc%3Fd.wob");
}

TEST(BoardPages, ErrorPagesAreEscapedToo)
{
    const std::string html = errorPage("Not found", "No run <b>x</b> here.");
    EXPECT_NE(html.find("<h1>Not found</h1>"), std::string::npos);
    EXPECT_NE(html.find("No run &lt;b&gt;x&lt;/b&gt; here."), std::string::npos);
    // The page's own body tag does not match this, as its b is not followed by the closing
    // bracket.
    EXPECT_EQ(html.find("<b>"), std::string::npos);
}

}  // namespace
