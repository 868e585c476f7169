// The board's HTML pages, made from plain rows: the four boards at a glance,
// one whole board a page at a time, and the page that watches a run. Every
// string that came from a player is escaped here, in text and attributes
// alike; the callers hand over what the store read, as it is.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/board/storage.h"

constexpr int64_t kFrontPageRows = 20;
constexpr int64_t kBoardPageRows = 50;

// & < > " ' as entities: safe in text and in quoted attributes.
std::string escapeHtml(std::string_view text);
// Percent-encodes all but the unreserved characters, for a path segment or
// a query value.
std::string escapeUrlPart(std::string_view text);

// "game 1, classic well", from "1-classic".
std::string modeName(std::string_view mode);

// Ticks of the game's own timer as minutes and seconds, "12:05"; the
// minutes grow past 59.
std::string gameLength(int64_t ticks);
// 1st, 2nd, 3rd, 4th, 11th, 12th, 13th, 21st...
std::string ordinal(int64_t n);

// Pages of kBoardPageRows, from 1. An empty board still has its first page.
int64_t boardPageCount(int64_t total);
int64_t boardPageOf(int64_t rank);
// Where a rank sits: "/boards/1-classic?page=3#rank-117".
std::string boardPlace(std::string_view mode, int64_t rank);

// `/`: the top kFrontPageRows of each board in `boards`, side by side.
std::string frontPage(std::span<const BoardPage> boards);
// `/boards/MODE?page=P`: the rows of page `page` (1-based) of one board.
std::string boardPage(const BoardPage& rows, int64_t page);
// `/runs/RUN`: the player, the games that entered a board, the download.
std::string runPage(const StoredRun& run);
// Any refusal a browser may land on: 400, 404 and the like, in the site's dress.
std::string errorPage(std::string_view title, std::string_view message);
