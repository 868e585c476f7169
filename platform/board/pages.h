// The board's HTML pages, made from plain rows: the four boards at a glance,
// one whole board a page at a time, and the page that watches a run. Every
// string that came from a player is escaped here, in text and attributes
// alike; the callers hand over what the store read, as it is.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The four boards, in the order the front page shows them.
constexpr std::array<std::string_view, 4> kBoardModes = {"1-classic", "1-christmas", "2-classic", "2-christmas"};
constexpr int64_t kFrontPageRows = 20;
constexpr int64_t kBoardPageRows = 50;

struct BoardEntry {
    int64_t rank;
    std::string name;
    int64_t score;
    int32_t level;
    uint64_t endTick;
    std::string run;
    std::string postedAt;  // ISO 8601 in UTC, "2026-12-18T10:00:00Z"
};

// A stretch of one board: its entries from rank offset + 1 on.
struct BoardRows {
    std::string mode;
    int64_t total;
    int64_t offset;
    std::vector<BoardEntry> entries;
};

struct RunGame {
    int32_t type;
    std::string well;  // "classic" or "christmas"
    int64_t score;
    int32_t level;
    uint64_t endTick;
    int64_t rank;  // its place on its board now, of `of` entries
    int64_t of;
};

struct RunInfo {
    std::string id;
    std::string name;
    std::string postedAt;
    uint64_t ticks;
    std::vector<RunGame> games;  // in the order they were played
};

// & < > " ' as entities: safe in text and in quoted attributes.
std::string escapeHtml(std::string_view text);
// Percent-encodes all but the unreserved characters, for a path segment or
// a query value.
std::string escapeUrlPart(std::string_view text);

bool isBoardMode(std::string_view mode);
// "game 1, classic well", from "1-classic"; and a game's mode, "1-classic".
std::string modeName(std::string_view mode);
std::string modeOf(int32_t type, std::string_view well);

// Ticks of the game's own timer as minutes and seconds, "12:05"; the
// minutes grow past 59.
std::string gameLength(uint64_t ticks);
// 1st, 2nd, 3rd, 4th, 11th, 12th, 13th, 21st...
std::string ordinal(int64_t n);

// Pages of kBoardPageRows, from 1. An empty board still has its first page.
int64_t boardPageCount(int64_t total);
int64_t boardPageOf(int64_t rank);
// Where a rank sits: "/boards/1-classic?page=3#rank-117".
std::string boardPlace(std::string_view mode, int64_t rank);

// `/`: the top kFrontPageRows of each board in `boards`, side by side.
std::string frontPage(std::span<const BoardRows> boards);
// `/boards/MODE?page=P`: the rows of page `page` (1-based) of one board.
std::string boardPage(const BoardRows& rows, int64_t page);
// `/runs/RUN`: the player, the games that entered a board, the download.
std::string runPage(const RunInfo& run);
// Any refusal a browser may land on: 400, 404 and the like, in the site's dress.
std::string errorPage(std::string_view title, std::string_view message);
